/*
 * Wraps the window functions of the platform so that they act on the handle in m_hWnd. Members
 * mostly carry the name of the function they call, which is why the calls inside are written with
 * a leading "::"; without it a member would find itself or another overload. Create and Attach put
 * a handle in, Detach and a successful DestroyWindow clear it, and the destructor leaves the
 * window alone. Several objects may therefore hold the same handle, and none of them learns when
 * the window goes.
 */
#pragma once
// CWindow: a window handle with the window calls as members. It does not own the window.
#include <string>

#include "platform/com/Bstr.h"
#include "platform/win/CommonControls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinUser.h"

// The module whose resources dialogs and strings come from; the program's own until a module sets it.
HINSTANCE AtlGetResourceInstance();
void AtlSetResourceInstance(HINSTANCE instance);

class CWindow {
public:
    // Null means no window. A handle that is not null may still name a window that has been
    // destroyed, which IsWindow tells.
    HWND m_hWnd = nullptr;

    // Not explicit, so that a plain handle can be given where a CWindow is expected; the
    // conversion operator below serves the other direction.
    CWindow(HWND hwnd = nullptr) noexcept : m_hWnd(hwnd) {}
    CWindow& operator=(HWND hwnd) noexcept
    {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const noexcept { return m_hWnd; }

    // Replaces the handle without destroying the window held before.
    void Attach(HWND hwnd) noexcept { m_hWnd = hwnd; }
    // Gives the handle up without destroying the window.
    HWND Detach() noexcept
    {
        HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return hwnd;
    }

    HWND Create(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR windowName = nullptr, DWORD style = 0,
                DWORD exStyle = 0, UINT id = 0, LPVOID createParam = nullptr)
    {
        // The rectangle holds edges while the call wants a size: {10, 20, 110, 70} gives a window
        // at 10, 20 that is 100 wide and 50 high. For a child window the menu argument carries the
        // control id. The result overwrites m_hWnd even on failure, which leaves it null.
        m_hWnd = ::CreateWindowEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, HandleFromNumber<HMENU>(id), AtlGetResourceInstance(),
                                  createParam);
        return m_hWnd;
    }
    BOOL DestroyWindow()
    {
        // On failure, for instance when another thread owns the window, the handle is kept because
        // the window still exists.
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessage(m_hWnd, message, wParam, lParam);
    }

    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND parent) { return ::SetParent(m_hWnd, parent); }
    HWND GetWindow(UINT relation) const { return ::GetWindow(m_hWnd, relation); }
    // GA_ROOT follows parents but not owners, so for a control in an owned dialog this is the
    // dialog.
    HWND GetTopLevelParent() const { return ::GetAncestor(m_hWnd, GA_ROOT); }
    BOOL IsChild(HWND hwnd) const { return ::IsChild(m_hWnd, hwnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetNextDlgTabItem(HWND control, BOOL previous = FALSE) const
    {
        return ::GetNextDlgTabItem(m_hWnd, control, previous);
    }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
    }

    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowText(m_hWnd, text); }
    int GetWindowText(LPWSTR buffer, int maxCount) const { return ::GetWindowText(m_hWnd, buffer, maxCount); }
    // Replaces the caller's string: text must be null or a valid BSTR on entry, and the caller
    // frees the new one.
    BOOL GetWindowText(BSTR& text) const
    {
        const int length = ::GetWindowTextLength(m_hWnd);
        // One character more than the length, for the terminating null: a text of 5 needs 6, and
        // the call then reports 5 copied.
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        const int copied = ::GetWindowText(m_hWnd, buffer.data(), length + 1);
        SysFreeString(text);
        text = SysAllocStringLen(buffer.data(), static_cast<UINT>(copied));
        // An empty window text still gives a string, of length 0, so FALSE means that the
        // allocation failed.
        return text != nullptr ? TRUE : FALSE;
    }
    std::wstring GetWindowTextString() const
    {
        const int length = ::GetWindowTextLength(m_hWnd);
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        // The length asked for before may be larger than the text, so the string is cut to what
        // was really copied. The terminating null is dropped with the rest.
        buffer.resize(static_cast<size_t>(::GetWindowText(m_hWnd, buffer.data(), length + 1)));
        return buffer;
    }
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    BOOL SetDlgItemText(int id, LPCWSTR text) { return ::SetDlgItemText(m_hWnd, id, text); }
    UINT GetDlgItemText(int id, LPWSTR buffer, int maxCount) const
    {
        return ::GetDlgItemText(m_hWnd, id, buffer, maxCount);
    }
    BOOL CheckDlgButton(int id, UINT check) { return ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
    // FALSE means that nothing had to change, not that something failed. Bits are removed first
    // and added second, so a bit in both arguments ends up set: style 6 with remove 2 and add 1
    // becomes 5.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT = 0)
    {
        const DWORD style = GetStyle();
        const DWORD changed = (style & ~remove) | add;
        if (changed == style)
            return FALSE;
        ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
        return TRUE;
    }
    // Works as ModifyStyle does, on the extended style.
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT = 0)
    {
        const DWORD style = GetExStyle();
        const DWORD changed = (style & ~remove) | add;
        if (changed == style)
            return FALSE;
        ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
        return TRUE;
    }
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtr(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtr(m_hWnd, index, value); }

    // The answer tells whether the window was visible before, not whether the call succeeded.
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    // The answer tells whether the window was disabled before, not whether the call succeeded.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    static HWND GetFocus() { return ::GetFocus(); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE)
    {
        // Edges become a size here as in Create; without a rectangle nothing is moved.
        return rect ? ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint)
                    : FALSE;
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, width, height, flags);
    }
    BOOL SetWindowPos(HWND insertAfter, const RECT* rect, UINT flags)
    {
        // A null rectangle is refused even when the flags say to keep place and size; the overload
        // with numbers serves that case.
        return rect ? ::SetWindowPos(m_hWnd, insertAfter, rect->left, rect->top, rect->right - rect->left,
                                     rect->bottom - rect->top, flags)
                    : FALSE;
    }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL ClientToScreen(LPPOINT point) const { return ::ClientToScreen(m_hWnd, point); }
    BOOL ScreenToClient(LPPOINT point) const { return ::ScreenToClient(m_hWnd, point); }
    BOOL ScreenToClient(LPRECT rect) const
    {
        if (rect == nullptr)
            return FALSE;
        // The function converts points only, so the two corners go through it one by one. With the
        // client area starting at 100, 50 on the screen, {110, 60, 210, 160} becomes {10, 10, 110,
        // 110}. The caller's rectangle is written only after both are done.
        POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
        ::ScreenToClient(m_hWnd, &corners[0]);
        ::ScreenToClient(m_hWnd, &corners[1]);
        *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        return TRUE;
    }

    // A null rectangle stands for the whole client area.
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }
    // Switching drawing back on does not repaint what changed meanwhile; the caller invalidates
    // the window afterwards.
    void SetRedraw(BOOL redraw = TRUE) { ::SendMessage(m_hWnd, WM_SETREDRAW, redraw, 0); }

    // The window does not take the font over: it must exist for as long as the window uses it, and
    // the caller deletes it.
    void SetFont(HFONT font, BOOL redraw = TRUE) { ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)); }

    // Without a procedure the timer arrives as WM_TIMER. Using an id again on the same window
    // replaces its timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC procedure = nullptr)
    {
        return ::SetTimer(m_hWnd, id, elapseMs, procedure);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
};
