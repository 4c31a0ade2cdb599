/*
 * Checks which handler a message map picks, and what happens when a window and its C++ object end
 * at different times. Handlers append a word to the shared log g_calls; a test sends messages
 * synchronously, then compares that log and the returned LRESULTs. The fixture supplies a new
 * window and an empty log, while the tests outside it clear the log themselves where they read it.
 * The later tests cover objects that delete themselves in their final message, and a dialog whose
 * items follow its size through a resize map.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atl/DialogImpl.h"
#include "platform/atl/DialogResize.h"
#include "platform/atl/WindowImpl.h"
#include "platform/win/WindowResources.h"

namespace {

// Kept outside the window objects, so entries stay readable after an object has deleted itself,
// and handlers of different classes end up in one ordered list.
std::vector<std::string> g_calls;

class BaseMap {
public:
    // This class is no window. Its map runs because ChainedWindow names it in CHAIN_MSG_MAP, after
    // that window's own entries have been tried.
    BEGIN_MSG_MAP(BaseMap)
        MESSAGE_HANDLER(WM_USER + 1, OnBase)
        COMMAND_ID_HANDLER(IDOK, OnBaseOk)
    END_MSG_MAP()

    LRESULT OnBase(UINT, WPARAM, LPARAM, BOOL&)
    {
        g_calls.push_back("base");
        // Differs from the 1 of ChainedWindow::OnUserFirst, so the result of SendMessage shows
        // which of the two handlers answered last.
        return 2;
    }
    LRESULT OnBaseOk(WORD, WORD, HWND, BOOL&)
    {
        g_calls.push_back("base ok");
        return 0;
    }
};

class ChainedWindow : public CWindowImpl<ChainedWindow>, public BaseMap {
public:
    DECLARE_WND_CLASS(L"LumivexChainedWindow")

    BEGIN_MSG_MAP(ChainedWindow)
        MESSAGE_HANDLER(WM_USER + 1, OnUserFirst)
        MESSAGE_RANGE_HANDLER(WM_USER + 10, WM_USER + 20, OnRange)
        COMMAND_HANDLER(7, BN_CLICKED, OnSevenClicked)
        COMMAND_ID_HANDLER(IDOK, OnOk)
        NOTIFY_HANDLER(1200, TVN_SELCHANGEDW, OnTreeChanged)
        CHAIN_MSG_MAP(BaseMap)
    ALT_MSG_MAP(1)
        MESSAGE_HANDLER(WM_USER + 1, OnAlternate)
    END_MSG_MAP()

    LRESULT OnUserFirst(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
    {
        g_calls.push_back("first");
        // wParam 1 lets the message go on to the chained map.
        bHandled = wParam == 1 ? FALSE : TRUE;
        // Counts as the answer when bHandled is TRUE. With wParam 1 the search goes on and the 2
        // of BaseMap::OnBase replaces it.
        return 1;
    }
    LRESULT OnRange(UINT uMsg, WPARAM, LPARAM, BOOL&)
    {
        // Logs the offset from WM_USER: WM_USER + 15 becomes "range 15". Both ends of the range,
        // 10 and 20, belong to it.
        g_calls.push_back("range " + std::to_string(uMsg - WM_USER));
        return 0;
    }
    LRESULT OnSevenClicked(WORD, WORD, HWND, BOOL&)
    {
        g_calls.push_back("seven");
        return 0;
    }
    LRESULT OnOk(WORD, WORD, HWND, BOOL& bHandled)
    {
        g_calls.push_back("ok");
        // Leaves the command unhandled, so the IDOK entry of BaseMap gets it as well and one
        // command logs "ok" and then "base ok".
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnTreeChanged(int, LPNMHDR header, BOOL&)
    {
        // The comparison is converted to an integer, so a matching code logs "tree 1".
        g_calls.push_back("tree " + std::to_string(header->code == TVN_SELCHANGEDW));
        return 5;
    }
    LRESULT OnAlternate(UINT, WPARAM, LPARAM, BOOL&)
    {
        // Answers the same message number as OnUserFirst but sits in section 1, which a caller
        // selects with the last argument of ProcessWindowMessage.
        g_calls.push_back("alternate");
        return 0;
    }
    // Counts and does not delete, because these objects are fixture members or locals that their
    // scope destroys.
    void OnFinalMessage(HWND) override { finalCalls++; }

    int finalCalls = 0;
};

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log outlives a test, so entries left by an earlier one would spoil the comparison.
        g_calls.clear();
        ASSERT_NE(window.Create(nullptr, RECT{0, 0, 10, 10}, L"chained", WS_POPUP), nullptr);
    }
    void TearDown() override
    {
        // A test may have destroyed the window already, which leaves m_hWnd null.
        if (window.m_hWnd)
            window.DestroyWindow();
    }
    ChainedWindow window;
};

TEST_F(MessageMapTest, HandledMessageStopsAndUnhandledGoesOnToTheChain)
{
    EXPECT_EQ(::SendMessage(window, WM_USER + 1, 0, 0), 1);
    EXPECT_EQ(::SendMessage(window, WM_USER + 1, 1, 0), 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "first", "base"}));
}

TEST_F(MessageMapTest, CommandEntriesMatchIdAndCode)
{
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 0);
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(7, EN_CHANGE), 0);
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, EN_CHANGE), 0);
    // The second command has the right id 7 but the code EN_CHANGE, so COMMAND_HANDLER passes it
    // over. The third uses that same code and still matches, since COMMAND_ID_HANDLER compares the
    // id alone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"seven", "ok", "base ok"}));
}

TEST_F(MessageMapTest, NotifyEntriesMatchIdAndCodeAndIgnoreAMissingHeader)
{
    NMHDR header{nullptr, 1200, TVN_SELCHANGEDW};
    EXPECT_EQ(::SendMessage(window, WM_NOTIFY, 1200, reinterpret_cast<LPARAM>(&header)), 5);
    // The id still matches, the code no longer does, so the 0 comes from default processing and
    // nothing is logged.
    header.code = TVN_SELCHANGINGW;
    EXPECT_EQ(::SendMessage(window, WM_NOTIFY, 1200, reinterpret_cast<LPARAM>(&header)), 0);
    // With lParam 0 there is no header to read a code from; the entry has to be skipped without
    // touching the pointer.
    EXPECT_EQ(::SendMessage(window, WM_NOTIFY, 1200, 0), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"tree 1"}));
}

TEST_F(MessageMapTest, RangesAndAlternateMaps)
{
    ::SendMessage(window, WM_USER + 15, 0, 0);
    ::SendMessage(window, WM_USER + 21, 0, 0);
    LRESULT result = 0;
    // Calling the map directly is how the test reaches section 1; messages sent to the window go
    // through section 0.
    EXPECT_TRUE(window.ProcessWindowMessage(window, WM_USER + 1, 0, 0, result, 1));
    // Section 0 would take this message in its range entry, but sections are searched separately.
    // Section 9 in the next check does not exist, so it handles nothing.
    EXPECT_FALSE(window.ProcessWindowMessage(window, WM_USER + 15, 0, 0, result, 1));
    EXPECT_FALSE(window.ProcessWindowMessage(window, WM_USER + 1, 0, 0, result, 9));
    // WM_USER + 21 lies one past the range and leaves no entry.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"range 15", "alternate"}));
}

TEST_F(MessageMapTest, UnhandledMessagesReachTheDefaultProcedureAndFinalMessageRunsOnce)
{
    ::SetWindowText(window, L"text");
    // The map has no entry for setting or reading the text, so this works only if unhandled
    // messages reach the default procedure.
    EXPECT_EQ(window.GetWindowTextString(), L"text");
    // Saved first, because destroying the window clears m_hWnd and IsWindow needs the old handle.
    HWND hwnd = window.m_hWnd;
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(window.finalCalls, 1);
}

TEST_F(MessageMapTest, SubclassingTakesOverAnExistingWindow)
{
    // The edit is a child of the fixture's window, so TearDown destroys it together with its
    // parent.
    HWND edit = ::CreateWindowEx(0, WC_EDIT, L"", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    ChainedWindow other;
    ASSERT_TRUE(other.SubclassWindow(edit));
    ::SendMessage(edit, WM_USER + 15, 0, 0);
    ::SetWindowText(edit, L"still an edit");
    // Setting the text is not in the map of the new object, so it has to pass on to the edit's own
    // procedure.
    EXPECT_EQ(other.GetWindowTextString(), L"still an edit");
    // Must come before the end of the test: the local object goes out of scope while the edit
    // lives on until TearDown. The message sent afterwards adds no second "range 15".
    EXPECT_EQ(other.UnsubclassWindow(), edit);
    ::SendMessage(edit, WM_USER + 15, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"range 15"}));
}

TEST_F(MessageMapTest, WindowOutlivingItsObjectFallsBackToTheDefaultProcedure)
{
    HWND hwnd = nullptr;
    {
        ChainedWindow shortLived;
        hwnd = shortLived.Create(nullptr, RECT{0, 0, 5, 5}, L"orphan", WS_POPUP);
        ASSERT_NE(hwnd, nullptr);
    }
    g_calls.clear();
    // While the object lived, this message would have logged "range 15". Now the 0 comes from the
    // default procedure and the log stays empty.
    EXPECT_EQ(::SendMessage(hwnd, WM_USER + 15, 0, 0), 0);
    ::SetWindowText(hwnd, L"still");
    EXPECT_EQ(CWindow(hwnd).GetWindowTextString(), L"still");
    EXPECT_TRUE(g_calls.empty());
    // No object owns this handle any more and the fixture knows only its own window, so the test
    // destroys it here.
    EXPECT_TRUE(::DestroyWindow(hwnd));
}

// Objects that delete themselves in their final message, as controls made with new do; a handler
// destroys the window and carries on afterwards.
constexpr UINT DESTROY_AND_GO_ON = WM_USER + 40;
// Has to differ from RESIZE_DIALOG, since both templates are registered for the same module
// instance.
constexpr WORD SELF_DELETING_DIALOG = 301;

class SelfDeletingWindow : public CWindowImpl<SelfDeletingWindow> {
public:
    DECLARE_WND_CLASS(L"LumivexSelfDeletingWindow")

    BEGIN_MSG_MAP(SelfDeletingWindow)
        MESSAGE_HANDLER(DESTROY_AND_GO_ON, OnDestroyAndGoOn)
    END_MSG_MAP()

    LRESULT OnDestroyAndGoOn(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
    {
        // The code below still runs in a member function, so the final message, which deletes the
        // object, has to wait until this handler has returned. The test sees that as "handler goes
        // on" before "final".
        DestroyWindow();
        g_calls.push_back("handler goes on");
        bHandled = wParam == 0 ? TRUE : FALSE;  // 1: on to the default procedure of a dead window
        return 3;
    }
    void OnFinalMessage(HWND) override
    {
        g_calls.push_back("final");
        // Has to stay the last statement, and the object must have been made with new.
        delete this;
    }
};

class SelfDeletingDialog : public CDialogImpl<SelfDeletingDialog> {
public:
    // CDialogImpl reads this name to find the template, so it must equal the id passed to
    // RegisterDialogResource.
    enum { IDD = SELF_DELETING_DIALOG };

    BEGIN_MSG_MAP(SelfDeletingDialog)
        MESSAGE_HANDLER(DESTROY_AND_GO_ON, OnDestroyAndGoOn)
    END_MSG_MAP()

    LRESULT OnDestroyAndGoOn(UINT, WPARAM, LPARAM, BOOL&)
    {
        // The same order is required of the dialog path: the object has to survive the destruction
        // of its window until this handler ends.
        DestroyWindow();
        g_calls.push_back("handler goes on");
        return 3;
    }
    void OnFinalMessage(HWND) override
    {
        g_calls.push_back("final");
        delete this;
    }
};

TEST(FinalMessageTest, RunsOnceAfterTheOutermostHandlerOfTheWindowReturned)
{
    const std::vector<std::string> expected{"handler goes on", "final"};
    for (WPARAM goOn : {0, 1}) {
        g_calls.clear();
        auto* window = new SelfDeletingWindow;
        // The handle is what the test goes on with. After the message below, the object has
        // deleted itself and the pointer must not be used or deleted.
        HWND hwnd = window->Create(nullptr, RECT{0, 0, 5, 5}, L"self", WS_POPUP);
        ASSERT_NE(hwnd, nullptr);
        ::SendMessage(hwnd, DESTROY_AND_GO_ON, goOn, 0);
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_EQ(g_calls, expected);
    }
    // Destroyed by the default procedure of an unhandled message.
    g_calls.clear();
    auto* closed = new SelfDeletingWindow;
    HWND hwnd = closed->Create(nullptr, RECT{0, 0, 5, 5}, L"closed", WS_POPUP);
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"final"}));

    DialogTemplate dialog;
    dialog.style = WS_POPUP;
    dialog.cx = 50;
    dialog.cy = 20;
    // Has to precede Create, which looks the template up by its id.
    RegisterDialogResource(AtlGetResourceInstance(), SELF_DELETING_DIALOG, dialog);
    g_calls.clear();
    auto* box = new SelfDeletingDialog;
    HWND dialogWindow = box->Create(nullptr);
    ASSERT_NE(dialogWindow, nullptr);
    ::SendMessage(dialogWindow, DESTROY_AND_GO_ON, 0, 0);
    EXPECT_FALSE(::IsWindow(dialogWindow));
    EXPECT_EQ(g_calls, expected);
}

// A dialog with a resize map.
constexpr WORD RESIZE_DIALOG = 300;

// Joins two bases that work through separate maps: the message map chains to CDialogResize so that
// it sees size changes, and the resize map tells it what to do with the items. Item 1001 grows in
// both directions, IDOK moves in both, and 3015 grows in width while moving down.
class ResizingDialog : public CDialogImpl<ResizingDialog>, public CDialogResize<ResizingDialog> {
public:
    enum { IDD = RESIZE_DIALOG };

    BEGIN_MSG_MAP(ResizingDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        CHAIN_MSG_MAP(CDialogResize<ResizingDialog>)
    END_MSG_MAP()

    BEGIN_DLGRESIZE_MAP(ResizingDialog)
        DLGRESIZE_CONTROL(1001, DLSZ_SIZE_X | DLSZ_SIZE_Y)
        DLGRESIZE_CONTROL(IDOK, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(3015, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    END_DLGRESIZE_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        // The second argument of Create arrives here as lParam, 77 in the test.
        initParam = lParam;
        // Runs in WM_INITDIALOG because the items exist by then and their present layout becomes
        // the reference for later changes. The arguments ask for no size grip, for the present
        // size as the minimum, and for WS_CLIPCHILDREN to be added.
        DlgResize_Init(false, true, WS_CLIPCHILDREN);
        bHandled = FALSE;
        return 0;
    }
    LPARAM initParam = 0;
};

TEST(DialogImplTest, ResizeMapMovesAndSizesItemsByTheChange)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.items = {
        DialogItemTemplate{WC_STATIC, L"", 1001, 0, 0, 0, 0, 100, 50, nullptr},
        DialogItemTemplate{WC_BUTTON, L"OK", IDOK, 0, 0, 150, 80, 40, 14, nullptr},
        DialogItemTemplate{WC_STATIC, L"", 3015, 0, 0, 0, 90, 200, 10, nullptr},
    };
    RegisterDialogResource(AtlGetResourceInstance(), RESIZE_DIALOG, dialog);
    ResizingDialog window;
    ASSERT_NE(window.Create(nullptr, 77), nullptr);
    EXPECT_EQ(window.initParam, 77);
    EXPECT_TRUE(window.DlgResize_IsInitialised());
    EXPECT_TRUE(window.GetStyle() & WS_CLIPCHILDREN);
    RECT before[3];
    const int ids[3] = {1001, IDOK, 3015};
    // The test compares rectangles before and after, so it does not depend on how template units
    // convert to pixels.
    for (int i = 0; i < 3; ++i)
        ::GetWindowRect(window.GetDlgItem(ids[i]), &before[i]);
    RECT client;
    window.GetClientRect(&client);
    // A plain popup has no frame, so the client size plus 40 and 20 enlarges the window by just
    // that much. SWP_NOMOVE keeps the origin, which makes the screen coordinates of both passes
    // comparable.
    window.SetWindowPos(nullptr, 0, 0, client.right + 40, client.bottom + 20, SWP_NOMOVE | SWP_NOZORDER);
    RECT after[3];
    for (int i = 0; i < 3; ++i)
        ::GetWindowRect(window.GetDlgItem(ids[i]), &after[i]);
    EXPECT_EQ(after[0].right - before[0].right, 40);
    EXPECT_EQ(after[0].bottom - before[0].bottom, 20);
    EXPECT_EQ(after[0].left, before[0].left);
    EXPECT_EQ(after[1].left - before[1].left, 40);
    EXPECT_EQ(after[1].top - before[1].top, 20);
    // An item that moves has to keep its width: both edges shift by 40.
    EXPECT_EQ(after[1].right - after[1].left, before[1].right - before[1].left);
    EXPECT_EQ(after[2].right - before[2].right, 40);
    EXPECT_EQ(after[2].top - before[2].top, 20);
    EXPECT_EQ(after[2].left, before[2].left);
    window.DestroyWindow();
    EXPECT_EQ(window.m_hWnd, nullptr);
}

}  // namespace
