/*
 * Drives buttons, edits, combo boxes, list boxes and static texts with window messages, and checks
 * both their own state and what they tell their parent. The parent is a recording window:
 * Control() places a child in it, and Commands() picks the notification codes of one control id
 * out of the recorded WM_COMMAND messages. Tests that look at those codes clear the recorder once
 * the controls are set up, so that messages from creating and filling them do not count.
 */
#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowDump.h"
#include "platform/win/WinUser.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { m_parent = recorder.Create(nullptr, WS_POPUP | WS_VISIBLE); }
    // Destroying the parent destroys the controls in it too, so the tests do not clean up their
    // own.
    void TearDown() override { DestroyWindow(m_parent); }

    HWND Control(LPCWSTR className, DWORD style, int id, LPCWSTR text = L"")
    {
        // For a child window the menu parameter carries the control id, hence the number dressed
        // up as an HMENU.
        return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, m_parent,
                              HandleFromNumber<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }
    // The notification codes the parent received by WM_COMMAND from a control id.
    std::vector<WORD> Commands(int id) const
    {
        std::vector<WORD> codes;
        for (const RecordedMessage& entry : recorder.Messages(WM_COMMAND)) {
            // WM_COMMAND packs the control id into the low word and the code into the high word.
            // BN_CLICKED and STN_CLICKED are 0, so silence shows as an empty list and not as a
            // zero.
            if (LOWORD(entry.wParam) == id)
                codes.push_back(HIWORD(entry.wParam));
        }
        return codes;
    }

    // Outlives the parent window, since TearDown runs before the members of the fixture are
    // destroyed.
    RecordingWindows recorder;
    HWND m_parent = nullptr;
};

TEST_F(ControlsTest, ButtonClickNotifiesTheParentUnlessDisabled)
{
    HWND button = Control(WC_BUTTON, BS_PUSHBUTTON, 102, L"Apply");
    recorder.Clear();
    SendMessage(button, BM_CLICK, 0, 0);
    ASSERT_EQ(Commands(102), (std::vector<WORD>{BN_CLICKED}));
    EXPECT_EQ(recorder.Messages(WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(button));
    EnableWindow(button, FALSE);
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Commands(102).size(), 1u);
    EnableWindow(button, TRUE);
    // The button itself is enabled again here, but a disabled parent has to block the click as
    // well, so the count stays at one.
    EnableWindow(m_parent, FALSE);
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Commands(102).size(), 1u);
}

TEST_F(ControlsTest, CheckBoxesKeepTheirCheckAndAutoKindsToggleOnClick)
{
    struct Case {
        DWORD style;
        // The check expected after the first and after the second click. A plain BS_CHECKBOX does
        // not move, because its owner is meant to set the check, while the auto kinds step on by
        // themselves.
        std::vector<LRESULT> checksAfterClicks;
    };
    const Case cases[] = {
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE}},
        {BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED}},
    };
    int id = 1;
    for (const Case& c : cases) {
        HWND box = Control(WC_BUTTON, c.style, id++);
        for (LRESULT expected : c.checksAfterClicks) {
            SendMessage(box, BM_CLICK, 0, 0);
            EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), expected) << "style " << c.style;
        }
    }
    HWND box = Control(WC_BUTTON, BS_CHECKBOX, 50);
    recorder.Clear();
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_TRUE(Commands(50).empty());  // setting the check is silent
}

TEST_F(ControlsTest, AutoRadioButtonsUncheckTheOthersOfTheirGroup)
{
    // WS_GROUP opens a group that runs up to the next control with that style, in order of
    // creation. So 1 and 2 belong together and 3 stands alone.
    HWND first = Control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND second = Control(WC_BUTTON, BS_AUTORADIOBUTTON, 2);
    HWND other = Control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 3);
    // Clicked before the others, so that it would lose its check if the clicks that follow reached
    // beyond their own group.
    SendMessage(other, BM_CLICK, 0, 0);
    SendMessage(first, BM_CLICK, 0, 0);
    SendMessage(second, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(first, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_EQ(SendMessage(second, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(ControlsTest, EditTellsEveryChangeAlsoOneTheProgramMakes)
{
    HWND edit = Control(WC_EDIT, ES_AUTOHSCROLL, 7);
    recorder.Clear();
    SetWindowText(edit, L"12");
    EXPECT_EQ(Commands(7), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    // Setting the text notifies the parent like typing does, but does not count as a change by the
    // user.
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    recorder.Clear();
    // Puts the caret behind 12, so the typing appends: 123, then 12 after the backspace, then 124.
    SendMessage(edit, EM_SETSEL, 2, 2);
    SendMessage(edit, WM_CHAR, L'3', 0);
    SendMessage(edit, WM_CHAR, static_cast<WPARAM>(VK_BACK), 0);
    SendMessage(edit, WM_CHAR, L'4', 0);
    wchar_t text[16];
    GetWindowText(edit, text, 16);
    EXPECT_STREQ(text, L"124");
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    // Three keystrokes, each telling EN_UPDATE and EN_CHANGE.
    EXPECT_EQ(Commands(7).size(), 6u);
}

TEST_F(ControlsTest, EditSelectionReplaceLimitsAndReadOnly)
{
    HWND edit = Control(WC_EDIT, 0, 8, L"abcdef");
    // The end is not included: 1 to 3 covers bc, so putting in XY turns abcdef into aXYdef.
    SendMessage(edit, EM_SETSEL, 1, 3);
    DWORD from = 0;
    DWORD to = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 3u);
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"XY"));
    wchar_t text[16];
    GetWindowText(edit, text, 16);
    EXPECT_STREQ(text, L"aXYdef");
    // From 0 to -1 selects the whole text, so a single Delete empties the edit.
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(GetWindowTextLength(edit), 0);

    // With room for two characters, 1 and 2 go in, and 3 is dropped and reported with EN_MAXTEXT
    // as the last code.
    SendMessage(edit, EM_LIMITTEXT, 2, 0);
    recorder.Clear();
    for (wchar_t c : std::wstring(L"123"))
        SendMessage(edit, WM_CHAR, c, 0);
    GetWindowText(edit, text, 16);
    EXPECT_STREQ(text, L"12");
    EXPECT_EQ(Commands(8).back(), EN_MAXTEXT);

    // Typing no longer changes the text, and the setting can be read back from the window style.
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    SendMessage(edit, WM_CHAR, static_cast<WPARAM>(VK_BACK), 0);
    GetWindowText(edit, text, 16);
    EXPECT_STREQ(text, L"12");
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
}

TEST_F(ControlsTest, EditTellsFocusChangesToTheParent)
{
    HWND edit = Control(WC_EDIT, 0, 9);
    HWND other = Control(WC_EDIT, 0, 10);
    recorder.Clear();
    SetFocus(edit);
    // Moving the focus on is what makes the first edit send EN_KILLFOCUS. The EN_SETFOCUS of the
    // second edit carries id 10 and so is not in the list for 9.
    SetFocus(other);
    EXPECT_EQ(Commands(9), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, DLGC_HASSETSEL);
}

TEST_F(ControlsTest, DropDownListSelectsSilentlyByProgramAndNotifiesByKey)
{
    HWND combo = Control(WC_COMBOBOX, CBS_DROPDOWNLIST, 20);
    for (LPCWSTR text : {L"Off", L"On", L"Auto"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    recorder.Clear();
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_TRUE(Commands(20).empty());
    wchar_t text[16];
    GetWindowText(combo, text, 16);
    EXPECT_STREQ(text, L"On");
    // The length leaves out the terminator, so a buffer for Auto needs five characters.
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), 4);
    SendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Auto");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), CB_ERR);
    // The key moves the selection from 1 to 2 and notifies, unlike CB_SETCURSEL above, which made
    // the same kind of change in silence.
    SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Commands(20), (std::vector<WORD>{CBN_SELCHANGE}));
    // Index -1 clears the selection, and CB_ERR is the regular answer to that, not a sign of
    // failure.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(GetWindowTextLength(combo), 0);
    // The search begins after the given index, so -1 makes it start at the first item. Case is
    // ignored, which lets on find On.
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"on")), 1);
    SendMessage(combo, CB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 77);
}

TEST_F(ControlsTest, DropDownComboHasAnEditChildWhoseTypingIsAnEditChange)
{
    HWND combo = Control(WC_COMBOBOX, CBS_DROPDOWN | CBS_SORT, 21);
    // Added in the wrong order on purpose: CBS_SORT lists a first, which makes b index 1 for the
    // selection below.
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"b"));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a"));
    wchar_t text[8];
    SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"a");
    HWND edit = GetDlgItem(combo, COMBOBOX_EDIT_ID);
    ASSERT_NE(edit, nullptr);
    recorder.Clear();
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(Commands(21).empty());
    GetWindowText(combo, text, 8);
    EXPECT_STREQ(text, L"b");
    // Selects the b that is shown, so the typed character replaces it instead of joining it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_CHAR, L'x', 0);
    // The edit notifies its own parent, the combo box, which passes the news on under its own id
    // and with its own codes.
    EXPECT_EQ(Commands(21), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    GetWindowText(combo, text, 8);
    EXPECT_STREQ(text, L"x");
}

TEST_F(ControlsTest, ListBoxItemsSelectionAndSearch)
{
    HWND list = Control(WC_LISTBOX, LBS_NOTIFY | LBS_SORT, 30);
    // Sorting ignores case, so the order becomes Apple, pear, plum.
    for (LPCWSTR text : {L"pear", L"Apple", L"plum"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    wchar_t text[16];
    SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Apple");
    // LB_FINDSTRING takes the start of an item in any case, so PL finds plum at 2. The exact
    // search below wants the whole text, and pea is only part of pear.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"PL")), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"pea")), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
    recorder.Clear();
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Commands(30), (std::vector<WORD>{LBN_SELCHANGE}));
    // The answer is the number of items left. The deleted item was the selected one, so no
    // selection remains.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 2, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 5, 0), LB_ERR);
    // Index 9 lies beyond the two items left, and the insertion is refused rather than moved to
    // the end.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
}

TEST_F(ControlsTest, MultipleSelectionListBox)
{
    HWND list = Control(WC_LISTBOX, LBS_MULTIPLESEL, 31);
    for (LPCWSTR text : {L"a", L"b", L"c"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // LB_SETSEL takes the on or off flag first and the item index second, the other way round from
    // most list messages.
    SendMessage(list, LB_SETSEL, TRUE, 0);
    SendMessage(list, LB_SETSEL, TRUE, 2);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    int selected[4] = {};
    EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[1], 2);
    // LB_SETCURSEL belongs to lists with a single selection, so this one turns it down.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ControlsTest, StaticTextsTellClicksOnlyWithNotifyAndHoldAnIcon)
{
    HWND plain = Control(WC_STATIC, SS_LEFT, 60, L"Label");
    HWND notifying = Control(WC_STATIC, SS_NOTIFY, 61);
    recorder.Clear();
    SendMessage(plain, WM_LBUTTONUP, 0, 0);
    SendMessage(notifying, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(Commands(60).empty());
    EXPECT_EQ(Commands(61), (std::vector<WORD>{STN_CLICKED}));
    EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // Any value will do, because the test only stores the handle and reads it back.
    HICON icon = HandleFromNumber<HICON>(0x1234);
    // Returns the icon that was set before, and there was none.
    EXPECT_EQ(SendMessage(plain, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(SendMessage(plain, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    SetWindowText(plain, L"New");
    EXPECT_EQ(GetWindowTextLength(plain), 3);
}

TEST_F(ControlsTest, ControlsAskTheirParentForColoursWhenTheyPaint)
{
    HWND edit = Control(WC_EDIT, 0, 40);
    HWND label = Control(WC_STATIC, 0, 41, L"Label");
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // Answers for the edit alone, so the label shows that a control also asks, and still paints,
    // when the parent gives no colours. The device context comes in wParam; the text colour is set
    // on it, while the brush is handed back as the result.
    recorder.answer = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message == WM_CTLCOLOREDIT) {
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
            *result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        return false;
    };
    // RDW_UPDATENOW paints before the call returns, so the checks below need no message loop.
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    COLORREF textColor = 0;
    HBRUSH painted = nullptr;
    ASSERT_TRUE(GetLastPaintColors(edit, &textColor, nullptr, &painted));
    EXPECT_EQ(textColor, RGB(0, 0, 255));
    EXPECT_EQ(painted, brush);
    EXPECT_EQ(recorder.Messages(WM_CTLCOLORSTATIC).size(), 1u);
    // Creating the visible label did not paint it, so the redraw above is its first and only
    // paint.
    EXPECT_EQ(GetWindowPaintCount(label), 1);
    EXPECT_GE(GetWindowInvalidationCount(label), 1);
    DeleteObject(brush);
}

TEST_F(ControlsTest, DumpListsItemsAndChecks)
{
    HWND list = Control(WC_LISTBOX, 0, 50);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    HWND box = Control(WC_BUTTON, BS_AUTOCHECKBOX, 51, L"Check");
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    const std::wstring dump = DumpWindowTree(m_parent);
    // Compares whole lines with their indentation, so it also fixes that items stand directly
    // below their list box, one level deeper.
    EXPECT_NE(dump.find(L"  ListBox #50 \"\" WS_CHILD|WS_VISIBLE enabled visible\n"
                        L"    item 0 \"one\"\n"
                        L"    item 1 \"two\" selected\n"),
              std::wstring::npos)
        << std::string(dump.begin(), dump.end());
    EXPECT_NE(dump.find(L"Button #51 \"Check\" WS_CHILD|WS_VISIBLE|BS_AUTOCHECKBOX enabled visible checked"),
              std::wstring::npos);
}

}  // namespace
