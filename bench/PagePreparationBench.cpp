// Intake, page preparation and the page grid on generated menu documents of 1,000, 5,000 and 20,000
// variables (tools/gen_menu.py). Each benchmark reports its time per variable ("per_variable"), which must
// stay flat as the document grows.
//
// The DTM here answers from a hash table: the cost measured is the control's, not a DTM's lookups.
#include <benchmark/benchmark.h>

#include <cwchar>
#include <malloc.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "MeasuredRegion.h"
#include "control/LumivexCtrl.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/ComObject.h"

namespace {

class BenchDtm : public ComObject<IvqFdtDataSet, IvqFdtEddServices> {
public:
    // IvqFdtDataSet: not used by the measured operations.
    HRESULT ReadDeviceParameter(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT WriteDeviceParameter(VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT DescribeParameter(VARIANT, VARIANT*, BSTR*, VARTYPE*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetValue(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetValue(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT UsesValueCheck(VARIANT, VARIANT*) override { return E_NOTIMPL; }

    // IvqFdtEddServices
    HRESULT GetDisplayFlag(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ValidateValue(BSTR, VARIANT, VARIANT, ULONG*) override { return E_NOTIMPL; }
    HRESULT ExecuteActions(BSTR, VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetParamStatus(VARIANT, BSTR, ULONG*) override { return E_NOTIMPL; }
    HRESULT GetValue(VARIANT, BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetOnlineValue(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetValueObject(BSTR xml, ULONG* id) override
    {
        const wchar_t* found = xml ? std::wcsstr(xml, L"<VARIABLE ID=\"") : nullptr;
        if (found == nullptr || id == nullptr)
            return E_INVALIDARG;
        *id = static_cast<ULONG>(std::wcstoul(found + 14, nullptr, 10));
        return S_OK;
    }
    HRESULT SetLocalValue(BSTR, VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetChangedValues(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetDialogState(BSTR, VARIANT) override { return S_OK; }
    HRESULT GetValueRange(BSTR, VARIANT id, VARIANT* value, VARIANT* minimum, VARIANT* maximum,
                          VARIANT* defaultValue) override
    {
        if (id.vt != VT_UI4)
            return E_INVALIDARG;
        // Every third parameter has a range, every fifth a default.
        if (id.ulVal % 3 == 0) {
            CComVariant(0.0f).Detach(minimum);
            CComVariant(100.0f).Detach(maximum);
        }
        if (id.ulVal % 5 == 0)
            CComVariant(1.5f).Detach(defaultValue);
        CComVariant(1.5f).Detach(value);
        return S_OK;
    }
    HRESULT GetImagePath(BSTR, BSTR name, BSTR* path) override
    {
        std::wstring file = L"pictures/" + std::wstring(name ? name : L"") + L".png";
        *path = SysAllocString(file.c_str());
        return S_OK;
    }
    HRESULT GetItemInfo(VARIANT, VARIANT*) override { return E_NOTIMPL; }
};

// The control with the areas that are not measured left as they are.
class BenchControl : public CLumivexCtrl {
public:
    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
};

std::wstring ReadMenu(int variables)
{
    std::ifstream file(std::string(LUMIVEX_BENCH_DATA_DIR) + "/generated-menu-" + std::to_string(variables) + ".xml");
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    return std::wstring(text.begin(), text.end());  // the generator writes ASCII
}

struct Fixture {
    explicit Fixture(int variables) : apartment(Apartment::Current())
    {
        control = CComPtr<BenchControl>(new BenchControl());
        control->SetInvokeId(L"bench");
        const std::string schemas = std::string(LUMIVEX_BENCH_SOURCE_DIR) + "/peers/frame/schemas";
        control->InitializeSchemaCache(CComBSTR(std::wstring(schemas.begin(), schemas.end()).c_str()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
        text = ReadMenu(variables);
    }
    ~Fixture()
    {
        control.Release();
        dtm.Release();
        apartment.reset();
        Apartment::EndCurrent();
    }

    CComPtr<IXMLDOMNodeList> Select(const wchar_t* query)
    {
        CComPtr<IXMLDOMNodeList> nodes;
        control->MenuDocument()->selectNodes(CComBSTR(query), &nodes);
        return nodes;
    }
    LONG CountVariables(IXMLDOMNode* node)
    {
        CComPtr<IXMLDOMNodeList> variables;
        LONG count = 0;
        node->selectNodes(CComBSTR(L".//VARIABLE"), &variables);
        variables->get_length(&count);
        return count;
    }

    std::shared_ptr<Apartment> apartment;
    CComPtr<BenchDtm> dtm = MakeComObject<BenchDtm>();
    CComPtr<BenchControl> control;
    std::wstring text;
};

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void ReportPerVariable(benchmark::State& state, double variables, const MeasuredRegion* region = nullptr)
{
    state.counters["variables"] = variables;
    state.counters["per_variable"] =
        benchmark::Counter(variables, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (region && region->CountsHere() && state.iterations() > 0)
        state.counters["instructions_per_variable"] =
            static_cast<double>(region->Instructions()) / static_cast<double>(state.iterations()) / variables;
}

// Intake of a new text that differs from the held one in one value while a page is shown: parse,
// renumbering of the offline branch, the held text, the comparison of the texts and of the shown node.
void BM_TakeInDocument(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    std::wstring changed = fixture.text;
    const size_t value = changed.find(L"value=\"1.5\"");
    changed.replace(value, 11, L"value=\"2.5\"");
    const CComBSTR texts[] = {CComBSTR(fixture.text.c_str()), CComBSTR(changed.c_str())};
    fixture.control->SetNewDocument(texts[1]);
    fixture.control->SetShownNodePath(L"/MENU[@ID = 0]/ITEM/MENU[@ID = 100000]/ITEM/MENU[@ID = 1]/ITEM/MENU[@ID = 10]");
    size_t round = 0;
    MeasuredRegion region;
    for (auto _ : state) {
        region.Begin();
        const HRESULT hr = fixture.control->SetNewDocument(texts[round++ % 2]);
        region.End();
        if (FAILED(hr))
            state.SkipWithError("intake failed");
    }
    ReportPerVariable(state, static_cast<double>(state.range(0)), &region);
}

// The memory a held document takes (its DOM and the text the control keeps), as a multiple of its text's
// characters; it must stay a small multiple whatever the document's size.
void BM_HeldDocumentMemory(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    const CComBSTR text(fixture.text.c_str());
    const CComBSTR small(L"<MENU ID=\"0\" label=\"small\"/>");
    double multiple = 0;
    for (auto _ : state) {
        fixture.control->SetDisplay(small);
        const size_t before = mallinfo2().uordblks;
        if (FAILED(fixture.control->SetDisplay(text)))
            state.SkipWithError("intake failed");
        const size_t after = mallinfo2().uordblks;
        multiple = static_cast<double>(after > before ? after - before : 0) / text.Length();
    }
    state.counters["characters"] = static_cast<double>(text.Length());
    state.counters["held_bytes_per_character"] = multiple;
}

// Every page of the device on its own, as a user walks through them.
void BM_PrepareEveryPage(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.control->SetDisplay(CComBSTR(fixture.text.c_str()));
    CComPtr<IXMLDOMNodeList> pages = fixture.Select(L"//MENU[@ID = 1]/ITEM/MENU");
    LONG count = 0;
    pages->get_length(&count);
    double variables = 0;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> page;
        pages->get_item(i, &page);
        variables += fixture.CountVariables(page);
    }
    MeasuredRegion region;
    for (auto _ : state) {
        region.Begin();
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> page;
            pages->get_item(i, &page);
            CComPtr<IXMLDOMNode> prepared;
            if (FAILED(fixture.control->PrepareMenuNodeForDisplay(page, &prepared)))
                state.SkipWithError("preparation failed");
        }
        region.End();
    }
    ReportPerVariable(state, variables, &region);
}

// The whole online device as one Page: every page becomes a group of it, with groups, breaks, charts
// and inline pictures inside, all laid out into one grid.
void BM_PrepareWholeDeviceAsOnePage(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.control->SetDisplay(CComBSTR(fixture.text.c_str()));
    CComPtr<IXMLDOMNodeList> roots = fixture.Select(L"//MENU[@ID = 1]");
    CComPtr<IXMLDOMNode> device;
    roots->get_item(0, &device);
    const double variables = fixture.CountVariables(device);
    for (auto _ : state) {
        CComPtr<IXMLDOMNode> prepared;
        if (FAILED(fixture.control->PrepareMenuNodeForDisplay(device, &prepared)))
            state.SkipWithError("preparation failed");
    }
    ReportPerVariable(state, variables);
}

// The grid alone, on a fresh copy of the whole-device page whose groups are already groups.
void BM_LayoutWholeDevice(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    // The device page's content, its pages written as the groups they become.
    std::wstring page = fixture.text.substr(fixture.text.find(L"<MENU ID=\"1\""));
    page = page.substr(0, page.find(L"<ITEM><MENU ID=\"200000\""));
    for (int closing = 0; closing < 2; ++closing)
        page = page.substr(0, page.rfind(L"</MENU></ITEM>"));
    const size_t contentStart = page.find(L'>') + 1;
    std::wstring content = page.substr(contentStart);
    ReplaceAll(content, L"guitype=\"Window\" ", L"");
    ReplaceAll(content, L"<MENU ", L"<GUI_ELEMENT guitype=\"Group\" ");
    ReplaceAll(content, L"</MENU>", L"</GUI_ELEMENT>");
    page = page.substr(0, contentStart) + content + L"</MENU>";
    const CComBSTR text(page.c_str());
    double variables = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        fixture.control->LoadXMLDocument(text, &document, &loaded, true);
        CComPtr<IXMLDOMElement> root;
        if (document)
            document->get_documentElement(&root);
        if (!root) {
            state.SkipWithError("page did not load");
            break;
        }
        if (variables == 0)
            variables = fixture.CountVariables(root);
        state.ResumeTiming();
        int columns = 1;
        fixture.control->LayoutGroupIntoTable(root, &columns);
    }
    ReportPerVariable(state, variables);
}

}  // namespace

BENCHMARK(BM_TakeInDocument)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldDocumentMemory)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrepareEveryPage)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareWholeDeviceAsOnePage)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutWholeDevice)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
