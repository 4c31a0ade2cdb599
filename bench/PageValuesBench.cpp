// Showing an online page with its values: the page's Parameter Map, every value shown from the data set,
// the document's values, the one device read the control asks for and every value the simulator answers
// written into the page. Pages of 500 and of 2,000 variables (numbers and enumerations whose device value
// changes the selection); the cost per variable is reported and must not grow with the page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "resources/LumivexResources.h"

namespace {

constexpr ULONG kPageId = 100;
constexpr ULONG kFirstItem = 1000;
constexpr const wchar_t* kValuesBenchModulePath = L"/opt/lumivex/page-values-bench.so";
constexpr const wchar_t* kInvokeId = L"bench-values";

// ValuesMenu and ValuesDevice both ask this, so the document and the device agree on the type of
// variable i. Every fourth one, starting at 0, is an enumeration: 125 of 500, the other 375 being
// floats.
bool IsEnumeration(int i) { return i % 4 == 0; }

// Nests one page inside the Online menu inside the root. The page's ID is written out as 100 and
// must equal kPageId, because Show asks for the page by that constant. Each variable uses one
// number for both value_object and VARIABLE ID, so i = 3 gives 1003 in both places.
std::wstring ValuesMenu(int variables)
{
    std::wstring menu = L"<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Bench\"><ITEM><MENU ID=\"100000\" name=\"Online\" "
                        L"label=\"Online\"><ITEM><MENU ID=\"100\" name=\"values\" label=\"Values\" guitype=\"Dialog\" "
                        L"validity=\"true\">";
    for (int i = 0; i < variables; ++i) {
        const std::wstring item = std::to_wstring(kFirstItem + i);
        if (IsEnumeration(i)) {
            menu += L"<ITEM><VALUE value_object=\"" + item + L"\" validity=\"true\" value=\"1\"><VARIABLE ID=\"" + item +
                    L"\" name=\"v" + item + L"\" label=\"Value " + item +
                    L"\" type=\"ENUMERATED\" handling=\"ReadWrite\"><ENUMERATOR value=\"0\" description=\"Off\" "
                    L"help=\"Off\"/><ENUMERATOR value=\"1\" description=\"On\" help=\"On\"/></VARIABLE></VALUE></ITEM>";
        } else {
            menu += L"<ITEM><VALUE value_object=\"" + item + L"\" validity=\"true\" value=\"1.5\"><VARIABLE ID=\"" + item +
                    L"\" name=\"v" + item + L"\" label=\"Value " + item +
                    L"\" type=\"FLOAT\" handling=\"ReadWrite\" unit=\"bar\"/></VALUE></ITEM>";
        }
    }
    // Closes the page, the Online menu and the root, in that order.
    menu += L"</MENU></ITEM></MENU></ITEM></MENU>";
    return menu;
}

// Builds the device that answers for the menu's variables. Parameter ids are the document's item
// numbers plus LUMIVEX_PARAM_ID_OFFSET, so i = 3 is 1003 in the document and 1003 +
// LUMIVEX_PARAM_ID_OFFSET here. Changing the numbering in one function means changing it in the
// other.
DeviceModel ValuesDevice(int variables)
{
    DeviceModel device;
    device.name = L"Page values bench";
    for (int i = 0; i < variables; ++i) {
        SimParameter parameter;
        parameter.id = kFirstItem + i + LUMIVEX_PARAM_ID_OFFSET;
        parameter.name = L"v" + std::to_wstring(i);
        parameter.handling = 0x201;
        if (IsEnumeration(i)) {
            parameter.type = VT_UI1;
            // The data set holds 1 (On) and the device holds 0 (Off), so the answer from the
            // device differs from the value shown first.
            parameter.dataSetValue = parameter.onlineValue = CComVariant(static_cast<BYTE>(1));
            parameter.deviceValue = CComVariant(static_cast<BYTE>(0));
            parameter.enumKind = 1;
            parameter.enumEntries = {L"0;Off", L"1;On"};
        } else {
            // Floats differ in the same way: 1.5 in the document and the data set, 2.5 from the
            // device.
            parameter.dataSetValue = parameter.onlineValue = CComVariant(1.5f);
            parameter.deviceValue = CComVariant(2.5f);
        }
        device.parameters.push_back(parameter);
    }
    device.menuDocument = ValuesMenu(variables);
    return device;
}

// Gives the benchmark a way to reach inherited members of the control that a host would otherwise
// drive.
class ValuesBenchControl : public CLumivexCtrl {
public:
    static CComPtr<ValuesBenchControl> Make() { return CComPtr<ValuesBenchControl>(new ValuesBenchControl()); }
    void Attach(IWebBrowser2* browser) { UseWebBrowser(browser); }
    void SetRoot(IXMLDOMNode* root) { SetTreeRootNode(root); }
    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
};

// Holds the browser, the control and the simulator for one page size. Any step that fails returns
// from the constructor with ready still false, so callers must test ready before using the rest.
struct ValuesSetup {
    CComPtr<IWebBrowser2> browser;
    CComPtr<ValuesBenchControl> control;
    CComPtr<DtmSimulator> dtm;
    bool ready = false;

    explicit ValuesSetup(int variables)
    {
        RegisterBrowserModule(kValuesBenchModulePath, LumivexResourceModule());
        CComPtr<IUnknown> made;
        if (FAILED(CreateWebBrowser((std::wstring(L"res://") + kValuesBenchModulePath + L"/209").c_str(), &made)))
            return;
        browser = CComQIPtr<IWebBrowser2>(made);
        Pump();
        dtm = MakeComObject<DtmSimulator>();
        if (FAILED(dtm->LoadDevice(ValuesDevice(variables))))
            return;
        dtm->SetDeviceDelay(0);
        control = ValuesBenchControl::Make();
        control->InitializeSchemaCache(CComBSTR(LUMIVEX_BENCH_SOURCE_DIR "/peers/frame/schemas"));
        control->SetInvokeId(kInvokeId);
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
        // The control is registered under the same invoke id it was given above, and the
        // destructor unregisters it with that id too.
        dtm->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(control.p));
        control->SetDTMState(LUMIVEX_DTM_STATE_CONNECTED);
        if (control->SetDisplay(CComBSTR(dtm->Device().menuDocument.c_str())) != S_OK)
            return;
        CComPtr<IXMLDOMNode> root;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
        control->SetRoot(root);
        control->Attach(browser);
        // The page counts as ready only if it was shown and the parameter map has six entries more
        // than the page has variables, for example 506 for 500.
        ready = Show() && control->GetParamCount() == static_cast<ULONG>(variables) + 6;
    }
    // Also runs after a constructor that returned early, when dtm may still be null; releasing an
    // empty CComPtr does nothing. The module is revoked last, after the browser that loaded its
    // page has been released.
    ~ValuesSetup()
    {
        if (dtm)
            dtm->Unregister(CComBSTR(kInvokeId));
        control.Release();
        dtm.Release();
        browser.Release();
        RevokeBrowserModule(kValuesBenchModulePath);
    }

    // Repeats until a pass reports nothing done, since handling one item can queue another.
    static void Pump()
    {
        while (Apartment::Current()->PumpPending() > 0) {
        }
    }
    // One complete showing, used both for the setup and for each timed iteration. The shown group
    // is reset to -1 first, so that every call starts from the same state although the page is the
    // same. Success also needs no operation left pending once the queue has been drained.
    bool Show()
    {
        control->StopDisplayGroup(kPageId);
        control->SetShownGroupId(-1);
        control->SetShowingPage(true);
        const bool shown = control->DisplayNewGroup(kPageId) == S_OK;
        Pump();
        // Dropping the recorded calls after each showing keeps the records from piling up over the
        // iterations.
        dtm->ClearCalls();
        dtm->ClearControlCalls();
        return shown && !control->IsOperationPending();
    }
};

void BM_ShowPageWithValues(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    // The setup has already shown the page once, so the loop times repeated showings and not the
    // first one.
    ValuesSetup setup(variables);
    if (!setup.ready) {
        state.SkipWithError("the page could not be shown with its values");
        return;
    }
    double microseconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(setup.Show());
        microseconds += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    // Total time divided by iterations and then by variables: 1,000,000 microseconds over 10
    // iterations of 500 variables gives 200.
    state.counters["us_per_variable"] =
        microseconds / static_cast<double>(state.iterations()) / static_cast<double>(variables);
}
BENCHMARK(BM_ShowPageWithValues)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
