// The dialog's buttons, options, keys and release, in the control's own window.
#include "ApplyFixture.h"

#include "control/LumivexDialog.h"
#include "peers/controls/PeerControlClasses.h"
#include "platform/apartment/RealTimeClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/atl/AxWindow.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "platform/win/WinUser.h"
#include "resources/LumivexResources.h"

namespace {

using Trace = std::vector<std::wstring>;

// A field of the page that takes the keys offered to it and remembers them.
std::vector<MSG> g_forwarded;
// The forwarded MSG belongs to the sender and is copied, because the pointer need not stay valid
// after the return. Answering 1 tells the sender that the field took the key.
LRESULT FieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FORWARDMSG) {
        g_forwarded.push_back(*reinterpret_cast<MSG*>(lParam));
        return 1;
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// Adds a real window and a virtual clock to the fixture, so waits of many seconds pass at once and
// elapsed time can be compared exactly.
class ButtonsTest : public ApplyFixture {
protected:
    void SetUp() override
    {
        // The clock is replaced before the base set-up, so whatever is created there already runs
        // on virtual time.
        clock = std::make_shared<VirtualClock>();
        SetApartmentClock(clock);
        ApplyFixture::SetUp();
        RegisterPeerControlClasses();
        RegisterWebBrowserClass();
        // The classes, the factory and the resources have to be in place before Create, because
        // the dialog builds its child controls and its browser from them.
        AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** made) { return CreateWebBrowser(url, made); });
        RegisterLumivexDialogResources(AtlGetResourceInstance());
        RegisterBrowserModule(control->ModuleFilePath(), LumivexResourceModule());
        parent = ::CreateWindowEx(0, L"Static", L"host", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        dialog = control->Create(parent);
        ASSERT_NE(nullptr, dialog);
        Pump();
        // A start-up as Init ends it: the standard buttons shown, the edits enabled.
        for (int id : {int{IDOK}, int{IDCANCEL}, int{VQFDT_BUTTON_ID_APPLY}, IDC_BTN_HELP})
            ::ShowWindow(::GetDlgItem(dialog, id), SW_SHOW);
        ::EnableWindow(::GetDlgItem(dialog, VQFDT_BUTTON_ID_APPLY), TRUE);
        // Drops the calls made while the window was created, so the counts in the tests start at
        // zero.
        simulator->ClearCalls();
    }
    void TearDown() override
    {
        // A failed set-up can leave no dialog, hence the check. Windows go first and the queue is
        // pumped while the control lives; the module path is read from the control, so revoking
        // must precede the base TearDown.
        if (dialog)
            ::DestroyWindow(dialog);
        ::DestroyWindow(parent);
        Pump();
        RevokeBrowserModule(control->ModuleFilePath());
        ApplyFixture::TearDown();
        SetApartmentClock(std::make_shared<RealTimeClock>());
    }

    // Sends the notification straight to the dialog, so it arrives even if the button is hidden or
    // disabled. A test that expects no effect is therefore testing the control's own guard, not
    // the window's state.
    void Click(int id)
    {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }
    // A window counts as visible only if its parents are too, which is why the host window is
    // created with WS_VISIBLE.
    bool Shown(int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
    std::wstring Text(int id)
    {
        // Has room for the longest option text used here, 499 characters and the terminator.
        wchar_t text[600] = {};
        ::GetWindowText(::GetDlgItem(dialog, id), text, 600);
        return text;
    }
    // Replaces the whole menu document with a single node, so the sample's pages can no longer be
    // found by name afterwards. The options go into the attribute unescaped.
    void HoldOptions(const std::wstring& options)
    {
        const std::wstring document = L"<MENU ID=\"0\" name=\"MenuDisplay\" options=\"" + options + L"\"/>";
        ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(document.c_str())));
    }
    // Filters the messages by id. The copies stay usable after the simulator's record is cleared.
    std::vector<DtmCall> Sent(ULONG id)
    {
        std::vector<DtmCall> sent;
        for (const DtmCall& call : simulator->CallsTo("IvqFdtDtmMessage::Message")) {
            if (dtmsim::ToULong(call.arguments[0]).value_or(0) == id)
                sent.push_back(call);
        }
        return sent;
    }
    size_t CloseRequests() { return simulator->CountCalls("IvqFdtActiveXRegistration::RequestClose"); }
    // Calls the accelerator translation directly with a hand-made key message, without a message
    // loop. The shift state is global and is reset afterwards, so it cannot leak into the next
    // key.
    BOOL Key(HWND focus, WPARAM key, bool shift)
    {
        ::SetFocus(focus);
        ::SetKeyDown(static_cast<int>(VK_SHIFT), shift);
        MSG msg{focus, WM_KEYDOWN, key, 0, 0, {}};
        HRESULT result = S_OK;
        const BOOL handled = control->PreTranslateAccelerator(&msg, result);
        ::SetKeyDown(static_cast<int>(VK_SHIFT), false);
        return handled;
    }

    std::shared_ptr<VirtualClock> clock;
    HWND parent = nullptr;
    HWND dialog = nullptr;
};

TEST_F(ButtonsTest, OptionsTakeThePlaceOfTheStandardButtons)
{
    struct Case {
        const char* what;
        std::wstring options;
        std::vector<std::pair<int, std::wstring>> buttons;  // shown option buttons with their texts
        // All options are kept even when there are too few buttons: nine options give nine
        // entries, seven buttons and two message boxes.
        size_t entries;
        size_t messageBoxes;  // one for each option beyond the seventh
    };
    // 499 characters are the most an option may have. The piece of 500 is dropped entirely, not
    // shortened, and the one after it moves up to take its place.
    const std::wstring longest(499, L'x');
    const std::wstring tooLong(500, L'y');
    // Short lists are placed toward the end of the row: one option uses 4006 and two use 4005 and
    // 4006. Nine options fill the row from 4001 to 4007.
    const Case cases[] = {
        {"two", L"Start;Stop", {{4005, L"Start"}, {4006, L"Stop"}}, 2, 0},
        {"one with its separator", L"Reset;", {{4006, L"Reset"}}, 1, 0},
        {"nine",
         L"a;b;c;d;e;f;g;h;i",
         {{4001, L"a"}, {4002, L"b"}, {4003, L"c"}, {4004, L"d"}, {4005, L"e"}, {4006, L"f"}, {4007, L"g"}},
         9,
         2},
        {"a piece too long for its room", longest + L";" + tooLong + L";z", {{4005, longest}, {4006, L"z"}}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Message boxes are counted per case, so the record has to start empty each time.
        simulator->ClearCalls();
        HoldOptions(c.options);
        ASSERT_EQ(S_OK, control->DisplayOptions());
        EXPECT_EQ(control->Options().size(), c.entries);
        // Checks the whole row, so a button left over from a longer list of the previous case
        // would be noticed.
        for (int id = IDC_BTN_OPTION1; id < IDC_BTN_OPTION1 + LUMIVEX_OPTION_BUTTONS; ++id) {
            const auto shown = std::find_if(c.buttons.begin(), c.buttons.end(),
                                            [id](const auto& button) { return button.first == id; });
            EXPECT_EQ(Shown(id), shown != c.buttons.end()) << id;
            if (shown != c.buttons.end()) {
                EXPECT_EQ(Text(id), shown->second);
            }
        }
        for (int id : {int{IDOK}, int{IDCANCEL}, int{VQFDT_BUTTON_ID_APPLY}, IDC_BTN_HELP, IDC_BTN_RECONNECT})
            EXPECT_FALSE(Shown(id)) << id;
        EXPECT_EQ(simulator->CountCalls("IvqFdtActiveXRegistration::MessageBox"), c.messageBoxes);
    }
    // A document without options gives the standard buttons back.
    HoldOptions(L"");
    // An empty list is a request to restore the standard buttons, not to show a row without any.
    ASSERT_EQ(S_OK, control->DisplayOptions());
    EXPECT_TRUE(control->Options().empty());
    EXPECT_TRUE(Shown(IDOK));
    EXPECT_FALSE(Shown(4006));
}

TEST_F(ButtonsTest, AnOptionIsSentByItsIndexAndClosesWithoutAPrompt)
{
    HoldOptions(L"Start;Stop");
    control->DisplayOptions();
    control->SetDirtyFlag(true);
    // 4006 is the second of two buttons, so the index sent is 1: it counts from zero within the
    // options and does not follow from the button id alone.
    Click(4006);
    const std::vector<DtmCall> sent = Sent(LUMIVEX_DTMMSG_OPTION);
    ASSERT_EQ(sent.size(), 1u);
    std::vector<CComVariant> pair;
    ASSERT_TRUE(dtmsim::ReadVariantArray(sent[0].arguments[1], &pair));
    EXPECT_EQ(dtmsim::ValueText(pair[0]), kInvokeId);
    EXPECT_EQ(pair[1].vt, VT_UI4);
    EXPECT_EQ(pair[1].ulVal, 1u);
    // Choosing an option settles the dialog's state, so the close that follows does not ask about
    // changes.
    EXPECT_FALSE(control->IsDirty());
    // The request to close is counted after the queue has been worked off, since it need not be
    // made inside the click.
    Pump();
    EXPECT_EQ(CloseRequests(), 1u);
}

TEST_F(ButtonsTest, AnInvalidValueAsksFirstWithLineBreaks)
{
    HoldOptions(L"Start;Stop");
    control->DisplayOptions();
    // The validity check fails for both clicks below, so the queued answers alone make the
    // difference between them.
    control->invalidAnswer = E_FAIL;
    simulator->QueueMessageBoxAnswer(2);  // Cancel
    Click(4005);
    EXPECT_TRUE(Sent(LUMIVEX_DTMMSG_OPTION).empty());
    const DtmCall* asked = simulator->LastCall("IvqFdtActiveXRegistration::MessageBox");
    ASSERT_NE(asked, nullptr);
    const std::wstring text = dtmsim::ValueText(asked->arguments[0]);
    // The prompt text holds its line breaks as XML character references, which have to be turned
    // into real ones before the user sees them.
    EXPECT_EQ(text.find(L"&#10;"), std::wstring::npos);
    EXPECT_NE(text.find(L"values!\n\n Execute"), std::wstring::npos) << text;

    simulator->QueueMessageBoxAnswer(1);  // OK
    Click(4005);
    ASSERT_EQ(Sent(LUMIVEX_DTMMSG_OPTION).size(), 1u);
}

TEST_F(ButtonsTest, OkClosesWhenTheApplyEndsInTime)
{
    struct Case {
        const char* what;
        LONG dialogType;
        DWORD deviceDelay;
        size_t closes;
        bool stillWaiting;  // the apply still waits for the device after OK gave up
    };
    // OK waits 15000 ms at most. A device that needs 3000 ms ends inside that time and the dialog
    // closes; one that needs 20000 ms does not, and the dialog stays open.
    const Case cases[] = {
        {"offline", VQFDT_DLG_OFFLINE, 0, 1, false},
        {"the device in time", VQFDT_DLG_ONLINE, 3000, 1, false},
        {"the device too late", VQFDT_DLG_ONLINE, 20000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears the simulator's record, so the close requests are counted for this case
        // alone.
        ShowPage(c.dialogType, c.dialogType == VQFDT_DLG_ONLINE ? kOnlinePage : kOfflinePage);
        simulator->SetDeviceDelay(c.deviceDelay);
        const ULONG id = c.dialogType == VQFDT_DLG_ONLINE ? 1028 : 1031;
        Cache(id, c.dialogType == VQFDT_DLG_ONLINE ? CComVariant(5.0f) : CComVariant(L"PT-1"),
              VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
        const ULONGLONG start = clock->Now();
        // The click returns only when OK's wait is over. The virtual clock moves on during it, so
        // the elapsed time can be read right after.
        Click(IDOK);
        // Holds for the late device too: the edit leaves the cache when the DTM accepts the
        // request, not when the device has finished.
        EXPECT_EQ(IsCached(id), false);
        Pump();
        EXPECT_EQ(CloseRequests(), c.closes);
        // Giving up the wait does not cancel the apply. It goes on running, while the
        // pending-write state that blocks the buttons is dropped.
        EXPECT_EQ(control->IsApplyRunning(), c.stillWaiting);
        EXPECT_FALSE(control->IsDeviceWritePending());  // the dialog is usable again either way
        EXPECT_EQ(control->OperationState(), 0u);
        if (c.stillWaiting) {
            EXPECT_EQ(clock->Now() - start, 15000u);
            // 15000 ms have passed already, so 6000 more bring the total to 21000 and past the
            // device's 20000.
            clock->Advance(6000);
            Pump();
            EXPECT_FALSE(control->IsApplyRunning());  // the late end still finishes the apply
        }
    }
}

TEST_F(ButtonsTest, OkAfterAnEarlyEndOrARefusedDataSetWrite)
{
    struct Case {
        const char* what;
        bool pageGone;
        HRESULT dataSetWrite;
    };
    const Case cases[] = {
        {"the shown page's node is gone", true, S_OK},
        {"nothing for the device and a refused data-set write", false, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowPage(VQFDT_DLG_OFFLINE, kOfflinePage);
        // No menu node has this id, so the apply ends early with S_FALSE before it writes
        // anything.
        if (c.pageGone)
            control->SetShownGroupId(999999);
        if (FAILED(c.dataSetWrite))
            simulator->Fail("IvqFdtDataSet::SetValue", c.dataSetWrite);
        Cache(1031, CComVariant(L"PT-1"), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
        Click(IDOK);
        Pump();
        EXPECT_TRUE(IsCached(1031));
        EXPECT_FALSE(control->IsApplyRunning());
        // Removes the prepared failure, so it reaches neither a later case nor the tear-down.
        simulator->ClearInjections();
    }
    // An early end keeps the dialog open; after a refused data-set write the apply finished and OK closed,
    // the edit still cached and the dialog dirty, so the release asks whether to apply it.
    EXPECT_EQ(CloseRequests(), 1u);
}

TEST_F(ButtonsTest, TheWaitIsBoundedInAllWhileMessagesKeepComing)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    simulator->SetDeviceDelay(20000);
    Cache(1028, CComVariant(5.0f), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    int ticks = 0;
    // A tick every second keeps waking the wait. If each message started the limit afresh, the
    // wait would last until the device answers at 20000 ms instead of ending at 15000.
    Apartment::Current()->SetTimer(&ticks, 1, 1000, [&ticks](void*, UINT_PTR, DWORD) { ++ticks; });
    const ULONGLONG start = clock->Now();
    Click(IDOK);
    // The callback holds a reference to the local counter, so the timer must be gone before the
    // test returns.
    Apartment::Current()->KillTimer(&ticks, 1);
    EXPECT_EQ(clock->Now() - start, 15000u);
    // Fifteen ticks fit into 15000 ms, but the last falls exactly on the limit and may not be
    // delivered. Fourteen are enough to show that messages were handled during the wait.
    EXPECT_GE(ticks, 14);
    EXPECT_EQ(CloseRequests(), 0u);
}

TEST_F(ButtonsTest, ButtonsWaitWhileTheDeviceWrites)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    simulator->SetDeviceDelay(5000);
    Cache(1028, CComVariant(5.0f), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    ASSERT_EQ(S_OK, control->Apply());
    EXPECT_TRUE(control->IsDeviceWritePending());
    // Removes the first apply's own request, so any transfer found below would come from the
    // clicks.
    simulator->ClearCalls();
    // A fresh edit gives OK and Apply something to write. Without it, the missing request would
    // prove nothing about the guard.
    Cache(1028, CComVariant(6.0f), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    for (int id : {int{IDOK}, int{VQFDT_BUTTON_ID_APPLY}, int{IDCANCEL}})
        Click(id);
    Pump();
    EXPECT_TRUE(Sent(LUMIVEX_DTMMSG_DEVICE_TRANSFER).empty());
    EXPECT_EQ(CloseRequests(), 0u);
    // The device's time is up and the end of the write is delivered by the pump, after which the
    // same Cancel click works.
    clock->Advance(5000);
    Pump();
    EXPECT_FALSE(control->IsDeviceWritePending());
    Click(IDCANCEL);
    Pump();
    EXPECT_EQ(CloseRequests(), 1u);
}

TEST_F(ButtonsTest, AnApplysDeviceWriteHoldsTheButtonsNoLongerThanOkWaits)
{
    // Apply alone has no wait of its own: when the DTM's end of the write does not come, the busy state
    // still ends after the time OK would have waited, and OK, Apply and Cancel work again.
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    // Far beyond the limit of 15000 ms, so the end of the write cannot be what frees the buttons.
    simulator->SetDeviceDelay(60000);
    Cache(1028, CComVariant(5.0f), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    Click(VQFDT_BUTTON_ID_APPLY);
    ASSERT_TRUE(control->IsDeviceWritePending());
    // Tests both sides of the limit: still busy at 14000 ms, free at 14000 + 1000 = 15000.
    clock->Advance(14000);
    Pump();
    EXPECT_TRUE(control->IsDeviceWritePending());
    clock->Advance(1000);
    Pump();
    EXPECT_FALSE(control->IsDeviceWritePending());
    EXPECT_EQ(control->OperationState(), 0u);
    EXPECT_TRUE(control->IsApplyRunning());  // the late end still finishes the apply
    Click(IDCANCEL);
    Pump();
    EXPECT_EQ(CloseRequests(), 1u);
}

TEST_F(ButtonsTest, ThePagesMethodSetWaitsWhileTheDeviceWritesAsTheButtonsDo)
{
    ShowPage(VQFDT_DLG_ONLINE, kOnlinePage);
    // The connected state, the access message and the enabled displays are set up first, and the
    // assertion confirms them before the event is raised, so a call without effect cannot be
    // blamed on disabled displays.
    control->SetDTMState(LUMIVEX_DTM_STATE_CONNECTED);
    ASSERT_EQ(S_OK, Send(VQFDT_MSG_ACCESS_STATE, CComVariant(2)));
    control->EnableParamDisplays(TRUE);
    ASSERT_TRUE(control->AreDisplaysEnabled());
    simulator->SetDeviceDelay(5000);
    Cache(1028, CComVariant(5.0f), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    simulator->ClearCalls();
    // The event takes the same way as the Apply button: it sends the request and returns with the
    // write pending, without waiting for its end.
    ASSERT_EQ(S_OK, control->CallEventHandler(60, CComBSTR(L"MethodSet")));
    ASSERT_TRUE(control->IsDeviceWritePending());
    EXPECT_EQ(Sent(LUMIVEX_DTMMSG_DEVICE_TRANSFER).size(), 1u);
    // A second MethodSet during the write is no second apply.
    Cache(1028, CComVariant(6.0f), VQFDT_PS_EDITABLE | VQFDT_PS_CHANGED);
    EXPECT_EQ(S_OK, control->CallEventHandler(60, CComBSTR(L"MethodSet")));
    Pump();
    // The count is still one after pumping, so the second call was dropped and not queued for
    // later. The edit of 6.0 simply stays in the cache.
    EXPECT_EQ(Sent(LUMIVEX_DTMMSG_DEVICE_TRANSFER).size(), 1u);
    // Once the write ended, it applies the edit that waited.
    clock->Advance(5000);
    Pump();
    ASSERT_FALSE(control->IsDeviceWritePending());
    EXPECT_EQ(S_OK, control->CallEventHandler(60, CComBSTR(L"MethodSet")));
    EXPECT_EQ(Sent(LUMIVEX_DTMMSG_DEVICE_TRANSFER).size(), 2u);
    EXPECT_FALSE(IsCached(1028));
    // Lets the second write end as well, so no device work is left over for the tear-down.
    clock->Advance(5000);
    Pump();
}

TEST_F(ButtonsTest, HelpPrintAndReconnect)
{
    ClearHtmlHelpRequests();
    Click(IDC_BTN_HELP);  // the sample names no help file: nothing opens
    EXPECT_TRUE(HtmlHelpRequests().empty());

    Click(IDC_BTN_RECONNECT);
    ASSERT_EQ(Sent(LUMIVEX_DTMMSG_RECONNECT).size(), 1u);
    // Reconnect carries no data, not even the invoke id that options and write requests send
    // along.
    EXPECT_EQ(Sent(LUMIVEX_DTMMSG_RECONNECT)[0].ArgumentType(1), VT_EMPTY);

    CComQIPtr<IBrowserStandIn> browser(control->WebBrowser());
    ASSERT_TRUE(browser);
    LONG before = 0;
    // The count is compared with its earlier value, so prints made before this click do not
    // matter.
    browser->get_PrintCount(&before);
    Click(IDC_BTN_PRINT);
    LONG after = 0;
    browser->get_PrintCount(&after);
    EXPECT_EQ(after, before + 1);
}

TEST_F(ButtonsTest, TabMovesBetweenTreePageAndButtons)
{
    HWND tree = control->TreeWindow();
    // The splitter's second pane holds the page, counted from zero.
    HWND page = control->Splitter().GetSplitterPane(1);
    HWND ok = ::GetDlgItem(dialog, IDOK);
    HWND help = ::GetDlgItem(dialog, IDC_BTN_HELP);
    ASSERT_NE(nullptr, tree);
    ASSERT_NE(nullptr, page);
    struct Case {
        const char* what;
        HWND from;
        bool shift;
        HWND to;
    };
    // Tab runs in a circle from the tree to the page, on to the buttons and back to the tree;
    // Shift reverses it. Only the crossings between the three areas are listed, not moves within
    // the row of buttons.
    const Case cases[] = {
        {"last button to the tree", help, false, tree},
        {"page back to the tree", page, true, tree},
        {"page on to the first button", page, false, ok},
        {"tree back to the last button", tree, true, help},
        {"tree on to the page", tree, false, page},
        {"first button back to the page", ok, true, page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Key(c.from, VK_TAB, c.shift));
        EXPECT_EQ(::GetFocus(), c.to);
    }
    // A disabled Help is not the last button: Apply is.
    ::EnableWindow(help, FALSE);
    // Apply now ends the row, so Tab from it wraps round to the tree instead of stopping at the
    // disabled button.
    EXPECT_TRUE(Key(::GetDlgItem(dialog, VQFDT_BUTTON_ID_APPLY), VK_TAB, false));
    EXPECT_EQ(::GetFocus(), tree);
}

TEST_F(ButtonsTest, DeleteReachesTheFieldUnchanged)
{
    WNDCLASSEX fieldClass{};
    fieldClass.cbSize = sizeof(fieldClass);
    fieldClass.lpfnWndProc = &FieldProc;
    fieldClass.lpszClassName = L"LumivexTestField";
    ::RegisterClassEx(&fieldClass);
    HWND page = control->Splitter().GetSplitterPane(1);
    // The field is a child of the page's pane, so with the focus on it the key counts as typed
    // into the page.
    HWND field = ::CreateWindowEx(0, L"LumivexTestField", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, page, nullptr,
                                  nullptr, nullptr);
    // The list is global and may hold keys from an earlier test.
    g_forwarded.clear();
    EXPECT_TRUE(Key(field, VK_DELETE, false));
    // Exactly one copy must arrive: none would mean the key was swallowed, and two would delete
    // twice.
    ASSERT_EQ(g_forwarded.size(), 1u);
    EXPECT_EQ(g_forwarded[0].message, WM_KEYDOWN);
    EXPECT_EQ(g_forwarded[0].wParam, VK_DELETE);
    ::DestroyWindow(field);
}

TEST_F(ButtonsTest, ReleaseTwiceAndReentered)
{
    // Two online switches are noted, and the release has to send one leave message for each to
    // bring the DTM's count back down.
    control->CountOnlineSwitch(2);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The missing result pointer is refused before anything is released, so the proper call after
    // it still finds its full work to do.
    EXPECT_EQ(E_INVALIDARG, control->ActiveX_Release(nullptr));
    ASSERT_EQ(S_OK, control->ActiveX_Release(&ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Sent(LUMIVEX_DTMMSG_LEAVE_ONLINE).size(), 2u);
    EXPECT_EQ(control->OnlineSwitches(), 0);
    EXPECT_EQ(control->MenuDocument(), nullptr);
    EXPECT_EQ(control->WebBrowser(), nullptr);
    EXPECT_EQ(control->GetApplicationId(), 0);
    // A second release finds nothing left to let go of and no online state to leave.
    ok = VARIANT_FALSE;
    EXPECT_TRUE(SUCCEEDED(control->ActiveX_Release(&ok)));
    // The calls were not cleared in between, so an unchanged total of two means that the second
    // release sent no leave message.
    EXPECT_EQ(Sent(LUMIVEX_DTMMSG_LEAVE_ONLINE).size(), 2u);
}

// A release that a step of the release itself asks for again is refused.
class ReenteringControl : public ApplyControl {
public:
    // Runs as one step of the outer release and asks for another from there. The flag starts as
    // true, so finding it false afterwards proves that the refused call did write its answer.
    HRESULT StopDisplayGroup(ULONG) override
    {
        VARIANT_BOOL ok = VARIANT_TRUE;
        inner = ActiveX_Release(&ok);
        innerOk = ok;
        return S_OK;
    }
    HRESULT inner = S_OK;
    VARIANT_BOOL innerOk = VARIANT_TRUE;
};

// Needs neither a DTM nor a window: a control that was never initialised can be released and goes
// through the same steps.
TEST(ReleaseTest, AReleaseInsideTheReleaseIsRefused)
{
    CComPtr<ReenteringControl> control(new ReenteringControl());
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(S_OK, control->ActiveX_Release(&ok));
    // The refusal is S_FALSE, a success code, so a caller has to look at the flag to tell it from
    // a completed release.
    EXPECT_EQ(control->inner, S_FALSE);
    EXPECT_EQ(control->innerOk, VARIANT_FALSE);
}

TEST_F(ButtonsTest, PrepareToReleaseKeepsTheReleasingFlagOnlyWhenAgreed)
{
    control->SetDirtyFlag(true);
    simulator->QueueMessageBoxAnswer(2);  // Cancel at "Apply changes?"
    VARIANT_BOOL ok = VARIANT_TRUE;
    // Cancelling has to take the releasing flag back as well. Left set, it would make a dialog
    // that stays open look as if it were closing.
    EXPECT_EQ(S_FALSE, control->PrepareToRelease(&ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(control->IsReleasing());
    simulator->QueueMessageBoxAnswer(7);  // No
    EXPECT_EQ(S_OK, control->PrepareToRelease(&ok));
    EXPECT_TRUE(ok);
    // After "No" the flag stays set, since the caller now has consent and the release itself is
    // still to follow.
    EXPECT_TRUE(control->IsReleasing());
}

}  // namespace
