#pragma once
// CDialogImpl<T>: a modeless dialog from the resource T::IDD whose messages go to T's message map;
// unhandled messages get the default dialog handling.
#include "MessageMap.h"
#include "WindowObjectBinding.h"
#include "Window.h"

class CDialogImplRoot : public CWindow, public CMessageMap {
public:
    CDialogImplRoot() = default;
    CDialogImplRoot(const CDialogImplRoot&) = delete;
    CDialogImplRoot& operator=(const CDialogImplRoot&) = delete;

    virtual void OnFinalMessage(HWND) {}
    BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // A dialog that outlives its object gets only the default dialog handling.
    virtual ~CDialogImplRoot();
    static void SetCreatingObject(CDialogImplRoot* object);
    static bool IsCreatingObject(const CDialogImplRoot* object);

    const MSG* m_pCurrentMsg = nullptr;

private:
    WindowMessageNesting m_nesting;
};

template <class T>
class CDialogImpl : public CDialogImplRoot {
public:
    HWND Create(HWND parent, LPARAM initParam = 0)
    {
        if (m_hWnd != nullptr)
            return nullptr;
        SetCreatingObject(this);
        HWND hwnd = ::CreateDialogParam(AtlGetResourceInstance(), MAKEINTRESOURCE(static_cast<WORD>(T::IDD)), parent,
                                        &CDialogImplRoot::DialogProc, initParam);
        if (IsCreatingObject(this))
            SetCreatingObject(nullptr);
        return hwnd;
    }
    BOOL DestroyWindow()
    {
        if (m_hWnd == nullptr)
            return FALSE;
        return ::DestroyWindow(m_hWnd);
    }
};
