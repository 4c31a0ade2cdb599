// Showing a page of 500 variables, from the tree selection to the body of the browser with its id index
// built, side by side with the bare libxslt transform of the same page document (stylesheet compiled,
// input parsed, output serialised). The ratio of the two is the cost of the page pipeline around the
// transform.
#include <benchmark/benchmark.h>

#include <string>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "MeasuredRegion.h"
#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "resources/LumivexResources.h"

namespace {

// Builds a menu with one page of float variables and a simulated device with a parameter for each
// of them, then opens a browser on a resource page and shows the menu page there once. This setup
// is made on first use and shared by both benchmarks, and each of them skips its run unless the
// setup is ready. The first benchmark stops and shows the page again in every iteration. The
// second takes the page text the control holds after a show and puts it through libxslt directly,
// with the stylesheet from the module's resources.
constexpr int kVariables = 500;
constexpr ULONG kPageId = 100;
// MainOperation: the stylesheet is loaded again for every page, the dearest case.
constexpr LONG kBenchApplication = LUMIVEX_FUNCTION_MAIN_OPERATION;
// Variable ids run from 1000 to 1499 in the menu; BenchDevice must cover the same run.
constexpr ULONG kFirstItem = 1000;
constexpr const wchar_t* kBenchModulePath = L"/opt/lumivex/page-show-bench.so";

// The page sits two menus deep, 0 then 100000 then 100, and its ID has to stay equal to kPageId,
// by which it is shown. For i = 0 the item is a VALUE with value_object 1000 around a VARIABLE
// with ID 1000.
std::wstring PageMenu()
{
    std::wstring menu = L"<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Bench\"><ITEM><MENU ID=\"100000\" name=\"Online\" "
                        L"label=\"Online\"><ITEM><MENU ID=\"100\" name=\"values\" label=\"Values\" guitype=\"Page\" "
                        L"validity=\"true\">";
    for (int i = 0; i < kVariables; ++i) {
        const std::wstring item = std::to_wstring(kFirstItem + i);
        menu += L"<ITEM><VALUE value_object=\"" + item + L"\" validity=\"true\" value=\"1.5\"><VARIABLE ID=\"" + item +
                L"\" name=\"v" + item + L"\" label=\"Value " + item +
                L"\" type=\"FLOAT\" handling=\"ReadWrite\" unit=\"bar\" help=\"A value\"/></VALUE></ITEM>";
    }
    menu += L"</MENU></ITEM></MENU></ITEM></MENU>";
    return menu;
}

DeviceModel BenchDevice()
{
    DeviceModel device;
    device.name = L"Page bench";
    for (int i = 0; i < kVariables; ++i) {
        SimParameter parameter;
        // The device's ids carry the offset, the menu's value_object does not: item 1000 belongs
        // to parameter 1000 + LUMIVEX_PARAM_ID_OFFSET.
        parameter.id = kFirstItem + i + LUMIVEX_PARAM_ID_OFFSET;
        parameter.name = L"v" + std::to_wstring(i);
        // All three values equal the menu's 1.5 and lie within the range of 0 to 100 set below.
        parameter.dataSetValue = parameter.deviceValue = parameter.onlineValue = CComVariant(1.5f);
        parameter.minimum = CComVariant(0.0f);
        parameter.maximum = CComVariant(100.0f);
        device.parameters.push_back(parameter);
    }
    return device;
}

class BenchControl : public CLumivexCtrl {
public:
    static CComPtr<BenchControl> Make() { return CComPtr<BenchControl>(new BenchControl()); }
    void Attach(IWebBrowser2* browser) { UseWebBrowser(browser); }
    void SetApplication(LONG id) { m_lApplicationId = id; }
    void SetRoot(IXMLDOMNode* root) { SetTreeRootNode(root); }
};

struct PageShowSetup {
    CComPtr<IWebBrowser2> browser;
    CComPtr<IHTMLDocument3> document;
    CComPtr<BenchControl> control;
    CComPtr<DtmSimulator> dtm;
    // Stays false when the constructor returns early, so the other members may then be null and
    // must not be used.
    bool ready = false;

    PageShowSetup()
    {
        RegisterBrowserModule(kBenchModulePath, LumivexResourceModule());
        CComPtr<IUnknown> made;
        // The path in the address must be the one registered above.
        if (FAILED(CreateWebBrowser((std::wstring(L"res://") + kBenchModulePath + L"/209").c_str(), &made)))
            return;
        browser = CComQIPtr<IWebBrowser2>(made);
        // Runs the apartment's queued work until none is left, before the document is asked for.
        while (Apartment::Current()->PumpPending() > 0) {
        }
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        document = CComQIPtr<IHTMLDocument3>(dispatch);
        dtm = MakeComObject<DtmSimulator>();
        if (FAILED(dtm->LoadDevice(BenchDevice())))
            return;
        control = BenchControl::Make();
        control->InitializeSchemaCache(CComBSTR(LUMIVEX_BENCH_SOURCE_DIR "/peers/frame/schemas"));
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
        control->SetApplication(kBenchApplication);
        // Stricter than FAILED: a success code such as S_FALSE also leaves the setup unready.
        if (control->SetDisplay(CComBSTR(PageMenu().c_str())) != S_OK)
            return;
        CComPtr<IXMLDOMNode> root;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
        control->SetRoot(root);
        control->Attach(browser);
        // The show comes last, after the document, root and browser are in place. The document is
        // tested too because the query for IHTMLDocument3 may have given null, and the page show
        // benchmark calls through it.
        ready = control->DisplayNewGroup(kPageId) == S_OK && document;
    }
};

PageShowSetup& Setup()
{
    // Built by the first caller, before its timed loop starts, so the cost of the setup is in no
    // result.
    static PageShowSetup setup;
    return setup;
}

void BM_ShowPageOf500Variables(benchmark::State& state)
{
    PageShowSetup& setup = Setup();
    if (!setup.ready) {
        state.SkipWithError("the page could not be shown");
        return;
    }
    // The last of 500 variables has the display id LUMIVEX_DISPLAY_ID_BASE + 499; looking it up
    // makes the id index part of the measured work.
    const CComBSTR lastId(std::to_wstring(LUMIVEX_DISPLAY_ID_BASE + kVariables - 1).c_str());
    MeasuredRegion region;
    for (auto _ : state) {
        region.Begin();
        setup.control->StopDisplayGroup(kPageId);
        // With -1 as the shown group, the next call asks for a page that differs from the one
        // recorded as shown.
        setup.control->SetShownGroupId(-1);
        setup.control->DisplayNewGroup(kPageId);
        CComPtr<IHTMLElement> last;
        setup.document->getElementById(lastId, &last);
        benchmark::DoNotOptimize(last.p);
        region.End();
        // Keeps the simulator's record of calls from growing over the iterations. It runs after
        // End and so outside the counted instructions, but still within the iteration's time.
        setup.dtm->ClearCalls();
    }
}
BENCHMARK(BM_ShowPageOf500Variables)->Unit(benchmark::kMillisecond);

// The transform alone (range 0), or with a raw HTML parse of its output as the browser's body needs
// (range 1): the yardstick of the page show.
void BM_RawTransformOf500Variables(benchmark::State& state)
{
    const bool parsesHtml = state.range(0) != 0;
    PageShowSetup& setup = Setup();
    if (!setup.ready) {
        state.SkipWithError("the page could not be shown");
        return;
    }
    const std::string page = WideToUtf8(CComBSTR(setup.control->PageText()).View());
    HMODULE module = LumivexResourceModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCE(LUMIVEX_RESOURCE_PAGE_STYLESHEET), RT_HTML);
    // Resource data has no terminating zero, so the length comes from SizeofResource.
    const std::string stylesheetText(static_cast<const char*>(LockResource(LoadResource(module, found))),
                                     SizeofResource(module, found));
    xmlDocPtr stylesheetDocument = xmlReadMemory(stylesheetText.data(), static_cast<int>(stylesheetText.size()),
                                                 nullptr, nullptr, XML_PARSE_NONET);
    // On success the stylesheet owns its document, and xsltFreeStylesheet at the end frees both; a
    // separate xmlFreeDoc would free it twice.
    xsltStylesheetPtr stylesheet = xsltParseStylesheetDoc(stylesheetDocument);
    xmlDocPtr input = xmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!stylesheet || !input) {
        state.SkipWithError("libxslt refused the stylesheet or the page");
        return;
    }
    MeasuredRegion region;
    for (auto _ : state) {
        region.Begin();
        // Stylesheet and input are reused by every iteration, so only the transform, the
        // serialising, the optional HTML parse and the freeing are measured.
        xmlDocPtr result = xsltApplyStylesheet(stylesheet, input, nullptr);
        xmlChar* text = nullptr;
        int length = 0;
        // Allocates the text, which xmlFree has to release in each iteration.
        xsltSaveResultToString(&text, &length, result, stylesheet);
        benchmark::DoNotOptimize(text);
        if (parsesHtml) {
            htmlDocPtr html = htmlReadMemory(reinterpret_cast<const char*>(text), length, nullptr, "UTF-8",
                                             HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            benchmark::DoNotOptimize(html);
            xmlFreeDoc(html);
        }
        xmlFree(text);
        xmlFreeDoc(result);
        region.End();
    }
    xmlFreeDoc(input);
    xsltFreeStylesheet(stylesheet);
}
BENCHMARK(BM_RawTransformOf500Variables)->Arg(0)->Arg(1)->ArgName("html_parse")->Unit(benchmark::kMillisecond);

}  // namespace
