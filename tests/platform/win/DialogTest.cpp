/*
 * Tests dialogs made from templates in memory: their layout, the first focus, the keys that
 * IsDialogMessage handles, lookup by resource id and the helpers for single items. ButtonRowDialog
 * supplies the template, and Procedure logs each message it gets into static members, because a
 * dialog procedure is a plain function without access to the fixture object. SetUp empties that
 * log, and tests that count commands clear it again after creation. The dialog is kept in
 * m_dialog, which TearDown destroys.
 */
#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "platform/win/Dialogs.h"
#include "platform/win/WindowDump.h"
#include "platform/win/WindowResources.h"

namespace {

// Holds just what differs between the buttons; ButtonRowDialog gives them all the same top edge
// and size.
struct Item {
    LPCWSTR className;
    LPCWSTR text;
    WORD id;
    DWORD style;
    short x;
};

// A dialog laid out like the control's main dialog: buttons in a row, one hidden, one default.
DialogTemplate ButtonRowDialog()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_3DLOOK;
    dialog.cx = 461;
    dialog.cy = 301;
    dialog.fontName = L"MS Sans Serif";
    dialog.fontPointSize = 8;
    // The order here is also the tab order. Close is the hidden one and shares its position with
    // Apply.
    const Item items[] = {
        {WC_BUTTON, L"Reconnect", 3012, WS_VISIBLE | WS_TABSTOP, 7},
        {WC_BUTTON, L"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 199},
        {WC_BUTTON, L"Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 262},
        {WC_BUTTON, L"Close", IDCLOSE, WS_TABSTOP, 325},
        {WC_BUTTON, L"Apply", 102, WS_VISIBLE | WS_TABSTOP, 325},
        {WC_BUTTON, L"Help", IDHELP, WS_VISIBLE | WS_TABSTOP, 388},
    };
    for (const Item& item : items)
        dialog.items.push_back(DialogItemTemplate{item.className, item.text, item.id, item.style, 0, item.x, 262, 50, 14, nullptr});
    return dialog;
}

class DialogTest : public ::testing::Test {
protected:
    static INT_PTR Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        s_messages.push_back(RecordedMessage{hwnd, message, wParam, lParam});
        // The answer to WM_INITDIALOG decides the first focus: TRUE lets the dialog set it, FALSE
        // leaves it where it is. Returning FALSE for the other messages leaves them to the default
        // handling.
        if (message == WM_INITDIALOG)
            return s_focusFirst;
        if (message == WM_HELP && lParam != 0)
            s_helpId = reinterpret_cast<const HELPINFO*>(lParam)->iCtrlId;
        return FALSE;
    }
    void SetUp() override
    {
        s_messages.clear();
        s_focusFirst = TRUE;
    }
    void TearDown() override
    {
        // Some tests end without a dialog, and a null handle is not a window, so there is nothing
        // to destroy then.
        if (IsWindow(m_dialog))
            DestroyWindow(m_dialog);
    }
    std::vector<WORD> CommandIds() const
    {
        std::vector<WORD> ids;
        for (const RecordedMessage& entry : s_messages) {
            if (entry.message == WM_COMMAND)
                ids.push_back(LOWORD(entry.wParam));
        }
        return ids;
    }
    void Key(WPARAM key)
    {
        // Addressed like real keyboard input: to the window with the focus, or to the dialog if
        // there is none. IsDialogMessage has to claim the key, or the test fails.
        MSG msg{GetFocus() ? GetFocus() : m_dialog, WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessage(m_dialog, &msg));
    }

    static inline std::vector<RecordedMessage> s_messages;
    static inline INT_PTR s_focusFirst = TRUE;
    static inline int s_helpId = 0;
    HWND m_dialog = nullptr;
};

TEST_F(DialogTest, TemplateMakesTheItemsInOrderWithDialogUnitsAndFont)
{
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 55);
    ASSERT_NE(m_dialog, nullptr);
    HWND ok = GetDlgItem(m_dialog, IDOK);
    ASSERT_NE(ok, nullptr);
    RECT rect;
    GetWindowRect(ok, &rect);
    // The font gives base units of 6 by 13 pixels, and a dialog unit is a quarter of the width and
    // an eighth of the height. MulDiv rounds to the nearest, so 199 becomes 298.5 and then 299,
    // and 262 becomes 425.75 and then 426. The comparison with a screen position holds because the
    // dialog's client area starts at the screen origin.
    EXPECT_EQ(rect.left, MulDiv(199, 6, 4));
    EXPECT_EQ(rect.top, MulDiv(262, 13, 8));
    GetClientRect(m_dialog, &rect);
    EXPECT_EQ(rect.right, MulDiv(461, 6, 4));
    EXPECT_NE(SendMessage(ok, WM_GETFONT, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(m_dialog));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dialog, IDCLOSE)));
    // Children keep the order of the template, so its first item is the first child.
    EXPECT_EQ(GetWindow(m_dialog, GW_CHILD), GetDlgItem(m_dialog, 3012));
    // The dialog procedure saw WM_INITDIALOG with the init parameter, then the focus went to the first tab stop.
    auto init = std::find_if(s_messages.begin(), s_messages.end(), [](const RecordedMessage& m) { return m.message == WM_INITDIALOG; });
    ASSERT_NE(init, s_messages.end());
    EXPECT_EQ(init->lParam, 55);
    EXPECT_EQ(GetFocus(), GetDlgItem(m_dialog, 3012));
    // The low word is the id of the default button, and the high word says that there is one.
    EXPECT_EQ(SendMessage(m_dialog, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
}

TEST_F(DialogTest, FalseFromInitDialogLeavesTheFocus)
{
    s_focusFirst = FALSE;
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    EXPECT_FALSE(IsChild(m_dialog, GetFocus()));
}

TEST_F(DialogTest, ItemThatCannotBeCreatedFailsTheDialog)
{
    DialogTemplate dialog = ButtonRowDialog();
    // No window class has this name, and one item that cannot be made is enough to fail the whole
    // dialog.
    dialog.items.push_back(DialogItemTemplate{L"{00000000-0000-0000-0000-000000000001}", L"", 3014, 0, 0, 0, 0, 10, 10, nullptr});
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0), nullptr);
}

TEST_F(DialogTest, DialogResourceIsFoundByModuleAndId)
{
    // Serves merely as a key for the registered resources; no module is loaded for it.
    const HINSTANCE module = HandleFromNumber<HINSTANCE>(0x7700000);
    RegisterDialogResource(module, 109, ButtonRowDialog());
    m_dialog = CreateDialogParam(module, MAKEINTRESOURCE(109), nullptr, Procedure, 0);
    EXPECT_NE(m_dialog, nullptr);
    EXPECT_EQ(CreateDialogParam(module, MAKEINTRESOURCE(110), nullptr, Procedure, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The registration does not belong to the dialog, so TearDown would not undo it. The checks
    // above use EXPECT, so this line is reached even when one of them fails.
    RemoveModuleResources(module);
}

TEST_F(DialogTest, TabSkipsHiddenAndDisabledItemsAndWraps)
{
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    EnableWindow(GetDlgItem(m_dialog, IDCANCEL), FALSE);
    HWND reconnect = GetDlgItem(m_dialog, 3012);
    HWND help = GetDlgItem(m_dialog, IDHELP);
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, reconnect, FALSE), GetDlgItem(m_dialog, IDOK));
    // Cancel is disabled and Close is hidden, so the next stop after OK is Apply.
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, GetDlgItem(m_dialog, IDOK), FALSE), GetDlgItem(m_dialog, 102));
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, help, FALSE), reconnect);
    EXPECT_EQ(GetNextDlgTabItem(m_dialog, reconnect, TRUE), help);

    SetFocus(help);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), reconnect);
    // The message itself does not carry the state of Shift, so it is set apart from it. It has to
    // be released again, or later key presses would still count as shifted.
    SetKeyDown(static_cast<int>(VK_SHIFT), true);
    Key(VK_TAB);
    SetKeyDown(static_cast<int>(VK_SHIFT), false);
    EXPECT_EQ(GetFocus(), help);
}

TEST_F(DialogTest, ReturnPressesTheFocusedButtonOrTheDefaultAndEscapeCancels)
{
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    s_messages.clear();
    // With the focus on a button, Return presses that button and not the default one, so Help
    // comes first in the list.
    SetFocus(GetDlgItem(m_dialog, IDHELP));
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    // Without a focused button, Return falls back to the default button, OK.
    SetFocus(nullptr);
    MSG msg{m_dialog, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    IsDialogMessage(m_dialog, &msg);
    EXPECT_EQ(CommandIds(), (std::vector<WORD>{IDHELP, IDCANCEL, IDOK}));
    // A disabled default button is not pressed.
    EnableWindow(GetDlgItem(m_dialog, IDOK), FALSE);
    IsDialogMessage(m_dialog, &msg);
    // Still the three commands from before, so the last Return pressed nothing.
    EXPECT_EQ(CommandIds().size(), 3u);
}

TEST_F(DialogTest, F1SendsHelpToTheFocusWindowWhichPassesItToTheDialog)
{
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    SetFocus(GetDlgItem(m_dialog, 102));
    s_messages.clear();
    Key(VK_F1);
    auto help = std::find_if(s_messages.begin(), s_messages.end(), [](const RecordedMessage& m) { return m.message == WM_HELP; });
    ASSERT_NE(help, s_messages.end());
    // The focused button gets WM_HELP first and its default handling passes it up, so the dialog
    // receives it while the help data still names item 102.
    EXPECT_EQ(help->hwnd, m_dialog);
    EXPECT_EQ(s_helpId, 102);
}

TEST_F(DialogTest, MessagesOfOtherWindowsAreNotTheDialogs)
{
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    RecordingWindows recorder;
    HWND other = recorder.Create(nullptr, WS_POPUP);
    MSG msg{other, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // Tab is a key the dialog would handle, but the window is neither the dialog nor inside it.
    // FALSE leaves the message for the caller to dispatch.
    EXPECT_FALSE(IsDialogMessage(m_dialog, &msg));
    DestroyWindow(other);
}

TEST_F(DialogTest, ItemHelpers)
{
    DialogTemplate dialog = ButtonRowDialog();
    dialog.items.push_back(DialogItemTemplate{WC_EDIT, L"42", 500, WS_VISIBLE, 0, 0, 0, 50, 14, nullptr});
    dialog.items.push_back(DialogItemTemplate{WC_BUTTON, L"", 501, BS_AUTOCHECKBOX, 0, 0, 0, 50, 14, nullptr});
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    BOOL translated = FALSE;
    EXPECT_EQ(GetDlgItemInt(m_dialog, 500, &translated, TRUE), 42u);
    EXPECT_TRUE(translated);
    // Text that is not wholly a number counts as not translated, even though it starts with a
    // digit.
    SetDlgItemText(m_dialog, 500, L"4x");
    GetDlgItemInt(m_dialog, 500, &translated, TRUE);
    EXPECT_FALSE(translated);
    // TRUE means signed, so the text becomes -5. Reading it back gives the same bits in an
    // unsigned result, hence the cast.
    SetDlgItemInt(m_dialog, 500, static_cast<UINT>(-5), TRUE);
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(m_dialog, 500, &translated, TRUE)), -5);
    CheckDlgButton(m_dialog, 501, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 501), BST_CHECKED);
    // Filled beforehand, so the empty text below proves that a missing item clears the buffer.
    wchar_t text[8] = L"junk";
    EXPECT_EQ(GetDlgItemText(m_dialog, 999, text, 8), 0u);
    EXPECT_STREQ(text, L"");
}

TEST_F(DialogTest, CloseBecomesCancel)
{
    const DialogTemplate dialog = ButtonRowDialog();
    m_dialog = CreateDialogIndirectParam(nullptr, &dialog, nullptr, Procedure, 0);
    s_messages.clear();
    SendMessage(m_dialog, WM_CLOSE, 0, 0);
    MSG msg;
    // The cancel command may be waiting in the queue rather than already delivered, so the queue
    // is emptied before the log is checked.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(CommandIds(), (std::vector<WORD>{IDCANCEL}));
    // WM_CLOSE only turns into a command. Procedure does not act on IDCANCEL, so the dialog stays
    // until TearDown.
    EXPECT_TRUE(IsWindow(m_dialog));
}

}  // namespace
