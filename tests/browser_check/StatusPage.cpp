// Makes the status page the browser check shows: the control shows a small device's page in the online
// dialog with the DTM simulator connected, a user's edits come in through the page's event calls (focus,
// value, change, leaving the field), one of them a value the DTM refuses and one a value it accepts and
// the control caches, and the page's body is written out as the control left it.
//
// usage: browser_check_status_page --source DIR --out FILE
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/LumivexCtrl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "resources/LumivexResources.h"
#include "tests/browser_check/StatusPage.h"

namespace {

constexpr const wchar_t* kModulePath = L"/opt/lumivex/browser-check-status.so";
// Ties the control to the simulator: the control carries this id, the simulator registers it under
// the id, and the state calls and Unregister name it again.
constexpr const wchar_t* kInvokeId = L"ui-status-page";
// Stands in the menu document as the page's MENU ID and is what DisplayNewGroup opens, so both
// take it from here.
constexpr ULONG kPageId = 50;
// Applies to one wait, not to the run: the page read and the two typed fields of the table make
// three waits, so 60 seconds at worst.
constexpr auto kWaitLimit = std::chrono::seconds(20);

// Derives from the control to reach inherited members that the maker must set or read directly. It
// adds no state of its own.
class StatusPageControl : public CLumivexCtrl {
public:
    static CComPtr<StatusPageControl> Make() { return CComPtr<StatusPageControl>(new StatusPageControl()); }
    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
    void SetRoot(IXMLDOMNode* root) { SetTreeRootNode(root); }
    void SetOnlineDialog() { m_lDialogType = VQFDT_DLG_ONLINE; }
    // An unknown parameter answers 0, the same as one with no status bits set. Enter therefore
    // keeps waiting in both cases and ends at the time limit.
    ULONG StatusOf(ULONG id)
    {
        const LONG index = FindParamIndex(id);
        return index < 0 ? 0 : GetParamMap()[index].ulStatus;
    }
};

std::wstring Wide(const char* text) { return Utf8ToWide(text); }

// The value object number is written twice, as value_object of the VALUE and as ID of the
// VARIABLE: "level" gets 1 in both places. The texts go in as they stand, so the table's entries
// must hold no character that is special in XML.
std::wstring Item(const StatusPageField& field)
{
    const std::wstring object = std::to_wstring(field.valueObject);
    return L"<ITEM><VALUE value=\"" + Wide(field.deviceValue) + L"\" value_object=\"" + object +
           L"\" validity=\"true\"><VARIABLE ID=\"" + object + L"\" name=\"" + Wide(field.name) + L"\" label=\"" +
           Wide(field.label) + L"\" type=\"FLOAT\" handling=\"ReadWrite\"/></VALUE></ITEM>";
}

// Menu document and parameters come from the same table in one loop, so a field on the page has
// its parameter in the simulator.
DeviceModel StatusDevice()
{
    DeviceModel device;
    device.name = L"Status page device";
    std::wstring items;
    for (const StatusPageField& field : kStatusPageFields) {
        items += Item(field);
        SimParameter parameter;
        // The menu uses the bare number and the parameter the number plus this offset. Enter adds
        // the same offset before it asks for a status.
        parameter.id = field.valueObject + LUMIVEX_PARAM_ID_OFFSET;
        parameter.name = Wide(field.name);
        parameter.type = VT_R4;
        // The table holds text, which the menu document takes unchanged. The parameter is VT_R4,
        // so here "2.5" becomes the float 2.5.
        CComVariant value(Wide(field.deviceValue).c_str());
        value.ChangeType(VT_R4);
        // The four copies start out equal, so there is no difference between them before an edit.
        parameter.dataSetValue = parameter.deviceValue = parameter.onlineValue = parameter.storedValue = value;
        // The range decides what the typed values lead to: 6.5 lies within 0 to 10, while 11 lies
        // above it and is refused.
        parameter.minimum = CComVariant(0.0f);
        parameter.maximum = CComVariant(10.0f);
        parameter.handling = 0x201;
        device.parameters.push_back(parameter);
    }
    device.menuDocument = L"<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Status page device\" validity=\"true\">"
                          L"<ITEM><MENU ID=\"100000\" name=\"Online\" label=\"Online\" validity=\"true\">"
                          L"<ITEM><MENU ID=\"" + std::to_wstring(kPageId) +
                          L"\" name=\"values\" label=\"Values\" guitype=\"Dialog\" validity=\"true\">" + items +
                          L"</MENU></ITEM></MENU></ITEM></MENU>";
    SimFunction online;
    online.functionId = 1;
    online.name = L"Online Parameterize";
    online.applicationId = L"fdtOnlineParameterize";
    device.functions = {online};
    return device;
}

// Runs what is queued, the workers' calls among them, until the condition holds; false after the limit.
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        // The queue is emptied before the condition is tested, so the condition sees the effect of
        // what was already queued. The deadline comes after the test, so a condition met during a
        // long pump still counts.
        while (Apartment::Current()->PumpPending() > 0) {
        }
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Owns the browser, the control and the simulator. Make may return early at many steps; the
// destructor then takes down whatever had been set up by that point.
class StatusPageMaker {
public:
    explicit StatusPageMaker(std::string source) : m_source(std::move(source)) {}
    ~StatusPageMaker() { Disconnect(); }

    // The page's body after the edits; false with the reason on stderr.
    bool Make(std::string* body)
    {
        RegisterBrowserModule(kModulePath, LumivexResourceModule());
        RegisterPeerControlClasses();
        CComPtr<IUnknown> made;
        if (!Check(CreateWebBrowser((std::wstring(L"res://") + kModulePath + L"/209").c_str(), &made), "browser"))
            return false;
        m_browser = CComQIPtr<IWebBrowser2>(made);
        // The condition holds at once, so this just runs what creating the browser has queued.
        PumpUntil([] { return true; });

        m_control = StatusPageControl::Make();
        const std::wstring schemas = Utf8ToWide(m_source + "/peers/frame/schemas");
        if (!Check(m_control->InitializeSchemaCache(CComBSTR(schemas.c_str())), "schema cache"))
            return false;
        // Detach and Attach move the one reference into the member without counting it up or down.
        m_simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        if (!Check(m_simulator->LoadDevice(StatusDevice()), "device"))
            return false;
        m_simulator->SetDeviceDelay(0);
        m_control->SetInvokeId(kInvokeId);
        VARIANT_BOOL ok = VARIANT_FALSE;
        m_control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(m_simulator.p), &ok);
        if (!Check(m_simulator->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(m_control.p)), "register"))
            return false;
        m_control->SetOnlineDialog();
        m_control->UseWebBrowser(m_browser);
        if (!Check(m_control->SetDisplay(CComBSTR(m_simulator->Device().menuDocument.c_str())), "menu document"))
            return false;
        // The DTM connects and lets the displays be enabled, as it does after start-up.
        if (!Check(m_simulator->SetDTMState(kInvokeId, LUMIVEX_DTM_STATE_CONNECTED), "DTM state") ||
            !Check(m_simulator->SetAccessState(kInvokeId, 2), "access state") ||
            !Check(m_simulator->EnableDisplays(kInvokeId, true), "enable displays"))
            return false;

        CComPtr<IXMLDOMNode> root;
        // The control has parsed the menu document by now, so the root is taken from its own copy;
        // "/MENU" is the outer menu with ID 0.
        m_control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
        m_control->SetRoot(root);
        m_control->SetShowingPage(true);
        // Typing starts after the page's device read has ended, so that read cannot overlap with
        // the edits.
        if (!Check(m_control->DisplayNewGroup(kPageId), "page") ||
            !Wait([this] { return m_control->LiveWorkerCount() == 0 && !m_control->IsOperationPending(); },
                  "the page's device read"))
            return false;

        for (const StatusPageField& field : kStatusPageFields) {
            // A field with a null typed text, such as "flow", is skipped and stays on the page as
            // an untouched one.
            if (field.typed != nullptr && !Enter(field))
                return false;
        }

        CComPtr<IDispatch> dispatch;
        m_browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument2> document(dispatch);
        CComPtr<IHTMLElement> element;
        CComBSTR html;
        // Each test guards the next call, and body is set only after all of them pass. On failure
        // the caller's string stays as it was.
        if (!document || FAILED(document->get_body(&element)) || !element || FAILED(element->get_innerHTML(&html))) {
            std::cerr << "the browser holds no page\n";
            return false;
        }
        *body = WideToUtf8(html.m_str);
        return true;
    }

private:
    static bool Check(HRESULT hr, const char* step)
    {
        if (SUCCEEDED(hr))
            return true;
        char code[16];
        // HRESULT is signed, hence the cast for %08X. The text takes ten characters and a null,
        // which fit the buffer.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        std::cerr << step << " failed with " << code << "\n";
        return false;
    }
    static bool Wait(const std::function<bool()>& condition, const char* what)
    {
        if (PumpUntil(condition))
            return true;
        std::cerr << what << " did not end in time\n";
        return false;
    }

    // The field with that NAME on the shown page.
    CComPtr<IHTMLElement> Named(const char* name)
    {
        CComPtr<IDispatch> dispatch;
        m_browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument2> document(dispatch);
        CComPtr<IHTMLElementCollection> all;
        if (!document || FAILED(document->get_all(&all)) || !all)
            return nullptr;
        CComPtr<IDispatch> item;
        // Index 0 picks the first element if several share the name.
        all->item(CComVariant(Wide(name).c_str()), CComVariant(0), &item);
        return CComQIPtr<IHTMLElement>(item);
    }

    // A user's input into the field: focus, the typed text, the change (whose validation the control hands
    // to a worker, which brings it back), and leaving the field.
    bool Enter(const StatusPageField& field)
    {
        CComPtr<IHTMLElement> element = Named(field.name);
        if (!element) {
            std::cerr << "no field " << field.name << " on the page\n";
            return false;
        }
        const LONG id = static_cast<LONG>(field.valueObject);
        // The value must be in the field before OnChange is called, and the chain stops at the
        // first step that fails.
        if (!Check(m_control->CallEventHandler(id, CComBSTR(L"OnReceivedFocus")), "focus") ||
            !Check(element->setAttribute(CComBSTR(L"value"), CComVariant(Wide(field.typed).c_str()), 1), "typing") ||
            !Check(m_control->CallEventHandler(id, CComBSTR(L"OnChange")), "change"))
            return false;
        const ULONG paramId = field.valueObject + LUMIVEX_PARAM_ID_OFFSET;
        const ULONG judged = VQFDT_PS_INVALID | VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS;
        // A worker count of zero could also be seen before the result is in. The status bits show
        // that the value was judged, and any one of the three will do.
        if (!Wait([&] { return m_control->LiveWorkerCount() == 0 && (m_control->StatusOf(paramId) & judged) != 0; },
                  "the validation of an edit"))
            return false;
        return Check(m_control->CallEventHandler(id, CComBSTR(L"OnLostFocus")), "leaving the field");
    }

    void Disconnect()
    {
        if (m_simulator)
            m_simulator->Unregister(CComBSTR(kInvokeId));
        if (m_control) {
            // Workers end before the page is stopped and the browser let go, as they work for this
            // control.
            m_control->EndActXWorkers();
            if (m_control->ShownGroupId() >= 0)
                m_control->StopDisplayGroup(static_cast<ULONG>(m_control->ShownGroupId()));
            m_control->ReleaseBrowser();
        }
        m_control.Release();
        m_simulator.Release();
        m_browser.Release();
        // Runs what the releases left in the queue before the module is revoked.
        while (Apartment::Current()->PumpPending() > 0) {
        }
        RevokeBrowserModule(kModulePath);
    }

    std::string m_source;
    CComPtr<IWebBrowser2> m_browser;
    CComPtr<StatusPageControl> m_control;
    CComPtr<DtmSimulator> m_simulator;
};

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    // Options come in pairs. A last word without a value is ignored, and a repeated option keeps
    // its last value.
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (!options.count("--source") || !options.count("--out")) {
        std::cerr << "usage: browser_check_status_page --source DIR --out FILE\n";
        return 2;
    }
    std::string body;
    {
        // The inner block destroys the maker, and so disconnects everything, before the output
        // file is opened.
        StatusPageMaker maker(options["--source"]);
        if (!maker.Make(&body))
            return 1;
    }
    std::ofstream out(options["--out"], std::ios::binary);
    out << body;
    return out ? 0 : 1;
}
