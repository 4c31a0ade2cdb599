#pragma once
// Construction and start-up: the windows of dialog 109, the hosted browser and the two-step loading of
// its base page, the control's ActiveX_Initialize and the choice of the dialog type.
#include <memory>
#include <string>

#include "control/LumivexDialog.h"
#include "platform/atl/SplitterWindow.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinTypes.h"

template <class T>
class CStartup {
public:
    // WM_INITDIALOG of dialog 109: toolbar, splitter, tree, browser host with "about:blank", the tree's
    // pictures and the browser's events; left unhandled so the chained maps see it too.
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The windows of OnInitDialog in the dialog window; E_NOINTERFACE without a browser.
    HRESULT InitDialogWindows(HWND dialog);
    // WM_DESTROY of the dialog: the browser goes with its window (a browser held past it would keep the
    // page's UI handler, this control, alive); left unhandled for the chained maps.
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // Disconnects the browser's events and lets go of the browser and its page; forgets the windows.
    void ReleaseBrowser();
    // The control's ActiveX_Initialize: buttons, the base level's start (the tree level's would ask the
    // browser item for a parameter display), status items, the first tree build, the browser and the
    // online start.
    HRESULT RunActiveXInitialize(IUnknown* dtm, VARIANT_BOOL* ok);
    // Takes the IWebBrowser2 of the browser host (item 3002) once and connects the browser's events.
    HRESULT AttachWebBrowser();
    // DocumentComplete of the browser: about:blank leads to the base page, the base page makes the view
    // ready. Only the top-level browser's completion of the expected URL counts.
    void OnDocumentCompleteExplorer1(IDispatch* frame, VARIANT* url);
    void OnNavigateComplete2Explorer1(IDispatch*, VARIANT*) {}
    void OnVisibleExplorer1(VARIANT_BOOL) {}
    // The dialog type from the FDT application id and the called function's name.
    void ChooseDialogType();
    // The module's file, which "res://" URLs of its resources name.
    virtual std::wstring ModuleFilePath() const;
    // The base page is loaded and the control is the browser's UI handler (the tree level's flag).
    bool IsBasePageReady() const { return static_cast<const T&>(*this).m_bViewReady != 0; }
    // The first DocumentComplete (of "about:blank") has been seen.
    bool IsBasePageRequested() const { return m_bBasePageRequested; }
    // Connects the control's handlers to the browser's DocumentComplete, NavigateComplete2 and OnVisible.
    HRESULT ConnectBrowserEvents();
    // Hides the tree and lets the splitter show only the page (the MenuDisplay function).
    virtual void ShowPageOnly();

    // The windows OnInitDialog made; a test gives the control a tree window of its own.
    HWND TreeWindow() const { return m_hWndTree; }
    void SetTreeWindow(HWND tree) { m_hWndTree = tree; }
    HWND ToolbarWindow() const { return m_hWndToolbar; }
    CSplitterWindow& Splitter() { return m_wndSplitter; }
    // The focus window before a page is shown, given back when it is.
    HWND SavedFocus() const { return m_hWndSavedFocus; }
    void SaveFocus();

protected:
    CStartup() = default;
    ~CStartup() = default;

private:
    T& Control() { return static_cast<T&>(*this); }

    HWND m_hWndDialogWindow = nullptr;
    HWND m_hWndToolbar = nullptr;
    CSplitterWindow m_wndSplitter;
    HWND m_hWndBrowserHost = nullptr;
    HWND m_hWndTree = nullptr;
    OwnedImageList m_toolbarImages;
    OwnedImageList m_treeImages;
    HWND m_hWndSavedFocus = nullptr;
    bool m_bBasePageRequested = false;
    CComBSTR m_bstrBasePageUrl;
    DWORD m_dwBrowserEventCookie = 0;
    // The sink reaches the control through this, so a sink that outlives the control finds nobody.
    std::shared_ptr<T*> m_pBrowserEventTarget;
};
