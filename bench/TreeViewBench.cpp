// The tree view control alone, with 1,000, 5,000 and 20,000 items: building, a depth-first walk by
// child, next and parent items (the way the navigation tree is searched), and deleting all. Each
// reports its time per item ("per_item"), which must stay flat as the tree grows, also when every item
// is a sibling of every other.
#include <benchmark/benchmark.h>

#include "platform/apartment/Apartment.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace {

// Items per group in the grouped shape; the wide shape puts them all below one item.
constexpr int GROUP_SIZE = 10;

// Owns one parentless, never shown tree window and drives it through window messages alone, as a
// client of the control would.
class TreeViewFixture {
public:
    TreeViewFixture()
        : m_tree(::CreateWindowEx(0, WC_TREEVIEW, L"", WS_POPUP, 0, 0, 200, 400, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~TreeViewFixture()
    {
        ::DestroyWindow(m_tree);
        // Follows DestroyWindow, so the window is gone before its apartment ends.
        Apartment::EndCurrent();
    }

    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, LPARAM data)
    {
        TVINSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        // The control takes only the fields named in the mask. It does not write to the text on
        // insertion, which makes the const_cast below acceptable.
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(L"Item");
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // Groups are added on top of the count: 1,000 items make 100 groups and 1,100 tree items when
    // grouped, or 1,001 when wide. The position applies to the items only, since groups go last.
    void Build(int items, bool wide, HTREEITEM where = TVI_LAST)
    {
        HTREEITEM group = nullptr;
        for (int i = 0; i < items; ++i) {
            // The null test creates the single group of the wide shape; otherwise a new group
            // starts at 0, 10, 20 and so on.
            if (group == nullptr || (!wide && i % GROUP_SIZE == 0))
                group = Insert(TVI_ROOT, TVI_LAST, -1);
            Insert(group, where, i);
        }
    }
    HTREEITEM Next(HTREEITEM item, WPARAM relation) const
    {
        return reinterpret_cast<HTREEITEM>(
            ::SendMessage(m_tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    // Visits parents before children with no stack or recursion, using only the links the control
    // returns. The count includes the groups.
    int Walk() const
    {
        int visited = 0;
        HTREEITEM item = Next(nullptr, TVGN_ROOT);
        while (item) {
            ++visited;
            if (HTREEITEM child = Next(item, TVGN_CHILD)) {
                item = child;
                continue;
            }
            // Climbs from a leaf until an item has a next sibling. Above the top level the parent
            // is null, which ends both loops.
            while (item && !Next(item, TVGN_NEXT))
                item = Next(item, TVGN_PARENT);
            item = item ? Next(item, TVGN_NEXT) : nullptr;
        }
        return visited;
    }
    void Clear() { ::SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }

private:
    HWND m_tree;
};

// Inverting the rate gives time per item: a round of 1,000 items in 2 ms reports 2 microseconds.
// Group items are not in the divisor.
void PerItem(benchmark::State& state, int items)
{
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TreeViewBuild(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const bool wide = state.range(1) != 0;
    // TVI_FIRST puts each new item ahead of its siblings, TVI_LAST behind them.
    const HTREEITEM where = state.range(2) != 0 ? TVI_FIRST : TVI_LAST;
    TreeViewFixture tree;
    for (auto _ : state) {
        tree.Build(items, wide, where);
        // Emptying the tree is not timed, and it lets every round build from nothing.
        state.PauseTiming();
        tree.Clear();
        state.ResumeTiming();
    }
    PerItem(state, items);
}

void BM_TreeViewWalk(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    TreeViewFixture tree;
    // Built once, as walking leaves the tree unchanged.
    tree.Build(items, state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.Walk());
    PerItem(state, items);
}

void BM_TreeViewDeleteAll(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    TreeViewFixture tree;
    for (auto _ : state) {
        // A deletion needs a full tree each round, so the rebuild happens with the clock stopped.
        state.PauseTiming();
        tree.Build(items, state.range(1) != 0);
        state.ResumeTiming();
        tree.Clear();
    }
    PerItem(state, items);
}

// The order of the names matches state.range(0) and state.range(1); the loops give six runs.
void SizesAndShapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"items", "wide"});
    for (int wide : {0, 1})
        for (int items : {1000, 5000, 20000})
            benchmark->Args({items, wide});
    benchmark->Unit(benchmark::kMillisecond);
}

// Adds the insertion end as state.range(2), doubling the runs to twelve.
void SizesShapesAndEnds(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"items", "wide", "first"});
    for (int first : {0, 1})
        for (int wide : {0, 1})
            for (int items : {1000, 5000, 20000})
                benchmark->Args({items, wide, first});
    benchmark->Unit(benchmark::kMillisecond);
}

}  // namespace

// Only the build reads a third argument, so it needs the longer list.
BENCHMARK(BM_TreeViewBuild)->Apply(SizesShapesAndEnds);
BENCHMARK(BM_TreeViewWalk)->Apply(SizesAndShapes);
BENCHMARK(BM_TreeViewDeleteAll)->Apply(SizesAndShapes);
