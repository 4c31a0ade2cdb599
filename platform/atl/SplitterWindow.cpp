/*
 * Divides a window's area between two child panes and routes focus, commands and forwarded
 * messages among them and the parent. The setters store pane handles, position or mode, and
 * UpdateSplitterLayout turns that state into window positions; passing update as false lets
 * several changes share one layout. PaneWithFocus asks the system which pane is active instead of
 * keeping a record, while m_nDefActivePane only says where focus goes when the splitter itself
 * receives it.
 */
#include "SplitterWindow.h"

#include <algorithm>

namespace {
bool IsPaneIndex(int pane) { return pane == SPLIT_PANE_LEFT || pane == SPLIT_PANE_RIGHT; }
}  // namespace

void CSplitterWindow::SetSplitterPanes(HWND left, HWND right, bool update)
{
    m_hWndPane[SPLIT_PANE_LEFT] = left;
    m_hWndPane[SPLIT_PANE_RIGHT] = right;
    if (update)
        UpdateSplitterLayout();
}

BOOL CSplitterWindow::SetSplitterPane(int pane, HWND window, bool update)
{
    if (!IsPaneIndex(pane))
        return FALSE;
    m_hWndPane[pane] = window;
    if (update)
        UpdateSplitterLayout();
    return TRUE;
}

HWND CSplitterWindow::GetSplitterPane(int pane) const
{
    return IsPaneIndex(pane) ? m_hWndPane[pane] : nullptr;
}

void CSplitterWindow::GetSplitterRect(LPRECT rect) const
{
    if (rect == nullptr)
        return;
    if (m_bUseSplitterRect)
        *rect = m_rcSplitter;
    else
        ::GetClientRect(m_hWnd, rect);
}

void CSplitterWindow::SetSplitterRect(const RECT* rect, bool update)
{
    // A null rectangle returns the splitter to its full client area. A given one is in client
    // coordinates, since the panes are placed with it directly.
    m_bUseSplitterRect = rect != nullptr;
    if (rect)
        m_rcSplitter = *rect;
    if (update)
        UpdateSplitterLayout();
}

BOOL CSplitterWindow::SetSplitterPos(int position, bool update)
{
    RECT area;
    GetSplitterRect(&area);
    const int width = area.right - area.left;
    // -1 asks for the centre. With a width of 204 and a 4-wide bar the position is 100: left pane
    // 0 to 100, right pane 104 to 204.
    if (position == -1)
        position = (width - m_cxySplitBar) / 2;
    // The inner max keeps the upper bound from going below 0 when the area is narrower than the
    // bar; std::clamp needs ordered bounds.
    position = std::clamp(position, 0, std::max(width - m_cxySplitBar, 0));
    const bool changed = position != m_xySplitterPos;
    m_xySplitterPos = position;
    if (update)
        UpdateSplitterLayout();
    // Tells whether the position moved, not whether the call worked; the layout runs in both
    // cases.
    return changed ? TRUE : FALSE;
}

BOOL CSplitterWindow::SetSinglePaneMode(int pane)
{
    if (pane != SPLIT_PANE_NONE && !IsPaneIndex(pane))
        return FALSE;
    m_nSinglePane = pane;
    if (pane != SPLIT_PANE_NONE) {
        // The indexes are 0 and 1, so 1 - pane is the other one.
        const HWND hidden = m_hWndPane[1 - pane];
        if (hidden) {
            // The focus leaves the pane that goes out of sight.
            const HWND focus = ::GetFocus();
            if (focus && (focus == hidden || ::IsChild(hidden, focus)) && m_hWndPane[pane])
                ::SetFocus(m_hWndPane[pane]);
            ::ShowWindow(hidden, SW_HIDE);
        }
    } else {
        // SW_SHOWNA brings the panes back without activating either, so the focus stays put.
        for (HWND window : m_hWndPane) {
            if (window)
                ::ShowWindow(window, SW_SHOWNA);
        }
    }
    UpdateSplitterLayout();
    return TRUE;
}

int CSplitterWindow::PaneWithFocus() const
{
    const HWND focus = ::GetFocus();
    for (int pane = SPLIT_PANE_LEFT; pane <= SPLIT_PANE_RIGHT; ++pane) {
        const HWND window = m_hWndPane[pane];
        // IsChild looks at all depths, so a window deep inside a hosted control still counts for
        // its pane.
        if (window && focus && (focus == window || ::IsChild(window, focus)))
            return pane;
    }
    return SPLIT_PANE_NONE;
}

BOOL CSplitterWindow::SetActivePane(int pane)
{
    // In single-pane mode the other pane is hidden, so it is refused the focus.
    if (!IsPaneIndex(pane) || !m_hWndPane[pane] || (m_nSinglePane != SPLIT_PANE_NONE && pane != m_nSinglePane))
        return FALSE;
    ::SetFocus(m_hWndPane[pane]);
    m_nDefActivePane = pane;
    return TRUE;
}

int CSplitterWindow::GetActivePane() const { return PaneWithFocus(); }

BOOL CSplitterWindow::ActivateNextPane(bool)
{
    if (m_nSinglePane != SPLIT_PANE_NONE)
        return FALSE;
    const int current = PaneWithFocus();
    // With two panes, next and previous are the same, so the direction is ignored. If neither has
    // the focus, the left one gets it.
    return SetActivePane(current == SPLIT_PANE_LEFT ? SPLIT_PANE_RIGHT : SPLIT_PANE_LEFT);
}

void CSplitterWindow::UpdateSplitterLayout()
{
    // Before the window exists, settings are just stored, and a later layout applies them.
    if (!::IsWindow(m_hWnd))
        return;
    RECT area;
    GetSplitterRect(&area);
    if (m_nSinglePane != SPLIT_PANE_NONE) {
        if (const HWND window = m_hWndPane[m_nSinglePane])
            ::SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // First layout: centre the bar. Passing false stops SetSplitterPos from calling back into this
    // method. Later size changes keep the position, so the right pane takes up the difference.
    if (m_xySplitterPos < 0)
        SetSplitterPos(-1, false);
    const int split = area.left + m_xySplitterPos;
    // The min keeps the right pane's left edge within the area, so its width falls to 0 at the
    // least.
    const RECT panes[2] = {{area.left, area.top, split, area.bottom},
                           {std::min<LONG>(split + m_cxySplitBar, area.right), area.top, area.right, area.bottom}};
    for (int pane = SPLIT_PANE_LEFT; pane <= SPLIT_PANE_RIGHT; ++pane) {
        if (const HWND window = m_hWndPane[pane])
            ::SetWindowPos(window, nullptr, panes[pane].left, panes[pane].top, panes[pane].right - panes[pane].left,
                           panes[pane].bottom - panes[pane].top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CSplitterWindow::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    UpdateSplitterLayout();
    return 0;
}

LRESULT CSplitterWindow::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    int pane = m_nSinglePane != SPLIT_PANE_NONE ? m_nSinglePane : m_nDefActivePane;
    if (!IsPaneIndex(pane))
        pane = SPLIT_PANE_LEFT;
    if (m_hWndPane[pane])
        ::SetFocus(m_hWndPane[pane]);
    return 0;
}

LRESULT CSplitterWindow::OnForwardMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const int pane = PaneWithFocus();
    // 0 tells the sender that no pane took the message, so it can go on handling it.
    if (pane == SPLIT_PANE_NONE)
        return 0;
    return ::SendMessage(m_hWndPane[pane], WM_FORWARDMSG, wParam, lParam);
}

LRESULT CSplitterWindow::OnPaneNotification(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const HWND parent = GetParent();
    // The parent's answer is returned to the pane, since some notifications act on the result.
    return parent ? ::SendMessage(parent, message, wParam, lParam) : 0;
}
