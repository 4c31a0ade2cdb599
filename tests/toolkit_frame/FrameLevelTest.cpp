// The dialog frame: status panes, its DTM messages, buttons, keys and the close request.
#include "FrameFixture.h"

#include "platform/atl/AxWindow.h"
#include "platform/atl/SplitterWindow.h"
#include "platform/win/Gdi.h"

namespace {

// Each test drives one control made by the fixture and watches it from outside: through the pane
// values its status bar received, the operations logged in m_calls, the state of its windows and
// the close requests that reached the DTM. The tests that count close requests start with Open and
// pump m_apartment before the final count, because a request is first posted to the dialog's
// window and goes on to the DTM only from the message loop. Commands and keys act at once, so
// their effects are checked without a pump.
class FrameLevelTest : public FrameFixture {};

// The type is read as bits. Bit 8 alone decides the focus-loss pane (1 with it, 2 without), and
// the remaining bits choose the type pane, with 4 looked at before 2 and 2 before 1. So 12 is 8 +
// 4 and gives panes 1 and 4, 6 gives the pane of 4, and 3 gives the pane of 2. With none of these
// three bits the type pane is 11.
TEST_F(FrameLevelTest, DialogTypeFillsTheTypeAndFocusLossPanes)
{
    CreateDialog();
    struct Case {
        LONG type;
        bool displaysEnabled;
        LONG focusLossPane;
        LONG typePane;
    };
    const Case cases[] = {
        {4, true, 2, 4},   {4, false, 2, 8},  {12, true, 1, 4}, {12, false, 1, 8}, {2, true, 2, 1},
        {2, false, 2, 2},  {1, true, 2, 5},   {1, false, 2, 10}, {0, true, 2, 11}, {8, true, 1, 11},
        {6, true, 2, 4},   {3, false, 2, 2},
    };
    for (const Case& c : cases) {
        // Set before the type, so that the SetDialogType call below already sees the flag when it
        // fills the panes. For type 4 the flag turns pane value 4 into 8.
        m_control->SetDisplaysEnabledFlag(c.displaysEnabled);
        EXPECT_EQ(Toolkit().SetDialogType(c.type), S_OK);
        EXPECT_EQ(Pane(VQFDT_PANE_WRITE_ON_FOCUS_LOSS), c.focusLossPane) << "type " << c.type;
        EXPECT_EQ(Pane(VQFDT_PANE_DIALOG_TYPE), c.typePane) << "type " << c.type;
        // The type comes back unchanged, also for 0 and for combinations such as 3 and 6 where the
        // pane shows just one of the bits.
        EXPECT_EQ(Toolkit().GetDialogType(), c.type);
    }
}

TEST_F(FrameLevelTest, DtmStateFillsItsPaneAndTheCyclicPane)
{
    CreateDialog();
    // States 10, 11 and 12 have pane values of their own. The neighbours 9 and 13 and the state 0
    // check that everything else tried falls back to 4.
    const std::pair<LONG, LONG> cases[] = {{10, 1}, {11, 3}, {12, 2}, {9, 4}, {0, 4}, {13, 4}};
    for (const auto& [state, pane] : cases) {
        EXPECT_EQ(Toolkit().SetDTMState(state), S_OK);
        EXPECT_EQ(Pane(VQFDT_PANE_DTM_STATE), pane) << "state " << state;
        // No parameter is read cyclically.
        EXPECT_EQ(Pane(VQFDT_PANE_CYCLIC_UPDATE), 2);
    }

    ULONG count = 0;
    // The default map arrives as a plain array that the caller must free, hence the unique_ptr.
    // Its length comes back in count.
    std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&count, true));
    // Two slots more than the fixed entries: one for the new entry at index count, and one left in
    // its default state behind it. The length handed over below is count + 1, so it leaves that
    // last slot out.
    auto table = std::make_unique<SParamEntry[]>(count + 2);
    for (ULONG i = 0; i < count; ++i)
        table[i] = fixed[i];
    // The fixed entries keep the cyclic pane at 2 in all states tried above. This online entry,
    // with 500 as the last argument but one, is what lets the pane change to 1.
    table[count] = SParamEntry(1028, L"Level", 0, 0, L"%g", VQFDT_PS_NEW_ENTRY, VQFDT_PC_ONLINE, nullptr, nullptr, 0,
                               VQFDT_PS_MASK_ALL, 500, 0);
    m_control->SetParamMapForTest(std::move(table), count + 1);
    Toolkit().SetDialogType(VQFDT_DLG_ONLINE);
    EXPECT_EQ(Toolkit().SetDTMState(12), S_OK);
    EXPECT_EQ(Pane(VQFDT_PANE_CYCLIC_UPDATE), 1);
    // The cyclic pane needs both the entry and the right state: the same map that gave 1 in state
    // 12 gives 2 again as soon as the state is 11.
    EXPECT_EQ(Toolkit().SetDTMState(11), S_OK);
    EXPECT_EQ(Pane(VQFDT_PANE_CYCLIC_UPDATE), 2);
}

// No CreateDialog here, so there is no status bar to write to. The calls must still return S_OK,
// because a caller may set the type before the dialog exists.
TEST_F(FrameLevelTest, WithoutADialogPaneUpdatesDoNothing)
{
    EXPECT_EQ(Toolkit().SetInstanceDataSetOnStatusBar(VQFDT_PANE_4, 3), S_OK);
    EXPECT_EQ(Toolkit().SetDialogType(VQFDT_DLG_OFFLINE), S_OK);
}

// One message with its expected answer. When pane is 0 the value stays empty and the test compares
// call counts instead of reading a pane.
struct MessageCase {
    const char* name;
    ULONG id;
    CComVariant data;
    HRESULT expected;
    LONG pane;                   // 0: no pane is expected to change
    std::optional<LONG> value;
    // Rows that leave this out run with the optional panes switched off.
    ULONG options = 0;
};

TEST_F(FrameLevelTest, PaneMessagesCheckTheirDataTypes)
{
    CreateDialog();
    // The variant type has to match exactly: a plain 1 is a VT_I4 and is refused where a USHORT or
    // a bool is wanted, even though the number would fit. A right type with an unknown value, such
    // as 7 for pane 4, gives S_FALSE instead of an error. With their option off the user pane
    // answers S_FALSE but the access state S_OK, and neither touches a pane.
    const MessageCase cases[] = {
        {"enable displays, not a bool", VQFDT_MSG_ENABLE_DISPLAYS, CComVariant(1), E_INVALIDARG, 0, {}},
        {"pane 4, I4", VQFDT_MSG_PANE4_STATE, CComVariant(1), E_INVALIDARG, 0, {}},
        {"pane 4, 0", VQFDT_MSG_PANE4_STATE, CComVariant(static_cast<USHORT>(0)), S_OK, VQFDT_PANE_4, 4},
        {"pane 4, 1", VQFDT_MSG_PANE4_STATE, CComVariant(static_cast<USHORT>(1)), S_OK, VQFDT_PANE_4, 2},
        {"pane 4, 2", VQFDT_MSG_PANE4_STATE, CComVariant(static_cast<USHORT>(2)), S_OK, VQFDT_PANE_4, 3},
        {"pane 4, 3", VQFDT_MSG_PANE4_STATE, CComVariant(static_cast<USHORT>(3)), S_OK, VQFDT_PANE_4, 1},
        {"pane 4, 7", VQFDT_MSG_PANE4_STATE, CComVariant(static_cast<USHORT>(7)), S_FALSE, 0, {}},
        {"pane 5, I4", VQFDT_MSG_PANE5_STATE, CComVariant(1), E_INVALIDARG, 0, {}},
        {"pane 5, true", VQFDT_MSG_PANE5_STATE, CComVariant(true), S_OK, VQFDT_PANE_5, 1},
        {"pane 5, false", VQFDT_MSG_PANE5_STATE, CComVariant(false), S_OK, VQFDT_PANE_5, 2},
        {"user pane, I4", VQFDT_MSG_USER_PANE_VALUE, CComVariant(5), E_INVALIDARG, 0, {}},
        {"user pane, option off", VQFDT_MSG_USER_PANE_VALUE, CComVariant(static_cast<USHORT>(5)), S_FALSE, 0, {}},
        {"user pane, option on", VQFDT_MSG_USER_PANE_VALUE, CComVariant(static_cast<USHORT>(5)), S_OK,
         VQFDT_PANE_USER_VALUE, 5, VQFDT_SBO_USER_VALUE},
        {"access state, option off", VQFDT_MSG_ACCESS_STATE, CComVariant(8), S_OK, 0, {}},
        {"access state 8, option on", VQFDT_MSG_ACCESS_STATE, CComVariant(8), S_OK, VQFDT_PANE_ACCESS_STATE, 4,
         VQFDT_SBO_ACCESS_STATE},
        {"access state 0x20000", VQFDT_MSG_ACCESS_STATE, CComVariant(0x20000), S_OK, VQFDT_PANE_ACCESS_STATE, 6,
         VQFDT_SBO_ACCESS_STATE},
        {"access state 3", VQFDT_MSG_ACCESS_STATE, CComVariant(3), S_OK, VQFDT_PANE_ACCESS_STATE, 7,
         VQFDT_SBO_ACCESS_STATE},
    };
    for (const MessageCase& c : cases) {
        // Set for every row, also to 0, since the control is shared by all rows and an option from
        // an earlier one would otherwise stay on.
        m_control->SetStatusBarOptions(c.options);
        // A count and not a pane value, because a write that repeats the old value would leave the
        // pane looking untouched.
        const size_t before = StatusBar()->Recorder().CallCount(L"SetPaneValue");
        EXPECT_EQ(Toolkit().ActiveXMessage(c.id, c.data), c.expected) << c.name;
        if (c.pane == 0) {
            EXPECT_EQ(StatusBar()->Recorder().CallCount(L"SetPaneValue"), before) << c.name;
        } else {
            EXPECT_EQ(Pane(c.pane), c.value) << c.name;
        }
    }
}

TEST_F(FrameLevelTest, EnableDisplaysRefreshesTheDialogTypePanes)
{
    CreateDialog();
    Toolkit().SetDialogType(VQFDT_DLG_ONLINE);
    m_control->SetDisplaysEnabledFlag(false);
    // The flag is already false when the message brings false, so the refresh of the pane to 8
    // must not depend on the message changing the flag.
    EXPECT_EQ(Toolkit().ActiveXMessage(VQFDT_MSG_ENABLE_DISPLAYS, CComVariant(false)), S_OK);
    EXPECT_EQ(Pane(VQFDT_PANE_DIALOG_TYPE), 8);
}

TEST_F(FrameLevelTest, LanguageReachesTheTreeTextsAndTheStatusBar)
{
    Open();
    // Drops what opening the dialog logged, so that the first entry below belongs to the language
    // message.
    m_control->m_calls.clear();
    EXPECT_EQ(Toolkit().ActiveXMessage(VQFDT_MSG_LANGUAGE, CComVariant(0x407)), S_OK);
    ASSERT_FALSE(m_control->m_calls.empty());
    EXPECT_EQ(m_control->m_calls.front(), L"UpdateOnLanguageChanged");
    EXPECT_EQ(Toolkit().GetLanguage(), 0x407u);
    EXPECT_NE(StatusBar()->TranslationService(), nullptr);
}

TEST_F(FrameLevelTest, CreateGivesHostedControlsTheButtonFaceAndKeepsOptionalPanesOff)
{
    CreateDialog();
    COLORREF buttonFace = 0;
    // The high bit marks an OLE colour as a system colour index. It is translated here because the
    // host is expected to hold the resolved RGB value and not the index form.
    ASSERT_EQ(OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, &buttonFace), S_OK);
    CComPtr<IUnknown> host;
    // The ambient colour belongs to the ATL host window around the status bar, not to the status
    // bar control, so it is asked from the host's own interface.
    ASSERT_EQ(AtlAxGetHost(Item(CTestFrameControl::kStatusBarId), &host), S_OK);
    CComPtr<IAxWinAmbientDispatch> ambient;
    ASSERT_EQ(host->QueryInterface(&ambient), S_OK);
    OLE_COLOR back = 0;
    ASSERT_EQ(ambient->get_BackColor(&back), S_OK);
    EXPECT_EQ(back, buttonFace);
    EXPECT_NE(m_control->BackgroundBrush(), nullptr);
    EXPECT_FALSE(StatusBar()->UserValuePaneShown());
    EXPECT_FALSE(StatusBar()->AccessStatePaneShown());
    EXPECT_FALSE(StatusBar()->ReservedPaneShown());
    EXPECT_TRUE(::IsWindowVisible(m_control->m_hWnd));
}

// A click UI-activates the control unless the container says it is not in user mode.
TEST_F(FrameLevelTest, MouseActivationUiActivatesUnlessTheContainerIsNotInUserMode)
{
    CreateDialog();
    struct Case {
        const char* what;
        HRESULT read;
        BOOL userMode;
        size_t activations;
    };
    // A failed read counts as user mode, whatever is left in the BOOL: the first row has FALSE
    // there and still expects one activation. Only a successful read of FALSE holds the activation
    // back.
    const Case cases[] = {
        {"user mode cannot be read", E_FAIL, FALSE, 1},
        {"user mode on", S_OK, TRUE, 1},
        {"user mode off", S_OK, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_control->m_hrUserMode = c.read;
        m_control->m_bUserMode = c.userMode;
        // Emptied for each row, since the size check below counts the activations of this one
        // click.
        m_control->m_activations.clear();
        ::SendMessage(m_control->m_hWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_host), 0);
        ASSERT_EQ(c.activations, m_control->m_activations.size());
        if (c.activations > 0) {
            EXPECT_EQ(OLEIVERB_UIACTIVATE, m_control->m_activations[0]);
        }
    }
}

// A change of the ambient back colour gives the hosted items the button face again.
TEST_F(FrameLevelTest, AmbientBackColourChangeRestoresTheButtonFaceOfHostedItems)
{
    CreateDialog();
    COLORREF buttonFace = 0;
    ASSERT_EQ(OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, &buttonFace), S_OK);
    CComPtr<IUnknown> host;
    ASSERT_EQ(AtlAxGetHost(Item(CTestFrameControl::kStatusBarId), &host), S_OK);
    CComPtr<IAxWinAmbientDispatch> ambient;
    ASSERT_EQ(host->QueryInterface(&ambient), S_OK);
    // A colour that is not the button face, so that a restored colour can be told from one that
    // was never changed.
    constexpr OLE_COLOR kOther = 0x123456;
    ASSERT_EQ(ambient->put_BackColor(kOther), S_OK);
    OLE_COLOR back = 0;
    // A change of another ambient property must leave the host's colour alone. This comes before
    // the back colour change, which would wipe out the evidence.
    EXPECT_EQ(m_control->OnAmbientPropertyChange(DISPID_AMBIENT_FORECOLOR), S_OK);
    ASSERT_EQ(ambient->get_BackColor(&back), S_OK);
    EXPECT_EQ(back, kOther);
    EXPECT_EQ(m_control->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR), S_OK);
    ASSERT_EQ(ambient->get_BackColor(&back), S_OK);
    EXPECT_EQ(back, buttonFace);
}

TEST_F(FrameLevelTest, InitializeControlsDisablesApplyAndFillsTheTypePanes)
{
    CreateDialog();
    Toolkit().SetDialogType(VQFDT_DLG_OFFLINE);
    ::EnableWindow(Item(VQFDT_BUTTON_ID_APPLY), TRUE);
    // The type is set and Apply is enabled by hand beforehand, so the disabled button below is the
    // work of this call.
    EXPECT_EQ(Toolkit().InitializeControls(), S_OK);
    EXPECT_FALSE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
    EXPECT_EQ(Pane(VQFDT_PANE_DIALOG_TYPE), 1);
    EXPECT_EQ(Pane(VQFDT_PANE_WRITE_ON_FOCUS_LOSS), 2);
}

// Windows leaves the focus on a window that gets disabled, and the keyboard would then be dead for
// the dialog. The frame therefore has to move the focus on, but must not pull it away from a field
// the user is typing in.
TEST_F(FrameLevelTest, DisablingApplyMovesTheFocusOnlyWhenApplyHasIt)
{
    CreateDialog();
    HWND apply = Item(VQFDT_BUTTON_ID_APPLY);
    EXPECT_EQ(Toolkit().EnableApplyButton(TRUE), S_OK);
    EXPECT_TRUE(::IsWindowEnabled(apply));

    ::SetFocus(apply);
    EXPECT_EQ(Toolkit().EnableApplyButton(FALSE), S_OK);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    // From Apply the focus goes on to the Help button.
    EXPECT_EQ(::GetFocus(), Item(CTestFrameControl::kHelpId));

    Toolkit().EnableApplyButton(TRUE);
    ::SetFocus(Item(CTestFrameControl::kEditId));
    EXPECT_EQ(Toolkit().EnableApplyButton(FALSE), S_OK);
    EXPECT_EQ(::GetFocus(), Item(CTestFrameControl::kEditId));
}

TEST_F(FrameLevelTest, EscapePostsTheCloseRequest)
{
    Open();
    MSG escape{Item(CTestFrameControl::kEditId), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    ::SetFocus(escape.hwnd);
    HRESULT result = E_FAIL;
    EXPECT_TRUE(Toolkit().PreTranslateAccelerator(&escape, result));
    // The key is taken at once, but the request is only posted, so nothing has reached the DTM
    // before the pump.
    EXPECT_EQ(CloseRequests(), 0u);
    m_apartment->PumpPending();
    ASSERT_EQ(CloseRequests(), 1u);
    EXPECT_EQ(m_dtm->LastCall("IvqFdtActiveXRegistration::RequestClose")->arguments[0], CComVariant(L"ui-1"));
}

TEST_F(FrameLevelTest, EscapeTakenByItsHookDoesNotClose)
{
    Open();
    // The hook gets the key before the close. When it handles the key, PreTranslateAccelerator
    // still answers TRUE, but no close message is posted.
    m_control->m_bEscapeHookHandles = true;
    MSG escape{Item(CTestFrameControl::kEditId), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    HRESULT result = E_FAIL;
    EXPECT_TRUE(Toolkit().PreTranslateAccelerator(&escape, result));
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 0u);
}

TEST_F(FrameLevelTest, KeysThatAreNotTranslated)
{
    CreateDialog();
    HWND edit = Item(CTestFrameControl::kEditId);
    ::SetFocus(edit);
    HRESULT result = E_FAIL;
    // Neither key may be swallowed on behalf of the dialog. FALSE leaves the message to the
    // caller.
    for (WPARAM key : {VK_CANCEL, VK_EXECUTE}) {
        MSG msg{edit, WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_FALSE(Toolkit().PreTranslateAccelerator(&msg, result)) << key;
    }
    MSG paint{edit, WM_PAINT, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(Toolkit().PreTranslateAccelerator(&paint, result));
    // A null message is answered with FALSE and must not be read.
    EXPECT_FALSE(Toolkit().PreTranslateAccelerator(nullptr, result));
}

TEST_F(FrameLevelTest, TabMovesBetweenDialogItems)
{
    CreateDialog();
    ::SetFocus(Item(IDOK));
    MSG tab{Item(IDOK), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    HRESULT result = E_FAIL;
    // Dialog navigation happens inside the call, so the focus has moved from OK to Cancel without
    // a pump.
    EXPECT_TRUE(Toolkit().PreTranslateAccelerator(&tab, result));
    EXPECT_EQ(::GetFocus(), Item(IDCANCEL));
}

// A hosted control that takes every forwarded key.
LRESULT KeyTakingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // ATL offers a key to a child window with this message. A non-zero answer means the child has
    // used it, and the dialog must then do nothing more with it.
    if (message == WM_FORWARDMSG)
        return 1;
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(FrameLevelTest, AHostedControlThatTakesTheKeyStopsEscape)
{
    Open();
    // The splitter test registers the same class name. A second registration in one process fails
    // and leaves the first in place, which is harmless here because both name the same procedure,
    // so the result is not checked.
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = KeyTakingProcedure;
    windowClass.lpszClassName = L"LumivexTestKeyTaker";
    ::RegisterClassEx(&windowClass);
    HWND taker = ::CreateWindowEx(0, L"LumivexTestKeyTaker", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                  m_control->m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(taker, nullptr);
    // The focus sits one level below the key taker. The offer has to go to the dialog's child that
    // contains the focused window, not just to the focused window itself.
    HWND inner = ::CreateWindowEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, taker, nullptr, nullptr, nullptr);
    ::SetFocus(inner);
    MSG escape{inner, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    HRESULT result = E_FAIL;
    EXPECT_TRUE(Toolkit().PreTranslateAccelerator(&escape, result));
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 0u);
}

// The tree and the page sit in a splitter: a forwarded key reaches the pane that holds the focus.
TEST_F(FrameLevelTest, TheSplitterHandsForwardedKeysToThePaneWithTheFocus)
{
    Open();
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = KeyTakingProcedure;
    windowClass.lpszClassName = L"LumivexTestKeyTaker";
    ::RegisterClassEx(&windowClass);
    CSplitterWindow splitter;
    ASSERT_NE(splitter.Create(m_control->m_hWnd, RECT{0, 0, 400, 300}, nullptr, WS_CHILD | WS_VISIBLE, 0, 1001),
              nullptr);
    HWND tree = ::CreateWindowEx(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 100, 300, splitter,
                                 nullptr, nullptr, nullptr);
    HWND page = ::CreateWindowEx(0, L"LumivexTestKeyTaker", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, splitter,
                                 nullptr, nullptr, nullptr);
    // The splitter must know its panes before a key arrives, as it passes the key to the one that
    // holds the focus.
    splitter.SetSplitterPanes(tree, page);
    HRESULT result = E_FAIL;

    ::SetFocus(page);
    MSG escape{page, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_TRUE(Toolkit().PreTranslateAccelerator(&escape, result));
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 0u);

    ::SetFocus(tree);
    // The same Escape, now for the tree, which does not take it. The key falls through to the
    // dialog, and the count goes from 0 to 1.
    escape.hwnd = tree;
    EXPECT_TRUE(Toolkit().PreTranslateAccelerator(&escape, result));
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 1u);
    // The splitter object is a local and its window procedure works on it, so the window has to go
    // before the object does. The dialog, its parent, outlives this function.
    splitter.DestroyWindow();
}

TEST_F(FrameLevelTest, OkClosesOnlyAfterASuccessfulApply)
{
    Open();
    // A failed Apply must keep the dialog open, or the user would lose the input that was refused.
    m_control->m_hrApply = E_FAIL;
    ::SendMessage(m_control->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), reinterpret_cast<LPARAM>(Item(IDOK)));
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 0u);
    // Shows that OK did try to apply and was stopped by the failure, not that the command was
    // lost.
    ASSERT_EQ(m_control->m_calls.back(), L"Apply");

    m_control->m_hrApply = S_OK;
    ::SendMessage(m_control->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), reinterpret_cast<LPARAM>(Item(IDOK)));
    EXPECT_EQ(CloseRequests(), 0u);
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 1u);
}

TEST_F(FrameLevelTest, ApplyAppliesAndCancelCloses)
{
    Open();
    m_control->m_calls.clear();
    ::SendMessage(m_control->m_hWnd, WM_COMMAND, MAKEWPARAM(VQFDT_BUTTON_ID_APPLY, 0), 0);
    m_apartment->PumpPending();
    // Exactly one call and no close request: Apply leaves the dialog open.
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"Apply"});
    EXPECT_EQ(CloseRequests(), 0u);

    ::SendMessage(m_control->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 1u);
}

TEST_F(FrameLevelTest, TheCloseMessageActsOnTheDialogsOwnControl)
{
    Open();
    // Whatever the message carries, the request is the control's own.
    ::PostMessage(m_control->m_hWnd, WM_VQFDT_CLOSE, 0, static_cast<LPARAM>(0xDEAD));
    m_apartment->PumpPending();
    ASSERT_EQ(CloseRequests(), 1u);
    // The lParam posted above is no usable pointer. The id in the request must come from the
    // control that owns the window.
    EXPECT_EQ(m_dtm->LastCall("IvqFdtActiveXRegistration::RequestClose")->arguments[0], CComVariant(L"ui-1"));
}

TEST_F(FrameLevelTest, ACloseRequestPendingWhenTheDialogGoesIsDropped)
{
    Open();
    Toolkit().SendClose();
    // Destroying the window before the pump also discards the messages posted to it, so the
    // waiting close request has no one to arrive at.
    m_control->DestroyWindow();
    m_apartment->PumpPending();
    EXPECT_EQ(CloseRequests(), 0u);
}

TEST_F(FrameLevelTest, FunctionCallDocumentIsInformationKindOne)
{
    Open();
    CComVariant document;
    EXPECT_EQ(Toolkit().GetActiveXInformation(CComVariant(1), &document), S_OK);
    ASSERT_EQ(document.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(document.bstrVal), m_frame.FunctionCall());
    CComVariant other;
    // An unknown kind is no error: S_FALSE and an empty variant. A kind that cannot be turned into
    // a number is refused with DISP_E_TYPEMISMATCH.
    EXPECT_EQ(Toolkit().GetActiveXInformation(CComVariant(2), &other), S_FALSE);
    EXPECT_EQ(other.vt, VT_EMPTY);
    EXPECT_EQ(Toolkit().GetActiveXInformation(CComVariant(L"x"), &other), DISP_E_TYPEMISMATCH);
}

TEST_F(FrameLevelTest, AnEditEnablesApplyUnlessTheDisplayGuardIsSet)
{
    // The field shows the Tag.
    m_control->GetParamMap()[3].nControlId = CTestFrameControl::kEditId;
    // The entry gets its control id before this call, because the controls of the entries are
    // looked up when the dialog is first shown.
    CreateDialog();
    Toolkit().EnableApplyButton(FALSE);
    BOOL handled = FALSE;
    // While the guard is non-zero a change counts as the toolkit's own display of a value. It is
    // still reported as handled, but Apply must not react to it.
    m_control->SetDisplayGuard(1);
    Toolkit().OnChangeParam(EN_CHANGE, CTestFrameControl::kEditId, Item(CTestFrameControl::kEditId), handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
    m_control->SetDisplayGuard(0);
    Toolkit().OnChangeParam(EN_CHANGE, CTestFrameControl::kEditId, Item(CTestFrameControl::kEditId), handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));

    // A field that shows no parameter is no edit: Apply stays as it is.
    Toolkit().EnableApplyButton(FALSE);
    // Handled is still TRUE from the call before, so the FALSE below is written by this call.
    Toolkit().OnChangeParam(EN_CHANGE, CTestFrameControl::kUnitId, Item(CTestFrameControl::kUnitId), handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
}

TEST_F(FrameLevelTest, HelpKeyIsTakenByTheTreeLevel)
{
    CreateDialog();
    ::SendMessage(m_control->m_hWnd, WM_HELP, 0, 0);
    EXPECT_TRUE(m_control->m_calls.empty());

    // With no group displayed the help key above did nothing. Once group 7 is shown, its own help
    // file is opened, and no TranslateHelpFile call is made for it.
    m_control->AddGroup(7, L"group7.chm", {});
    m_control->DisplayNewGroup(7);
    m_control->m_calls.clear();
    ::SendMessage(m_control->m_hWnd, WM_HELP, 0, 0);
    EXPECT_EQ(m_control->m_calls, std::vector<std::wstring>{L"ShowHelpDialog group7.chm"});
}

TEST_F(FrameLevelTest, FrameHelpTranslatesTheHelpFile)
{
    CreateDialog();
    m_control->m_translatedHelp = L"device.chm";
    BOOL handled = FALSE;
    // The qualified name calls the frame level's handler directly and passes by the tree level,
    // which would otherwise take the key. The order matters: the file is translated first, and the
    // translated name is the one shown.
    m_control->Frame::OnF1Help(WM_HELP, 0, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(m_control->m_calls,
              (std::vector<std::wstring>{L"TranslateHelpFile", L"ShowHelpDialog device.chm"}));
}

}  // namespace
