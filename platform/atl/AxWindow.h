#pragma once
// Windows that host an ActiveX control (class "AtlAxWin"): the window text names the control (a class
// id in braces, "clsid:" and an id, or a URL); CAxWindow reaches the host and the control.
#include "AxHostWindow.h"
#include "Window.h"
#include "platform/win/DialogTemplate.h"

inline constexpr const wchar_t* AX_HOST_WINDOW_CLASS = L"AtlAxWin";

// Registers the host window class (once).
BOOL AtlAxWinInit();
// The hosted control's IUnknown; E_FAIL for a window that is no host, E_NOINTERFACE when it hosts none.
HRESULT AtlAxGetControl(HWND hwnd, IUnknown** control);
// The host object (IAxWinHostWindow, IAxWinAmbientDispatch, the client site) of a host window.
HRESULT AtlAxGetHost(HWND hwnd, IUnknown** host);
// Hosts an existing control in a host window.
HRESULT AtlAxAttachControl(IUnknown* control, HWND hwnd, IUnknown** host);
// The control of a dialog item, queried for riid.
HRESULT AtlGetDlgControl(HWND dialog, int id, REFIID riid, void** object);
// A dialog whose items with a class id in braces become host windows of that control, loaded from the
// template's initialisation data.
HWND AtlAxCreateDialog(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam);
HWND AtlAxCreateDialogIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                               LPARAM initParam);

class CAxWindow : public CWindow {
public:
    CAxWindow(HWND hwnd = nullptr) : CWindow(hwnd) {}
    CAxWindow& operator=(HWND hwnd)
    {
        m_hWnd = hwnd;
        return *this;
    }

    static LPCWSTR GetWndClassName() { return AX_HOST_WINDOW_CLASS; }

    HWND Create(HWND parent, const RECT& rect, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0, LPVOID createParam = nullptr)
    {
        AtlAxWinInit();
        return CWindow::Create(GetWndClassName(), parent, rect, windowName, style, exStyle, id, createParam);
    }

    HRESULT CreateControl(LPCOLESTR name, IStream* stream = nullptr);
    HRESULT AttachControl(IUnknown* control, IUnknown** host = nullptr);
    HRESULT QueryHost(REFIID riid, void** object) const;
    HRESULT QueryControl(REFIID riid, void** object) const;
    template <class Q>
    HRESULT QueryHost(Q** object) const
    {
        return QueryHost(__uuidof(Q), reinterpret_cast<void**>(object));
    }
    template <class Q>
    HRESULT QueryControl(Q** object) const
    {
        return QueryControl(__uuidof(Q), reinterpret_cast<void**>(object));
    }
};
