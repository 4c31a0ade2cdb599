// Display-control events from outside into the control's OnDisplayEvent, as the embedded controls raise
// them. A sample device is opened with one of its functions and a page with display controls is shown
// (the flow meter's charts and curves, the valve positioner's bars and trends), then event after event:
// from one of the page's controls through its own event source (with the item id it was given), from the
// dialog's header control, or with an item id no control has; kinds 3, 5, 6 and 7 (a timed method with
// its interval, count and data), the toolkit's kinds and any other; ids as numbers of the device's
// parameters, curves and sources, huge ones, texts and odd types. Time passes between them, so the timed
// method's ticks and the worker's calls come. Then the release.
// Input: a header byte each for the device, the function, the connection and threads, and the page;
// then the events, each a source byte, a kind byte and the data.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ControlRig.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplayEvent.h"
#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "control/LumivexDialog.h"
#include "peers/controls/DisplayObjectControl.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr int kEvents = 32;
constexpr size_t kItemsKept = 64;
constexpr size_t kObjectsKept = 64;

constexpr LONG kKinds[] = {3, 5, 6, 7, VQFDT_PGDE_SELECTION, VQFDT_PGDE_VALUE_ENTERED, 0, 1, 8, -1};
// The curves and sources of the flow meter, the item with a method behind it, the edges.
constexpr ULONG kItemIds[] = {410, 411, 412, 413, 510, 511, 512, 513, 300, 310, 3014, 0, 1, 0x7FFFFFFF, 0xFFFFFFFF};
constexpr const wchar_t* kIdTexts[] = {L"410", L" 510", L"0x19E", L"-1", L"4294967296", L"410 or 1=1",
                                       L"410]|//*[@ID", L"abc", L""};
// Intervals and counts of a timed method, around the platform's timer floor and the edges.
constexpr ULONG kIntervals[] = {0, 1, 9, 10, 11, 100, 250, 1000, 60000, 0x7FFFFFFF, 0xFFFFFFFF};
constexpr ULONG kCounts[] = {0, 1, 2, 3, 5, 100, 0x7FFFFFFF, 0xFFFFFFFF};

template <class Array>
auto Pick(FuzzInput& input, const Array& values)
{
    return values[input.Byte() % std::size(values)];
}

CComVariant Vector(std::vector<CComVariant> elements, LONG lower = 0)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, lower, static_cast<ULONG>(elements.size()));
    CComVariant value;
    if (array == nullptr)
        return value;
    for (size_t i = 0; i < elements.size(); ++i) {
        const LONG index = lower + static_cast<LONG>(i);
        SafeArrayPutElement(array, &index, &elements[i]);
    }
    value.vt = VT_ARRAY | VT_VARIANT;
    value.parray = array;
    return value;
}

class DisplayEventsRun {
public:
    DisplayEventsRun(FuzzInput& input, FuzzRun& run, ControlRig& rig) : m_input(input), m_run(run), m_rig(rig)
    {
        for (const SimParameter& parameter : rig.Dtm().Device().parameters)
            m_parameterIds.push_back(parameter.id);
    }

    // The picked page, else the next one after it that has embedded controls.
    void ShowPage(uint8_t pick)
    {
        const std::vector<HTREEITEM> items = m_rig.TreeItems(kItemsKept);
        if (items.empty())
            return;
        for (size_t tried = 0; tried < items.size(); ++tried) {
            m_rig.Select(items[(pick + tried) % items.size()]);
            TakeControls();
            if (!m_controls.empty())
                break;
        }
        // Traced: the page's controls, and at the end the DTM's calls.
        if (FuzzGlobals::Tracing())
            std::fprintf(stderr, "tree items: %zu, page with %zu embedded controls\n", items.size(), m_controls.size());
    }

    void RaiseOne()
    {
        const uint8_t source = m_input.Byte();
        const bool direct = (source & 0xC0) == 0xC0 || m_controls.empty();
        LONG controlId = 0;
        if (direct)
            controlId = (source & 1) != 0 ? static_cast<LONG>(m_input.Number())
                                          : static_cast<LONG>(Pick(m_input, kItemIds));
        const uint8_t kindPick = m_input.Byte();
        const LONG kind = kindPick >= 0xF0 ? static_cast<LONG>(m_input.Number()) : kKinds[kindPick % std::size(kKinds)];
        const CComVariant data = Data(kind);
        if (direct) {
            // An id no control of the page need have: the sink hears it as it stands.
            IUnknown* control = static_cast<IvqFdtActiveX*>(m_rig.Control());
            if (CComQIPtr<IvqFDTParamGroupDisplayEvent> sink{control})
                sink->OnDisplayEvent(controlId, kind, data);
        } else if ((source & 0xC0) == 0x80) {
            if (CComPtr<ParamGroupDisplayControl> header = Header())
                header->RaiseDisplayEvent(kind, data);
        } else {
            // Held: the event may show another page, which releases the page's controls.
            const std::function<HRESULT(LONG, const VARIANT&)> raise = m_controls[source % m_controls.size()];
            raise(kind, data);
        }
        m_run.Drain();
        if ((m_input.Byte() & 3) == 0)
            m_run.Settle(1 + m_input.Byte() % 3, 5 + m_input.Byte() * 4);
        if ((m_input.Byte() & 0x1F) == 0)
            ShowPage(m_input.Byte());
    }

private:
    // Every embedded control of the shown page, as a way to raise its events.
    void TakeControls()
    {
        m_controls.clear();
        for (const CComPtr<IHTMLElement>& element : m_rig.PageElements(kObjectsKept, L"object")) {
            if (CComPtr<DisplayObjectControl> object =
                    DisplayObjectControl::FromUnknown(CComQIPtr<IvqFDTDisplayObject>(element))) {
                m_controls.push_back(
                    [object](LONG kind, const VARIANT& data) { return object->RaiseDisplayEvent(kind, data); });
            } else if (CComPtr<ParamGroupDisplayControl> group =
                           ParamGroupDisplayControl::FromUnknown(CComQIPtr<IvqFDTParamGroupDisplay>(element))) {
                m_controls.push_back(
                    [group](LONG kind, const VARIANT& data) { return group->RaiseDisplayEvent(kind, data); });
            }
        }
    }

    CComPtr<ParamGroupDisplayControl> Header()
    {
        CComPtr<IUnknown> hosted;
        if (FAILED(m_rig.Control()->GetDlgControl(IDC_FDTPARAMIDENTCTRL1, __uuidof(IvqFDTParamGroupDisplay),
                                                  reinterpret_cast<void**>(&hosted))) ||
            !hosted)
            return nullptr;
        return ParamGroupDisplayControl::FromUnknown(hosted);
    }

    ULONG NumericId()
    {
        const uint8_t pick = m_input.Byte();
        if (pick < 0x80 && !m_parameterIds.empty())
            return m_parameterIds[pick % m_parameterIds.size()];
        if (pick < 0xE0)
            return Pick(m_input, kItemIds);
        return m_input.Number();
    }

    // An id in one of the forms a control may send: VT_UI4 (as the peers do), VT_I4, a text, anything.
    CComVariant Id()
    {
        switch (m_input.Byte() % 8) {
        case 0: return CComVariant(static_cast<int>(NumericId()));
        case 1: return CComVariant(std::to_wstring(NumericId()).c_str());
        case 2: return CComVariant(Pick(m_input, kIdTexts));
        case 3: return m_input.Variant(1);
        default: return CComVariant(NumericId());
        }
    }

    // What a timed method's request holds: interval, count, data; at times another length, lower bound
    // or element type.
    CComVariant TimedRequest()
    {
        const uint8_t shape = m_input.Byte();
        CComVariant interval = (shape & 1) != 0 ? m_input.Variant(0) : CComVariant(Pick(m_input, kIntervals));
        CComVariant count = (shape & 2) != 0 ? m_input.Variant(0) : CComVariant(Pick(m_input, kCounts));
        std::vector<CComVariant> elements{interval, count, m_input.Variant(1)};
        if ((shape & 0x0C) == 0x04)
            elements.pop_back();
        else if ((shape & 0x0C) == 0x08)
            elements.push_back(m_input.Variant(0));
        const LONG lower = (shape & 0x10) != 0 ? static_cast<LONG>(static_cast<int8_t>(m_input.Byte())) : 0;
        if ((shape & 0x60) == 0x60)
            return m_input.Variant(2);
        return Vector(std::move(elements), lower);
    }

    CComVariant Data(LONG kind)
    {
        if ((m_input.Byte() & 0x0F) == 0)
            return m_input.Variant(2);
        switch (kind) {
        case 7: return TimedRequest();
        case VQFDT_PGDE_VALUE_ENTERED: return Vector({Id(), m_input.Variant(1)});
        default: return Id();
        }
    }

    FuzzInput& m_input;
    FuzzRun& m_run;
    ControlRig& m_rig;
    std::vector<ULONG> m_parameterIds;
    std::vector<std::function<HRESULT(LONG, const VARIANT&)>> m_controls;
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
    DisplayEventsRun events(input, run, rig);
    events.ShowPage(page);
    const size_t callsBefore = rig.Dtm().Calls().size();
    for (int i = 0; i < kEvents && !input.Empty(); ++i)
        events.RaiseOne();
    run.Settle(2);
    if (FuzzGlobals::Tracing())
        rig.TraceDtmCalls(callsBefore);
    rig.Close();
    return 0;
}
