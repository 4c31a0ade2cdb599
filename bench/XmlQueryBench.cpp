// Queries of the DOM stand-in as the system asks them, on generated menu documents of 1,000, 5,000 and
// 20,000 variables (tools/gen_menu.py) and on a page grid made from them. Each benchmark reports its time
// per variable ("per_variable"), which must stay flat as the document grows.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/ComCreate.h"
#include "platform/msxml/MsXml.h"

namespace {

// The device's pages as the rows of a grid and their groups as its cells, the way page preparation lays
// a page out.
constexpr const wchar_t* kGridStylesheet =
    L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    L"<xsl:template match=\"/\"><MENU ID=\"1\">"
    L"<xsl:for-each select=\"//MENU[@ID=1]/ITEM/MENU\"><xsl:variable name=\"row\" select=\"position()\"/>"
    L"<TR Column=\"0\" Row=\"{$row}\" Span=\"0\"><xsl:for-each select=\"ITEM\">"
    L"<TD Column=\"{position()}\" Row=\"{$row}\" Span=\"1\"><xsl:copy-of select=\".\"/></TD>"
    L"</xsl:for-each></TR></xsl:for-each></MENU></xsl:template></xsl:stylesheet>";

std::wstring ReadMenu(int variables)
{
    std::ifstream file(std::string(LUMIVEX_BENCH_DATA_DIR) + "/generated-menu-" + std::to_string(variables) + ".xml");
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    return std::wstring(text.begin(), text.end());  // the generator writes ASCII
}

CComPtr<IXMLDOMDocument2> Load(const std::wstring& text)
{
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document)))
        return nullptr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(CComBSTR(text.c_str()), &loaded);
    return loaded == VARIANT_TRUE ? document : nullptr;
}

std::vector<CComPtr<IXMLDOMNode>> Nodes(IXMLDOMNode* context, const wchar_t* query)
{
    std::vector<CComPtr<IXMLDOMNode>> nodes;
    CComPtr<IXMLDOMNodeList> list;
    if (FAILED(context->selectNodes(CComBSTR(query), &list)))
        return nodes;
    LONG length = 0;
    list->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> node;
        list->get_item(i, &node);
        nodes.push_back(node);
    }
    return nodes;
}

struct MenuFixture {
    explicit MenuFixture(int variables) : menu(Load(ReadMenu(variables)))
    {
        if (menu)
            variableNodes = Nodes(menu, L"//VARIABLE");
    }
    CComPtr<IXMLDOMDocument2> menu;
    std::vector<CComPtr<IXMLDOMNode>> variableNodes;
};

// The grid page of the menu: one row per page, one cell per group.
CComPtr<IXMLDOMDocument2> GridOf(IXMLDOMDocument2* menu)
{
    CComPtr<IXMLDOMDocument2> stylesheet = Load(kGridStylesheet);
    CComBSTR grid;
    if (!stylesheet || FAILED(menu->transformNode(stylesheet, &grid)) || grid.Length() == 0)
        return nullptr;
    return Load(grid.Str());
}

void ReportPerVariable(benchmark::State& state, double variables)
{
    state.counters["variables"] = variables;
    state.counters["per_variable"] =
        benchmark::Counter(variables, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every variable of the document at once.
void BM_SelectAllVariables(benchmark::State& state)
{
    MenuFixture fixture(static_cast<int>(state.range(0)));
    if (!fixture.menu) {
        state.SkipWithError("menu did not load");
        return;
    }
    for (auto _ : state) {
        CComPtr<IXMLDOMNodeList> nodes;
        if (FAILED(fixture.menu->selectNodes(CComBSTR(L"//VARIABLE"), &nodes)))
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(nodes.p);
    }
    ReportPerVariable(state, static_cast<double>(fixture.variableNodes.size()));
}

// The nearest chart of every variable, as page preparation asks it of each variable it shows.
void BM_AncestorOfEveryVariable(benchmark::State& state)
{
    MenuFixture fixture(static_cast<int>(state.range(0)));
    if (!fixture.menu) {
        state.SkipWithError("menu did not load");
        return;
    }
    const CComBSTR query(L"ancestor(CHART)");
    for (auto _ : state) {
        for (IXMLDOMNode* variable : fixture.variableNodes) {
            CComPtr<IXMLDOMNode> chart;
            if (FAILED(variable->selectSingleNode(query, &chart)))
                state.SkipWithError("query failed");
            benchmark::DoNotOptimize(chart.p);
        }
    }
    ReportPerVariable(state, static_cast<double>(fixture.variableNodes.size()));
}

// An attribute of every variable (the parameter table reads several).
void BM_AttributeOfEveryVariable(benchmark::State& state)
{
    MenuFixture fixture(static_cast<int>(state.range(0)));
    if (!fixture.menu) {
        state.SkipWithError("menu did not load");
        return;
    }
    const CComBSTR query(L"@ID");
    for (auto _ : state) {
        for (IXMLDOMNode* variable : fixture.variableNodes) {
            CComPtr<IXMLDOMNode> id;
            if (FAILED(variable->selectSingleNode(query, &id)))
                state.SkipWithError("query failed");
            benchmark::DoNotOptimize(id.p);
        }
    }
    ReportPerVariable(state, static_cast<double>(fixture.variableNodes.size()));
}

// The items of the grid's cells, from the page.
void BM_GridItems(benchmark::State& state)
{
    MenuFixture fixture(static_cast<int>(state.range(0)));
    CComPtr<IXMLDOMDocument2> grid = fixture.menu ? GridOf(fixture.menu) : nullptr;
    CComPtr<IXMLDOMElement> page;
    if (grid)
        grid->get_documentElement(&page);
    if (!page) {
        state.SkipWithError("grid did not load");
        return;
    }
    for (auto _ : state) {
        CComPtr<IXMLDOMNodeList> items;
        if (FAILED(page->selectNodes(CComBSTR(L"./TR/TD/ITEM"), &items)))
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(items.p);
    }
    ReportPerVariable(state, static_cast<double>(fixture.variableNodes.size()));
}

// One cell looked up in every row, as the grid finds the cell an item goes into.
void BM_GridCellOfEveryRow(benchmark::State& state)
{
    MenuFixture fixture(static_cast<int>(state.range(0)));
    CComPtr<IXMLDOMDocument2> grid = fixture.menu ? GridOf(fixture.menu) : nullptr;
    std::vector<CComPtr<IXMLDOMNode>> rows = grid ? Nodes(grid, L"/MENU/TR") : std::vector<CComPtr<IXMLDOMNode>>();
    if (rows.empty()) {
        state.SkipWithError("grid did not load");
        return;
    }
    const CComBSTR query(L"TD[@Column='2' and @Row='3']");
    for (auto _ : state) {
        for (IXMLDOMNode* row : rows) {
            CComPtr<IXMLDOMNode> cell;
            if (FAILED(row->selectSingleNode(query, &cell)))
                state.SkipWithError("query failed");
            benchmark::DoNotOptimize(cell.p);
        }
    }
    ReportPerVariable(state, static_cast<double>(fixture.variableNodes.size()));
}

}  // namespace

BENCHMARK(BM_SelectAllVariables)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AncestorOfEveryVariable)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttributeOfEveryVariable)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridItems)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridCellOfEveryRow)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
