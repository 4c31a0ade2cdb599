// A dialog-based control's window as the control builds it: the dialog with its buttons and two hosted
// controls from a template with initialisation data, then the toolbar, splitter, tree and browser host
// made at WM_INITDIALOG.
#include <gtest/gtest.h>

#include "TestControl.h"
#include "platform/atl/AxDialogImpl.h"
#include "platform/atl/Brush.h"
#include "platform/atl/DialogExtent.h"
#include "platform/atl/DialogResize.h"
#include "platform/atl/SplitterWindow.h"
#include "platform/atl/TreeViewCtrl.h"
#include "platform/com/ComCreate.h"
#include "platform/win/ImageList.h"
#include "platform/win/WindowDump.h"
#include "platform/win/WindowResources.h"

namespace {

// The fixture registers the template under this id and the dialog class loads it through IDD, so
// both have to use the same value.
constexpr WORD MAIN_DIALOG = 109;
constexpr int PRINT_COMMAND = 3016;

// Builds the template in memory. Positions and sizes are in dialog units, which the dialog's font
// turns into pixels, so the font belongs to the layout.
DialogTemplate MainDialog()
{
    const std::wstring control = L"{5D0B1A11-2C3D-4E5F-8192-A3B4C5D6E7F8}";
    DialogTemplate dialog;
    dialog.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | DS_SETFONT | DS_3DLOOK;
    dialog.cx = 461;
    dialog.cy = 301;
    dialog.fontName = L"MS Sans Serif";
    dialog.fontPointSize = 8;
    // All buttons share one row at y 262 and one size of 50 x 14; only id, text, x and style vary.
    auto button = [&](WORD id, LPCWSTR text, short x, DWORD style) {
        dialog.items.push_back(DialogItemTemplate{WC_BUTTON, text, id, style, 0, x, 262, 50, 14, nullptr});
    };
    button(3012, L"Reconnect", 7, WS_VISIBLE | WS_TABSTOP);
    button(IDOK, L"OK", 199, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    button(IDCANCEL, L"Cancel", 262, WS_VISIBLE | WS_TABSTOP);
    // Without WS_VISIBLE this one starts hidden, at the same place as Apply.
    button(IDCLOSE, L"Close", 325, WS_TABSTOP);
    button(102, L"Apply", 325, WS_VISIBLE | WS_TABSTOP);
    button(IDHELP, L"Help", 388, WS_VISIBLE | WS_TABSTOP);
    // Seven more hidden buttons, 4001 to 4007, spaced 60 units apart from x 7 to x 367.
    for (WORD i = 0; i < 7; ++i)
        button(static_cast<WORD>(4001 + i), L"", static_cast<short>(7 + 60 * i), WS_TABSTOP);
    // The two hosted controls span the full width of 461. The first fills the top 31 units, and
    // the second ends at the bottom edge: 286 + 15 = 301.
    dialog.items.push_back(DialogItemTemplate{control, L"", 3014, WS_VISIBLE | WS_TABSTOP, WS_EX_TRANSPARENT, 0, 0, 461, 31, nullptr});
    dialog.items.push_back(DialogItemTemplate{control, L"", 3015, WS_VISIBLE | WS_TABSTOP, WS_EX_TRANSPARENT, 0, 286, 461, 15, nullptr});
    // A DWORD 0, the stream version 0x0710 and the extent 18309 x 635.
    const DWORD stream[4] = {0, 0x0710, 18309, 635};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(stream);
    // The entry for 3014 has no data and leads to InitNew, while the one for 3015 leads to Load
    // with its 16 bytes. The vector copies them, so the local array need not outlive this
    // function.
    dialog.initData = {DialogInitEntry{3014, WM_OCC_INITNEW, {}},
                       DialogInitEntry{3015, WM_OCC_LOADFROMSTREAM, std::vector<BYTE>(bytes, bytes + sizeof(stream))}};
    return dialog;
}

// Combines the hosting dialog with the resize map. Messages go to the dialog's own handlers first
// and are then chained to CDialogResize, which needs WM_SIZE to move the mapped controls.
class MainDialogWindow : public CAxDialogImpl<MainDialogWindow>, public CDialogResize<MainDialogWindow> {
public:
    enum { IDD = MAIN_DIALOG };

    BEGIN_MSG_MAP(MainDialogWindow)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(PRINT_COMMAND, OnPrint)
        NOTIFY_HANDLER(1200, TVN_SELCHANGEDW, OnTreeChanged)
        CHAIN_MSG_MAP(CDialogResize<MainDialogWindow>)
    END_MSG_MAP()

    BEGIN_DLGRESIZE_MAP(MainDialogWindow)
        DLGRESIZE_CONTROL(1001, DLSZ_SIZE_X | DLSZ_SIZE_Y)
        DLGRESIZE_CONTROL(3014, DLSZ_SIZE_X)
        DLGRESIZE_CONTROL(IDOK, DLSZ_MOVE_X | DLSZ_MOVE_Y)
        DLGRESIZE_CONTROL(3015, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    END_DLGRESIZE_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        // This rectangle is the space still free. Each step below takes its share from it, so the
        // order of the steps decides the layout.
        RECT layout;
        GetClientRect(&layout);
        // Screen coordinates will do here, as only the height is used.
        RECT header;
        ::GetWindowRect(GetDlgItem(3014), &header);
        layout.left += 10;
        layout.right -= 10;
        layout.top += header.bottom - header.top;
        // The CCS styles keep the toolbar from docking and sizing itself, so it stays in the
        // rectangle given here.
        m_toolbar = ::CreateWindowEx(0, TOOLBARCLASSNAME, nullptr,
                                     WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                         CCS_NOPARENTALIGN | CCS_NORESIZE,
                                     layout.left, layout.top, layout.right - layout.left, 24, m_hWnd, nullptr, nullptr, nullptr);
        ::SendMessage(m_toolbar, TB_BUTTONSTRUCTSIZE, 20, 0);
        TBBUTTON print{};
        print.iBitmap = 2;
        print.idCommand = PRINT_COMMAND;
        print.fsState = TBSTATE_ENABLED;
        ::SendMessage(m_toolbar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&print));
        // Skips the height given to the toolbar above.
        layout.top += 24;
        // The splitter gets the id 1001, under which the resize map lets it grow in both
        // directions.
        m_splitter.Create(m_hWnd, layout, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 1001);
        // Both panes start with an empty rectangle, because the splitter sizes them once they are
        // assigned to it.
        m_tree.Create(m_splitter, RECT{0, 0, 0, 0}, nullptr,
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                          TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                      WS_EX_CLIENTEDGE, 1200);
        // The name is a URL, so the control comes from the factory that the fixture installed.
        m_browser.Create(m_splitter, RECT{0, 0, 0, 0}, L"about:blank", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                         WS_EX_CLIENTEDGE, 3002);
        // False puts off the layout, since there are no panes to arrange yet.
        m_splitter.SetSplitterPos((layout.right - layout.left) / 4, false);
        m_splitter.SetSplitterPanes(m_tree, m_browser);
        // Has to follow the creation of the splitter: the resize code records where each mapped
        // control stands now and works out later moves from that. The first argument leaves out
        // the size grip.
        DlgResize_Init(false, true, WS_CLIPCHILDREN);
        // Lets WM_INITDIALOG go on past this handler as if it had not been handled.
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnPrint(WORD, WORD, HWND, BOOL&)
    {
        ++prints;
        return 0;
    }
    LRESULT OnTreeChanged(int, LPNMHDR header, BOOL&)
    {
        // The lParam is the value given to InsertItem, so the dialog knows the item without asking
        // the tree.
        selected = reinterpret_cast<const NMTREEVIEW*>(header)->itemNew.lParam;
        return 0;
    }

    HWND m_toolbar = nullptr;
    CSplitterWindow m_splitter;
    CTreeViewCtrl m_tree;
    CAxWindow m_browser;
    int prints = 0;
    LPARAM selected = 0;
};

class CompositeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything the dialog needs has to be registered before Create: the control class for
        // the template's items, the template itself, and the URL factory for the browser pane made
        // at WM_INITDIALOG.
        RegisterTestControl();
        RegisterDialogResource(AtlGetResourceInstance(), MAIN_DIALOG, MainDialog());
        AtlAxSetUrlControlFactory([](LPCOLESTR, IUnknown** control) -> HRESULT {
            return CoCreateInstance(CLSID_TestControl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(control));
        });
        m_container = ::CreateWindowEx(0, WC_STATIC, L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog.Create(m_container), nullptr);
    }
    void TearDown() override
    {
        // The window goes while its C++ object is still alive, because the object handles the
        // messages sent during destruction. The container follows.
        dialog.DestroyWindow();
        ::DestroyWindow(m_container);
        AtlAxSetUrlControlFactory(nullptr);
    }
    // Null if the item hosts no control. The downcast relies on TestControl being the only control
    // hosted here.
    CComPtr<TestControl> ControlOf(int id)
    {
        CComPtr<IOleObject> object;
        if (FAILED(dialog.GetDlgControl(id, __uuidof(IOleObject), reinterpret_cast<void**>(&object))))
            return nullptr;
        return CComPtr<TestControl>(static_cast<TestControl*>(object.p));
    }

    HWND m_container = nullptr;
    MainDialogWindow dialog;
};

TEST_F(CompositeDialogTest, HostedItemsAreLoadedFromTheirInitialisationData)
{
    CComPtr<TestControl> header = ControlOf(3014);
    CComPtr<TestControl> status = ControlOf(3015);
    ASSERT_TRUE(header && status);
    EXPECT_EQ(header->calls, (std::vector<std::wstring>{L"SetClientSite", L"InitNew", L"DoVerb -5"}));
    // Load takes the place of InitNew; a control gets one or the other, never both.
    EXPECT_EQ(status->calls, (std::vector<std::wstring>{L"SetClientSite", L"Load", L"DoVerb -5"}));
    // Four DWORDs of 4 bytes each. The size is asserted first, as the words are read straight from
    // the buffer.
    ASSERT_EQ(status->loaded.size(), 16u);
    const DWORD* words = reinterpret_cast<const DWORD*>(status->loaded.data());
    EXPECT_EQ(words[1], 0x0710u);
    EXPECT_EQ(words[2], 18309u);
    EXPECT_EQ(words[3], 635u);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(::GetParent(dialog), m_container);
}

TEST_F(CompositeDialogTest, WindowTreeDumpsAsBuilt)
{
    const std::wstring dump = DumpWindowTree(dialog);
    // Each entry is looked up as a piece of the dump, so windows that are not listed here do not
    // matter. Entries of several lines also pin down that the children follow directly below their
    // parent, indented by two more spaces.
    const std::wstring expectedLines[] = {
        L"#32770 #0 \"\" WS_CHILD|WS_VISIBLE|WS_CLIPCHILDREN|DS_3DLOOK|DS_SETFONT enabled visible\n",
        L"  Button #1 \"OK\" WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON enabled visible\n",
        L"  Button #8 \"Close\" WS_CHILD|WS_TABSTOP|BS_PUSHBUTTON enabled hidden\n",
        L"  AtlAxWin #3015 \"{5D0B1A11-2C3D-4E5F-8192-A3B4C5D6E7F8}\" WS_CHILD|WS_VISIBLE|WS_TABSTOP WS_EX_TRANSPARENT enabled visible\n",
        L"  ToolbarWindow32 #0 \"\" WS_CHILD|WS_VISIBLE|CCS_NORESIZE|CCS_NOPARENTALIGN|CCS_NODIVIDER|TBSTYLE_TOOLTIPS|TBSTYLE_FLAT enabled visible\n"
        L"    button command=3016 image=2\n",
        L"  WTL_SplitterWindow #1001 \"\" WS_CHILD|WS_VISIBLE|WS_CLIPSIBLINGS|WS_CLIPCHILDREN enabled visible\n"
        L"    SysTreeView32 #1200 \"\" WS_CHILD|WS_VISIBLE|WS_CLIPCHILDREN|WS_TABSTOP|TVS_HASBUTTONS|TVS_HASLINES|TVS_LINESATROOT|TVS_SHOWSELALWAYS WS_EX_CLIENTEDGE enabled visible\n"
        L"    AtlAxWin #3002 \"about:blank\" WS_CHILD|WS_VISIBLE|WS_CLIPCHILDREN WS_EX_CLIENTEDGE enabled visible\n",
    };
    for (const std::wstring& line : expectedLines)
        EXPECT_NE(dump.find(line), std::wstring::npos) << "missing: " << std::string(line.begin(), line.end());
}

TEST_F(CompositeDialogTest, SplitterTakesAQuarterForTheTreeAndRelaysKeysToTheBrowser)
{
    RECT layout;
    dialog.m_splitter.GetClientRect(&layout);
    // The same whole-number division as in OnInitDialog, as the splitter's client area is as wide
    // as the rectangle it was created with.
    EXPECT_EQ(dialog.m_splitter.GetSplitterPos(), layout.right / 4);
    CComPtr<IUnknown> browserUnknown;
    ASSERT_EQ(AtlAxGetControl(dialog.m_browser, &browserUnknown), S_OK);
    CComQIPtr<IOleObject> browserObject(browserUnknown);
    // A plain pointer is enough while browserObject holds the reference.
    auto* browser = static_cast<TestControl*>(browserObject.p);
    browser->acceptedKey = VK_DELETE;
    ::SetFocus(browser->window);
    MSG key{browser->window, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
    // The dialog's direct child that holds the focus is the splitter; it hands the message to the pane.
    EXPECT_EQ(::SendMessage(dialog.m_splitter, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&key)), 1);
    ::SetFocus(dialog.m_tree);
    // The message is unchanged and still names the browser's window, but the focus is now in the
    // tree. The splitter goes by the focused pane, so the browser is not offered the key.
    EXPECT_EQ(::SendMessage(dialog.m_splitter, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&key)), 0);
}

TEST_F(CompositeDialogTest, TreeSelectionAndToolbarClicksReachTheDialogsMap)
{
    HTREEITEM root = dialog.m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, L"Device", 0, 0, TVIS_EXPANDED, TVIS_EXPANDED, 7,
                                              TVI_ROOT, TVI_LAST);
    // The tree's parent is the splitter, not the dialog. The selected value becomes 7 only if the
    // splitter passes the tree's notification up.
    EXPECT_TRUE(dialog.m_tree.SelectItem(root));
    EXPECT_EQ(dialog.selected, 7);
    EXPECT_EQ(dialog.m_tree.GetSelectedItem(), root);
    EXPECT_EQ(dialog.m_tree.GetItemText(root), L"Device");
    EXPECT_EQ(dialog.m_tree.GetItemData(root), 7u);
    // The click arrives as a WM_COMMAND with the button's command id, which the map sends to
    // OnPrint.
    EXPECT_TRUE(ClickToolbarButton(dialog.m_toolbar, PRINT_COMMAND));
    EXPECT_EQ(dialog.prints, 1);
}

TEST_F(CompositeDialogTest, ResizeMapFollowsTheDialogSize)
{
    RECT before;
    ::GetWindowRect(dialog.GetDlgItem(IDOK), &before);
    RECT client;
    dialog.GetClientRect(&client);
    // The dialog has no frame, so its window size equals its client size and adding to one adds
    // the same to the other. SWP_NOMOVE makes the two zeros irrelevant.
    dialog.SetWindowPos(nullptr, 0, 0, client.right + 100, client.bottom + 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT after;
    ::GetWindowRect(dialog.GetDlgItem(IDOK), &after);
    // The button moves by the full growth in both directions, as its map entry asks, and screen
    // coordinates are fine for a difference.
    EXPECT_EQ(after.left - before.left, 100);
    EXPECT_EQ(after.top - before.top, 50);
    RECT splitter;
    dialog.m_splitter.GetClientRect(&splitter);
    RECT browser;
    ::GetWindowRect(dialog.m_browser, &browser);
    // The right pane gets what the tree and the split bar leave over, so this fails if the
    // splitter grew without arranging its panes again.
    EXPECT_EQ(browser.right - browser.left, splitter.right - dialog.m_splitter.GetSplitterPos() - CSplitterWindow::DEFAULT_SPLIT_BAR_WIDTH);
}

TEST_F(CompositeDialogTest, ExtentOfTheDialogInHiMetric)
{
    SIZE pixels{};
    // Works from the template alone, and the result has to match the window really built from it.
    ASSERT_TRUE(AtlGetDialogSize(AtlGetResourceInstance(), MAKEINTRESOURCE(MAIN_DIALOG), &pixels));
    RECT client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(pixels.cx, client.right);
    EXPECT_EQ(pixels.cy, client.bottom);
    SIZEL himetric{};
    const SIZEL size{pixels.cx, pixels.cy};
    // HIMETRIC has 2540 units to the inch. At 96 pixels per inch one pixel is about 26.5 units,
    // which the tolerance of 27 below just covers.
    AtlPixelToHiMetric(&size, &himetric);
    // 461 dialog units wide: the width the status bar's stream gives (18309 HIMETRIC), within a pixel.
    EXPECT_NEAR(himetric.cx, 18309, 27);
    SIZEL back{};
    // Rounding on the way out and back must not lose a pixel.
    AtlHiMetricToPixel(&himetric, &back);
    EXPECT_EQ(back.cx, pixels.cx);
    // No template is registered under this id.
    EXPECT_FALSE(AtlGetDialogSize(AtlGetResourceInstance(), MAKEINTRESOURCE(4242), &pixels));
}

TEST_F(CompositeDialogTest, BackgroundColourGoesToEveryHostedControlAsAmbientProperty)
{
    CBrush background;
    COLORREF face = 0;
    // A brush needs a real RGB value, so the system colour index is resolved first.
    ASSERT_EQ(OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, &face), S_OK);
    background.CreateSolidBrush(face);
    EXPECT_EQ(GetBrushColor(background), GetSysColor(COLOR_BTNFACE));
    CComPtr<TestControl> header = ControlOf(3014);
    header->calls.clear();
    int hosts = 0;
    // Visits direct children only. Windows that are no hosts fail the query and are skipped, which
    // leaves 3014 and 3015; the browser host sits below the splitter and is not reached, hence the
    // count of 2.
    for (HWND child = dialog.GetWindow(GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CComPtr<IAxWinAmbientDispatch> ambient;
        if (SUCCEEDED(CAxWindow(child).QueryHost(&ambient))) {
            ambient->put_BackColor(face);
            ++hosts;
        }
    }
    EXPECT_EQ(hosts, 2);
    // One change gives one notification, -701 for the back colour.
    EXPECT_EQ(header->calls, (std::vector<std::wstring>{L"OnAmbientPropertyChange -701"}));
}

}  // namespace
