// Status words on the dialog's own controls: markers made at the first show, the colour table per status
// code and class, the "?" marker, status updates on the windows, and the focus and command handlers with
// the write on focus loss.
#include "FrameFixture.h"

#include <functional>

#include "platform/win/ControlMessages.h"
#include "platform/win/Gdi.h"

namespace {

// Ids for the parameters added by the fixture. The progress bar has no constant of its own and
// uses kTextId + 1, which is 1032.
constexpr ULONG kLevelId = 1028;
constexpr ULONG kModeId = 1029;
constexpr ULONG kListParamId = 1030;
constexpr ULONG kTextId = 1031;
// The fixed entries fill indices 0 to 5, so the added ones start at 6. If the number of fixed
// entries changes, these indices must move with it, as the table is filled by index.
constexpr ULONG kLevelIndex = 6;
constexpr ULONG kModeIndex = 7;
constexpr ULONG kListIndex = 8;
constexpr ULONG kTextIndex = 9;
constexpr ULONG kProgressIndex = 10;
constexpr ULONG kEntryCount = 11;

// The tests put status words into the entries of a parameter map and watch what the dialog's real
// windows make of them. UseParameterControls has to run before CreateDialog or Open, since the
// first show binds entries to windows and makes the markers. After that a test has two ways in:
// Entry writes a field directly and touches no window, so Colours must then ask for the painting,
// while SetParameterStatusByIndex updates the windows at once. Command feeds focus and edit
// notifications to the message map and tells whether they were taken.
class StatusControlsTest : public FrameFixture {
protected:
    // The six fixed entries, then four parameters on the dialog's own controls (the field with a unit).
    void UseParameterControls(ULONG classFlags = 0)
    {
        ULONG count = 0;
        std::unique_ptr<SParamEntry[]> fixed(GetDefaultParameterMap(&count, true));
        // One slot more than kEntryCount stays in its default state behind the last entry.
        auto table = std::make_unique<SParamEntry[]>(kEntryCount + 1);
        for (ULONG i = 0; i < count; ++i)
            table[i] = fixed[i];
        // Marker 1 asks for a marker beside the control and 0 for none. Unit is the dialog item
        // that is shown and hidden together with the control, or 0.
        const auto entry = [classFlags](ULONG id, const wchar_t* name, WORD control, INT marker, INT unit) {
            return SParamEntry(id, name, 1, control, L"%s", VQFDT_PS_NEW_ENTRY, classFlags, nullptr, nullptr, marker,
                               VQFDT_PS_MASK_ALL, 0, unit);
        };
        table[kLevelIndex] = entry(kLevelId, L"Level", CTestFrameControl::kEditId, 1, CTestFrameControl::kUnitId);
        table[kModeIndex] = entry(kModeId, L"Mode", CTestFrameControl::kComboId, 1, 0);
        table[kListIndex] = entry(kListParamId, L"List", CTestFrameControl::kListId, 0, 0);
        table[kTextIndex] = entry(kTextId, L"Text", CTestFrameControl::kStaticId, 1, 0);
        table[kProgressIndex] = entry(kTextId + 1, L"Fill", CTestFrameControl::kProgressId, 1, 0);
        // The control takes over the table. Later access goes through Entry.
        m_control->SetParamMapForTest(std::move(table), kEntryCount);
    }

    // A reference into the live map: writing ulStatus here changes what the next colour message or
    // command sees, without the window updates of SetParameterStatusByIndex.
    SParamEntry& Entry(ULONG index) { return m_control->GetParamMap()[index]; }
    HWND Dialog() { return m_control->m_hWnd; }

    // A command as the dialog gets it; true when a map took it.
    bool Command(WORD id, WORD code)
    {
        // Calls the message map directly, because SendMessage would hand back only the LRESULT and
        // not whether a handler took the command.
        LRESULT result = 0;
        return m_control->ProcessWindowMessage(Dialog(), WM_COMMAND, MAKEWPARAM(id, code),
                                               reinterpret_cast<LPARAM>(Item(id)), result, 0) != FALSE;
    }

    // CLR_INVALID in text or background means that the dialog left that colour of the device
    // context as it was.
    struct Painted {
        COLORREF text = CLR_INVALID;
        COLORREF background = CLR_INVALID;
        COLORREF brush = CLR_INVALID;  // CLR_INVALID: no brush handed out
    };
    // The colours the dialog chooses for a window, asked with a colour message on a fresh device context.
    Painted Colours(UINT message, HWND window)
    {
        // A marker colour put into the context before asking. What still has it afterwards was not
        // set by the dialog, and none of the expected colours may be equal to it.
        constexpr COLORREF kUntouched = 0x00123456;
        HDC dc = ::GetDC(window);
        ::SetTextColor(dc, kUntouched);
        ::SetBkColor(dc, kUntouched);
        // The same message a control sends to its parent before it paints, with the context in
        // wParam and the control in lParam. The answer is the brush for the background.
        const LRESULT brush = ::SendMessage(Dialog(), message, reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(window));
        Painted painted;
        if (::GetTextColor(dc) != kUntouched)
            painted.text = ::GetTextColor(dc);
        if (::GetBkColor(dc) != kUntouched)
            painted.background = ::GetBkColor(dc);
        // Default handling of a colour message may return a brush too, so only the dialog's own
        // background brush counts as one handed out.
        if (brush != 0 && reinterpret_cast<HBRUSH>(brush) == m_control->GetBackgroundBrush())
            painted.brush = ::GetBrushColor(reinterpret_cast<HBRUSH>(brush));
        ::ReleaseDC(window, dc);
        return painted;
    }

    static std::wstring Text(HWND window)
    {
        wchar_t text[64] = {};
        ::GetWindowText(window, text, 64);
        return text;
    }

    // Markers are static windows directly under the dialog, so a second set of them would raise
    // this count.
    size_t StaticChildren()
    {
        size_t count = 0;
        for (HWND child = ::GetWindow(Dialog(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[32] = {};
            ::GetClassName(child, className, 32);
            count += std::wstring(className) == L"Static" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(StatusControlsTest, TheFirstShowFindsTheControlsAndMakesTheMarkersOnce)
{
    UseParameterControls();
    CreateDialog();
    EXPECT_EQ(Entry(kLevelIndex).hWndControl, Item(CTestFrameControl::kEditId));
    EXPECT_EQ(Entry(kListIndex).hWndControl, Item(CTestFrameControl::kListId));
    EXPECT_EQ(Entry(0).hWndControl, nullptr);  // no control id
    EXPECT_EQ(Entry(kListIndex).hWndMarker, nullptr);  // no marker flag

    HWND edit = Item(CTestFrameControl::kEditId);
    HWND marker = Entry(kLevelIndex).hWndMarker;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(::GetParent(marker), Dialog());
    EXPECT_TRUE(::IsWindowVisible(marker));
    // The marker is sized by the font of its field. With a text height of 16 it is 16 high and 8
    // wide, starts 4 pixels right of the field and is centred on it: a field from 100 to 120 gives
    // a top of 110 - 8 = 102.
    TEXTMETRIC metrics{};
    HDC dc = ::GetDC(edit);
    ::GetTextMetrics(dc, &metrics);
    ::ReleaseDC(edit, dc);
    // With a height of 0 the size checks below would hold even for a marker without any area.
    ASSERT_GT(metrics.tmHeight, 0);
    RECT field{};
    RECT sign{};
    ::GetWindowRect(edit, &field);
    ::GetWindowRect(marker, &sign);
    EXPECT_EQ(sign.bottom - sign.top, metrics.tmHeight);
    EXPECT_EQ(sign.right - sign.left, metrics.tmHeight / 2);
    EXPECT_EQ(sign.left, field.right + metrics.tmHeight / 4);
    EXPECT_EQ(sign.top, (field.top + field.bottom) / 2 - metrics.tmHeight / 2);

    // A second show makes no second set.
    const size_t statics = StaticChildren();
    ::ShowWindow(Dialog(), SW_HIDE);
    ::ShowWindow(Dialog(), SW_SHOW);
    // Hiding and showing the dialog runs the show handling again. The same count and the same
    // handle prove that the existing markers are kept.
    EXPECT_EQ(StaticChildren(), statics);
    EXPECT_EQ(Entry(kLevelIndex).hWndMarker, marker);
}

// Status and class go in, the colours of the field and its marker come out. The value -1 can serve
// as a switch because system colour indices start at 0.
struct ColourCase {
    ULONG status;
    ULONG classFlags;
    int text;        // system colour, or -1 for a literal in literalText
    COLORREF literalText;
    int background;  // system colour
    const wchar_t* marker;
    int markerSystem;  // system colour, or -1 for a literal in markerLiteral
    COLORREF markerLiteral;
};

TEST_F(StatusControlsTest, EachStatusCodeAndClassHasItsColours)
{
    // A COLORREF holds its bytes as blue, green, red from high to low, so 0x0000FF is red and
    // 0xFF0000 is blue.
    constexpr COLORREF kRed = 0x0000FF;
    constexpr COLORREF kBlue = 0xFF0000;
    // Bit 1 makes the value writable and gives the window background, bit 2 marks it as changed
    // (blue "*") and bit 4 as invalid (red "!"). Invalid wins over changed, so 6 and 7 show "!".
    // Without bit 1 the field keeps its normal text colour and just the marker is coloured. Higher
    // bits play no part here: 0x413 has the low bits 3 and gives the row of 3.
    const ColourCase cases[] = {
        {0, 0, COLOR_WINDOWTEXT, 0, COLOR_BTNFACE, L"", COLOR_GRAYTEXT, 0},
        {4, 0, COLOR_WINDOWTEXT, 0, COLOR_BTNFACE, L"!", -1, kRed},
        {2, 0, COLOR_WINDOWTEXT, 0, COLOR_BTNFACE, L"*", -1, kBlue},
        {6, 0, COLOR_WINDOWTEXT, 0, COLOR_BTNFACE, L"!", -1, kRed},
        {1, 0, COLOR_WINDOWTEXT, 0, COLOR_WINDOW, L"", COLOR_WINDOWTEXT, 0},
        {5, 0, -1, kRed, COLOR_WINDOW, L"!", -1, kRed},
        {3, 0, -1, kBlue, COLOR_WINDOW, L"*", -1, kBlue},
        {7, 0, -1, kRed, COLOR_WINDOW, L"!", -1, kRed},
        // Only the three low bits choose the row.
        {0x413, 0, -1, kBlue, COLOR_WINDOW, L"*", -1, kBlue},
        // Class flags: button-face background, button text, highlight text.
        {1, 0x1, COLOR_WINDOWTEXT, 0, COLOR_BTNFACE, L"", COLOR_WINDOWTEXT, 0},
        {0, 0x2, COLOR_BTNTEXT, 0, COLOR_BTNFACE, L"", COLOR_GRAYTEXT, 0},
        {1, 0x2, COLOR_BTNTEXT, 0, COLOR_WINDOW, L"", COLOR_BTNTEXT, 0},
        {1, 0x8, COLOR_HIGHLIGHT, 0, COLOR_WINDOW, L"", COLOR_HIGHLIGHT, 0},
    };
    UseParameterControls();
    CreateDialog();
    HWND edit = Item(CTestFrameControl::kEditId);
    HWND marker = Entry(kLevelIndex).hWndMarker;
    ASSERT_NE(marker, nullptr);
    for (const ColourCase& c : cases) {
        // Written directly, so nothing is repainted yet. The colour messages below make the dialog
        // work out the row.
        Entry(kLevelIndex).ulStatus = c.status;
        Entry(kLevelIndex).ulClass = c.classFlags;
        const COLORREF text = c.text == -1 ? c.literalText : ::GetSysColor(c.text);
        const COLORREF background = ::GetSysColor(c.background);
        const COLORREF markerColour = c.markerSystem == -1 ? c.markerLiteral : ::GetSysColor(c.markerSystem);
        const Painted field = Colours(WM_CTLCOLOREDIT, edit);
        EXPECT_EQ(field.text, text) << std::hex << "status " << c.status << " class " << c.classFlags;
        EXPECT_EQ(field.background, background) << std::hex << "status " << c.status << " class " << c.classFlags;
        EXPECT_EQ(field.brush, background) << std::hex << "status " << c.status << " class " << c.classFlags;

        // The dialog also sets the marker's sign while it answers this message, so the text can be
        // read only after it.
        const Painted sign = Colours(WM_CTLCOLORSTATIC, marker);
        EXPECT_EQ(Text(marker), c.marker) << std::hex << "status " << c.status;
        EXPECT_EQ(sign.text, markerColour) << std::hex << "status " << c.status << " class " << c.classFlags;
        // The marker stands on the dialog and not in the field, so its background stays the button
        // face even when the field has the window colour.
        EXPECT_EQ(sign.background, ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(sign.brush, ::GetSysColor(COLOR_BTNFACE));
    }
}

TEST_F(StatusControlsTest, DefaultColouredEntriesAndOtherWindowsAreLeftAlone)
{
    UseParameterControls(VQFDT_PC_DEFAULT_COLOURS);
    CreateDialog();
    // The low bits are 5, which would give red on the window background if the entry did not ask
    // for default colours.
    Entry(kLevelIndex).ulStatus = 0x75;
    HWND edit = Item(CTestFrameControl::kEditId);
    const Painted field = Colours(WM_CTLCOLOREDIT, edit);
    EXPECT_EQ(field.text, CLR_INVALID);
    EXPECT_EQ(field.brush, CLR_INVALID);
    // The marker still shows its sign.
    const Painted sign = Colours(WM_CTLCOLORSTATIC, Entry(kLevelIndex).hWndMarker);
    EXPECT_EQ(Text(Entry(kLevelIndex).hWndMarker), L"!");
    EXPECT_EQ(sign.text, CLR_INVALID);

    // The Help button is neither the control nor the marker of an entry, so the dialog must choose
    // no colours for it.
    const Painted button = Colours(WM_CTLCOLORSTATIC, Item(CTestFrameControl::kHelpId));
    EXPECT_EQ(button.text, CLR_INVALID);
    EXPECT_EQ(button.brush, CLR_INVALID);
}

TEST_F(StatusControlsTest, AnOnlineValueNotReadYetShowsTheQuestionMark)
{
    struct Case {
        LONG dialogType;
        ULONG classFlags;
        ULONG status;
        const wchar_t* marker;
        COLORREF colour;
    };
    const COLORREF normal = ::GetSysColor(COLOR_WINDOWTEXT);
    // Bit 0x400 stands for a value not read yet, and it shows "?" only for a value that comes from
    // the device. In an online dialog that is the case without a class flag, while in a mixed one
    // the class of the entry decides. A changed or invalid value keeps its own sign, so 0x403
    // shows "*" and 0x405 shows "!", and bit 8 hides the question mark along with the control.
    const Case cases[] = {
        {VQFDT_DLG_ONLINE, 0, 0x401, L"?", 0x007FFF},
        {VQFDT_DLG_OFFLINE, 0, 0x401, L"", normal},
        {VQFDT_DLG_MIXED, VQFDT_PC_ONLINE, 0x401, L"?", 0x007FFF},
        {VQFDT_DLG_MIXED, VQFDT_PC_OFFLINE, 0x401, L"", normal},
        {VQFDT_DLG_ONLINE, 0, 0x403, L"*", 0xFF0000},   // an edit wins
        {VQFDT_DLG_ONLINE, 0, 0x405, L"!", 0x0000FF},
        {VQFDT_DLG_ONLINE, 0, 0x409, L"", normal},       // hidden
    };
    UseParameterControls();
    CreateDialog();
    HWND marker = Entry(kLevelIndex).hWndMarker;
    for (const Case& c : cases) {
        Toolkit().SetDialogType(c.dialogType);
        Entry(kLevelIndex).ulClass = c.classFlags;
        Entry(kLevelIndex).ulStatus = c.status;
        // Asking for the marker's colours is what puts the sign on it, so the text check has to
        // come second.
        const Painted sign = Colours(WM_CTLCOLORSTATIC, marker);
        EXPECT_EQ(Text(marker), c.marker) << "type " << c.dialogType << std::hex << " status " << c.status;
        EXPECT_EQ(sign.text, c.colour) << "type " << c.dialogType << std::hex << " status " << c.status;
    }
}

TEST_F(StatusControlsTest, AStaticControlsMarkerFollowsTheControlsState)
{
    UseParameterControls();
    CreateDialog();
    HWND text = Item(CTestFrameControl::kStaticId);
    HWND marker = Entry(kTextIndex).hWndMarker;
    ASSERT_NE(marker, nullptr);
    // The question mark below needs an online dialog, as the class flags of these entries are 0.
    Toolkit().SetDialogType(VQFDT_DLG_ONLINE);

    // Disabled and not read yet: the marker stays on to show "?".
    ::EnableWindow(text, FALSE);
    ::EnableWindow(marker, FALSE);
    Entry(kTextIndex).ulStatus = 0x400;
    // The marker is enabled or disabled while the dialog answers the colour message of its static
    // control, so this call must come before the look at the marker. A disabled static gets no
    // brush and keeps the system's grey.
    EXPECT_EQ(Colours(WM_CTLCOLORSTATIC, text).brush, CLR_INVALID);
    EXPECT_TRUE(::IsWindowEnabled(marker));
    // Disabled otherwise: the marker goes grey with it.
    Entry(kTextIndex).ulStatus = 0x10;
    EXPECT_EQ(Colours(WM_CTLCOLORSTATIC, text).brush, CLR_INVALID);
    EXPECT_FALSE(::IsWindowEnabled(marker));
    // Enabled: coloured by its row, the brush selected into the context.
    ::EnableWindow(text, TRUE);
    // Low bits 4: invalid but not writable, so the text itself stays in the normal colour on the
    // button face.
    Entry(kTextIndex).ulStatus = 0x14;
    const Painted painted = Colours(WM_CTLCOLORSTATIC, text);
    EXPECT_TRUE(::IsWindowEnabled(marker));
    EXPECT_EQ(painted.text, ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(painted.brush, ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(StatusControlsTest, AProgressBarsColoursFollowItsMarkersRow)
{
    UseParameterControls(VQFDT_PC_HIGHLIGHT);
    CreateDialog();
    HWND bar = Item(CTestFrameControl::kProgressId);
    HWND marker = Entry(kProgressIndex).hWndMarker;
    ASSERT_NE(marker, nullptr);
    // The low bits are 3, writable and changed. The bar gets the blue of the "*" sign, which wins
    // over the highlight class set for all entries here.
    Entry(kProgressIndex).ulStatus = 0x13;
    // The bar's colours are set while the dialog answers for its marker, so the marker must be
    // asked before the bar is read.
    const Painted sign = Colours(WM_CTLCOLORSTATIC, marker);
    EXPECT_EQ(Text(marker), L"*");
    EXPECT_EQ(sign.brush, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(static_cast<COLORREF>(::SendMessage(bar, PBM_GETBARCOLOR, 0, 0)), 0xFF0000u);
    EXPECT_EQ(static_cast<COLORREF>(::SendMessage(bar, PBM_GETBKCOLOR, 0, 0)), ::GetSysColor(COLOR_WINDOW));

    // A disabled marker stays disabled and leaves the bar's colours as they are.
    ::EnableWindow(marker, FALSE);
    // This status has the low bits 5 and would turn the bar red. The bar must still be blue
    // afterwards, because a disabled marker ends the work early.
    Entry(kProgressIndex).ulStatus = 0x15;
    EXPECT_EQ(Colours(WM_CTLCOLORSTATIC, marker).brush, CLR_INVALID);
    EXPECT_FALSE(::IsWindowEnabled(marker));
    EXPECT_EQ(static_cast<COLORREF>(::SendMessage(bar, PBM_GETBARCOLOR, 0, 0)), 0xFF0000u);
}

TEST_F(StatusControlsTest, StatusWordsShowHideEnableAndDisableTheControls)
{
    UseParameterControls();
    CreateDialog();
    HWND edit = Item(CTestFrameControl::kEditId);
    HWND unit = Item(CTestFrameControl::kUnitId);
    HWND list = Item(CTestFrameControl::kListId);

    // 0x79 is 0x71 with bit 8 added, the bit that hides. The unit field has no entry of its own
    // and must follow the edit field both ways.
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kLevelIndex, 0x79), S_OK);
    EXPECT_FALSE(::IsWindowVisible(edit));
    EXPECT_FALSE(::IsWindowVisible(unit));
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kLevelIndex, 0x71), S_OK);
    EXPECT_TRUE(::IsWindowVisible(edit));
    EXPECT_TRUE(::IsWindowVisible(unit));

    // Without bit 1 the value is not writable. A list box has no read-only state, so it is
    // disabled instead.
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kListIndex, 0x70), S_OK);
    EXPECT_FALSE(::IsWindowEnabled(list));
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kListIndex, 0x71), S_OK);
    EXPECT_TRUE(::IsWindowEnabled(list));
}

TEST_F(StatusControlsTest, ReadOnlyTextStaysEnabledAndAComboBoxsFieldFollowsTheBox)
{
    UseParameterControls();
    CreateDialog();
    HWND edit = Item(CTestFrameControl::kEditId);
    HWND combo = Item(CTestFrameControl::kComboId);
    // The first child of this combo box is its text field, a window with a state of its own.
    HWND comboField = ::GetWindow(combo, GW_CHILD);
    ASSERT_NE(comboField, nullptr);
    const auto readOnly = [](HWND window) { return (::GetWindowLong(window, GWL_STYLE) & ES_READONLY) != 0; };

    // Read-only by style and not disabled, so the text can still be selected and copied.
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kLevelIndex, 0x70), S_OK);
    EXPECT_TRUE(::IsWindowEnabled(edit));
    EXPECT_TRUE(readOnly(edit));
    // The read-only field paints as a static, in the colours of its row.
    COLORREF text = 0;
    COLORREF background = 0;
    // Looks at the colours of the real painting, not at a colour message sent by the test. A
    // read-only edit field asks its parent with WM_CTLCOLORSTATIC, so the static path has to know
    // its entry as well.
    ASSERT_TRUE(::GetLastPaintColors(edit, &text, &background, nullptr));
    EXPECT_EQ(text, ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(background, ::GetSysColor(COLOR_BTNFACE));

    // Low bits 5: the field becomes writable again, and as the value is invalid it is painted red
    // on the window colour.
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kLevelIndex, 0x75), S_OK);
    EXPECT_TRUE(::IsWindowEnabled(edit));
    EXPECT_FALSE(readOnly(edit));
    ASSERT_TRUE(::GetLastPaintColors(edit, &text, &background, nullptr));
    EXPECT_EQ(text, 0x0000FFu);
    EXPECT_EQ(background, ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Text(Entry(kLevelIndex).hWndMarker), L"!");

    // The box is disabled so that its list cannot be opened, while its text field is kept enabled
    // and made read-only like a plain edit field. Both must be undone when bit 1 returns.
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kModeIndex, 0x70), S_OK);
    EXPECT_FALSE(::IsWindowEnabled(combo));
    EXPECT_TRUE(::IsWindowEnabled(comboField));
    EXPECT_TRUE(readOnly(comboField));
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kModeIndex, 0x71), S_OK);
    EXPECT_TRUE(::IsWindowEnabled(combo));
    EXPECT_FALSE(readOnly(comboField));
}

TEST_F(StatusControlsTest, TheFocusSavesTheControlsValueAndStatus)
{
    UseParameterControls();
    CreateDialog();
    ::SetWindowText(Item(CTestFrameControl::kEditId), L"12.5");
    HWND combo = Item(CTestFrameControl::kComboId);
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Off"));
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"On"));
    ::SendMessage(combo, CB_SETCURSEL, 1, 0);
    Entry(kLevelIndex).ulStatus = 0x73;
    Entry(kModeIndex).ulStatus = 0x75;

    // The value and status are saved when the focus arrives, so that they can later be set against
    // what the user leaves behind.
    EXPECT_TRUE(Command(CTestFrameControl::kEditId, EN_SETFOCUS));
    ASSERT_EQ(Toolkit().GetFocusValue().vt, VT_BSTR);
    EXPECT_EQ(std::wstring(Toolkit().GetFocusValue().bstrVal), L"12.5");
    EXPECT_EQ(Toolkit().GetFocusStatus(), 0x73u);

    // A combo box saves the index of its selection and not the text: "On" was added second and
    // selected, which gives 1.
    EXPECT_TRUE(Command(CTestFrameControl::kComboId, CBN_SETFOCUS));
    ASSERT_EQ(Toolkit().GetFocusValue().vt, VT_I4);
    EXPECT_EQ(Toolkit().GetFocusValue().lVal, 1);
    EXPECT_EQ(Toolkit().GetFocusStatus(), 0x75u);

    // A field of no parameter: nothing saved.
    EXPECT_TRUE(Command(CTestFrameControl::kUnitId, EN_SETFOCUS));
    // The value is still a string, but a status of 0 shows that no entry was found for the field.
    EXPECT_EQ(Toolkit().GetFocusValue().vt, VT_BSTR);
    EXPECT_EQ(Toolkit().GetFocusStatus(), 0u);
    EXPECT_TRUE(Command(CTestFrameControl::kListId, LBN_SETFOCUS));
    // The empty value proves that the string saved for the field before does not linger.
    EXPECT_EQ(Toolkit().GetFocusValue().vt, VT_EMPTY);
}

TEST_F(StatusControlsTest, FocusLossWritesOnlyInADialogThatAsksForIt)
{
    struct Case {
        LONG dialogType;
        ULONG classFlags;
        ULONG handling;
        ULONG status;
        const wchar_t* write;  // the write the focus loss asks for; null: none
    };
    // A write needs the write-on-focus-loss bit in the dialog type and a status that is writable,
    // changed and not invalid. 0x73 has the low bits 3 and passes, while 0x71 lacks the change,
    // 0x77 is invalid and 0x72 is not writable. Where the value goes depends on the type and on
    // the parameter's handling: online with handling 1 writes to the device, but with handling 0
    // to the data set. In a mixed dialog the class of the entry chooses the side.
    const Case cases[] = {
        {VQFDT_DLG_OFFLINE, 0, 0, 0x73, nullptr},
        {VQFDT_DLG_ONLINE, 0, 1, 0x73, nullptr},
        {VQFDT_DLG_OFFLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 0, 1, 0x73, L"SetParamToDataSet 1028"},
        {VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 0, 1, 0x73, L"WriteParamToDevice 1028"},
        {VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 0, 0, 0x73, L"SetParamToDataSet 1028"},
        {VQFDT_DLG_MIXED | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, VQFDT_PC_OFFLINE, 0x100, 0x73, L"SetParamToDataSet 1028"},
        {VQFDT_DLG_MIXED | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, VQFDT_PC_ONLINE, 0x200, 0x73, L"WriteParamToDevice 1028"},
        {VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 0, 1, 0x71, nullptr},  // not changed
        {VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 0, 1, 0x77, nullptr},  // invalid
        {VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS, 0, 1, 0x72, nullptr},  // read-only
    };
    DeviceModel device = FrameTestDevice();
    SimParameter level;
    level.id = kLevelId;
    level.name = L"Level";
    level.type = VT_R4;
    // All four stored values start out equal, so no difference between them can influence the
    // result.
    level.dataSetValue = level.deviceValue = level.onlineValue = level.storedValue = CComVariant(2.5f);
    device.parameters.push_back(level);
    // The same parameter again under two more ids, now with handling 1. The combo box and the list
    // box need them at the end of the test.
    for (ULONG id : {kModeId, kListParamId}) {
        level.id = id;
        level.handling = 1;
        device.parameters.push_back(level);
    }
    ASSERT_EQ(m_dtm->LoadDevice(device), S_OK);
    UseParameterControls();
    Open();
    // The edit field is sent the focus-loss code of all three kinds of control, and the outcome
    // must be the same for each.
    const WORD codes[] = {EN_KILLFOCUS, CBN_KILLFOCUS, LBN_KILLFOCUS};
    for (const Case& c : cases) {
        for (WORD code : codes) {
            // Everything a case depends on is set again for each code, since a write or a check
            // may have changed the status in the round before.
            Toolkit().SetDialogType(c.dialogType);
            Entry(kLevelIndex).ulClass = c.classFlags;
            Entry(kLevelIndex).ulStatus = c.status;
            m_dtm->Device().FindParameter(kLevelId)->handling = c.handling;
            m_control->m_calls.clear();
            // The command counts as taken even when the case expects no write.
            EXPECT_TRUE(Command(CTestFrameControl::kEditId, code)) << "type " << c.dialogType;
            const std::vector<std::wstring> expected =
                c.write ? std::vector<std::wstring>{c.write} : std::vector<std::wstring>{};
            EXPECT_EQ(m_control->m_calls, expected) << "type " << c.dialogType << std::hex << " status " << c.status
                                                    << " code " << code;
        }
    }
    // Codes 4 and 5 are told apart by the control's class: a list box that gets the focus writes nothing,
    // typing into a combo box is an edit.
    Entry(kLevelIndex).ulStatus = 0x73;
    Entry(kModeIndex).ulStatus = 0x73;
    Entry(kListIndex).ulStatus = 0x73;
    m_control->m_calls.clear();
    // LBN_SETFOCUS and CBN_KILLFOCUS are both 4. Going by the number alone would turn this arrival
    // of the focus into a write.
    EXPECT_TRUE(Command(CTestFrameControl::kListId, LBN_SETFOCUS));
    EXPECT_TRUE(m_control->m_calls.empty());
    Toolkit().EnableApplyButton(FALSE);
    // CBN_EDITCHANGE and LBN_KILLFOCUS are both 5. From a combo box it must enable Apply and write
    // nothing.
    EXPECT_TRUE(Command(CTestFrameControl::kComboId, CBN_EDITCHANGE));
    EXPECT_TRUE(m_control->m_calls.empty());
    EXPECT_TRUE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
    // Put back after the edit above, which may have changed the status, so that the focus loss
    // finds a changed and valid value.
    Entry(kModeIndex).ulStatus = 0x73;
    EXPECT_TRUE(Command(CTestFrameControl::kComboId, CBN_KILLFOCUS));
    EXPECT_TRUE(Command(CTestFrameControl::kListId, LBN_KILLFOCUS));
    // The dialog type is still that of the last case, online with write on focus loss, and both
    // parameters have handling 1, so both values go to the device.
    EXPECT_EQ(m_control->m_calls, (std::vector<std::wstring>{L"WriteParamToDevice 1029", L"WriteParamToDevice 1030"}));

    // A focus loss of a control that shows no parameter goes on unhandled.
    Toolkit().SetDialogType(VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS);
    // The unit field belongs to the Level entry but is not its control, so its focus loss finds no
    // entry.
    EXPECT_FALSE(Command(CTestFrameControl::kUnitId, EN_KILLFOCUS));
    // A button's focus loss is taken and does nothing.
    m_control->m_calls.clear();
    EXPECT_TRUE(Command(CTestFrameControl::kHelpId, BN_KILLFOCUS));
    EXPECT_TRUE(m_control->m_calls.empty());
}

TEST_F(StatusControlsTest, EditsAndFocusLossesReachOnlyTheEntryOfTheirDialogItemInEveryDialogType)
{
    DeviceModel device = FrameTestDevice();
    for (ULONG id : {kLevelId, kModeId, kListParamId, kTextId}) {
        SimParameter parameter;
        parameter.id = id;
        parameter.name = L"p" + std::to_wstring(id);
        parameter.type = VT_R4;
        parameter.dataSetValue = parameter.deviceValue = parameter.onlineValue = parameter.storedValue =
            CComVariant(2.5f);
        parameter.handling = 1;
        device.parameters.push_back(parameter);
    }
    ASSERT_EQ(m_dtm->LoadDevice(device), S_OK);
    UseParameterControls();
    Open();
    // Entries as a page makes them after the first show, without a window of their own: a page display
    // reference whose low word is the number of a field of the dialog, an embedded control whose EDD id is
    // the Help button's, and one whose EDD id is the edit field's, ahead of the entry the field shows.
    constexpr INT kDisplayReference = 500001;
    // A WM_COMMAND carries just 16 bits of the item number. 500001 is 7 * 65536 + 41249, so a
    // field with the id 41249 looks like the reference once the upper part is cut off.
    constexpr WORD kLowWordOfReference = static_cast<WORD>(kDisplayReference);
    HWND lowWordField = ::CreateWindowEx(0, L"Edit", L"3.5", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, Dialog(),
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLowWordOfReference)), nullptr,
                                         nullptr);
    ASSERT_NE(lowWordField, nullptr);
    Entry(kModeIndex).nControlId = kDisplayReference;
    Entry(kModeIndex).hWndControl = nullptr;
    Entry(kListIndex).nControlId = CTestFrameControl::kHelpId;
    Entry(kListIndex).hWndControl = nullptr;
    // Level keeps the edit field's number but loses its window, and Text further down gets both. A
    // search that stops at the first matching number would find Level at index 6 before Text at
    // index 9.
    Entry(kLevelIndex).hWndControl = nullptr;
    Entry(kTextIndex).nControlId = CTestFrameControl::kEditId;
    Entry(kTextIndex).hWndControl = Item(CTestFrameControl::kEditId);
    ::SetWindowText(Item(CTestFrameControl::kEditId), L"4.5");

    // The parameter ids the DTM was asked about since the last look.
    const auto askedIds = [this] {
        std::vector<ULONG> ids;
        for (const DtmCall& call : m_dtm->Calls()) {
            CComVariant id;
            if (!call.arguments.empty() && SUCCEEDED(id.ChangeType(VT_UI4, &call.arguments[0])) && id.ulVal >= 1000)
                ids.push_back(id.ulVal);
        }
        m_dtm->ClearCalls();
        return ids;
    };
    const LONG dialogTypes[] = {
        VQFDT_DLG_OFFLINE,
        VQFDT_DLG_ONLINE,
        VQFDT_DLG_MIXED,
        VQFDT_DLG_OFFLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS,
        VQFDT_DLG_ONLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS,
        VQFDT_DLG_MIXED | VQFDT_DLG_WRITE_ON_FOCUS_LOSS,
    };
    for (LONG dialogType : dialogTypes) {
        SCOPED_TRACE(testing::Message() << "dialog type " << dialogType);
        Toolkit().SetDialogType(dialogType);
        // Changed and valid, the state in which a focus loss would write. An entry reached by
        // mistake would therefore show up in m_calls.
        for (ULONG index : {kLevelIndex, kModeIndex, kListIndex})
            Entry(index).ulStatus = 0x73;
        Toolkit().EnableApplyButton(FALSE);
        Toolkit().SetDirty(FALSE);
        m_control->m_calls.clear();
        // Throws away the calls caused by the preparation above.
        askedIds();

        // Neither the Help button nor the field with the reference's low word names an entry.
        for (WORD item : {WORD{CTestFrameControl::kHelpId}, kLowWordOfReference}) {
            for (WORD code : {WORD{EN_CHANGE}, WORD{EN_KILLFOCUS}}) {
                EXPECT_FALSE(Command(item, code)) << "item " << item << " code " << code;
                // Starts as TRUE, so the FALSE expected below must have been written by the
                // handler. The handlers are called directly as well, because the command above may
                // already be turned away before it gets to them.
                BOOL handled = TRUE;
                if (code == EN_CHANGE)
                    Toolkit().OnChangeParam(code, item, Item(item), handled);
                else
                    Toolkit().OnKillFocusParam(code, item, Item(item), handled);
                EXPECT_FALSE(handled) << "item " << item << " code " << code;
            }
        }
        EXPECT_TRUE(askedIds().empty());
        EXPECT_TRUE(m_control->m_calls.empty());
        EXPECT_FALSE(Toolkit().IsDirty());
        EXPECT_FALSE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));

        // The edit field's own entry is the one validated and written, never the embedded control's that
        // shares its number.
        EXPECT_TRUE(Command(CTestFrameControl::kEditId, EN_CHANGE));
        const std::vector<ULONG> asked = askedIds();
        // Without this check the loop below would also pass if the edit had asked the DTM nothing
        // at all.
        EXPECT_FALSE(asked.empty());
        for (ULONG id : asked)
            EXPECT_EQ(id, kTextId);
        // The edit has just been validated and may have left another status. The focus loss needs
        // 0x73 again to have something to write.
        Entry(kTextIndex).ulStatus = 0x73;
        EXPECT_TRUE(Command(CTestFrameControl::kEditId, EN_KILLFOCUS));
        if ((dialogType & VQFDT_DLG_WRITE_ON_FOCUS_LOSS) != 0) {
            ASSERT_EQ(m_control->m_calls.size(), 1u);
            // Only the id is compared, since the name of the write depends on the dialog type.
            EXPECT_NE(m_control->m_calls[0].find(L" " + std::to_wstring(kTextId)), std::wstring::npos)
                << m_control->m_calls[0];
        } else {
            EXPECT_TRUE(m_control->m_calls.empty());
        }
        for (ULONG id : askedIds())
            EXPECT_EQ(id, kTextId);
        // The three entries without a window must come through the edit and the focus loss with
        // their status unchanged.
        for (ULONG index : {kLevelIndex, kModeIndex, kListIndex})
            EXPECT_EQ(Entry(index).ulStatus, 0x73u) << index;
    }
    ::DestroyWindow(lowWordField);
}

TEST_F(StatusControlsTest, NumbersThatNameNoDialogItemNeverReachTheDialogsControls)
{
    UseParameterControls();
    CreateDialog();
    // Entries made after the first show, as a page's are: a display reference and an embedded control
    // whose id is the Help button's.
    Entry(kModeIndex).nControlId = 500001;
    Entry(kModeIndex).hWndControl = nullptr;
    Entry(kListIndex).nControlId = CTestFrameControl::kHelpId;
    Entry(kListIndex).hWndControl = nullptr;
    // Again a changed and valid value, so a match by number alone would lead to a write for the
    // Help button's focus loss below.
    Entry(kListIndex).ulStatus = 0x73;
    Toolkit().EnableApplyButton(FALSE);

    EXPECT_FALSE(Command(CTestFrameControl::kHelpId, BN_CLICKED));
    EXPECT_FALSE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
    EXPECT_FALSE(Toolkit().IsDirty());
    // The focus loss is tried in a type that does write, or the empty call list would prove
    // nothing.
    Toolkit().SetDialogType(VQFDT_DLG_OFFLINE | VQFDT_DLG_WRITE_ON_FOCUS_LOSS);
    m_control->m_calls.clear();
    EXPECT_FALSE(Command(CTestFrameControl::kHelpId, EN_KILLFOCUS));
    EXPECT_TRUE(m_control->m_calls.empty());

    // Status updates leave the Help button alone.
    EXPECT_EQ(Toolkit().SetParameterStatusByIndex(kListIndex, 0x78), S_OK);
    EXPECT_TRUE(::IsWindowVisible(Item(CTestFrameControl::kHelpId)));
    EXPECT_TRUE(::IsWindowEnabled(Item(CTestFrameControl::kHelpId)));

    // The invalid values are found, but the focus stays where it is.
    HWND tree = Item(CTestFrameControl::kTreeId);
    ::SetFocus(tree);
    for (ULONG index : {kModeIndex, kListIndex}) {
        // Both go back to valid first, so that exactly one of the two entries is invalid in each
        // round.
        Entry(kModeIndex).ulStatus = 0x71;
        Entry(kListIndex).ulStatus = 0x71;
        Entry(index).ulStatus = 0x75;
        // E_FAIL reports that an invalid value was found. It does not mean that a field could be
        // focused, as these entries have no window.
        EXPECT_EQ(Toolkit().SelectInvalidParam(), E_FAIL);
        EXPECT_EQ(::GetFocus(), tree);
    }

    // A parameter on a dialog item takes the focus with its whole text selected.
    Entry(kListIndex).ulStatus = 0x71;
    Entry(kLevelIndex).ulStatus = 0x75;
    HWND edit = Item(CTestFrameControl::kEditId);
    ::SetWindowText(edit, L"12.5");
    EXPECT_EQ(Toolkit().SelectInvalidParam(), E_FAIL);
    EXPECT_EQ(::GetFocus(), edit);
    // Starting values that the answer cannot have, because "12.5" has four characters. The whole
    // text selected reads 0 to 4.
    DWORD start = 9;
    DWORD end = 9;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);

    // An edit of it enables Apply.
    EXPECT_TRUE(Command(CTestFrameControl::kEditId, EN_CHANGE));
    // Apply was disabled near the start and has stayed so through the commands for the Help
    // button, so this edit is what enables it.
    EXPECT_TRUE(::IsWindowEnabled(Item(VQFDT_BUTTON_ID_APPLY)));
}

}  // namespace
