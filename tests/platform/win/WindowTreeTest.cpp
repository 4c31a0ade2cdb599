/*
 * Checks window handles through the Win32 calls that create, link, change and destroy them, and
 * through the two text dumps. The fixture's recorder keeps the messages its windows receive, so a
 * test can compare their order and number as well as return values. Tests that count or order
 * messages clear the recorder after their setup, because creating windows is recorded too. Windows
 * hang below a root as children or owned windows, and destroying the root is what cleans them up.
 */
#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "platform/win/WindowDump.h"
#include "platform/win/WinUser.h"

namespace {

class WindowTreeTest : public ::testing::Test {
protected:
    // Runs before the members are destructed, so the recorder still exists when DestroyWindow
    // sends the final messages to its windows.
    void TearDown() override
    {
        // A test's answer may refer to its own locals, which are gone by now.
        recorder.answer = nullptr;
        // A test may have destroyed its root itself, so dead handles are skipped.
        for (HWND hwnd : m_roots) {
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        }
    }
    // Creates a visible top-level window and notes it for TearDown. Only roots are noted: any
    // other window a test makes must be a child of one or be owned within its tree, or it outlives
    // the test.
    HWND Root(LPCWSTR text = L"root")
    {
        HWND hwnd = recorder.Create(nullptr, WS_POPUP | WS_VISIBLE, 0, text);
        m_roots.push_back(hwnd);
        return hwnd;
    }

    RecordingWindows recorder;
    std::vector<HWND> m_roots;
};

TEST_F(WindowTreeTest, DestroyedWindowsAndTheirChildrenAreNoLongerWindows)
{
    HWND root = Root();
    HWND child = recorder.Create(root, WS_CHILD | WS_VISIBLE, 5);
    HWND grandchild = recorder.Create(child, WS_CHILD, 6);
    ASSERT_TRUE(IsWindow(grandchild));
    // GetParent answers the direct parent only, while IsChild looks through all levels, so the
    // grandchild counts as a child of root.
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_TRUE(IsChild(root, grandchild));

    // Destroying the middle window takes what is below it and nothing above: the grandchild goes
    // too, and root stays with an empty child list.
    EXPECT_TRUE(DestroyWindow(child));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_TRUE(IsWindow(root));
    EXPECT_EQ(GetWindow(root, GW_CHILD), nullptr);
    // Calls on a dead handle answer nothing and never crash.
    EXPECT_EQ(SendMessage(child, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(child));
    EXPECT_FALSE(SetWindowText(grandchild, L"x"));
    EXPECT_EQ(GetDlgCtrlID(grandchild), 0);
}

TEST_F(WindowTreeTest, DestroySendsDestroyToParentFirstAndFinalMessagesChildFirst)
{
    HWND root = Root();
    HWND child = recorder.Create(root, WS_CHILD, 1);
    // Drops the creation messages, so the recording holds only the destruction.
    recorder.Clear();
    DestroyWindow(root);
    std::vector<std::pair<HWND, UINT>> order;
    for (const RecordedMessage& entry : recorder.m_messages) {
        // Destruction may send other messages as well; only the relative order of these two kinds
        // matters here.
        if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY)
            order.emplace_back(entry.hwnd, entry.message);
    }
    // WM_DESTROY goes down the tree and WM_NCDESTROY comes back up, so a parent's WM_NCDESTROY
    // tells it that its children are already finished.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {root, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {root, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowTreeTest, WindowDestroyedInsideItsOwnHandlerStaysUsableUntilTheHandlerReturns)
{
    HWND root = Root();
    HWND child = recorder.Create(root, WS_CHILD, 1);
    bool stillAnswered = false;
    recorder.answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        // DestroyWindow sends more messages to this same lambda while the WM_USER call is still on
        // the stack. They don't match this condition and fall through to false, so there is no
        // endless recursion.
        if (hwnd == child && message == WM_USER) {
            DestroyWindow(hwnd);
            // The handle is dead but the call in progress finishes safely.
            stillAnswered = !IsWindow(hwnd) && GetWindowTextLength(hwnd) == 0;
            *result = 7;
            return true;
        }
        return false;
    };
    // The 7 is set after the window was destroyed and still reaches the sender: the result belongs
    // to the call, not to the handle.
    EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 7);
    EXPECT_TRUE(stillAnswered);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTreeTest, OwnedWindowsGoBeforeTheirOwnerAlsoWhenAChildOwnsThem)
{
    HWND root = Root();
    HWND child = recorder.Create(root, WS_CHILD, 1);
    // With WS_POPUP the first argument becomes the owner, with WS_CHILD the parent. So root owns
    // ownedByRoot, which owns ownedTwice, and ownedByChild hangs on a window that is itself a
    // child.
    HWND ownedByRoot = recorder.Create(root, WS_POPUP, 0, L"owned by root");
    HWND ownedByChild = recorder.Create(child, WS_POPUP, 0, L"owned by child");
    HWND ownedTwice = recorder.Create(ownedByRoot, WS_POPUP, 0, L"owned by an owned one");
    HWND goneEarly = recorder.Create(root, WS_POPUP, 0, L"gone early");
    // The child itself stays the owner; ownership isn't moved up to its top-level window.
    EXPECT_EQ(GetWindow(ownedByChild, GW_OWNER), child);
    // For an owned popup GetParent answers the owner.
    EXPECT_EQ(GetParent(ownedByRoot), root);
    // Gone before the clear, so if root still held on to it, an extra WM_DESTROY would appear in
    // the list below.
    DestroyWindow(goneEarly);
    recorder.Clear();
    DestroyWindow(root);
    for (HWND hwnd : {root, child, ownedByRoot, ownedByChild, ownedTwice})
        EXPECT_FALSE(IsWindow(hwnd));
    std::vector<HWND> destroyed;
    for (const RecordedMessage& entry : recorder.m_messages) {
        if (entry.message == WM_DESTROY)
            destroyed.push_back(entry.hwnd);
    }
    // A window's owned windows go before its own WM_DESTROY. Root first clears ownedByRoot, which
    // first clears ownedTwice; then root gets its message and the walk reaches child, which clears
    // ownedByChild before its own.
    EXPECT_EQ(destroyed, (std::vector<HWND>{ownedTwice, ownedByRoot, root, ownedByChild, child}));
}

TEST_F(WindowTreeTest, HandlesAreNeverReused)
{
    HWND root = Root();
    HWND first = recorder.Create(root, WS_CHILD, 1);
    DestroyWindow(first);
    // Same parent, style and id, straight after the destruction, so a recycled handle would show
    // up here. A stale handle must not come to mean a newer window.
    HWND second = recorder.Create(root, WS_CHILD, 1);
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsWindow(first));
}

TEST_F(WindowTreeTest, ChildrenKeepCreationOrderAndAreFoundById)
{
    HWND root = Root();
    HWND a = recorder.Create(root, WS_CHILD, 10);
    HWND b = recorder.Create(root, WS_CHILD, 20);
    HWND c = recorder.Create(root, WS_CHILD, 30);
    // New children go to the end of the sibling list, so GW_CHILD gives the oldest one.
    // GW_HWNDLAST may be asked of any sibling, and walking past the end gives null.
    EXPECT_EQ(GetWindow(root, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(root, 20), b);
    EXPECT_EQ(GetDlgItem(root, 99), nullptr);
    EXPECT_EQ(GetDlgCtrlID(c), 30);
}

TEST_F(WindowTreeTest, ChildStyleWithoutParentFails)
{
    // The class is valid here, so the null parent is what makes it fail. The second call uses
    // WS_POPUP, which needs no parent, so that only the unknown class is left to blame.
    EXPECT_EQ(CreateWindowEx(0, RecordingWindows::CLASS_NAME, L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowEx(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTreeTest, ClassNamesAreFoundWithoutRegardToCase)
{
    HWND root = Root();
    HWND edit = CreateWindowEx(0, L"edit", L"", WS_CHILD, 0, 0, 10, 10, root, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    wchar_t name[100];
    // The lookup ignores case, but the answer is the spelling the class was registered with. The
    // count of 4 leaves out the terminator.
    EXPECT_EQ(GetClassName(edit, name, 100), 4);
    EXPECT_STREQ(name, L"Edit");
}

TEST_F(WindowTreeTest, TextIsSetAndReadThroughMessagesAndTruncatedToTheBuffer)
{
    HWND root = Root();
    HWND child = recorder.Create(root, WS_CHILD, 1, L"initial");
    EXPECT_EQ(GetWindowTextLength(child), 7);
    EXPECT_TRUE(SetWindowText(child, L"Hello"));
    wchar_t buffer[4];
    // A buffer of 4 takes 3 characters and the terminator, so the 5 letters are cut to "Hel" and
    // the return value is the number copied, not the full length.
    EXPECT_EQ(GetWindowText(child, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"Hel");
    // Null text is accepted and empties the window text.
    EXPECT_TRUE(SetWindowText(child, nullptr));
    EXPECT_EQ(GetWindowTextLength(child), 0);
}

TEST_F(WindowTreeTest, EnableAndShowChangeStyleAndTellTheWindowOnlyOnChange)
{
    HWND root = Root();
    HWND child = recorder.Create(root, WS_CHILD, 1);
    recorder.Clear();
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // worked.
    EXPECT_FALSE(EnableWindow(child, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, FALSE));   // was disabled already: no message
    EXPECT_EQ(recorder.Messages(WM_ENABLE).size(), 1u);
    EXPECT_EQ(recorder.Messages(WM_ENABLE)[0].wParam, static_cast<WPARAM>(FALSE));

    EXPECT_FALSE(IsWindowVisible(child));
    // ShowWindow answers the earlier visibility, hence FALSE although the window is shown now.
    EXPECT_FALSE(ShowWindow(child, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(root, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));  // a hidden parent hides its children
    // One for showing the child and one for hiding root. The child gets none when its parent is
    // hidden, though IsWindowVisible then answers FALSE for it.
    EXPECT_EQ(recorder.Messages(WM_SHOWWINDOW).size(), 2u);
}

TEST_F(WindowTreeTest, FocusMovesWithKillAndSetFocusMessages)
{
    HWND root = Root();
    HWND a = recorder.Create(root, WS_CHILD, 1);
    HWND b = recorder.Create(root, WS_CHILD, 2);
    // The focus is placed before the clear, so the move from a to b leaves exactly two messages.
    SetFocus(a);
    recorder.Clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_EQ(recorder.m_messages.size(), 2u);
    EXPECT_EQ(recorder.m_messages[0].hwnd, a);
    EXPECT_EQ(recorder.m_messages[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(recorder.m_messages[1].hwnd, b);
    EXPECT_EQ(recorder.m_messages[1].message, static_cast<UINT>(WM_SETFOCUS));
    // Destroying the focused window leaves no focus at all; it isn't passed on to the parent.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTreeTest, PositionsAreRelativeToTheParentAndSizeChangesAreTold)
{
    HWND root = Root();
    MoveWindow(root, 100, 50, 400, 300, TRUE);
    HWND child = recorder.Create(root, WS_CHILD, 1);
    recorder.Clear();
    MoveWindow(child, 10, 20, 30, 40, TRUE);
    RECT rect;
    GetWindowRect(child, &rect);
    // Screen coordinates add the parent's origin: 100 + 10 = 110 and 50 + 20 = 70, and the right
    // edge is 110 + 30 = 140.
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right, 140);
    // The client rectangle starts at 0, so right and bottom are width and height. They equal the
    // window size because this child has no border.
    GetClientRect(child, &rect);
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 40);
    ASSERT_EQ(recorder.Messages(WM_SIZE).size(), 1u);
    EXPECT_EQ(recorder.Messages(WM_SIZE)[0].lParam, MAKELPARAM(30, 40));
    // The same rectangle again changes no size, so the WM_SIZE count stays at 1.
    MoveWindow(child, 10, 20, 30, 40, TRUE);
    EXPECT_EQ(recorder.Messages(WM_SIZE).size(), 1u);
    // The child's corner goes from 0 to 110 on the screen, then back to 10 as root sees it.
    POINT point{0, 0};
    ClientToScreen(child, &point);
    EXPECT_EQ(point.x, 110);
    ScreenToClient(root, &point);
    EXPECT_EQ(point.x, 10);
}

TEST_F(WindowTreeTest, DumpShowsClassIdTextStylesStateAndIndentedChildren)
{
    HWND root = Root(L"Main");
    // For a child window the menu argument carries the control id, here 1.
    HWND button = CreateWindowEx(0, WC_BUTTON, L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 50, 14,
                                 root, HandleFromNumber<HMENU>(1), nullptr, nullptr);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, L"say \"hi\"", WS_CHILD | WS_DISABLED | ES_AUTOHSCROLL, 0, 0, 50,
                               14, root, HandleFromNumber<HMENU>(1001), nullptr, nullptr);
    SetFocus(button);
    (void)edit;
    // Root has id 0, so its line shows no # part. Quotes inside a text come out with a backslash,
    // extended styles appear only where there are some, and each level is indented by two spaces.
    const std::wstring expected =
        L"LumivexTestRecorder \"Main\" WS_POPUP|WS_VISIBLE enabled visible\n"
        L"  Button #1 \"OK\" WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON enabled visible focus\n"
        L"  Edit #1001 \"say \\\"hi\\\"\" WS_CHILD|WS_DISABLED|ES_AUTOHSCROLL WS_EX_CLIENTEDGE disabled hidden\n";
    EXPECT_EQ(DumpWindowTree(root), expected);
}

TEST_F(WindowTreeTest, ThreadDumpListsEveryTopLevelWindow)
{
    Root(L"first");
    Root(L"second");
    // Searches for the two texts instead of comparing the whole dump, then uses their positions to
    // prove creation order.
    const std::wstring dump = DumpThreadWindows();
    const size_t first = dump.find(L"\"first\"");
    const size_t second = dump.find(L"\"second\"");
    EXPECT_NE(first, std::wstring::npos);
    EXPECT_NE(second, std::wstring::npos);
    EXPECT_LT(first, second);
}

}  // namespace
