#pragma once
// CWindowImpl<T>: a C++ object that owns the procedure of its window; messages go to T's message map,
// then to the class's default procedure. OnFinalMessage runs after WM_NCDESTROY, when m_hWnd is null.
#include "MessageMap.h"
#include "WindowObjectBinding.h"
#include "Window.h"

class CWindowImplRoot : public CWindow, public CMessageMap {
public:
    CWindowImplRoot() = default;
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;

    virtual void OnFinalMessage(HWND) {}
    // The class's default procedure for a message (of a superclassed class: the original class's).
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProc(m_pfnSuperWindowProc, m_hWnd, message, wParam, lParam);
    }
    // The current message, handed on unchanged.
    LRESULT DefWindowProc()
    {
        return m_pCurrentMsg ? DefWindowProc(m_pCurrentMsg->message, m_pCurrentMsg->wParam, m_pCurrentMsg->lParam) : 0;
    }
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    // Takes over an existing window's procedure; the old one becomes the default procedure.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();

    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnSuperWindowProc = ::DefWindowProc;

protected:
    // A window that outlives its object falls back to its class's default procedure.
    virtual ~CWindowImplRoot();
    // The object the next window created on this thread belongs to.
    static void SetCreatingObject(CWindowImplRoot* object);
    // Registers the class once (a superclass takes the original class's procedure as default).
    static bool EnsureClassRegistered(LPCWSTR className, LPCWSTR superclassOf, UINT style, HBRUSH background,
                                      WNDPROC* superProcedure);
    HWND CreateImpl(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR windowName, DWORD style, DWORD exStyle,
                    UINT id, LPVOID createParam);

    const MSG* m_pCurrentMsg = nullptr;
    WNDPROC m_pfnSubclassedProc = nullptr;

private:
    WindowMessageNesting m_nesting;
};

struct WindowClassDescription {
    LPCWSTR name;
    LPCWSTR superclassOf;  // null: a class of its own
    UINT style;
    int background;        // a system colour index + 1, or 0
};

#define DECLARE_WND_CLASS(WndClassName)                                                   \
    static WindowClassDescription GetWndClassInfo()                                       \
    {                                                                                     \
        return WindowClassDescription{WndClassName, nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW + 1}; \
    }

#define DECLARE_WND_CLASS_EX(WndClassName, classStyle, backgroundColor)                   \
    static WindowClassDescription GetWndClassInfo()                                       \
    {                                                                                     \
        return WindowClassDescription{WndClassName, nullptr, classStyle, (backgroundColor) + 1}; \
    }

#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                            \
    static WindowClassDescription GetWndClassInfo()                                       \
    {                                                                                     \
        return WindowClassDescription{WndClassName, OrigWndClassName, 0, 0};              \
    }

template <class T>
class CWindowImpl : public CWindowImplRoot {
public:
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND parent, const RECT& rect = RECT{0, 0, 0, 0}, LPCWSTR windowName = nullptr, DWORD style = 0,
                DWORD exStyle = 0, UINT id = 0, LPVOID createParam = nullptr)
    {
        const WindowClassDescription description = T::GetWndClassInfo();
        const LPCWSTR className = description.name ? description.name : L"LumivexWindowImpl";
        HBRUSH background = description.background ? GetSysColorBrush(description.background - 1) : nullptr;
        WNDPROC super = ::DefWindowProc;
        if (!EnsureClassRegistered(className, description.superclassOf, description.style, background, &super))
            return nullptr;
        m_pfnSuperWindowProc = super;
        return CreateImpl(className, parent, rect, windowName, style, exStyle, id, createParam);
    }
};
