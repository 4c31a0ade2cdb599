// The walk over a page's embedded controls for one bar control with n PARAM children on a page of n
// enumerated variables: each PARAM finds its VARIABLE's enumerator help texts. The cost per PARAM should stay
// flat as n grows (one index of the page's variables per walk, not a pass over them per PARAM).
#include <benchmark/benchmark.h>

#include <string>

#include "FDT_Toolkit/interfaces/ControlClassIds.h"
#include "control/LumivexCtrl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComCreate.h"

namespace {

class WalkControl : public CLumivexCtrl {
public:
    static CComPtr<WalkControl> Make() { return CComPtr<WalkControl>(new WalkControl()); }
    void UseDtm(IvqFdtDataSet* dtm) { m_spDataSet = dtm; }
};

std::wstring PageDocument(int variables)
{
    std::wstring page = L"<MENU ID=\"1\" name=\"page\">";
    for (int i = 0; i < variables; ++i) {
        const std::wstring id = std::to_wstring(1000 + i);
        page += L"<ITEM><VALUE value=\"1\" value_object=\"" + id + L"\"><VARIABLE ID=\"" + id +
                L"\" type=\"ENUMERATED\"><ENUMERATOR value=\"1\" description=\"On\" help=\"Switched on\"/>"
                L"<ENUMERATOR value=\"0\" description=\"Off\"/></VARIABLE></VALUE></ITEM>";
    }
    return page + L"</MENU>";
}

std::wstring PageHtml(int variables)
{
    std::wstring html = std::wstring(L"<object id='7' classid='clsid:") + CLSID_TEXT_vqBarControl + L"'>";
    for (int i = 0; i < variables; ++i)
        html += L"<param ID='" + std::to_wstring(1000 + i) + L"' label='v'>";
    return html + L"</object>";
}

void BM_InitializeGroupControls(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    std::shared_ptr<Apartment> apartment = Apartment::Current();
    RegisterPeerControlClasses();
    {
        CComPtr<DtmSimulator> simulator;
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        simulator->LoadDevice(DeviceModel{});
        CComPtr<WalkControl> control = WalkControl::Make();
        control->UseDtm(simulator);

        CComPtr<IUnknown> made;
        CreateWebBrowser(nullptr, &made);
        CComQIPtr<IWebBrowser2> browser(made);
        browser->Navigate(CComBSTR(L"about:blank"), nullptr, nullptr, nullptr, nullptr);
        while (apartment->PumpPending() > 0) {
        }
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument2> document(dispatch);
        CComPtr<IHTMLElement> body;
        document->get_body(&body);
        control->UseWebBrowser(browser);

        CComPtr<IXMLDOMDocument2> page;
        CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &page);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        page->loadXML(CComBSTR(PageDocument(variables).c_str()), &loaded);
        CComPtr<IXMLDOMElement> root;
        page->get_documentElement(&root);
        CComQIPtr<IXMLDOMNode> pageNode(root);
        const CComBSTR html(PageHtml(variables).c_str());

        for (auto _ : state) {
            // A fresh control each time, so that what the stand-in records does not pile up.
            state.PauseTiming();
            body->put_innerHTML(html);
            simulator->ClearCalls();
            state.ResumeTiming();
            benchmark::DoNotOptimize(control->InitializeGroupControls(pageNode));
        }
        state.SetComplexityN(variables);
        control->UseWebBrowser(nullptr);
        body->put_innerHTML(CComBSTR(L""));
    }
    RevokePeerControlClasses();
}
BENCHMARK(BM_InitializeGroupControls)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
