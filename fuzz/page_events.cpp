// Page events from outside into the control's CallEventHandler. A sample device is opened with one of
// its functions (offline or online, connected when the input asks), a page is shown from the tree, then
// step after step: a page element focused, a value typed into it and an event raised on it through the
// browser stand-in, whose handler calls reach the control as the page's window.external, the way a
// user's input does; calls of window.external with ids of any kind (numbers, huge, negative, texts) and
// event names (every handled one in any letter case, the browser's own, unknown ones); an element's
// handler rewritten and raised; another page; time passing, so the worker's calls and timers come. Then
// the release.
// Input: a header byte each for the device, the function, the connection and threads, and the page;
// then the steps, each a kind byte and its arguments.
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "ControlRig.h"
#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "FuzzGlobals.h"
#include "FuzzInput.h"

namespace {

constexpr int kSteps = 32;
constexpr size_t kElementsKept = 256;
constexpr size_t kItemsKept = 64;

// The names the control handles, in their written case, and what pages and browsers send besides.
constexpr const wchar_t* kEventNames[] = {
    L"OnChange",       L"OnSelectChange",    L"MethodCall",      L"ShowMenu",    L"InitActionCall",
    L"RefreshActionCall", L"ExitActionCall", L"OnReceivedFocus", L"OnLostFocus", L"MethodSet",
    L"NavigateTo",     L"ChangedLostFocus",  L"",                L"OnChange ",   L"On\u0130Change",
};
// Events a user's action raises on an element; the browser reads their handler attributes.
constexpr const wchar_t* kBrowserEvents[] = {L"change", L"focus", L"blur", L"click", L"keydown",
                                             L"focusin", L"focusout", L"mouseover", L"dblclick"};
constexpr const wchar_t* kHandlerAttributes[] = {L"onchange", L"onfocus", L"onblur", L"onclick", L"onkeydown"};
// Ids as the page can write them: the element ids of the samples' pages, the ends of the ranges, and
// what a script would make of a text.
constexpr LONG kElementIds[] = {0,   1,   -1,  28,  29,  30,  31,  32,  40,  77,  100, 110, 120,
                                201, 205, 210, 211, 212, 213, 214, 226, 230, 231, 321, 410, 510,
                                1000, 3014, 400010, 500000, 0x7FFFFFFF, static_cast<LONG>(0x80000000)};
constexpr const wchar_t* kIdTexts[] = {L"28", L" 29", L"0x1C", L"-1", L"4294967296", L"1e3", L"abc", L"", L"210abc"};
// Values a user types.
constexpr const wchar_t* kTypedValues[] = {L"",     L"0",   L"-1",    L"1.5",  L"1,5",      L"1e309", L"NaN",
                                           L"inf",  L"abc", L"65536", L"4294967296", L"<b>x</b>", L"'\"", L"psi"};

enum class Step : uint8_t {
    ElementEvent,
    ExternalCall,
    DirectCall,
    HandlerText,
    Time,
    OtherPage,
    FocusOnly,
    Count,
};

// The name as the input spells it: as written, all lower, all upper, or letter by letter.
std::wstring Spelt(FuzzInput& input, std::wstring name)
{
    const uint8_t how = input.Byte();
    for (size_t i = 0; i < name.size(); ++i) {
        const bool upper = (how & 3) == 2 || ((how & 3) == 3 && ((how >> (2 + i % 6)) & 1) != 0);
        if ((how & 3) != 0)
            name[i] = upper ? std::towupper(name[i]) : std::towlower(name[i]);
    }
    return name;
}

std::wstring EventName(FuzzInput& input)
{
    const uint8_t pick = input.Byte();
    if (pick >= 0xF0)
        return input.WideText(48);
    return Spelt(input, kEventNames[pick % std::size(kEventNames)]);
}

LONG ElementId(FuzzInput& input)
{
    const uint8_t pick = input.Byte();
    if (pick >= 0xC0)
        return static_cast<LONG>(input.Number());
    return kElementIds[pick % std::size(kElementIds)];
}

std::wstring TypedValue(FuzzInput& input)
{
    const uint8_t pick = input.Byte();
    if (pick == 0xFF)
        return std::wstring(4096 + input.Byte() * 64, L'9');
    if (pick >= 0x80)
        return input.WideText(64);
    return kTypedValues[pick % std::size(kTypedValues)];
}

// An id as a script may pass it to window.external: a number of any width, a text, a double.
CComVariant ScriptId(FuzzInput& input)
{
    switch (input.Byte() % 6) {
    case 0: return CComVariant(static_cast<int>(ElementId(input)));
    case 1: return CComVariant(kIdTexts[input.Byte() % std::size(kIdTexts)]);
    case 2: return CComVariant(input.WideText(24).c_str());
    case 3: {
        CComVariant number;
        number.vt = VT_R8;
        number.dblVal = static_cast<double>(static_cast<int32_t>(input.Number())) * 1.5;
        return number;
    }
    case 4: return CComVariant(static_cast<ULONG>(ElementId(input)));
    default: return input.Variant(1);
    }
}

class PageEventsRun {
public:
    PageEventsRun(FuzzInput& input, FuzzRun& run, ControlRig& rig) : m_input(input), m_run(run), m_rig(rig) {}

    void ShowPage(uint8_t pick)
    {
        const std::vector<HTREEITEM> items = m_rig.TreeItems(kItemsKept);
        if (!items.empty())
            m_rig.Select(items[pick % items.size()]);
        TakeElements();
        // Traced: the tree, the page and its elements, and at the end the DTM's calls.
        if (FuzzGlobals::Tracing()) {
            std::fprintf(stderr, "tree items: %zu, page %u: %zu characters, %zu elements with handlers\n", items.size(),
                         items.empty() ? 0u : static_cast<unsigned>(pick % items.size()), m_rig.PageBody().size(),
                         m_elements.size());
            for (size_t i = 0; i < m_elements.size(); ++i) {
                CComBSTR html;
                m_elements[i]->get_outerHTML(&html);
                std::fprintf(stderr, "  %zu: %.160s\n", i, WideToUtf8(html.View()).c_str());
            }
        }
    }

    void RunStep()
    {
        switch (static_cast<Step>(m_input.Byte() % static_cast<uint8_t>(Step::Count))) {
        case Step::ElementEvent: ElementEvent(); break;
        case Step::ExternalCall: ExternalCall(); break;
        case Step::DirectCall: {
            const LONG id = ElementId(m_input);
            m_rig.Control()->CallEventHandler(id, CComBSTR(EventName(m_input).c_str()));
            break;
        }
        case Step::HandlerText: HandlerText(); break;
        case Step::Time: m_run.Settle(1 + m_input.Byte() % 4, 10 + m_input.Byte() * 4); break;
        case Step::OtherPage: ShowPage(m_input.Byte()); break;
        case Step::FocusOnly:
            if (CComPtr<IBrowserStandIn> browser = m_rig.BrowserStandIn())
                browser->FocusElement(m_input.Byte() == 0 ? nullptr : Element());
            break;
        case Step::Count: break;
        }
        m_run.Drain();
    }

private:
    // The page's elements that carry event handlers, as the user reaches them.
    void TakeElements()
    {
        m_elements.clear();
        for (const CComPtr<IHTMLElement>& element : m_rig.PageElements(kElementsKept * 4)) {
            for (const wchar_t* attribute : kHandlerAttributes) {
                CComVariant handler;
                if (SUCCEEDED(element->getAttribute(CComBSTR(attribute), HTML_ATTRIBUTE_ANY_CASE, &handler)) &&
                    handler.vt == VT_BSTR) {
                    m_elements.push_back(element);
                    break;
                }
            }
            if (m_elements.size() >= kElementsKept)
                break;
        }
    }

    IHTMLElement* Element()
    {
        const uint8_t pick = m_input.Byte();
        return m_elements.empty() ? nullptr : m_elements[pick % m_elements.size()].p;
    }

    // What a user's typing leaves in the element: the chosen option, the check mark or the text.
    void Type(IHTMLElement* element)
    {
        const std::wstring value = TypedValue(m_input);
        CComBSTR tag;
        element->get_tagName(&tag);
        if (tag.View() == L"SELECT") {
            if (CComQIPtr<IHTMLSelectElement> select{element})
                select->put_value(CComBSTR(value.c_str()));
            return;
        }
        CComVariant type;
        element->getAttribute(CComBSTR(L"type"), HTML_ATTRIBUTE_ANY_CASE, &type);
        if (type.vt == VT_BSTR && (CComBSTR(type.bstrVal).View() == L"checkbox" ||
                                   CComBSTR(type.bstrVal).View() == L"radio")) {
            element->setAttribute(CComBSTR(L"checked"), CComVariant((value.size() & 1) != 0), HTML_ATTRIBUTE_ANY_CASE);
            return;
        }
        element->setAttribute(CComBSTR(L"value"), CComVariant(value.c_str()), HTML_ATTRIBUTE_ANY_CASE);
    }

    void ElementEvent()
    {
        const CComPtr<IBrowserStandIn> browser = m_rig.BrowserStandIn();
        IHTMLElement* element = Element();
        const uint8_t how = m_input.Byte();
        if (!browser || element == nullptr)
            return;
        // Hold it: a handler may replace the page under it.
        const CComPtr<IHTMLElement> held(element);
        if ((how & 1) != 0)
            browser->FocusElement(held);
        if ((how & 2) != 0)
            Type(held);
        const std::wstring event =
            (how & 0x80) != 0 ? m_input.WideText(16) : kBrowserEvents[((how >> 3) & 0x0F) % std::size(kBrowserEvents)];
        browser->FirePageEvent(held, event.c_str());
        // A change ends with the focus leaving, as a user's Tab does.
        if ((how & 4) != 0)
            browser->FocusElement(nullptr);
    }

    // window.external.CallEventHandler(id, name) as a script calls it, arguments of any type included.
    void ExternalCall()
    {
        const CComPtr<IDispatch> external = m_rig.External();
        if (!external)
            return;
        const uint8_t shape = m_input.Byte();
        CComVariant arguments[3];
        // Arguments go in reverse: the name first, then the id.
        arguments[0] = (shape & 1) != 0 ? m_input.Variant(1) : CComVariant(EventName(m_input).c_str());
        arguments[1] = ScriptId(m_input);
        arguments[2] = CComVariant(static_cast<int>(m_input.Byte()));
        const UINT count = (shape & 0x30) == 0x30 ? 3 : (shape & 0x30) == 0x20 ? 1 : 2;
        DISPPARAMS parameters{count == 1 ? &arguments[1] : arguments, nullptr, count, 0};
        CComVariant result;
        UINT argumentError = 0;
        // At times another dispatch id, the method's neighbours among them.
        const DISPID id =
            (shape & 0x40) != 0 ? static_cast<DISPID>(m_input.Byte()) - 8 : DISPID_LUMIVEX_CALLEVENTHANDLER;
        external->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr, &argumentError);
    }

    // The element's handler replaced by the input's text, then raised: what the browser makes of any
    // handler text reaches the control.
    void HandlerText()
    {
        const CComPtr<IBrowserStandIn> browser = m_rig.BrowserStandIn();
        const CComPtr<IHTMLElement> element(Element());
        if (!browser || !element)
            return;
        const uint8_t pick = m_input.Byte();
        const wchar_t* attribute = kHandlerAttributes[pick % std::size(kHandlerAttributes)];
        std::wstring handler;
        if ((pick & 0x80) != 0) {
            handler = m_input.WideText(200);
        } else {
            handler = L"window.external.CallEventHandler(" + m_input.WideText(24, ',') + L", '" +
                      EventName(m_input) + L"')";
        }
        element->setAttribute(CComBSTR(attribute), CComVariant(handler.c_str()), HTML_ATTRIBUTE_ANY_CASE);
        browser->FirePageEvent(element, attribute + 2);
    }

    FuzzInput& m_input;
    FuzzRun& m_run;
    ControlRig& m_rig;
    std::vector<CComPtr<IHTMLElement>> m_elements;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce(&ControlRig::SetUpProcess);
    FuzzRun run;
    FuzzInput input(data, size);
    const uint8_t device = input.Byte();
    const uint8_t function = input.Byte();
    const uint8_t state = input.Byte();
    const uint8_t page = input.Byte();
    run.AllowWorkerThreads((state & 2) != 0);
    ControlRig rig(run);
    if (!rig.Open(ControlRig::Sample(device), function))
        return 0;
    if ((state & 1) != 0)
        rig.BringOnline();
    PageEventsRun events(input, run, rig);
    events.ShowPage(page);
    const size_t callsBefore = rig.Dtm().Calls().size();
    for (int i = 0; i < kSteps && !input.Empty(); ++i)
        events.RunStep();
    run.Settle(2);
    if (FuzzGlobals::Tracing())
        rig.TraceDtmCalls(callsBefore);
    rig.Close();
    return 0;
}
