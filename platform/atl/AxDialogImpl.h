#pragma once
// CAxDialogImpl<T>: a dialog from the resource T::IDD whose ActiveX items are hosted controls; the
// base of a dialog-based (composite) control's window.
#include "AxWindow.h"
#include "DialogImpl.h"

template <class T>
class CAxDialogImpl : public CDialogImplRoot {
public:
    HWND Create(HWND parent, LPARAM initParam = 0)
    {
        if (m_hWnd != nullptr)
            return nullptr;
        SetCreatingObject(this);
        HWND hwnd = AtlAxCreateDialog(AtlGetResourceInstance(), MAKEINTRESOURCE(static_cast<WORD>(T::IDD)), parent,
                                      &CDialogImplRoot::DialogProc, initParam);
        if (IsCreatingObject(this))
            SetCreatingObject(nullptr);
        return hwnd;
    }
    HWND Create(HWND parent, const RECT& rect, LPARAM initParam = 0)
    {
        HWND hwnd = Create(parent, initParam);
        if (hwnd)
            ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        return hwnd;
    }
    BOOL DestroyWindow()
    {
        if (m_hWnd == nullptr)
            return FALSE;
        return ::DestroyWindow(m_hWnd);
    }
    // The control of an ActiveX item, queried for riid.
    HRESULT GetDlgControl(int id, REFIID riid, void** object) const { return AtlGetDlgControl(m_hWnd, id, riid, object); }
};
