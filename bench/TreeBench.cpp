// The navigation tree of generated menu documents of 1,000, 5,000 and 20,000 variables
// (tools/gen_menu.py): the first build into an empty tree and a rebuild that merges into the built one.
// Each reports its time per variable ("per_variable"), which must stay flat as the document grows.
//
// Two shapes of the same documents: as generated (the device's pages are sub-menus of one Page menu, so
// its groups form the items), and with that Page made an ordinary menu, so every page is an item of its
// own beside the others.
//
// BM_WideTreeLevel: the tree items alone, one parent given 1,000, 5,000 or 20,000 children by label path
// (a very wide menu level); "per_item" must stay flat there too.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FDT_Toolkit/include/VqFdtTreeItems.h"
#include "control/LumivexCtrl.h"
#include "platform/apartment/Apartment.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace {

class TreeBenchControl : public CLumivexCtrl {
public:
    void SetApplicationIdForBench(LONG id) { m_lApplicationId = id; }
};

std::wstring ReadGeneratedMenu(int variables)
{
    std::ifstream file(std::string(LUMIVEX_BENCH_DATA_DIR) + "/generated-menu-" + std::to_string(variables) + ".xml");
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    return std::wstring(text.begin(), text.end());  // the generator writes ASCII
}

struct TreeFixture {
    TreeFixture(int variables, bool pagesAsMenus, LONG applicationId) : apartment(Apartment::Current())
    {
        control = CComPtr<TreeBenchControl>(new TreeBenchControl());
        const std::string schemas = std::string(LUMIVEX_BENCH_SOURCE_DIR) + "/peers/frame/schemas";
        control->InitializeSchemaCache(CComBSTR(std::wstring(schemas.begin(), schemas.end()).c_str()));
        control->SetApplicationIdForBench(applicationId);
        std::wstring text = ReadGeneratedMenu(variables);
        if (pagesAsMenus) {
            const std::wstring page = L" guitype=\"Page\"";
            for (size_t at = text.find(page); at != std::wstring::npos; at = text.find(page, at))
                text.replace(at, page.size(), L" guitype=\"Menu\"");
        }
        ok = SUCCEEDED(control->SetDisplay(CComBSTR(text.c_str())));
        control->SetTreeWindow(::CreateWindowEx(0, WC_TREEVIEW, L"", WS_VISIBLE, 0, 0, 200, 400, nullptr, nullptr,
                                                nullptr, nullptr));
    }
    ~TreeFixture()
    {
        ::DestroyWindow(control->TreeWindow());
        control.Release();
        apartment.reset();
        Apartment::EndCurrent();
    }
    void Clear() { ::SendMessage(control->TreeWindow(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }
    LONG Items() const { return static_cast<LONG>(::SendMessage(control->TreeWindow(), TVM_GETCOUNT, 0, 0)); }

    std::shared_ptr<Apartment> apartment;
    CComPtr<TreeBenchControl> control;
    bool ok = false;
};

void ReportPerVariable(benchmark::State& state, double variables, LONG items)
{
    state.counters["variables"] = variables;
    state.counters["items"] = static_cast<double>(items);
    state.counters["per_variable"] =
        benchmark::Counter(variables, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// state.range(1): 0 as generated, 1 pages as ordinary menus. state.range(2): the FDT application id.
void BM_BuildTree(benchmark::State& state)
{
    TreeFixture fixture(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<LONG>(state.range(2)));
    if (!fixture.ok)
        state.SkipWithError("the document did not load");
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Clear();
        state.ResumeTiming();
        if (FAILED(fixture.control->InitTreeFromDocument(fixture.control->MenuDocument())))
            state.SkipWithError("the build failed");
    }
    ReportPerVariable(state, static_cast<double>(state.range(0)), fixture.Items());
}

void BM_RebuildTree(benchmark::State& state)
{
    TreeFixture fixture(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<LONG>(state.range(2)));
    if (!fixture.ok || FAILED(fixture.control->InitTreeFromDocument(fixture.control->MenuDocument())))
        state.SkipWithError("the first build failed");
    for (auto _ : state) {
        if (FAILED(fixture.control->InitTreeFromDocument(fixture.control->MenuDocument())))
            state.SkipWithError("the rebuild failed");
    }
    ReportPerVariable(state, static_cast<double>(state.range(0)), fixture.Items());
}

// For scale: one pass of the XML layer over the whole document, as the root choice and the removal
// pass's id index each make (the tree build makes six).
void BM_WholeDocumentScan(benchmark::State& state)
{
    TreeFixture fixture(static_cast<int>(state.range(0)), false, 12);
    if (!fixture.ok)
        state.SkipWithError("the document did not load");
    for (auto _ : state) {
        CComPtr<IXMLDOMNodeList> nodes;
        fixture.control->MenuDocument()->selectNodes(CComBSTR(L"//MENU[@ID]"), &nodes);
        benchmark::DoNotOptimize(nodes.p);
    }
    ReportPerVariable(state, static_cast<double>(state.range(0)), fixture.Items());
}

void BM_WideTreeLevel(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    std::vector<std::wstring> paths;
    paths.reserve(static_cast<size_t>(children));
    for (int i = 0; i < children; ++i)
        paths.push_back(L"Menu\\Sub-menu " + std::to_wstring(i));
    HWND tree = ::CreateWindowEx(0, WC_TREEVIEW, L"", WS_POPUP, 0, 0, 200, 400, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        ::SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        state.ResumeTiming();
        for (int i = 0; i < children; ++i) {
            if (!CvqFDT_TreeItems::InsertTreeItem(tree, nullptr, paths[static_cast<size_t>(i)].c_str(), i, nullptr))
                state.SkipWithError("an insert failed");
        }
    }
    const auto items = static_cast<LONG>(::SendMessage(tree, TVM_GETCOUNT, 0, 0));
    ::DestroyWindow(tree);
    Apartment::EndCurrent();
    state.counters["items"] = static_cast<double>(items);
    state.counters["per_item"] =
        benchmark::Counter(children, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TreeArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int shape : {0, 1}) {
        for (int applicationId : {0, 12}) {
            for (int variables : {1000, 5000, 20000})
                benchmark->Args({variables, shape, applicationId});
        }
    }
    benchmark->ArgNames({"variables", "pages_as_menus", "application"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_BuildTree)->Apply(TreeArguments);
BENCHMARK(BM_RebuildTree)->Apply(TreeArguments);
BENCHMARK(BM_WideTreeLevel)->Arg(1000)->Arg(5000)->Arg(20000)->ArgName("children")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDocumentScan)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
