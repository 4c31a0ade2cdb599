// The tree level: items by label path, the selection that shows a group, and the table operations.
#include "FrameFixture.h"

#include <algorithm>
#include <random>
#include <string>

#include "platform/atl/SplitterWindow.h"
#include "platform/atl/TreeViewCtrl.h"

namespace {

// Starts each test with a created dialog and m_tree attached to its tree view. The view is not
// marked ready, so selections show no group until a test calls SetViewReady(true).
class TreeLevelTest : public FrameFixture {
protected:
    void SetUp() override
    {
        // The fixture comes first, as the dialog needs the control it sets up. The tree window
        // exists only once the dialog does.
        FrameFixture::SetUp();
        CreateDialog();
        m_tree = Toolkit().GetTreeWindow();
        // A fatal failure in SetUp() keeps the test body from running, so the tests need not check
        // the tree window again.
        ASSERT_NE(m_tree.m_hWnd, nullptr);
    }

    // A null parent means the root, and a null after puts the item behind its siblings.
    HTREEITEM Insert(HTREEITEM parent, const wchar_t* path, LPARAM data, HTREEITEM after = nullptr)
    {
        return Toolkit().InsertTreeItem(m_tree, parent, path, data, after);
    }
    std::wstring Text(HTREEITEM item) { return m_tree.GetItemText(item); }
    // Signed, so that the -1 of an item without a group can be compared directly.
    LPARAM Data(HTREEITEM item) { return static_cast<LPARAM>(m_tree.GetItemData(item)); }
    UINT State(HTREEITEM item) { return m_tree.GetItemState(item, 0xFFFF); }
    std::vector<HTREEITEM> Children(HTREEITEM parent)
    {
        std::vector<HTREEITEM> items;
        for (HTREEITEM item = parent ? m_tree.GetChildItem(parent) : m_tree.GetRootItem(); item;
             item = m_tree.GetNextSiblingItem(item))
            items.push_back(item);
        return items;
    }
    void Select(HTREEITEM item) { m_tree.SelectItem(item); }

    CTreeViewCtrl m_tree;
};

// Items on the way to the leaf are created with data -1, which marks them as having no group of
// their own. Inserting a path that exists returns the same item and replaces its data, here 7 by
// 9, without adding a sibling.
TEST_F(TreeLevelTest, APathMakesIntermediateItemsAndAgainOnlyChangesTheData)
{
    HTREEITEM c = Insert(nullptr, L"A\\B\\C", 7);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Children(nullptr).size(), 1u);
    HTREEITEM a = Children(nullptr)[0];
    ASSERT_EQ(Children(a).size(), 1u);
    HTREEITEM b = Children(a)[0];
    EXPECT_EQ(Text(a), L"A");
    EXPECT_EQ(Text(b), L"B");
    EXPECT_EQ(Text(c), L"C");
    EXPECT_EQ(Data(a), -1);
    EXPECT_EQ(Data(b), -1);
    EXPECT_EQ(Data(c), 7);
    EXPECT_TRUE(State(a) & TVIS_EXPANDED);
    EXPECT_TRUE(State(c) & TVIS_EXPANDED);

    EXPECT_EQ(Insert(nullptr, L"A\\B\\C", 9), c);
    EXPECT_EQ(Children(b).size(), 1u);
    EXPECT_EQ(Data(c), 9);
    // A leaf on an existing intermediate item takes it over.
    EXPECT_EQ(Insert(nullptr, L"A\\B", 3), b);
    EXPECT_EQ(Data(b), 3);
}

// "A\B" must not be put below the existing "a". A second root item appears, and the data of the
// first stays as it was.
TEST_F(TreeLevelTest, TextsCompareWithCase)
{
    HTREEITEM lower = Insert(nullptr, L"a", 1);
    HTREEITEM b = Insert(nullptr, L"A\\B", 2);
    ASSERT_EQ(Children(nullptr).size(), 2u);
    EXPECT_NE(m_tree.GetParentItem(b), lower);
    EXPECT_EQ(Text(m_tree.GetParentItem(b)), L"A");
    EXPECT_EQ(Data(lower), 1);
}

// The end of the path after a backslash is not an item with an empty label. "Device\Setup\" and
// "Device\Setup" name the same item, and "Device\" names the intermediate one above it.
TEST_F(TreeLevelTest, ATrailingBackslashEndsThePath)
{
    HTREEITEM setup = Insert(nullptr, L"Device\\Setup\\", 5);
    EXPECT_EQ(Text(setup), L"Setup");
    EXPECT_TRUE(Children(setup).empty());
    EXPECT_EQ(Insert(nullptr, L"Device\\Setup", 6), setup);
    EXPECT_EQ(Insert(nullptr, L"Device\\", 4), m_tree.GetParentItem(setup));
}

// 20000 levels would use up the stack if the path were taken apart by a function that calls itself
// per level. Each level has the same label "x", so the count at the end also shows that labels are
// matched among the children of one parent only.
TEST_F(TreeLevelTest, ADeepPathNeedsNoStack)
{
    std::wstring path;
    constexpr int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i)
        path += L"x\\";
    HTREEITEM leaf = Insert(nullptr, path.c_str(), 1);
    ASSERT_NE(leaf, nullptr);
    int depth = 0;
    for (HTREEITEM item = leaf; item; item = m_tree.GetParentItem(item))
        ++depth;
    EXPECT_EQ(depth, kDepth);
}

TEST_F(TreeLevelTest, InsertPositionFollowsTheGivenItem)
{
    HTREEITEM first = Insert(nullptr, L"One", 1);
    HTREEITEM third = Insert(nullptr, L"Three", 3);
    // Goes behind the given sibling, so the order is One, Two, Three although Three was inserted
    // before Two.
    HTREEITEM second = Insert(nullptr, L"Two", 2, first);
    EXPECT_EQ(Children(nullptr), (std::vector<HTREEITEM>{first, second, third}));
    HTREEITEM zero = Insert(nullptr, L"Zero", 0, TVI_FIRST);
    EXPECT_EQ(Children(nullptr).front(), zero);
}

TEST_F(TreeLevelTest, FindTreeItemComparesWhatFitsTheBuffer)
{
    // A lookup reads a label into a buffer of kTreeTextRoom characters, one of them the
    // terminator. From this label, 5 characters longer than the buffer, it sees the first
    // kTreeTextRoom - 1. The text of just that length therefore finds the item, while the full
    // label can match nothing.
    const std::wstring longText(CTestFrameControl::Tree::kTreeTextRoom + 5, L'x');
    HTREEITEM item = m_tree.InsertItem(longText.c_str(), TVI_ROOT, TVI_LAST);
    const std::wstring fitting(CTestFrameControl::Tree::kTreeTextRoom - 1, L'x');
    EXPECT_EQ(Toolkit().FindTreeItem(m_tree, nullptr, fitting.c_str()), item);
    EXPECT_EQ(Toolkit().FindTreeItem(m_tree, nullptr, longText.c_str()), nullptr);
    EXPECT_EQ(Toolkit().FindTreeItem(m_tree, nullptr, L"y"), nullptr);
}

// Finding a child by label, against a plain reading of the siblings: the first in sibling order whose
// text is the label, with case, whatever was inserted, deleted or renamed since the last lookup.
class TreeLabelTest : public TreeLevelTest {
protected:
    HTREEITEM Find(HTREEITEM parent, const std::wstring& text) { return Toolkit().FindTreeItem(m_tree, parent, text.c_str()); }
    // The reference for Find(): it reads the siblings from the control at each call and remembers
    // nothing, so it cannot be out of date.
    HTREEITEM ByReading(HTREEITEM parent, const std::wstring& text)
    {
        for (HTREEITEM item : Children(parent)) {
            if (Text(item) == text)
                return item;
        }
        return nullptr;
    }
    // Inserts directly into the control, past the toolkit. This is the way to get two siblings
    // with the same label, as Insert() would return the existing one.
    HTREEITEM Raw(HTREEITEM parent, const wchar_t* text, HTREEITEM after = TVI_LAST)
    {
        return m_tree.InsertItem(text, parent ? parent : TVI_ROOT, after);
    }
    BOOL Rename(HTREEITEM item, const wchar_t* text)
    {
        // Sent as a raw message, like a change by code that knows nothing of the toolkit's lookup.
        // The cast is needed as the structure serves reading and writing alike; setting an item
        // only reads the text.
        TVITEM renamed{};
        renamed.mask = TVIF_HANDLE | TVIF_TEXT;
        renamed.hItem = item;
        renamed.pszText = const_cast<LPWSTR>(text);
        return static_cast<BOOL>(::SendMessage(m_tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&renamed)));
    }
    std::vector<HTREEITEM> AllItems()
    {
        std::vector<HTREEITEM> all;
        // The null handle stands for the root level, so the walk begins with the root items. It
        // keeps a list of its own instead of recursing, and the root itself is not part of the
        // result.
        std::vector<HTREEITEM> pending{nullptr};
        while (!pending.empty()) {
            HTREEITEM parent = pending.back();
            pending.pop_back();
            for (HTREEITEM child : Children(parent)) {
                all.push_back(child);
                pending.push_back(child);
            }
        }
        return all;
    }
};

TEST_F(TreeLabelTest, TheFirstSiblingOfTheLabelIsFoundAfterEachChange)
{
    HTREEITEM menu = Insert(nullptr, L"Menu\\Sub", 1);
    ASSERT_NE(menu, nullptr);
    HTREEITEM parent = m_tree.GetParentItem(menu);
    HTREEITEM a = Insert(parent, L"A", 2);
    HTREEITEM lowerA = Insert(parent, L"a", 3);
    // A duplicate behind the first "A". Lookups must go on giving the first until it is deleted.
    HTREEITEM secondA = Raw(parent, L"A");
    EXPECT_NE(a, lowerA);
    EXPECT_EQ(Find(parent, L"A"), a);
    EXPECT_EQ(Find(parent, L"a"), lowerA);
    EXPECT_EQ(Find(parent, L"MENU"), nullptr);
    HTREEITEM leaf = Insert(parent, L"A\\Leaf", 4);
    EXPECT_EQ(m_tree.GetParentItem(leaf), a);
    EXPECT_EQ(Find(a, L"Leaf"), leaf);

    // The first of a label deleted: the next of the same label is the answer; one inserted anew is found.
    ASSERT_TRUE(m_tree.DeleteItem(a));
    EXPECT_EQ(Find(parent, L"A"), secondA);
    // The handle of a deleted item may still be passed as the parent. Its children went with it,
    // so nothing may be found below it.
    EXPECT_EQ(Find(a, L"Leaf"), nullptr);
    ASSERT_TRUE(m_tree.DeleteItem(secondA));
    EXPECT_EQ(Find(parent, L"A"), nullptr);
    HTREEITEM newA = Insert(parent, L"A", 5);
    // The new item must not carry the handle of a deleted one, or an old remembered handle would
    // suddenly name a different item.
    EXPECT_NE(newA, a);
    EXPECT_NE(newA, secondA);
    EXPECT_EQ(Find(parent, L"A"), newA);
    EXPECT_EQ(Data(newA), 5);

    // One of the label put first is the first.
    HTREEITEM frontA = Raw(parent, L"A", TVI_FIRST);
    EXPECT_EQ(Find(parent, L"A"), frontA);
    // Insert() uses the same lookup, so the data 6 goes to the item now in front and not to newA
    // behind it.
    EXPECT_EQ(Insert(parent, L"A", 6), frontA);

    // Renamed items: found by the new text only, and before a later sibling of that text.
    HTREEITEM b = Insert(parent, L"B", 7);
    // frontA stands before b, so after the rename it is the first "B" although b had the label
    // earlier. Once it is renamed again, b is the answer.
    ASSERT_TRUE(Rename(frontA, L"B"));
    EXPECT_EQ(Find(parent, L"A"), newA);
    EXPECT_EQ(Find(parent, L"B"), frontA);
    ASSERT_TRUE(Rename(frontA, L"C"));
    EXPECT_EQ(Find(parent, L"B"), b);
    EXPECT_EQ(Find(parent, L"C"), frontA);
    // Changes only the case of a label that is now in use: "c" and "C" have to stay separate
    // entries.
    ASSERT_TRUE(Rename(b, L"c"));
    EXPECT_EQ(Find(parent, L"B"), nullptr);
    EXPECT_EQ(Find(parent, L"c"), b);
    HTREEITEM newB = Insert(parent, L"B", 8);
    EXPECT_NE(newB, b);
    EXPECT_EQ(Find(parent, L"B"), newB);
}

TEST_F(TreeLabelTest, AParentThatIsGoneHasNoChildren)
{
    HTREEITEM leaf = Insert(nullptr, L"Menu\\Sub\\Leaf", 1);
    HTREEITEM sub = m_tree.GetParentItem(leaf);
    HTREEITEM menu = m_tree.GetParentItem(sub);
    EXPECT_EQ(Find(sub, L"Leaf"), leaf);
    EXPECT_EQ(Find(menu, L"Sub"), sub);
    // Deleting the top item takes its whole subtree along, so sub becomes invalid without having
    // been deleted itself. Lookups and inserts below such a handle give null instead of reaching
    // into freed items.
    ASSERT_TRUE(m_tree.DeleteItem(menu));
    EXPECT_EQ(Find(sub, L"Leaf"), nullptr);
    EXPECT_EQ(Find(menu, L"Sub"), nullptr);
    EXPECT_EQ(Insert(sub, L"Leaf", 2), nullptr);
    EXPECT_EQ(Find(nullptr, L"Menu"), nullptr);
    // The same path again has to build new items all the way down rather than return handles
    // remembered from before.
    HTREEITEM again = Insert(nullptr, L"Menu\\Sub\\Leaf", 3);
    EXPECT_NE(again, leaf);
    EXPECT_EQ(Find(Find(Find(nullptr, L"Menu"), L"Sub"), L"Leaf"), again);
    ASSERT_TRUE(m_tree.DeleteAllItems());
    EXPECT_EQ(Find(nullptr, L"Menu"), nullptr);
}

// Another procedure that passes everything on, as a later subclass of the tree would.
WNDPROC g_passedOnTo = nullptr;
LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The earlier procedure is called through CallWindowProc(), since the value returned by
    // SetWindowLongPtr() may be a handle and not a plain function address. It is kept in a global
    // because a window procedure has no argument for it.
    return ::CallWindowProc(g_passedOnTo, window, message, wParam, lParam);
}

TEST_F(TreeLabelTest, ChangesStillCountWithAnotherProcedureOnTheTree)
{
    HTREEITEM a = Insert(nullptr, L"A", 1);
    EXPECT_EQ(Find(nullptr, L"A"), a);
    // From here a message reaches the new procedure first and the earlier one only through it. The
    // rename below must still be noticed, so the toolkit may not depend on being the outermost
    // procedure of the tree.
    g_passedOnTo = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(m_tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PassOn)));
    ASSERT_NE(g_passedOnTo, nullptr);
    ASSERT_TRUE(Rename(a, L"B"));
    EXPECT_EQ(Find(nullptr, L"A"), nullptr);
    EXPECT_EQ(Find(nullptr, L"B"), a);
    ::SetWindowLongPtr(m_tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_passedOnTo));
    // Checked once more with the first procedure back in place, so that neither the adding nor the
    // removal breaks the lookup.
    ASSERT_TRUE(Rename(a, L"A"));
    EXPECT_EQ(Find(nullptr, L"B"), nullptr);
    EXPECT_EQ(Find(nullptr, L"A"), a);
}

TEST_F(TreeLabelTest, LookupsAgreeWithTheSiblingsThroughMixedChanges)
{
    // Few labels, so that duplicates are frequent. They include pairs that differ only in case and
    // the empty label.
    const std::vector<std::wstring> labels{L"A", L"a", L"B", L"Menu", L"menu", L""};
    constexpr int kSteps = 300;
    // A fixed seed and a plain modulo give the same sequence in each run, so the step number in a
    // failure trace is enough to repeat it.
    std::mt19937 random(20261218u);
    auto below = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        const std::vector<HTREEITEM> items = AllItems();
        HTREEITEM some = items.empty() ? nullptr : items[below(items.size())];
        // A third of the steps work at the root; the others take an item at a random depth as the
        // parent. With an empty tree it is the root in either case.
        HTREEITEM parent = below(3) == 0 ? nullptr : some;
        const std::wstring& label = labels[below(labels.size())];
        switch (below(5)) {
        case 0:
        case 1: {
            // Half of the toolkit inserts use this path of two labels, which may create or reuse
            // an intermediate item; the other half use the single label.
            const std::wstring path = label + L"\\" + labels[below(labels.size())];
            EXPECT_NE(Insert(parent, below(2) == 0 ? label.c_str() : path.c_str(), step), nullptr);
            break;
        }
        case 2: {
            const std::vector<HTREEITEM> siblings = Children(parent);
            // Falls back to the front when there is no sibling to stand behind. Inserts at the
            // front matter most, as they can change which item is the first of a label.
            HTREEITEM after = siblings.empty() || below(3) == 0 ? TVI_FIRST : siblings[below(siblings.size())];
            EXPECT_NE(Raw(parent, label.c_str(), below(4) == 0 ? TVI_LAST : after), nullptr);
            break;
        }
        case 3:
            if (some) {
                EXPECT_TRUE(m_tree.DeleteItem(some));
            }
            break;
        default:
            if (some) {
                EXPECT_TRUE(Rename(some, label.c_str()));
            }
            break;
        }
        std::vector<HTREEITEM> parents = AllItems();
        // The null handle adds the root level. After each step each label is looked up below each
        // parent and compared with the plain reading, so an error shows at the step that caused
        // it.
        parents.push_back(nullptr);
        for (HTREEITEM each : parents) {
            for (const std::wstring& text : labels)
                ASSERT_EQ(Find(each, text), ByReading(each, text));
        }
    }
}

// While the view is not ready the selection has no effect beyond the control's own: no group is
// shown and the item is not marked bold. Pumping rules out that the work was merely posted.
TEST_F(TreeLevelTest, BeforeTheViewIsReadyASelectionShowsNothing)
{
    HTREEITEM item = Insert(nullptr, L"Page", 7);
    Select(item);
    m_apartment->PumpPending();
    EXPECT_TRUE(m_control->m_calls.empty());
    EXPECT_FALSE(State(item) & TVIS_BOLD);
}

TEST_F(TreeLevelTest, SelectionShowsTheGroupAndMarksTheItemBold)
{
    m_control->SetViewReady(true);
    HTREEITEM first = Insert(nullptr, L"First", 7);
    HTREEITEM second = Insert(nullptr, L"Second", 8);
    Select(first);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"DisplayNewGroup 7"});
    EXPECT_TRUE(State(first) & TVIS_BOLD);
    // The old group is stopped before the new one is shown, so two groups are not displayed at the
    // same time, and the bold mark moves along with it.
    Select(second);
    EXPECT_EQ(m_control->m_calls,
              (std::vector<std::wstring>{L"DisplayNewGroup 7", L"StopDisplayGroup 7", L"DisplayNewGroup 8"}));
    EXPECT_FALSE(State(first) & TVIS_BOLD);
    EXPECT_TRUE(State(second) & TVIS_BOLD);
}

// The intermediate item has data -1, so the group of its first child is shown at once. The
// selection itself still stands on the parent until the queue is pumped: moving it is posted and
// not done inside the running notification.
TEST_F(TreeLevelTest, AnIntermediateItemShowsItsFirstChildsGroupAndMovesTheSelection)
{
    m_control->SetViewReady(true);
    HTREEITEM child = Insert(nullptr, L"Group\\Child", 7);
    Insert(nullptr, L"Group\\Other", 8);
    HTREEITEM group = m_tree.GetParentItem(child);
    Select(group);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"DisplayNewGroup 7"});
    EXPECT_EQ(m_tree.GetSelectedItem(), group);
    m_apartment->PumpPending();
    EXPECT_EQ(m_tree.GetSelectedItem(), child);
    // The child's own notification finds its group shown already.
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"DisplayNewGroup 7"});
    EXPECT_TRUE(State(child) & TVIS_BOLD);
}

TEST_F(TreeLevelTest, APostedSelectionOfADeletedItemIsIgnored)
{
    m_control->SetViewReady(true);
    HTREEITEM child = Insert(nullptr, L"Group\\Child", 7);
    HTREEITEM group = m_tree.GetParentItem(child);
    Select(group);
    // Removes the item between the posting and the handling of the selection move. The handle in
    // the queue is then stale and must not be selected; the selection stays on the parent.
    m_tree.DeleteItem(child);
    m_apartment->PumpPending();
    EXPECT_EQ(m_tree.GetSelectedItem(), group);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"DisplayNewGroup 7"});
}

// The tree is a child of the splitter, so its notifications go to the splitter window first. They
// have to be passed on to the dialog before the tree level can act on them.
TEST_F(TreeLevelTest, ASelectionInATreeInsideASplitterReachesTheTreeLevel)
{
    CSplitterWindow splitter;
    ASSERT_NE(splitter.Create(m_control->m_hWnd, RECT{0, 0, 400, 300}, nullptr, WS_CHILD | WS_VISIBLE, 0, 1001),
              nullptr);
    constexpr WORD kSplitTreeId = 1201;
    CTreeViewCtrl inner;
    inner.Create(splitter, RECT{0, 0, 100, 300}, nullptr, WS_CHILD | WS_VISIBLE, 0, kSplitTreeId);
    splitter.SetSplitterPanes(inner, nullptr);
    // The toolkit finds its tree by id. The dialog's own tree keeps 1200, so the inner one gets a
    // new id and is made the toolkit's tree here.
    m_control->SetControlIds(kSplitTreeId, CTestFrameControl::kDisplayId, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY,
                             CTestFrameControl::kHelpId);
    EXPECT_EQ(Toolkit().GetTreeWindow(), inner.m_hWnd);
    m_control->SetViewReady(true);
    HTREEITEM item = Toolkit().InsertTreeItem(inner, nullptr, L"Page", 7, nullptr);
    inner.SelectItem(item);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"DisplayNewGroup 7"});
    // Closed before the splitter object leaves its scope, as in the frame test with a splitter.
    splitter.DestroyWindow();
}

// Neither the selected item nor its child has a group, as both carry -1. Nothing is shown, and the
// search for the next group ends with -1 as well.
TEST_F(TreeLevelTest, ItemsWithoutAnyGroupShowNothing)
{
    m_control->SetViewReady(true);
    HTREEITEM leaf = Insert(nullptr, L"A\\B", -1);
    Select(m_tree.GetParentItem(leaf));
    m_apartment->PumpPending();
    EXPECT_TRUE(m_control->m_calls.empty());
    EXPECT_EQ(Toolkit().SelectNextGroupInTree(m_tree), -1);
}

// Two items may stand for one group. Selecting the second must not stop and rebuild the display
// that is already there; only the bold mark moves.
TEST_F(TreeLevelTest, TheShownGroupSelectedAgainChangesOnlyTheBoldState)
{
    m_control->SetViewReady(true);
    HTREEITEM first = Insert(nullptr, L"First", 7);
    HTREEITEM alias = Insert(nullptr, L"Alias", 7);
    Select(first);
    Select(alias);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"DisplayNewGroup 7"});
    EXPECT_TRUE(State(alias) & TVIS_BOLD);
    EXPECT_FALSE(State(first) & TVIS_BOLD);
}

TEST_F(TreeLevelTest, SetDirtySwitchesApply)
{
    EXPECT_EQ(Toolkit().SetDirty(TRUE), S_OK);
    EXPECT_TRUE(Toolkit().IsDirty());
    EXPECT_TRUE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
    EXPECT_EQ(Toolkit().SetDirty(FALSE), S_OK);
    EXPECT_FALSE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
}

// Parameter 1028 is invalid and belongs to group 8, but no field for it exists in the dialog. The
// search goes from the parameter to its group and on to the tree item with data 8, two levels
// below the root item. E_FAIL reports that something invalid was found, even though the selection
// worked.
TEST_F(TreeLevelTest, AnInvalidParameterWithoutAControlSelectsTheItemOfItsGroup)
{
    ULONG count = 0;
    std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&count, true));
    // One entry more than is counted below, so a value-initialized entry stands behind the last
    // counted one.
    auto table = std::make_unique<SParamEntry[]>(count + 2);
    for (ULONG i = 0; i < count; ++i)
        table[i] = fixed[i];
    table[count] = SParamEntry(1028, L"Level", 0, 0, L"%g", VQFDT_PS_EDITABLE | VQFDT_PS_INVALID, VQFDT_PC_NEW_ENTRY,
                               nullptr, nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
    m_control->SetParamMapForTest(std::move(table), count + 1);
    m_control->AddGroup(8, L"", {1028});
    Insert(nullptr, L"Other", 7);
    HTREEITEM target = Insert(nullptr, L"Other\\Deep\\Target", 8);

    EXPECT_EQ(Toolkit().SelectInvalidParam(), E_FAIL);
    EXPECT_EQ(m_tree.GetSelectedItem(), target);
}

TEST_F(TreeLevelTest, WithNothingInvalidSelectInvalidParamSucceeds)
{
    EXPECT_EQ(Toolkit().SelectInvalidParam(), S_OK);
    // S_FALSE and not an error: the default map does not contain parameter 1028, so there is
    // nothing to focus.
    EXPECT_EQ(Toolkit().FocusParameter(1028), S_FALSE);
}

// The list runs parallel to the parameter map, index by index, and starts with empty last values.
// Code that uses one index for both relies on this.
TEST_F(TreeLevelTest, TheValueListHasANodePerEntry)
{
    const auto& list = Toolkit().ParameterValueList();
    ASSERT_EQ(list.size(), Toolkit().GetParamCount());
    for (ULONG i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->lParamId, static_cast<LONG>(Toolkit().GetParamMap()[i].ulParamId));
        EXPECT_EQ(list[i]->varLastValue.vt, VT_EMPTY);
    }
}

// Separate from the other tree tests because their SetUp() creates the dialog already, while here
// one test creates it and the other opens the control as a whole.
class TreeInitializeTest : public FrameFixture {};

TEST_F(TreeInitializeTest, InitializeNeedsTheControlIds)
{
    CreateDialog();
    // The zero is the id of the parameter display. Initializing with an id missing must fail and
    // leave the view not ready, so no selection can try to show a group.
    m_control->SetControlIds(CTestFrameControl::kTreeId, 0, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, 9);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(Toolkit().ActiveX_Initialize(static_cast<IvqFdtDataSet*>(m_dtm.p), &ok), E_UNEXPECTED);
    EXPECT_FALSE(Toolkit().IsViewReady());
}

TEST_F(TreeInitializeTest, InitializeMakesTheViewReadyAndBuildsTheTree)
{
    Open();
    EXPECT_TRUE(Toolkit().IsViewReady());
    // Looked up anywhere in the list, as opening makes other calls on the control whose order is
    // not the subject here.
    EXPECT_NE(std::find(m_control->m_calls.begin(), m_control->m_calls.end(), L"BuildTree"), m_control->m_calls.end());
}

}  // namespace
