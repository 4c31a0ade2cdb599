/*
 * Lays out a dialog's controls by shifting or stretching each one by the change in client size
 * since a measured starting point. T supplies the window handle and a static map of control ids
 * and flags. DlgResize_Init must run once the controls exist, because it records their rectangles
 * and the dialog's size. From then on OnSize passes the new size to DlgResize_UpdateLayout, and
 * OnGetMinMaxInfo can hold the dialog to its starting size as a minimum.
 */
#pragma once
// CDialogResize<T>: moves and sizes the dialog items named by T's resize map when the dialog changes
// size, relative to the sizes they had at DlgResize_Init.
#include <vector>

#include "MessageMap.h"
#include "Window.h"

constexpr DWORD DLSZ_SIZE_X = 0x00000001;
constexpr DWORD DLSZ_SIZE_Y = 0x00000002;
constexpr DWORD DLSZ_MOVE_X = 0x00000004;
constexpr DWORD DLSZ_MOVE_Y = 0x00000008;
constexpr DWORD DLSZ_REPAINT = 0x00000010;

struct DialogResizeEntry {
    int id;  // -1 ends the map
    DWORD flags;
};

#define BEGIN_DLGRESIZE_MAP(thisClass)               \
    static const DialogResizeEntry* GetDlgResizeMap() \
    {                                                 \
        static const DialogResizeEntry theMap[] = {
#define DLGRESIZE_CONTROL(id, flags) {(id), (flags)},
// The -1 entry is what stops the loop in DlgResize_Init; without it the loop would run past the
// end of the array.
#define END_DLGRESIZE_MAP() \
    {-1, 0},                \
    }                       \
    ;                       \
    return theMap;          \
    }

template <class T>
class CDialogResize {
public:
    void DlgResize_Init(bool addGripper = true, bool useMinTrackSize = true, DWORD forceStyle = WS_CLIPCHILDREN)
    {
        T* self = static_cast<T*>(this);
        const HWND dialog = self->m_hWnd;
        if (forceStyle != 0)
            ::SetWindowLong(dialog, GWL_STYLE, static_cast<LONG>(::GetWindowLong(dialog, GWL_STYLE) | forceStyle));
        m_bGripper = addGripper;
        RECT client{};
        ::GetClientRect(dialog, &client);
        // A client rectangle starts at 0,0, so right and bottom are the width and height, the same
        // measure WM_SIZE reports.
        m_sizeDialog = SIZE{client.right, client.bottom};
        m_bUseMinTrackSize = useMinTrackSize;
        RECT window{};
        ::GetWindowRect(dialog, &window);
        // The tracking limit includes the frame and caption, so it is taken from the window
        // rectangle, not the client one.
        m_ptMinTrackSize = POINT{window.right - window.left, window.bottom - window.top};
        // A second call takes new starting sizes instead of listing each control twice.
        m_items.clear();
        for (const DialogResizeEntry* entry = T::GetDlgResizeMap(); entry && entry->id != -1; ++entry) {
            const HWND item = ::GetDlgItem(dialog, entry->id);
            if (item == nullptr)
                continue;
            RECT rect{};
            ::GetWindowRect(item, &rect);
            // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its
            // parent's client coordinates.
            POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
            ::ScreenToClient(dialog, &corners[0]);
            ::ScreenToClient(dialog, &corners[1]);
            m_items.push_back(ResizeItem{entry->id, entry->flags, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y}});
        }
        m_bInitialised = true;
    }

    void DlgResize_UpdateLayout(int width, int height)
    {
        if (!m_bInitialised)
            return;
        const HWND dialog = static_cast<T*>(this)->m_hWnd;
        const LONG dx = width - m_sizeDialog.cx;
        const LONG dy = height - m_sizeDialog.cy;
        // Working from the recorded rectangle keeps repeated sizing from adding up. Example: a
        // 200x100 dialog grown to 260x120 gives dx 60 and dy 20. An item spanning 10 to 90 across
        // then spans 10 to 150 with DLSZ_SIZE_X, 70 to 150 with DLSZ_MOVE_X, and 70 to 210 with
        // both.
        for (const ResizeItem& item : m_items) {
            const HWND control = ::GetDlgItem(dialog, item.id);
            if (control == nullptr)
                continue;
            RECT rect = item.rect;
            if (item.flags & DLSZ_SIZE_X)
                rect.right += dx;
            if (item.flags & DLSZ_SIZE_Y)
                rect.bottom += dy;
            if (item.flags & DLSZ_MOVE_X) {
                rect.left += dx;
                rect.right += dx;
            }
            if (item.flags & DLSZ_MOVE_Y) {
                rect.top += dy;
                rect.bottom += dy;
            }
            ::SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            if (item.flags & DLSZ_REPAINT)
                ::InvalidateRect(control, nullptr, TRUE);
        }
    }

    BEGIN_MSG_MAP(CDialogResize)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    END_MSG_MAP()

    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        // Until the starting sizes are known the message goes on to the next entry; afterwards
        // bHandled stays TRUE and WM_SIZE ends here.
        if (!m_bInitialised) {
            bHandled = FALSE;
            return 0;
        }
        DlgResize_UpdateLayout(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    }

    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        if (!m_bUseMinTrackSize || lParam == 0) {
            bHandled = FALSE;
            return 0;
        }
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = m_ptMinTrackSize;
        return 0;
    }

    bool DlgResize_IsInitialised() const { return m_bInitialised; }
    bool DlgResize_HasGripper() const { return m_bGripper; }
    POINT DlgResize_MinTrackSize() const { return m_ptMinTrackSize; }

private:
    struct ResizeItem {
        int id;
        DWORD flags;
        RECT rect;
    };

    std::vector<ResizeItem> m_items;
    SIZE m_sizeDialog{0, 0};
    POINT m_ptMinTrackSize{0, 0};
    bool m_bGripper = false;
    bool m_bUseMinTrackSize = true;
    bool m_bInitialised = false;
};
