// Start-up of the control: the two-step loading of the base page and the choice of the dialog type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/LumivexCtrl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/controls/StatusBarControl.h"
#include "platform/atl/AxWindow.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowMessages.h"
#include "platform/win/WindowStyles.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComVariant.h"
#include "resources/LumivexResources.h"

namespace {

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// Replaces the tree selection handler with a counter and doesn't call the base, so the tests can
// tell that the base page's completion triggers it once and not again.
class StartupControl : public CLumivexCtrl {
public:
    static CComPtr<StartupControl> Make() { return CComPtr<StartupControl>(new StartupControl()); }
    bool RunTreeSelectionHandler() override
    {
        ++selections;
        return false;
    }
    void Attach(IWebBrowser2* browser) { UseWebBrowser(browser); }
    void SetApplication(LONG id) { m_lApplicationId = id; }
    void SetFunctionName(const wchar_t* name) { m_bstrFunctionName = name; }
    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
    using CLumivexCtrl::SetControlIds;
    int selections = 0;
};

// Repeats until a pass handles nothing, because handling one event can queue the next: the blank
// page's completion makes the control ask for the base page, and that page's completion comes
// later.
void PumpAll()
{
    while (Apartment::Current()->PumpPending() > 0) {
    }
}

class StartupTest : public ::testing::Test {
protected:
    // The completion of about:blank is still queued when the events are connected, so the control
    // doesn't miss it. Nothing is pumped here; the tests decide whether that event arrives.
    void SetUp() override
    {
        control = StartupControl::Make();
        RegisterBrowserModule(control->ModuleFilePath(), LumivexResourceModule());
        CComPtr<IUnknown> made;
        ASSERT_EQ(S_OK, CreateWebBrowser(L"about:blank", &made));
        browser = CComQIPtr<IWebBrowser2>(made);
        control->Attach(browser);
        ASSERT_EQ(S_OK, control->ConnectBrowserEvents());
    }
    void TearDown() override { RevokeBrowserModule(control->ModuleFilePath()); }

    std::wstring Location()
    {
        CComBSTR url;
        browser->get_LocationURL(&url);
        return url.Str();
    }

    CComPtr<StartupControl> control;
    CComPtr<IWebBrowser2> browser;
};

TEST_F(StartupTest, BlankPageLeadsToTheBasePageWhichMakesTheViewReady)
{
    EXPECT_FALSE(control->IsBasePageReady());
    PumpAll();
    EXPECT_TRUE(control->IsBasePageRequested());
    EXPECT_EQ(L"res://" + control->ModuleFilePath() + L"/209", Location());
    EXPECT_TRUE(control->IsBasePageReady());
    EXPECT_EQ(1, control->selections);
    CComPtr<IDispatch> dispatch;
    browser->get_Document(&dispatch);
    CComQIPtr<IHTMLDocument2> document(dispatch);
    CComPtr<IHTMLElement> body;
    document->get_body(&body);
    CComVariant colour;
    CComPtr<IHTMLStyle> style;
    body->get_style(&style);
    style->get_backgroundColor(&colour);
    EXPECT_EQ(L"buttonface", CComBSTR(colour.bstrVal).Str());

    // A later completion changes nothing.
    CComVariant url(Location().c_str());
    // The sender and the URL are both right, so only the ready state already reached can keep the
    // count at 1 instead of 2.
    control->OnDocumentCompleteExplorer1(browser, &url);
    EXPECT_EQ(1, control->selections);
}

// Nothing is pumped, so the queued completion stays out of the way and the flags move only through
// these direct calls. A completion has to match on two points, the sending browser and the whole
// URL, and each wrong call breaks at least one of them.
TEST_F(StartupTest, OnlyTheExpectedTopLevelNavigationCounts)
{
    CComPtr<IUnknown> otherMade;
    ASSERT_EQ(S_OK, CreateWebBrowser(nullptr, &otherMade));
    CComQIPtr<IWebBrowser2> other(otherMade);
    CComVariant blank(L"about:blank");
    control->OnDocumentCompleteExplorer1(other, &blank);  // a frame inside the page
    EXPECT_FALSE(control->IsBasePageRequested());
    CComVariant page(L"res://elsewhere/209");
    control->OnDocumentCompleteExplorer1(browser, &page);  // not the blank page
    EXPECT_FALSE(control->IsBasePageRequested());
    control->OnDocumentCompleteExplorer1(browser, &blank);
    EXPECT_TRUE(control->IsBasePageRequested());
    // The address ends in the same 209 as the real base page but names another module, so matching
    // on the resource number alone would wrongly make the control ready.
    control->OnDocumentCompleteExplorer1(browser, &page);  // not the base page asked for
    EXPECT_FALSE(control->IsBasePageReady());
    control->OnDocumentCompleteExplorer1(other, &page);
    EXPECT_FALSE(control->IsBasePageReady());
    EXPECT_EQ(0, control->selections);
}

TEST_F(StartupTest, ReleasingControlIgnoresTheBrowser)
{
    control->SetReleasing(true);
    PumpAll();
    EXPECT_FALSE(control->IsBasePageRequested());
    EXPECT_FALSE(control->IsBasePageReady());
}

TEST_F(StartupTest, EventsAfterTheControlIsGoneReachNobody)
{
    // Detaching the browser comes first, then the test's reference goes, while the completion from
    // SetUp is still queued. Pumping then delivers it after the release.
    control->Attach(nullptr);
    control.Release();
    PumpAll();  // the sink still holds on; nothing crashes
    SUCCEED();
    // TearDown reads the module path through this pointer, so a test that released the control
    // must leave another one in its place.
    control = StartupControl::Make();
}

INT_PTR PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The lParam carries a pair: the id to look for going in, the window found coming out. Returning
// FALSE ends the enumeration at the first match; TRUE moves on to the next window.
BOOL FindById(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<std::pair<int, HWND>*>(lParam);
    if (::GetDlgCtrlID(window) == search->first) {
        search->second = window;
        return FALSE;
    }
    return TRUE;
}

// EnumChildWindows also walks through children of children, while GetDlgItem looks only at direct
// children. The tree and the browser end up inside the splitter, so GetDlgItem on the dialog
// wouldn't find them. The result is null when no window has the id.
HWND Descendant(HWND root, int id)
{
    std::pair<int, HWND> search{id, nullptr};
    ::EnumChildWindows(root, &FindById, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

TEST(DialogWindowsTest, InitDialogBuildsTheWindowsAndLoadsTheBasePage)
{
    // The window classes, the factory for hosted URLs and the dialog template have to be in place
    // before the dialog is created, since its creation uses them.
    RegisterPeerControlClasses();
    RegisterWebBrowserClass();
    AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });
    RegisterLumivexDialogResources(AtlGetResourceInstance());
    CComPtr<StartupControl> control = StartupControl::Make();
    RegisterBrowserModule(control->ModuleFilePath(), LumivexResourceModule());
    HWND parent = ::CreateWindowEx(0, L"Static", L"host", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND dialog = AtlAxCreateDialog(AtlGetResourceInstance(), MAKEINTRESOURCE(LUMIVEX_DIALOG_ID), parent, &PlainDialog, 0);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, ::GetDlgItem(dialog, IDC_FDTSTATUSBARCTRL1));

    ASSERT_EQ(S_OK, control->InitDialogWindows(dialog));
    HWND splitter = ::GetDlgItem(dialog, IDC_SPLITTER);
    ASSERT_NE(nullptr, splitter);
    EXPECT_EQ(splitter, ::GetParent(Descendant(dialog, IDC_TREE)));
    EXPECT_EQ(splitter, ::GetParent(Descendant(dialog, IDC_EXPLORER1)));
    EXPECT_EQ(control->TreeWindow(), Descendant(dialog, IDC_TREE));
    EXPECT_TRUE(control->IsBrowserAttached());
    EXPECT_EQ(1, static_cast<int>(::SendMessage(control->ToolbarWindow(), TB_BUTTONCOUNT, 0, 0)));
    EXPECT_NE(0, ::GetWindowLong(dialog, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_CONTROLPARENT));

    PumpAll();
    EXPECT_TRUE(control->IsBasePageReady());
    EXPECT_EQ(1, control->selections);

    // Init's part of the control: buttons, the tree of the held document, the online start.
    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    ASSERT_EQ(S_OK, dtm->LoadDeviceFile(SourcePath("examples/pressure-transmitter/device.xml")));
    ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(SourcePath("peers/frame/schemas").c_str())));
    ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(dtm->Device().menuDocument.c_str())));
    control->SetApplication(12);
    control->SetInvokeId(L"ui-1");
    ::ShowWindow(::GetDlgItem(dialog, IDC_BTN_CLOSE), SW_SHOW);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->RunActiveXInitialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, IDOK)));
    // The test showed this button just before the start, so finding it hidden means the start hid
    // it.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_BTN_CLOSE)));
    EXPECT_EQ(VQFDT_DLG_ONLINE, control->GetDialogType());
    EXPECT_EQ(1, control->OnlineSwitches());
    EXPECT_NE(nullptr, control->TreeRootItem());
    // 0x10005 carries no data.
    std::vector<DtmCall> entered;
    for (const DtmCall& call : dtm->CallsTo("IvqFdtDtmMessage::Message")) {
        if (call.ArgumentText(0) == std::to_wstring(LUMIVEX_DTMMSG_ENTER_ONLINE))
            entered.push_back(call);
    }
    ASSERT_EQ(1u, entered.size());
    EXPECT_EQ(VT_EMPTY, entered[0].ArgumentType(1));

    ::DestroyWindow(dialog);
    ::DestroyWindow(parent);
    PumpAll();
    RevokeBrowserModule(control->ModuleFilePath());
}

// Here the control creates its own dialog, so the test doesn't call InitDialogWindows: the
// control's message map starts that work during Create.
TEST(DialogWindowsTest, TheControlsOwnDialogStandsOnTheToolkitsFrameAndTree)
{
    RegisterPeerControlClasses();
    RegisterWebBrowserClass();
    AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });
    RegisterLumivexDialogResources(AtlGetResourceInstance());
    CComPtr<StartupControl> control = StartupControl::Make();
    RegisterBrowserModule(control->ModuleFilePath(), LumivexResourceModule());
    EXPECT_EQ(IDC_TREE, control->GetTreeId());
    HWND parent = ::CreateWindowEx(0, L"Static", L"host", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND dialog = control->Create(parent);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(dialog, control->m_hWnd);
    EXPECT_EQ(nullptr, control->Create(parent));  // one window per control

    // WM_INITDIALOG reached the control through its map; the tree level finds the tree inside the splitter.
    ASSERT_NE(nullptr, control->TreeWindow());
    EXPECT_EQ(control->TreeWindow(), control->GetTreeWindow());
    EXPECT_TRUE(control->IsBrowserAttached());

    // The control's dialog type reaches the frame's status bar.
    CComPtr<IUnknown> hosted;
    ASSERT_EQ(S_OK, control->GetDlgControl(IDC_FDTSTATUSBARCTRL1, IID_IUnknown, reinterpret_cast<void**>(&hosted)));
    CComPtr<StatusBarControl> statusBar = StatusBarControl::FromUnknown(hosted);
    ASSERT_TRUE(statusBar);
    const struct {
        LONG type;
        LONG pane;
    } panes[] = {{VQFDT_DLG_OFFLINE, 1}, {VQFDT_DLG_ONLINE, 4}, {VQFDT_DLG_MIXED, 5}};
    for (const auto& c : panes) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(S_OK, control->SetDialogType(c.type));
        EXPECT_EQ(c.pane, statusBar->PaneValue(VQFDT_PANE_DIALOG_TYPE));
    }

    // A larger dialog widens the splitter and moves the buttons with its corner.
    RECT dialogBefore{};
    RECT splitterBefore{};
    RECT okBefore{};
    ::GetWindowRect(dialog, &dialogBefore);
    ::GetWindowRect(::GetDlgItem(dialog, IDC_SPLITTER), &splitterBefore);
    ::GetWindowRect(::GetDlgItem(dialog, IDOK), &okBefore);
    // Different amounts for width and height keep a mix-up of the two axes from passing: the
    // splitter grows by 100 and 50, while the OK button moves right by 100 and down by 50 and
    // keeps its width.
    constexpr int kWider = 100;
    constexpr int kTaller = 50;
    ::SetWindowPos(dialog, nullptr, 0, 0, dialogBefore.right - dialogBefore.left + kWider,
                   dialogBefore.bottom - dialogBefore.top + kTaller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT splitterAfter{};
    RECT okAfter{};
    ::GetWindowRect(::GetDlgItem(dialog, IDC_SPLITTER), &splitterAfter);
    ::GetWindowRect(::GetDlgItem(dialog, IDOK), &okAfter);
    EXPECT_EQ(splitterBefore.right - splitterBefore.left + kWider, splitterAfter.right - splitterAfter.left);
    EXPECT_EQ(splitterBefore.bottom - splitterBefore.top + kTaller, splitterAfter.bottom - splitterAfter.top);
    EXPECT_EQ(okBefore.left + kWider, okAfter.left);
    EXPECT_EQ(okBefore.top + kTaller, okAfter.top);
    EXPECT_EQ(okBefore.right - okBefore.left, okAfter.right - okAfter.left);

    PumpAll();
    EXPECT_TRUE(control->IsBasePageReady());
    EXPECT_EQ(1, control->selections);

    // MenuDisplay shows the page alone.
    ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(SourcePath("peers/frame/schemas").c_str())));
    // Setting the id leaves the tree visible; it's SetDisplay that hides the tree and turns the
    // splitter to its right pane, which is why visibility is checked on both sides of that call.
    control->SetApplication(LUMIVEX_FUNCTION_MENU_DISPLAY);
    EXPECT_TRUE(::IsWindowVisible(control->TreeWindow()));
    ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(L"<MENU ID=\"0\"/>")));
    EXPECT_FALSE(::IsWindowVisible(control->TreeWindow()));
    EXPECT_EQ(SPLIT_PANE_RIGHT, control->Splitter().GetSinglePaneMode());

    // Close asks for the close request as Cancel does, after the click.
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_CLOSE, BN_CLICKED), 0);
    // SendMessage has already returned here, so the close request must have been posted to the
    // queue, not handled during the click. The filter takes out that one message and leaves others
    // waiting.
    MSG posted{};
    EXPECT_TRUE(::PeekMessage(&posted, dialog, WM_VQFDT_CLOSE, WM_VQFDT_CLOSE, PM_REMOVE));

    // The browser goes with the window.
    control->DestroyWindow();
    // Destroying the window must clear the handle, the browser and the tree window while the
    // control object itself lives on, held by the test's pointer.
    EXPECT_EQ(nullptr, control->m_hWnd);
    EXPECT_FALSE(control->IsBrowserAttached());
    EXPECT_EQ(nullptr, control->TreeWindow());
    ::DestroyWindow(parent);
    PumpAll();
    RevokeBrowserModule(control->ModuleFilePath());
}

// The tree, OK, Cancel and Apply ids the tree level holds must be set; the browser and Help ids need not.
TEST(StartupIdsTest, AMissingControlIdStopsInitBeforeAnythingHappens)
{
    struct Case {
        WORD tree, browser, ok, cancel, apply, help;
        bool refused;
    };
    // The first four rows each set one required id to 0; the last sets the browser and Help ids to
    // 0 together and must get past the check.
    const Case cases[] = {
        {0, IDC_EXPLORER1, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, IDC_BTN_HELP, true},
        {IDC_TREE, IDC_EXPLORER1, 0, IDCANCEL, VQFDT_BUTTON_ID_APPLY, IDC_BTN_HELP, true},
        {IDC_TREE, IDC_EXPLORER1, IDOK, 0, VQFDT_BUTTON_ID_APPLY, IDC_BTN_HELP, true},
        {IDC_TREE, IDC_EXPLORER1, IDOK, IDCANCEL, 0, IDC_BTN_HELP, true},
        {IDC_TREE, 0, IDOK, IDCANCEL, VQFDT_BUTTON_ID_APPLY, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tree << " " << c.ok << " " << c.cancel << " " << c.apply);
        CComPtr<StartupControl> control = StartupControl::Make();
        control->SetControlIds(c.tree, c.browser, c.ok, c.cancel, c.apply, c.help);
        CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
        ASSERT_EQ(S_OK, dtm->LoadDeviceFile(SourcePath("examples/pressure-transmitter/device.xml")));
        VARIANT_BOOL ok = VARIANT_FALSE;
        const HRESULT hr = control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
        if (c.refused) {
            // Refusal has to come before the data set is kept and before the DTM is called, so a
            // refused control holds nothing of it.
            EXPECT_EQ(E_UNEXPECTED, hr);
            EXPECT_TRUE(dtm->Calls().empty());
            EXPECT_EQ(nullptr, control->GetDataSet());
        } else {
            EXPECT_NE(E_UNEXPECTED, hr);
            EXPECT_NE(nullptr, control->GetDataSet());
        }
    }
}

// The function name can replace the application id first, and the id then picks the type. With id
// 0, MainOperation becomes 13 and gives offline; MenuDisplay becomes 1 and takes its type from the
// document's guitype, or offline without a document. Ids 4, 10 and 13 give offline, 8 and 12
// online, while 2 keeps the type it had. The name is matched with case: menudisplay leaves both id
// and type alone.
TEST(DialogTypeTest, ChosenFromTheApplicationAndTheFunctionName)
{
    struct Case {
        LONG application;
        const wchar_t* function;
        const wchar_t* document;
        // Where a row expects the type to change, this is the opposite one, so a choice that does
        // nothing fails the row. Where the type must stay, both are equal.
        LONG initialType;
        LONG expectedApplication;
        LONG expectedType;
    };
    const wchar_t* onlineMenu = L"<MENU ID=\"0\" guitype=\"OnlineDialog\"/>";
    const wchar_t* offlineMenu = L"<MENU ID=\"0\" guitype=\"OfflineDialog\"/>";
    const Case cases[] = {
        {0, L"MainOperation", nullptr, VQFDT_DLG_ONLINE, 13, VQFDT_DLG_OFFLINE},
        {0, L"MenuDisplay", onlineMenu, VQFDT_DLG_OFFLINE, 1, VQFDT_DLG_ONLINE},
        {0, L"MenuDisplay", offlineMenu, VQFDT_DLG_ONLINE, 1, VQFDT_DLG_OFFLINE},
        {0, L"MenuDisplay", nullptr, VQFDT_DLG_ONLINE, 1, VQFDT_DLG_OFFLINE},
        {0, L"menudisplay", nullptr, VQFDT_DLG_ONLINE, 0, VQFDT_DLG_ONLINE},
        {0, L"Other", nullptr, VQFDT_DLG_OFFLINE, 0, VQFDT_DLG_OFFLINE},
        {13, L"", nullptr, VQFDT_DLG_ONLINE, 13, VQFDT_DLG_OFFLINE},
        {4, L"", nullptr, VQFDT_DLG_ONLINE, 4, VQFDT_DLG_OFFLINE},
        {10, L"", nullptr, VQFDT_DLG_ONLINE, 10, VQFDT_DLG_OFFLINE},
        {12, L"", nullptr, VQFDT_DLG_OFFLINE, 12, VQFDT_DLG_ONLINE},
        {8, L"", nullptr, VQFDT_DLG_OFFLINE, 8, VQFDT_DLG_ONLINE},
        {2, L"", nullptr, VQFDT_DLG_OFFLINE, 2, VQFDT_DLG_OFFLINE},
        {2, L"", nullptr, VQFDT_DLG_ONLINE, 2, VQFDT_DLG_ONLINE},
        {14, L"", nullptr, VQFDT_DLG_ONLINE, 14, VQFDT_DLG_ONLINE},
    };
    for (const Case& c : cases) {
        // The wide name is narrowed one character at a time, which works for the plain ASCII names
        // in the table.
        SCOPED_TRACE(testing::Message() << c.application << " " << std::string(c.function, c.function + std::wcslen(c.function)));
        CComPtr<StartupControl> control = StartupControl::Make();
        ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(SourcePath("peers/frame/schemas").c_str())));
        if (c.document) {
            ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(c.document)));
        }
        control->SetApplication(c.application);
        control->SetFunctionName(c.function);
        control->SetDialogType(c.initialType);
        control->ChooseDialogType();
        EXPECT_EQ(c.expectedApplication, control->GetApplicationId());
        EXPECT_EQ(c.expectedType, control->GetDialogType());
    }
}

// The count covers two calls made after the log is cleared: online to online, then online to
// offline. One SetDialogState in total means that repeating the current type is silent and leaving
// online is reported once. Application 1 is the id that MenuDisplay maps to, and there the DTM
// hears nothing.
TEST(DialogTypeTest, LeavingOnlineTellsTheDtmExceptForMenuDisplay)
{
    for (LONG application : {12, 1, 13}) {
        SCOPED_TRACE(application);
        CComPtr<StartupControl> control = StartupControl::Make();
        CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
        ASSERT_EQ(S_OK, dtm->LoadDeviceFile(SourcePath("examples/pressure-transmitter/device.xml")));
        ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(SourcePath("peers/frame/schemas").c_str())));
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(dtm.p), &ok);
        control->SetInvokeId(L"ui-7");
        control->SetApplication(application);
        control->SetDialogType(VQFDT_DLG_ONLINE);
        dtm->ClearCalls();
        control->SetDialogType(VQFDT_DLG_ONLINE);
        control->SetDialogType(VQFDT_DLG_OFFLINE);
        const auto told = dtm->CallsTo("IvqFdtEddServices::SetDialogState");
        if (application == 1) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(1u, told.size());
            EXPECT_EQ(L"ui-7", told[0].ArgumentText(0));
        }
    }
}

}  // namespace
