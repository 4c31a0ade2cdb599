/*
 * Drives a tree view control by sending it TVM messages and checks its items, its selection and
 * the notifications it sends. The control sits under a recorder window whose answer function
 * copies each WM_NOTIFY into m_notices and can veto a selection or delete items while the control
 * is still in the middle of an operation. Small helpers wrap the messages for inserting, walking,
 * selecting and reading text. Items are inserted expanded, so a new tree shows its items at every
 * level until a test collapses one. Tests clear m_notices after preparing the tree, so that the
 * codes they compare belong to the step under test.
 */
#include <gtest/gtest.h>

#include <utility>

#include "RecordingWindow.h"
#include "platform/apartment/Apartment.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WindowDump.h"
#include "platform/win/WinUser.h"

namespace {

constexpr int TREE_ID = 1200;

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent = recorder.Create(nullptr, WS_POPUP | WS_VISIBLE);
        m_tree = CreateWindowEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS,
                                0, 0, 100, 200, m_parent, HandleFromNumber<HMENU>(TREE_ID), nullptr, nullptr);
        // Notifications go to the parent, so its recorder is the place to watch and steer the
        // control. Messages other than WM_NOTIFY are left to DefWindowProc.
        recorder.answer = [this](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
            if (message != WM_NOTIFY)
                return false;
            const auto* notice = reinterpret_cast<const NMTREEVIEW*>(lParam);
            // The structure is good only during the call, so its fields are copied.
            m_notices.push_back({notice->hdr.code, notice->itemOld.hItem, notice->itemNew.hItem, notice->itemNew.lParam});
            *result = (notice->hdr.code == TVN_SELCHANGINGW && notice->itemNew.lParam == m_vetoData) ? TRUE : FALSE;
            // The delete is sent from inside the notification, so its own deletion notice enters
            // this function again before the outer call returns.
            if (notice->hdr.code == TVN_SELCHANGINGW && m_deleteOnChanging)
                SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(notice->itemNew.hItem));
            // The exchange clears m_alsoDelete before the message is sent. The nested deletion
            // raises notices of its own, and these must not start the same delete again.
            if (notice->hdr.code == TVN_DELETEITEMW && notice->itemOld.hItem == m_deletionTrigger && m_alsoDelete)
                SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(std::exchange(m_alsoDelete, nullptr)));
            return true;
        };
    }
    // Takes the tree down with its parent while the recorder and the fixture's members still
    // exist, as the answer function uses them.
    void TearDown() override { DestroyWindow(m_parent); }

    // Returns null when the control refuses the item. The new item goes to the end of its siblings
    // unless another position is given.
    HTREEITEM Insert(HTREEITEM parent, LPCWSTR text, LPARAM data, HTREEITEM after = TVI_LAST)
    {
        TVINSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.lParam = data;
        insert.item.state = TVIS_EXPANDED;
        insert.item.stateMask = TVIS_EXPANDED;
        return reinterpret_cast<HTREEITEM>(SendMessage(m_tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // Some codes ask about the tree as a whole, such as the root, the selected or the last shown
    // item; tests pass a null item for these.
    HTREEITEM Next(HTREEITEM item, WPARAM code)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(m_tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // FALSE means that the selection was not made, for example after a veto or for a deleted item.
    BOOL Select(HTREEITEM item) { return static_cast<BOOL>(SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
    std::wstring Text(HTREEITEM item, int room = 64)
    {
        std::wstring buffer(static_cast<size_t>(room), L'\0');
        TVITEM described{};
        described.mask = TVIF_TEXT;
        described.hItem = item;
        described.pszText = buffer.data();
        described.cchTextMax = room;
        if (!SendMessage(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&described)))
            return L"<none>";
        // Built from the C string, so the unused rest of the buffer is not part of the result.
        return buffer.c_str();
    }

    // A deletion notice names its item in oldItem; a selection notice uses both handles.
    struct Notice {
        UINT code;
        HTREEITEM oldItem;
        HTREEITEM newItem;
        LPARAM newData;
    };
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Notice& notice : m_notices)
            codes.push_back(notice.code);
        return codes;
    }

    RecordingWindows recorder;
    HWND m_parent = nullptr;
    HWND m_tree = nullptr;
    std::vector<Notice> m_notices;
    // No test inserts an item with this data, so nothing is vetoed until a test sets another
    // value.
    LPARAM m_vetoData = -999;
    bool m_deleteOnChanging = false;
    // A deletion notice of m_deletionTrigger deletes m_alsoDelete from inside the handler.
    HTREEITEM m_deletionTrigger = nullptr;
    HTREEITEM m_alsoDelete = nullptr;
};

TEST_F(TreeViewTest, InsertAndNavigate)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM c = Insert(TVI_ROOT, L"C", 3);
    // Inserted after A, B lands before C, which was added earlier. With First put at the front,
    // the top level reads First, A, B, C.
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2, a);
    HTREEITEM first = Insert(TVI_ROOT, L"First", 0, TVI_FIRST);
    HTREEITEM a1 = Insert(a, L"A1", 11);
    HTREEITEM a0 = Insert(a, L"A0", 10, TVI_FIRST);

    EXPECT_EQ(Next(nullptr, TVGN_ROOT), first);
    // Without an item, asking for the first child means the top level, as TVGN_ROOT does.
    EXPECT_EQ(Next(nullptr, TVGN_CHILD), first);
    EXPECT_EQ(Next(first, TVGN_NEXT), a);
    EXPECT_EQ(Next(a, TVGN_NEXT), b);
    EXPECT_EQ(Next(b, TVGN_NEXT), c);
    EXPECT_EQ(Next(c, TVGN_NEXT), nullptr);
    EXPECT_EQ(Next(b, TVGN_PREVIOUS), a);
    EXPECT_EQ(Next(a, TVGN_CHILD), a0);
    EXPECT_EQ(Next(a0, TVGN_NEXT), a1);
    EXPECT_EQ(Next(a1, TVGN_PARENT), a);
    EXPECT_EQ(Next(a, TVGN_PARENT), nullptr);
    // A1 is the last child of A, so the walk climbs to A and goes on with its next sibling.
    EXPECT_EQ(Next(a1, TVGN_NEXTVISIBLE), b);
    EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), c);
    EXPECT_EQ(SendMessage(m_tree, TVM_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(Text(a1), L"A1");
}

TEST_F(TreeViewTest, SortedInsertComparesWithoutCase)
{
    Insert(TVI_ROOT, L"beta", 0, TVI_SORT);
    // Alpha is inserted second but placed before beta, since TVI_SORT picks the position by text.
    Insert(TVI_ROOT, L"Alpha", 0, TVI_SORT);
    Insert(TVI_ROOT, L"gamma", 0, TVI_SORT);
    HTREEITEM first = Next(nullptr, TVGN_ROOT);
    EXPECT_EQ(Text(first), L"Alpha");
    EXPECT_EQ(Text(Next(first, TVGN_NEXT)), L"beta");
}

TEST_F(TreeViewTest, GetAndSetItemFields)
{
    HTREEITEM item = Insert(TVI_ROOT, L"Item", 5);
    TVITEM described{};
    described.hItem = item;
    described.mask = TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    // The mask limits which state bits are returned. Bold is asked for but not set, so only the
    // expanded bit comes back.
    described.stateMask = TVIS_EXPANDED | TVIS_BOLD;
    ASSERT_TRUE(SendMessage(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&described)));
    EXPECT_EQ(described.lParam, 5);
    EXPECT_EQ(described.state, TVIS_EXPANDED);
    EXPECT_EQ(described.cChildren, 0);

    TVITEM change{};
    change.hItem = item;
    change.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    change.pszText = const_cast<LPWSTR>(L"Renamed");
    change.lParam = -1;
    change.state = TVIS_BOLD;
    // Only the bits in the mask change. The expanded bit is outside it and must still be set in
    // the check at the end.
    change.stateMask = TVIS_BOLD;
    change.iImage = 2;
    change.iSelectedImage = 2;
    ASSERT_TRUE(SendMessage(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&change)));
    EXPECT_EQ(Text(item), L"Renamed");
    EXPECT_EQ(SendMessage(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_BOLD | TVIS_EXPANDED),
              static_cast<LRESULT>(TVIS_BOLD | TVIS_EXPANDED));
}

TEST_F(TreeViewTest, TextLongerThanTheBufferIsCut)
{
    const std::wstring longText(12000, L'x');
    HTREEITEM item = Insert(TVI_ROOT, longText.c_str(), 0);
    // Of 12000 characters 9999 fit, because one place of the 10000 goes to the terminator.
    EXPECT_EQ(Text(item, 10000).size(), 9999u);
}

TEST_F(TreeViewTest, SelectionNotifiesTheParentBeforeAndAfter)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    EXPECT_TRUE(Select(a));
    // Selecting A sent notices of its own, which must not mix with those for B.
    m_notices.clear();
    EXPECT_TRUE(Select(b));
    ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    EXPECT_EQ(m_notices[1].oldItem, a);
    EXPECT_EQ(m_notices[1].newItem, b);
    // The notice carries the data given at insertion, so a parent can recognise the item without
    // asking the control.
    EXPECT_EQ(m_notices[1].newData, 2);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), b);
    EXPECT_EQ(SendMessage(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_SELECTED), 0);
    EXPECT_EQ(SendMessage(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(b), TVIS_SELECTED),
              static_cast<LRESULT>(TVIS_SELECTED));
    // The selected item again: no notifications.
    m_notices.clear();
    EXPECT_TRUE(Select(b));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(TreeViewTest, ParentVetoesASelectionChange)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    Select(a);
    // Matches the data of B. It is set after A was selected, so that first change goes through.
    m_vetoData = 2;
    m_notices.clear();
    EXPECT_FALSE(Select(b));
    // The veto ends the change after the first notice; the one that reports a finished change is
    // not sent.
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGINGW}));
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a);
}

TEST_F(TreeViewTest, DeletedItemsAreDeadHandlesAndCannotBeSelected)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM child = Insert(a, L"A1", 2);
    m_notices.clear();
    EXPECT_TRUE(SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // Deleting A takes its child along, with one notice for each of the two items.
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW}));
    // Handles of deleted items may still be passed in. The control answers with FALSE or null
    // instead of reaching for the old item.
    EXPECT_FALSE(Select(child));
    EXPECT_EQ(Text(a), L"<none>");
    EXPECT_EQ(Next(a, TVGN_NEXT), nullptr);
    EXPECT_FALSE(SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(SendMessage(m_tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeViewTest, ItemDeletedDuringItsSelectionChangeIsNotSelected)
{
    Insert(TVI_ROOT, L"A", 1);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    m_deleteOnChanging = true;
    // The answer function deletes B during the changing notice and does not veto. The control has
    // to look again whether the item still exists once the parent has answered.
    EXPECT_FALSE(Select(b));
    EXPECT_EQ(Next(nullptr, TVGN_CARET), nullptr);
}

TEST_F(TreeViewTest, PostedSelectionOfAnItemDeletedMeanwhileIsIgnored)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    Select(a);
    // The posted message keeps the handle of B in the queue. The delete is sent and so runs first,
    // and the handle is dead by the time the message is handled.
    PostMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
    SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
    m_notices.clear();
    Apartment::Current()->PumpPending();
    EXPECT_TRUE(m_notices.empty());
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a);
}

TEST_F(TreeViewTest, DeletingTheSelectedItemMovesTheSelectionToANeighbour)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM a1 = Insert(a, L"A1", 11);
    HTREEITEM a2 = Insert(a, L"A2", 12);
    Select(a2);
    SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a2));
    // A2 has no next sibling, so the selection goes to the previous one. After A1 is deleted no
    // sibling is left and the parent takes it.
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a1);
    SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a1));
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a);
    m_notices.clear();
    // Given TVI_ROOT, the control deletes the whole tree. A is the last item, so there is one
    // deletion notice, then the two notices for the change to no selection.
    SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(Next(nullptr, TVGN_CARET), nullptr);
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
}

TEST_F(TreeViewTest, ShownOrderFollowsExpandedItemsBothWays)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM a1 = Insert(a, L"A1", 11);
    HTREEITEM a1x = Insert(a1, L"A1x", 111);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    HTREEITEM b1 = Insert(b, L"B1", 21);
    // Going backwards from B leads to the deepest last item shown under A, not to A itself.
    EXPECT_EQ(Next(b, TVGN_PREVIOUSVISIBLE), a1x);
    EXPECT_EQ(Next(a1x, TVGN_NEXTVISIBLE), b);
    EXPECT_EQ(Next(a1, TVGN_PREVIOUSVISIBLE), a);
    EXPECT_EQ(Next(a, TVGN_PREVIOUSVISIBLE), nullptr);
    EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), b1);
    // All five items are shown at first. Collapsing A1 hides A1x and collapsing B hides B1, which
    // leaves A, A1 and B.
    EXPECT_EQ(SendMessage(m_tree, TVM_GETVISIBLECOUNT, 0, 0), 5);
    SendMessage(m_tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a1));
    EXPECT_EQ(Next(b, TVGN_PREVIOUSVISIBLE), a1);
    EXPECT_EQ(Next(a1x, TVGN_NEXTVISIBLE), nullptr);  // not shown itself
    SendMessage(m_tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), b);
    EXPECT_EQ(SendMessage(m_tree, TVM_GETVISIBLECOUNT, 0, 0), 3);
    // An item of another parent to insert after counts as the end.
    HTREEITEM a2 = Insert(a, L"A2", 12, b);
    EXPECT_EQ(Next(a1, TVGN_NEXT), a2);
    // B still has no next sibling, so A2 did not slip into the top level.
    EXPECT_EQ(Next(b, TVGN_NEXT), nullptr);
}

TEST_F(TreeViewTest, DeletedDropTargetAndFirstShownItemAreForgotten)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM a1 = Insert(a, L"A1", 11);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    // Both marks are put on A1, which is deleted only as part of A. Clearing marks just for the
    // item named in the message would leave two dead handles.
    SendMessage(m_tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(a1));
    SendMessage(m_tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(a1));
    SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(Next(nullptr, TVGN_DROPHILITE), nullptr);
    // The first shown item falls back to B, the one item left, while the drop target becomes
    // empty.
    EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), b);
    EXPECT_TRUE(SendMessage(m_tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(b)));
    EXPECT_EQ(Next(nullptr, TVGN_DROPHILITE), b);
}

// A handler of the deletion notice deletes another item: the one the selection would move to, a sibling
// still waiting for its own deletion, or the parent being deleted.
TEST_F(TreeViewTest, ItemsDeletedByADeletionNoticeHandlerAreNotTouchedAgain)
{
    // Every case starts with five items. In the first, B is deleted and takes C with it, leaving
    // three and no selection. In the second, deleting A reaches A1, whose notice deletes A2; B and
    // C are left. In the third, the notice of A1 deletes A, which is already going, and the
    // selection moves from A1 to B.
    struct Case {
        const char* name;
        int trigger;      // index into the items below
        int alsoDelete;
        int select;       // -1: none
        int deleteFirst;
        int countAfter;
        int caretAfter;   // -1: none
    };
    // Items: 0 A, 1 A1, 2 A2, 3 B, 4 C.
    const Case cases[] = {
        {"selection's neighbour", 3, 4, 3, 3, 3, -1},
        {"waiting sibling", 1, 2, -1, 0, 2, -1},
        {"parent being deleted", 1, 0, 1, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the tree left by the previous case. m_alsoDelete is null here, so the old
        // trigger has no effect.
        SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
        // The elements of a braced list are evaluated from left to right, so A1 is inserted before
        // A2 and the indexes match the order in the tree.
        const HTREEITEM items[] = {a, Insert(a, L"A1", 11), Insert(a, L"A2", 12), Insert(TVI_ROOT, L"B", 2),
                                   Insert(TVI_ROOT, L"C", 3)};
        if (c.select >= 0)
            Select(items[c.select]);
        m_deletionTrigger = items[c.trigger];
        m_alsoDelete = items[c.alsoDelete];
        EXPECT_TRUE(SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[c.deleteFirst])));
        EXPECT_EQ(SendMessage(m_tree, TVM_GETCOUNT, 0, 0), c.countAfter);
        EXPECT_EQ(Next(nullptr, TVGN_CARET), c.caretAfter >= 0 ? items[c.caretAfter] : nullptr);
        // Stays set when the trigger did not fire, so it is cleared before the tree is emptied
        // again or destroyed.
        m_alsoDelete = nullptr;
    }
}

// A device label of many backslashes makes a tree as deep as it has parts: walking, counting and
// deleting it must not take one stack frame per level.
TEST_F(TreeViewTest, VeryDeepTreeIsWalkedAndDeletedWithoutRecursion)
{
    constexpr int DEPTH = 100000;
    HTREEITEM first = Insert(TVI_ROOT, L"0", 0);
    HTREEITEM deepest = first;
    // Each item becomes the parent of the next, which gives a single chain of 100000 levels with
    // no siblings.
    for (int level = 1; level < DEPTH; ++level)
        deepest = Insert(deepest, L"x", level);
    EXPECT_EQ(Next(first, TVGN_NEXTVISIBLE) != nullptr, true);
    EXPECT_EQ(Next(nullptr, TVGN_LASTVISIBLE), deepest);
    EXPECT_EQ(Next(deepest, TVGN_NEXTVISIBLE), nullptr);
    EXPECT_EQ(SendMessage(m_tree, TVM_GETVISIBLECOUNT, 0, 0), DEPTH);
    // With the deepest item selected, deleting the top must also clear a selection that lies at
    // the far end of the chain.
    EXPECT_TRUE(Select(deepest));
    m_notices.clear();
    EXPECT_TRUE(SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(first)));
    EXPECT_EQ(SendMessage(m_tree, TVM_GETCOUNT, 0, 0), 0);
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(m_notices.front().oldItem, deepest);  // children go before their parents
    EXPECT_EQ(Next(nullptr, TVGN_CARET), nullptr);
}

TEST_F(TreeViewTest, ExpandAndCollapseNotifyAndCollapseTakesTheSelectionUp)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM a1 = Insert(a, L"A1", 11);
    Select(a1);
    m_notices.clear();
    EXPECT_TRUE(SendMessage(m_tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(SendMessage(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), 0);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a);
    // The selection moves to A between the two expand notices, so by the time the parent hears
    // that the collapse is finished, no hidden item is selected.
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(Next(a, TVGN_NEXTVISIBLE), nullptr);
    // Selecting a hidden item shows it.
    Select(a1);
    EXPECT_EQ(SendMessage(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED),
              static_cast<LRESULT>(TVIS_EXPANDED));
}

TEST_F(TreeViewTest, ArrowKeysMoveTheSelectionThroughShownItems)
{
    HTREEITEM a = Insert(TVI_ROOT, L"A", 1);
    HTREEITEM a1 = Insert(a, L"A1", 11);
    HTREEITEM b = Insert(TVI_ROOT, L"B", 2);
    Select(a);
    // Sent straight to the control, so neither the focus nor the message queue plays a part.
    SendMessage(m_tree, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a1);
    SendMessage(m_tree, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), b);
    // B is the last shown item, so the key leaves the selection where it is.
    SendMessage(m_tree, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), b);
    SendMessage(m_tree, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), a);
}

TEST_F(TreeViewTest, DumpShowsTheItemsIndented)
{
    HTREEITEM device = Insert(TVI_ROOT, L"Device", -1);
    HTREEITEM setup = Insert(device, L"Setup", 7);
    Insert(TVI_ROOT, L"Diagnosis", 9);
    Select(setup);
    TVITEM bold{};
    bold.hItem = setup;
    bold.mask = TVIF_STATE;
    bold.state = TVIS_BOLD;
    bold.stateMask = TVIS_BOLD;
    SendMessage(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold));
    // Items are indented by two spaces per level, under the line of the control itself. Diagnosis
    // has no children but is listed as expanded, because Insert sets that state on each item.
    const std::wstring expected =
        L"SysTreeView32 #1200 \"\" WS_CHILD|WS_VISIBLE|WS_TABSTOP|TVS_HASBUTTONS|TVS_HASLINES|TVS_LINESATROOT|"
        L"TVS_SHOWSELALWAYS WS_EX_CLIENTEDGE enabled visible\n"
        L"  item \"Device\" data=-1 expanded\n"
        L"    item \"Setup\" data=7 selected bold expanded\n"
        L"  item \"Diagnosis\" data=9 expanded\n";
    EXPECT_EQ(DumpWindowTree(m_tree), expected);
}

TEST_F(TreeViewTest, BadArgumentsAnswerNothing)
{
    EXPECT_EQ(SendMessage(m_tree, TVM_INSERTITEM, 0, 0), 0);
    EXPECT_FALSE(SendMessage(m_tree, TVM_GETITEM, 0, 0));
    EXPECT_FALSE(SendMessage(m_tree, TVM_SETITEM, 0, 0));
    TVINSERTSTRUCT insert{};
    // A handle the tree did not give out. The insert is refused with null, so the parent has to be
    // looked up before it is used.
    insert.hParent = HandleFromNumber<HTREEITEM>(0x12345);
    EXPECT_EQ(SendMessage(m_tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)), 0);
    // The item is valid, but 0 names neither expanding nor collapsing, so nothing is done and
    // FALSE comes back.
    EXPECT_FALSE(SendMessage(m_tree, TVM_EXPAND, 0, reinterpret_cast<LPARAM>(Insert(TVI_ROOT, L"x", 0))));
}

}  // namespace
