#pragma once
// CSplitterWindow: two panes side by side (left, right) with a splitter bar at a position, or one pane
// alone. Notifications and commands of the panes go on to the splitter's parent, and a forwarded
// message (WM_FORWARDMSG) goes to the pane that holds the focus, so a hosted control there can take it.
#include "WindowImpl.h"

constexpr int SPLIT_PANE_LEFT = 0;
constexpr int SPLIT_PANE_RIGHT = 1;
constexpr int SPLIT_PANE_TOP = SPLIT_PANE_LEFT;
constexpr int SPLIT_PANE_BOTTOM = SPLIT_PANE_RIGHT;
constexpr int SPLIT_PANE_NONE = -1;

class CSplitterWindow : public CWindowImpl<CSplitterWindow> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_SplitterWindow", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int DEFAULT_SPLIT_BAR_WIDTH = 4;

    void SetSplitterPanes(HWND left, HWND right, bool update = true);
    BOOL SetSplitterPane(int pane, HWND window, bool update = true);
    HWND GetSplitterPane(int pane) const;
    BOOL SetSplitterPos(int position = -1, bool update = true);
    int GetSplitterPos() const { return m_xySplitterPos; }
    BOOL SetSinglePaneMode(int pane = SPLIT_PANE_NONE);
    int GetSinglePaneMode() const { return m_nSinglePane; }
    BOOL SetActivePane(int pane);
    int GetActivePane() const;
    BOOL ActivateNextPane(bool next = true);
    void SetSplitterRect(const RECT* rect = nullptr, bool update = true);
    void GetSplitterRect(LPRECT rect) const;
    void UpdateSplitterLayout();
    // The pane that holds the focus window, or SPLIT_PANE_NONE.
    int PaneWithFocus() const;

    BEGIN_MSG_MAP(CSplitterWindow)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_FORWARDMSG, OnForwardMessage)
        MESSAGE_HANDLER(WM_COMMAND, OnPaneNotification)
        MESSAGE_HANDLER(WM_NOTIFY, OnPaneNotification)
    END_MSG_MAP()

    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnForwardMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaneNotification(UINT, WPARAM, LPARAM, BOOL&);

    HWND m_hWndPane[2] = {nullptr, nullptr};
    RECT m_rcSplitter{0, 0, 0, 0};
    int m_xySplitterPos = -1;
    int m_cxySplitBar = DEFAULT_SPLIT_BAR_WIDTH;
    int m_nSinglePane = SPLIT_PANE_NONE;
    int m_nDefActivePane = SPLIT_PANE_NONE;
    bool m_bUseSplitterRect = false;
};
