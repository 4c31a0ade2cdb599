/*
 * Gives each parameter's control and its marker static the colours and text that the entry's
 * status calls for. Showing the dialog fills the colour table, and the first show with a dialog
 * window also stores every entry's control handle and creates the markers. After that, a colour
 * message leads from its window to a Parameter Map entry, from the entry's status to a table row,
 * and from the row to system colours and the shared brush. Loops over the map end at the entry
 * whose name is null. The window handles must be stored first, because the handlers find entries
 * through them.
 */
#pragma once
// Status colours and markers: each parameter's dialog control is coloured by its status word, and a small
// static beside it shows "*" (changed), "!" (invalid) or "?" (an online value not read yet). The marker
// windows are made at the dialog's first show; the WM_CTLCOLOR* handlers apply the colour table and hand
// out the one background brush of the base.
#include <cwchar>
#include <iterator>

#include "VqFdtBaseActiveXImpl.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetColors()
{
    struct Row {
        ULONG code;
        const wchar_t* marker;
        COLORREF text;
        COLORREF background;
        COLORREF markerColor;
    };
    // The codes combine bits: 1 selects the window background instead of the face colour, 2 gives
    // "*", and 4 gives "!" and wins over 2. Code 6 (4 + 2) therefore shows "!" in red. The
    // control's own text changes colour only when bit 1 is set too: code 2 leaves it normal, code
    // 3 turns it blue.
    static constexpr Row kRows[] = {
        {0, L"", VQFDT_COLOR_NORMAL_TEXT, VQFDT_COLOR_FACE, VQFDT_COLOR_GRAY_TEXT},
        {4, L"!", VQFDT_COLOR_NORMAL_TEXT, VQFDT_COLOR_FACE, VQFDT_COLOR_RED},
        {2, L"*", VQFDT_COLOR_NORMAL_TEXT, VQFDT_COLOR_FACE, VQFDT_COLOR_BLUE},
        {6, L"!", VQFDT_COLOR_NORMAL_TEXT, VQFDT_COLOR_FACE, VQFDT_COLOR_RED},
        {1, L"", VQFDT_COLOR_NORMAL_TEXT, VQFDT_COLOR_WINDOW, VQFDT_COLOR_NORMAL_TEXT},
        {5, L"!", VQFDT_COLOR_RED, VQFDT_COLOR_WINDOW, VQFDT_COLOR_RED},
        {3, L"*", VQFDT_COLOR_BLUE, VQFDT_COLOR_WINDOW, VQFDT_COLOR_BLUE},
        {7, L"!", VQFDT_COLOR_RED, VQFDT_COLOR_WINDOW, VQFDT_COLOR_RED},
    };
    // The fill loop below has no bounds check of its own, so this keeps a longer table from
    // writing past m_colorRows.
    static_assert(std::size(kRows) <= kColorRoom);
    // Starting again at 0 lets each show refill the table instead of adding to it.
    m_nColorRows = 0;
    for (const Row& row : kRows)
        m_colorRows[m_nColorRows++] = SStatusColor{row.code, row.marker, row.text, row.background, row.markerColor};
    m_pszNotReadMarker = L"?";
    m_colorNotReadMarker = VQFDT_COLOR_NOT_READ;
    return S_OK;
}

template <class T>
COLORREF CvqFDT_BaseActiveXImpl<T>::TranslateColor(ULONG index, COLORREF value) const
{
    // An index outside the map counts as an entry without class flags and gets the plain window
    // colours.
    const ULONG classFlags = index < m_nParamCount ? m_pParamMap[index].ulClass : 0;
    switch (value) {
    case VQFDT_COLOR_NORMAL_TEXT:
        if ((classFlags & VQFDT_PC_HIGHLIGHT) != 0)
            return GetSysColor(COLOR_HIGHLIGHT);
        return GetSysColor((classFlags & VQFDT_PC_BUTTON_TEXT) != 0 ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
    case VQFDT_COLOR_GRAY_TEXT:
        return GetSysColor(COLOR_GRAYTEXT);
    case VQFDT_COLOR_WINDOW:
        return GetSysColor((classFlags & VQFDT_PC_BUTTON_FACE_BACKGROUND) != 0 ? COLOR_BTNFACE : COLOR_WINDOW);
    case VQFDT_COLOR_FACE:
        return GetSysColor(COLOR_BTNFACE);
    default:
        // Anything but the four symbolic values above is a real colour and passes unchanged, as
        // the red and blue of the table do.
        return value;
    }
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ChangeBrushColor(COLORREF color)
{
    // All controls share this one brush, so a colour handler sets it right before returning it.
    m_brushBackground.CreateSolidBrush(color);
    return S_OK;
}

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::StatusColorRow(ULONG status) const
{
    // Bits outside the mask do not affect the colours. The result is a row index, not a code: the
    // rows are not in numeric order, so code 6 is found in row 3.
    const ULONG code = status & VQFDT_STATUS_CODE_MASK;
    for (ULONG row = 0; row < m_nColorRows && row < kColorRoom; ++row) {
        if (m_colorRows[row].ulCode == code)
            return static_cast<LONG>(row);
    }
    return -1;
}

template <class T>
bool CvqFDT_BaseActiveXImpl<T>::IsOnlineEntry(const SParamEntry& entry) const
{
    // In an online dialog every entry counts as online; in a mixed one the entry's class flag
    // decides.
    return (m_lDialogType & VQFDT_DLG_ONLINE) != 0 ||
           ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (entry.ulClass & VQFDT_PC_ONLINE) != 0);
}

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::EntryOfControlWindow(HWND window, bool withContainers) const
{
    // Entries without a window hold null handles, so a null window must not reach the comparison.
    if (window == nullptr)
        return -1;
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        if (entry.hWndControl == nullptr)
            continue;
        // With containers allowed, a message from a window nested inside a control, such as the
        // edit field of a combo box, still finds the entry of the outer control. The first match
        // wins.
        if (entry.hWndControl == window ||
            (withContainers && (entry.ulClass & VQFDT_PC_CONTAINER) != 0 && ::IsChild(entry.hWndControl, window)))
            return static_cast<LONG>(i);
    }
    return -1;
}

template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::EntryOfMarkerWindow(HWND window) const
{
    if (window == nullptr)
        return -1;
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        if (m_pParamMap[i].hWndMarker == window)
            return static_cast<LONG>(i);
    }
    return -1;
}

// ---- Marker windows ----------------------------------------------------------------------------------------

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Others may watch the show as well.
    handled = FALSE;
    if (wParam == FALSE)
        return 0;
    // This runs on every show, and before the markers exist, because their first colour message
    // already looks up a row.
    SetColors();
    if (!m_bFirstShow)
        return 0;
    HWND dialog = Control().DialogWindow();
    // The first-show flag stays set here, so the next show tries again to create the markers.
    if (dialog == nullptr)
        return 0;
    CreateMarkerWindows(dialog);
    m_bFirstShow = 0;
    return 0;
}

template <class T>
void CvqFDT_BaseActiveXImpl<T>::CreateMarkerWindows(HWND dialog)
{
    // Screen position of the dialog's client area; subtracting it turns window rectangles into the
    // client coordinates a child window needs.
    POINT origin{0, 0};
    ::ClientToScreen(dialog, &origin);
    // Every entry gets its control handle, including those without a marker, since the colour
    // handlers look up all controls by it.
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        SParamEntry& entry = m_pParamMap[i];
        entry.hWndControl = entry.nControlId != 0 ? ::GetDlgItem(dialog, entry.nControlId) : nullptr;
    }
    const HFONT dialogFont = reinterpret_cast<HFONT>(::SendMessage(dialog, WM_GETFONT, 0, 0));
    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        SParamEntry& entry = m_pParamMap[i];
        if (entry.bMarker != 1 || entry.hWndControl == nullptr)
            continue;
        // The marker is as high as the control's text, half as wide, a quarter of that right of the control.
        TEXTMETRIC metrics{};
        if (HDC dc = ::GetDC(entry.hWndControl)) {
            ::GetTextMetrics(dc, &metrics);
            ::ReleaseDC(entry.hWndControl, dc);
        }
        // With a height of 16, a control whose right edge is at 200 and a dialog origin at 50, the
        // marker starts at 200 - 50 + 4 = 154 and is 8 wide. Its top is the control's middle less
        // 8, which centres it vertically.
        const LONG height = metrics.tmHeight;
        RECT control{};
        ::GetWindowRect(entry.hWndControl, &control);
        const int left = static_cast<int>(control.right - origin.x + height / 4);
        const int top = static_cast<int>((control.top + control.bottom) / 2 - origin.y - height / 2);
        // Created without WS_VISIBLE, so that it appears only once its font is set. As a child it
        // is destroyed together with the dialog.
        HWND marker = ::CreateWindowEx(0, L"Static", L"", WS_CHILD, left, top, static_cast<int>(height / 2),
                                       static_cast<int>(height), dialog, nullptr, nullptr, nullptr);
        if (marker == nullptr)
            continue;
        ::SendMessage(marker, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
        ::ShowWindow(marker, SW_SHOW);
        entry.hWndMarker = marker;
    }
}

// ---- Colour messages ---------------------------------------------------------------------------------------

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::ColorControl(const SParamEntry& entry, LONG row, HDC dc, BOOL& handled)
{
    handled = TRUE;
    // The index comes from the entry's address, so callers must pass an element of the map itself,
    // not a copy. They must also have ruled out row -1.
    const ULONG index = static_cast<ULONG>(&entry - m_pParamMap.get());
    const SStatusColor& colors = m_colorRows[static_cast<size_t>(row)];
    const COLORREF background = TranslateColor(index, colors.colorBackground);
    ::SetTextColor(dc, TranslateColor(index, colors.colorText));
    ::SetBkColor(dc, background);
    // The brush matches the text background; otherwise the text would stand in a box of another
    // colour.
    ChangeBrushColor(background);
    return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_brushBackground));
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    handled = TRUE;
    const LONG index = EntryOfControlWindow(reinterpret_cast<HWND>(lParam), true);
    if (index == -1)
        return 0;
    const SParamEntry& entry = m_pParamMap[index];
    // Disabled and read-only edit fields send WM_CTLCOLORSTATIC instead, so a control arriving
    // here may have its marker active.
    if (entry.hWndMarker != nullptr)
        ::EnableWindow(entry.hWndMarker, TRUE);
    if ((entry.ulClass & VQFDT_PC_DEFAULT_COLOURS) != 0) {
        handled = FALSE;
        return 0;
    }
    const LONG row = StatusColorRow(entry.ulStatus);
    if (row == -1)
        return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    return ColorControl(entry, row, reinterpret_cast<HDC>(wParam), handled);
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnCtlColorListBox(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    handled = TRUE;
    HWND window = reinterpret_cast<HWND>(lParam);
    const LONG index = EntryOfControlWindow(window, false);
    // A disabled list box greys its marker and gets no status colours. A window that is no mapped
    // control itself goes on to the edit handler, which searches the containers too.
    if (index != -1 && !::IsWindowEnabled(window)) {
        if (HWND marker = m_pParamMap[index].hWndMarker)
            ::EnableWindow(marker, FALSE);
        return 0;
    }
    return OnCtlColorEdit(message, wParam, lParam, handled);
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::ColorMarker(const SParamEntry& entry, LONG row, HDC dc, BOOL& handled)
{
    constexpr int kMarkerTextRoom = 128;
    const ULONG index = static_cast<ULONG>(&entry - m_pParamMap.get());
    const ULONG status = entry.ulStatus;
    // "Not read" gives way to changed, invalid and hidden, so a user's edit of an unread value
    // shows its own marker. It needs no table row, which is why row may be -1 further down.
    const bool notRead = IsOnlineEntry(entry) && (status & VQFDT_PS_NOT_READ) != 0 &&
                         (status & (VQFDT_PS_CHANGED | VQFDT_PS_INVALID | VQFDT_PS_HIDDEN)) == 0;
    if (!notRead && row == -1) {
        handled = TRUE;
        return 0;
    }
    const wchar_t* marker = L"";
    COLORREF markerColor = m_colorNotReadMarker;
    if (notRead) {
        marker = entry.bMarker == 1 ? m_pszNotReadMarker : L"";
    } else {
        const SStatusColor& colors = m_colorRows[static_cast<size_t>(row)];
        marker = entry.bMarker == 1 ? colors.pszMarker : L"";
        markerColor = TranslateColor(index, colors.colorMarker);
    }
    wchar_t shown[kMarkerTextRoom] = {};
    ::GetWindowText(entry.hWndMarker, shown, kMarkerTextRoom);
    // Setting the text repaints the static, which sends this message again; writing only a
    // different text ends that cycle.
    if (std::wcscmp(shown, marker) != 0)
        ::SetWindowText(entry.hWndMarker, marker);

    // Tested after the text is updated, so such an entry still shows the right marker and leaves
    // just its colours to the default.
    if ((entry.ulClass & VQFDT_PC_DEFAULT_COLOURS) != 0) {
        handled = FALSE;
        return 0;
    }
    handled = TRUE;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ::SetTextColor(dc, markerColor);
    ::SetBkColor(dc, face);
    if ((entry.ulClass & VQFDT_PC_HIGHLIGHT) != 0) {
        if (!::IsWindowEnabled(entry.hWndMarker)) {
            ::EnableWindow(entry.hWndMarker, FALSE);
            return 0;
        }
        ::EnableWindow(entry.hWndMarker, TRUE);
        // A value not yet read may have no row; the bar then keeps its present colours.
        if (row != -1 && entry.hWndControl != nullptr) {
            // The progress bar's colours follow the row.
            const SStatusColor& colors = m_colorRows[static_cast<size_t>(row)];
            ::SendMessage(entry.hWndControl, PBM_SETBARCOLOR, 0,
                          static_cast<LPARAM>(TranslateColor(index, colors.colorText)));
            ::SendMessage(entry.hWndControl, CCM_SETBKCOLOR, 0,
                          static_cast<LPARAM>(TranslateColor(index, colors.colorBackground)));
        }
    }
    ChangeBrushColor(face);
    return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_brushBackground));
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    handled = TRUE;
    HWND window = reinterpret_cast<HWND>(lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    // Markers are statics too and send the same message, so they are sorted out before the
    // controls.
    if (const LONG index = EntryOfMarkerWindow(window); index != -1) {
        const SParamEntry& entry = m_pParamMap[index];
        return ColorMarker(entry, StatusColorRow(entry.ulStatus), dc, handled);
    }

    const LONG index = EntryOfControlWindow(window, false);
    if (index == -1)
        return 0;
    const SParamEntry& entry = m_pParamMap[index];
    const ULONG status = entry.ulStatus;
    HWND marker = entry.hWndMarker;
    const bool enabled = ::IsWindowEnabled(window) != FALSE;
    const bool notRead = IsOnlineEntry(entry) && (status & VQFDT_PS_NOT_READ) != 0 &&
                         (status & (VQFDT_PS_CHANGED | VQFDT_PS_INVALID)) == 0;
    // The marker stays enabled beside a disabled control here, so that "?" is not greyed while the
    // value is still to be read.
    if (notRead && !enabled && marker != nullptr) {
        ::EnableWindow(marker, TRUE);
        return 0;
    }
    // Any other disabled control keeps the default colours, and its marker is greyed with it.
    if (!enabled) {
        if (marker != nullptr)
            ::EnableWindow(marker, FALSE);
        return 0;
    }
    if (marker != nullptr)
        ::EnableWindow(marker, TRUE);
    if ((entry.ulClass & VQFDT_PC_DEFAULT_COLOURS) != 0) {
        handled = FALSE;
        return 0;
    }
    const LONG row = StatusColorRow(status);
    if (row == -1)
        return 0;
    const LRESULT brush = ColorControl(entry, row, dc, handled);
    ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(brush));
    return brush;
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnDialogColor(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The dialog keeps its default colouring.
    handled = TRUE;
    return 0;
}

template <class T>
LRESULT CvqFDT_BaseActiveXImpl<T>::OnDrawItem(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The message is claimed, but nothing is drawn.
    handled = TRUE;
    return 0;
}
