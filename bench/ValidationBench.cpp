// One keystroke in a page field: the edit read back, judged by the DTM, compared, cached, its status
// carried to the page and the tree's marks renewed. Documents of 1,000 and 20,000 variables in pages of
// 20 variables, ten pages to a section, so the tree is four levels deep whatever the size: the cost is to
// grow with the depth, not with the document ("us_per_keystroke"). BM_FullTreeMarks, for scale, renews
// every mark of the same tree once, as a change of the dirty state or a DTM report does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/win/WindowStyles.h"
#include "resources/LumivexResources.h"

namespace {

constexpr int kPageSize = 20;
constexpr int kPagesPerSection = 10;
constexpr ULONG kFirstItem = 1;
// Menu IDs start far above the variables' item numbers, which run from 1 to 20,000 here, so the
// two ranges do not meet.
constexpr ULONG kFirstMenu = 300000;
constexpr const wchar_t* kValidationBenchModulePath = L"/opt/lumivex/validation-bench.so";
constexpr const wchar_t* kInvokeId = L"bench-validation";

// Pages are numbered from 301000 and sections from 300000. The gap of 1000 keeps them apart for up
// to 1,000 sections, which is 200,000 variables.
ULONG PageId(int page) { return kFirstMenu + 1000 + static_cast<ULONG>(page); }

// Writes the root, the Online menu, the sections and their pages as one string. At least one
// variable is needed, since the closing tags at the end count on an open section.
std::wstring SectionedMenu(int variables)
{
    // Rounds up, so a remainder gets a page of its own: 1,000 variables give 50 pages, 1,001 give
    // 51.
    const int pages = (variables + kPageSize - 1) / kPageSize;
    std::wstring menu = L"<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Bench\" validity=\"true\"><ITEM><MENU ID=\"100000\" "
                        L"name=\"Online\" label=\"Online\" validity=\"true\">";
    int variable = 0;
    for (int page = 0; page < pages; ++page) {
        // Pages 0, 10, 20 and so on open a section. Each of them except page 0 first closes the
        // section before it; the last section is closed after the loop.
        if (page % kPagesPerSection == 0) {
            if (page != 0)
                menu += L"</MENU></ITEM>";
            const std::wstring section = std::to_wstring(kFirstMenu + static_cast<ULONG>(page / kPagesPerSection));
            menu += L"<ITEM><MENU ID=\"" + section + L"\" name=\"s" + section + L"\" label=\"Section " + section +
                    L"\" validity=\"true\">";
        }
        const std::wstring id = std::to_wstring(PageId(page));
        menu += L"<ITEM><MENU ID=\"" + id + L"\" name=\"p" + id + L"\" label=\"Page " + id +
                L"\" guitype=\"Dialog\" access=\"offline\" validity=\"true\">";
        // The variable counter runs on across the pages, and the second condition lets the last
        // page be shorter than the others.
        for (int i = 0; i < kPageSize && variable < variables; ++i, ++variable) {
            const std::wstring item = std::to_wstring(kFirstItem + static_cast<ULONG>(variable));
            menu += L"<ITEM><VALUE value_object=\"" + item + L"\" validity=\"true\" value=\"1.5\"><VARIABLE ID=\"" +
                    item + L"\" name=\"v" + item + L"\" label=\"Value " + item +
                    L"\" type=\"FLOAT\" handling=\"ReadWrite\"/></VALUE></ITEM>";
        }
        menu += L"</MENU></ITEM>";
    }
    // Closes the last section, the Online menu and the root.
    menu += L"</MENU></ITEM></MENU></ITEM></MENU>";
    return menu;
}

// The data set, online and stored values are all 1.5, as in the document, so the device starts
// without a difference between them. Ids are the document's item numbers plus
// LUMIVEX_PARAM_ID_OFFSET and must follow SectionedMenu's numbering.
DeviceModel SectionedDevice(int variables)
{
    DeviceModel device;
    device.name = L"Validation bench";
    for (int i = 0; i < variables; ++i) {
        SimParameter parameter;
        parameter.id = kFirstItem + static_cast<ULONG>(i) + LUMIVEX_PARAM_ID_OFFSET;
        parameter.name = L"v" + std::to_wstring(i);
        parameter.handling = 0x100;
        parameter.dataSetValue = parameter.onlineValue = parameter.storedValue = CComVariant(1.5f);
        device.parameters.push_back(parameter);
    }
    device.menuDocument = SectionedMenu(variables);
    return device;
}

// Lets the benchmark set state directly in the control: the invoke id, the offline dialog type and
// the displays flag.
class ValidationBenchControl : public CLumivexCtrl {
public:
    static CComPtr<ValidationBenchControl> Make() { return CComPtr<ValidationBenchControl>(new ValidationBenchControl()); }
    void Attach(IWebBrowser2* browser) { UseWebBrowser(browser); }
    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
    void SetOffline() { m_lDialogType = VQFDT_DLG_OFFLINE; }
    void EnableDisplays() { m_bDisplaysEnabled = 1; }
};

// Brings up the browser, the simulator, the control and its tree, then finds the one field that is
// edited. The constructor returns early when a step fails, and ready becomes true only if the
// field's element was found.
struct ValidationSetup {
    CComPtr<IWebBrowser2> browser;
    CComPtr<ValidationBenchControl> control;
    CComPtr<DtmSimulator> dtm;
    CComPtr<IHTMLElement> field;
    ULONG editedId = 0;
    bool ready = false;

    explicit ValidationSetup(int variables)
    {
        RegisterBrowserModule(kValidationBenchModulePath, LumivexResourceModule());
        CComPtr<IUnknown> made;
        if (FAILED(CreateWebBrowser((std::wstring(L"res://") + kValidationBenchModulePath + L"/209").c_str(), &made)))
            return;
        browser = CComQIPtr<IWebBrowser2>(made);
        Pump();
        dtm = MakeComObject<DtmSimulator>();
        if (FAILED(dtm->LoadDevice(SectionedDevice(variables))))
            return;
        dtm->SetDeviceDelay(0);
        control = ValidationBenchControl::Make();
        control->InitializeSchemaCache(CComBSTR(LUMIVEX_BENCH_SOURCE_DIR "/peers/frame/schemas"));
        control->SetInvokeId(kInvokeId);
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
        // Uses the invoke id that the control was given above; the destructor unregisters with the
        // same one.
        dtm->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(control.p));
        control->SetOffline();
        control->EnableDisplays();
        if (control->SetDisplay(CComBSTR(dtm->Device().menuDocument.c_str())) != S_OK)
            return;
        // The tree window must be in place before InitTreeFromDocument, which fills it.
        control->SetTreeWindow(::CreateWindowEx(0, WC_TREEVIEW, L"", WS_VISIBLE, 0, 0, 200, 400, nullptr, nullptr,
                                                nullptr, nullptr));
        if (FAILED(control->InitTreeFromDocument(control->MenuDocument())))
            return;
        control->Attach(browser);
        // The edited page is the last one: the tree walk to it is the longest.
        const int lastPage = (variables - 1) / kPageSize;
        control->SetShowingPage(true);
        if (control->DisplayNewGroup(PageId(lastPage)) != S_OK)
            return;
        // Work queued by showing the page is finished before the field is looked up.
        Pump();
        // Sets all marks once beforehand, so the timed keystrokes start from a tree that is
        // already marked.
        control->UpdateTreeStatus(control->TreeWindow());
        // Looks up the last variable, which lies on the last page: item number 1000 plus
        // LUMIVEX_PARAM_ID_OFFSET for a document of 1,000.
        const LONG index = control->FindParamIndex(kFirstItem + static_cast<ULONG>(variables - 1) + LUMIVEX_PARAM_ID_OFFSET);
        // One test turns down both a negative index and the first six entries of the map.
        if (index < 6)
            return;
        // A reference and not a copy, so the flag set next lands in the control's own map.
        SParamEntry& entry = control->GetParamMap()[index];
        entry.ulStatus |= VQFDT_PS_EDITABLE;
        editedId = entry.ulParamId;
        // The entry's nControlId is the key to its element in the page; the parameter id is kept
        // separately for ValidateValueByID.
        control->GetHtmlElement(static_cast<ULONG>(entry.nControlId), &field);
        ready = field != nullptr;
    }
    // The tree window is destroyed while the control is still there to supply its handle. The
    // field is released before the browser whose page it belongs to, and the apartment is ended
    // after everything that was created in it.
    ~ValidationSetup()
    {
        if (control)
            ::DestroyWindow(control->TreeWindow());
        if (dtm)
            dtm->Unregister(CComBSTR(kInvokeId));
        field.Release();
        control.Release();
        dtm.Release();
        browser.Release();
        RevokeBrowserModule(kValidationBenchModulePath);
        Apartment::EndCurrent();
    }

    // Goes round until a pass reports nothing done, because handling one item may queue more.
    static void Pump()
    {
        while (Apartment::Current()->PumpPending() > 0) {
        }
    }
};

void BM_KeystrokeValidation(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    ValidationSetup setup(variables);
    if (!setup.ready) {
        state.SkipWithError("the page could not be shown");
        return;
    }
    // Alternating edits: valid and changed, then back to the stored value, so the marks change each time.
    const CComVariant texts[] = {CComVariant(L"2.5"), CComVariant(L"1.5")};
    size_t next = 0;
    double microseconds = 0;
    for (auto _ : state) {
        // Stands in for the typing and is kept outside the timed part. The texts take turns, 2.5
        // first and then 1.5, which equals the stored value again.
        setup.field->setAttribute(CComBSTR(L"value"), texts[next++ % 2], 1);
        const auto start = std::chrono::steady_clock::now();
        VARIANT_BOOL valid = VARIANT_FALSE;
        // Only the call's failure stops the benchmark; the verdict in valid is not looked at.
        if (FAILED(setup.control->ValidateValueByID(setup.editedId, &valid)))
            state.SkipWithError("the validation failed");
        // Covers the validation call alone, which is why this total is reported and not the
        // library's own loop time, which includes setting the attribute.
        microseconds += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["variables"] = variables;
    state.counters["us_per_keystroke"] = microseconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeystrokeValidation)->Arg(1000)->Arg(20000)->ArgName("variables")->Unit(benchmark::kMicrosecond);

// Nothing is edited between the iterations, so every pass works out the same marks again. The tree
// has 5 sections and 50 pages for 1,000 variables, 100 sections and 1,000 pages for 20,000, so
// this time can be expected to grow with the document.
void BM_FullTreeMarks(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    ValidationSetup setup(variables);
    if (!setup.ready) {
        state.SkipWithError("the page could not be shown");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.control->UpdateTreeStatus(setup.control->TreeWindow()));
    state.counters["variables"] = variables;
}
BENCHMARK(BM_FullTreeMarks)->Arg(1000)->Arg(20000)->ArgName("variables")->Unit(benchmark::kMicrosecond);

}  // namespace
