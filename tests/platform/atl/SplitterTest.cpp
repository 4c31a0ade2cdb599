/*
 * Exercises CSplitterWindow inside a small window tree: an owner popup, a splitter 400 wide and
 * 300 high, and two panes, the right one holding an edit. Owner and panes share PaneWindow, which
 * counts forwarded messages and lists notifications, so a test can see where the splitter passed
 * something on. The other tests read pane rectangles, visibility and focus after changing the
 * splitter.
 */
#include <gtest/gtest.h>

#include "platform/atl/SplitterWindow.h"

namespace {

// A pane that takes forwarded messages when told to and records the notifications of its parent.
class PaneWindow : public CWindowImpl<PaneWindow> {
public:
    DECLARE_WND_CLASS(L"LumivexTestPane")

    BEGIN_MSG_MAP(PaneWindow)
        MESSAGE_HANDLER(WM_FORWARDMSG, OnForward)
        MESSAGE_HANDLER(WM_COMMAND, OnRecord)
        MESSAGE_HANDLER(WM_NOTIFY, OnRecord)
    END_MSG_MAP()

    LRESULT OnForward(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        // Counted before the key is checked, so a test can tell a pane that refused a message from
        // one that was not asked.
        ++forwarded;
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        // With takesKey left at 0, a pane refuses VK_TAB.
        return msg && msg->wParam == takesKey ? 1 : 0;
    }
    LRESULT OnRecord(UINT message, WPARAM, LPARAM, BOOL&)
    {
        received.push_back(message);
        // An unusual value, so a 9 returned by the splitter shows that the owner's answer came
        // back through it.
        return 9;
    }

    int forwarded = 0;
    WPARAM takesKey = 0;
    std::vector<UINT> received;
};

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creation runs from parent to child, since a child needs its parent's handle. The panes
        // start empty because SetSplitterPanes, called once both exist, hands their layout to the
        // splitter.
        owner.Create(nullptr, RECT{0, 0, 500, 400}, L"owner", WS_POPUP | WS_VISIBLE);
        splitter.Create(owner, RECT{10, 30, 410, 330}, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                        1001);
        left.Create(splitter, RECT{0, 0, 0, 0}, L"left", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 1200);
        right.Create(splitter, RECT{0, 0, 0, 0}, L"right", WS_CHILD | WS_VISIBLE, 0, 3002);
        inner = ::CreateWindowEx(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, right, nullptr, nullptr, nullptr);
        splitter.SetSplitterPanes(left, right);
    }
    // Takes the splitter, the panes and the edit along as descendants, before the member objects
    // are destroyed.
    void TearDown() override { owner.DestroyWindow(); }

    RECT RectIn(HWND hwnd, HWND parent)
    {
        RECT rect;
        ::GetWindowRect(hwnd, &rect);
        // GetWindowRect gives screen coordinates. Only the top left corner is converted; width and
        // height are added back to it.
        POINT corner{rect.left, rect.top};
        ::ScreenToClient(parent, &corner);
        return RECT{corner.x, corner.y, corner.x + rect.right - rect.left, corner.y + rect.bottom - rect.top};
    }

    PaneWindow owner;
    CSplitterWindow splitter;
    PaneWindow left;
    PaneWindow right;
    HWND inner = nullptr;
};

TEST_F(SplitterTest, PanesFillBothSidesOfTheBar)
{
    EXPECT_TRUE(splitter.SetSplitterPos(400 / 4));
    EXPECT_EQ(splitter.GetSplitterPos(), 100);
    const RECT l = RectIn(left, splitter);
    const RECT r = RectIn(right, splitter);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.right, 100);
    EXPECT_EQ(l.bottom, 300);
    EXPECT_EQ(r.left, 100 + CSplitterWindow::DEFAULT_SPLIT_BAR_WIDTH);
    EXPECT_EQ(r.right, 400);
    splitter.SetSplitterPos(10000);
    // A position beyond the end is limited so that the bar still fits, leaving the right pane no
    // width.
    EXPECT_EQ(splitter.GetSplitterPos(), 400 - CSplitterWindow::DEFAULT_SPLIT_BAR_WIDTH);
    ::MoveWindow(splitter, 10, 30, 200, 100, TRUE);
    EXPECT_EQ(RectIn(right, splitter).right, 200);
}

TEST_F(SplitterTest, SinglePaneModeShowsOnlyThatPane)
{
    ::SetFocus(left);
    EXPECT_TRUE(splitter.SetSinglePaneMode(SPLIT_PANE_RIGHT));
    EXPECT_FALSE(::IsWindowVisible(left));
    // The focus was in the pane being hidden, so it has to move to the one that stays.
    EXPECT_EQ(::GetFocus(), right.m_hWnd);
    EXPECT_EQ(RectIn(right, splitter).left, 0);
    EXPECT_EQ(RectIn(right, splitter).right, 400);
    EXPECT_EQ(splitter.GetSinglePaneMode(), SPLIT_PANE_RIGHT);
    EXPECT_FALSE(splitter.SetSinglePaneMode(5));
    splitter.SetSinglePaneMode(SPLIT_PANE_NONE);
    EXPECT_TRUE(::IsWindowVisible(left));
}

TEST_F(SplitterTest, ForwardedMessagesGoToThePaneThatHoldsTheFocus)
{
    right.takesKey = VK_TAB;
    // The message names the edit throughout, yet the second send goes to the left pane: the focus
    // decides the route, not the window in the MSG.
    MSG tab{inner, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    ::SetFocus(inner);
    // The focus is on a child of the pane, which counts as the pane having it.
    EXPECT_EQ(splitter.PaneWithFocus(), SPLIT_PANE_RIGHT);
    EXPECT_EQ(::SendMessage(splitter, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&tab)), 1);
    EXPECT_EQ(right.forwarded, 1);
    ::SetFocus(left);
    EXPECT_EQ(::SendMessage(splitter, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&tab)), 0);
    EXPECT_EQ(left.forwarded, 1);
    ::SetFocus(owner);
    EXPECT_EQ(::SendMessage(splitter, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&tab)), 0);
    // With the focus on the owner neither pane is asked, so the sum stays at 2.
    EXPECT_EQ(left.forwarded + right.forwarded, 2);
}

TEST_F(SplitterTest, NotificationsOfThePanesReachTheSplittersParent)
{
    NMHDR header{left, 1200, TVN_SELCHANGEDW};
    EXPECT_EQ(::SendMessage(splitter, WM_NOTIFY, 1200, reinterpret_cast<LPARAM>(&header)), 9);
    EXPECT_EQ(::SendMessage(splitter, WM_COMMAND, MAKEWPARAM(3016, BN_CLICKED), 0), 9);
    EXPECT_EQ(owner.received, (std::vector<UINT>{WM_NOTIFY, WM_COMMAND}));
}

TEST_F(SplitterTest, FocusOnTheSplitterGoesToAPane)
{
    ::SetFocus(splitter);
    // No pane has been made active yet, and the left one gets the focus.
    EXPECT_EQ(::GetFocus(), left.m_hWnd);
    EXPECT_TRUE(splitter.SetActivePane(SPLIT_PANE_RIGHT));
    EXPECT_EQ(splitter.GetActivePane(), SPLIT_PANE_RIGHT);
    EXPECT_TRUE(splitter.ActivateNextPane());
    // Going on from the right pane wraps round to the left.
    EXPECT_EQ(splitter.GetActivePane(), SPLIT_PANE_LEFT);
}

}  // namespace
