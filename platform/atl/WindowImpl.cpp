/*
 * Connects windows to C++ objects through a window property and one shared window procedure.
 * CreateImpl leaves the object in a thread-local variable, and the first message of the new window
 * binds it; SubclassWindow binds an existing window directly. From then on WindowProc looks the
 * object up, offers it the message and passes what it does not handle to m_pfnSuperWindowProc.
 * WM_NCDESTROY undoes the binding, and OnFinalMessage follows when the outermost message has
 * returned.
 */
#include "WindowImpl.h"

#include "WindowObjectBinding.h"

namespace {

constexpr const wchar_t* OBJECT_PROPERTY = L"LumivexWindowImplObject";
// One per thread, because a window's first messages arrive on the thread that creates it; windows
// made on two threads at once do not mix up their objects.
thread_local CWindowImplRoot* t_creating = nullptr;

}  // namespace

CWindowImplRoot::~CWindowImplRoot()
{
    if (t_creating == this)
        t_creating = nullptr;
    // Window handles can be used again, so the property must still name this object before
    // anything on the window is touched.
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd) || ::GetProp(m_hWnd, OBJECT_PROPERTY) != this)
        return;
    ::RemoveProp(m_hWnd, OBJECT_PROPERTY);
    // A subclassed window gets its earlier procedure back. One made by CreateImpl keeps
    // WindowProc, which finds no object any more and answers with ::DefWindowProc.
    if (m_pfnSubclassedProc)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSubclassedProc));
}

void CWindowImplRoot::SetCreatingObject(CWindowImplRoot* object) { t_creating = object; }

bool CWindowImplRoot::EnsureClassRegistered(LPCWSTR className, LPCWSTR superclassOf, UINT style, HBRUSH background,
                                            WNDPROC* superProcedure)
{
    WNDCLASSEX existing{};
    // Done before the look for an existing class, so that each call fills superProcedure, not only
    // the one that registers.
    if (superclassOf) {
        WNDCLASSEX original{};
        if (!::GetClassInfoEx(nullptr, superclassOf, &original))
            return false;
        *superProcedure = original.lpfnWndProc;
        style = original.style;
        background = original.hbrBackground;
    }
    // A name already taken is accepted only if its class uses this procedure; otherwise its
    // windows would never reach their objects.
    if (::GetClassInfoEx(nullptr, className, &existing))
        return existing.lpfnWndProc == &CWindowImplRoot::WindowProc;
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEX);
    windowClass.style = style;
    windowClass.lpfnWndProc = &CWindowImplRoot::WindowProc;
    windowClass.hInstance = AtlGetResourceInstance();
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    // If another thread registered the name in between, registering fails but the second look
    // finds the class.
    return ::RegisterClassEx(&windowClass) != 0 || ::GetClassInfoEx(nullptr, className, &existing);
}

HWND CWindowImplRoot::CreateImpl(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR windowName, DWORD style,
                                 DWORD exStyle, UINT id, LPVOID createParam)
{
    // One object serves one window at a time.
    if (m_hWnd != nullptr)
        return nullptr;
    SetCreatingObject(this);
    HWND hwnd = ::CreateWindowEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, HandleFromNumber<HMENU>(id), AtlGetResourceInstance(),
                                 createParam);
    // Still set if creation failed before the first message; left there, it would bind the next
    // window to this object.
    if (t_creating == this)
        SetCreatingObject(nullptr);
    return hwnd;
}

BOOL CWindowImplRoot::SubclassWindow(HWND hwnd)
{
    // A window has room for one object in its property, so a second subclassing is refused.
    if (m_hWnd != nullptr || !::IsWindow(hwnd) || ::GetProp(hwnd, OBJECT_PROPERTY) != nullptr)
        return FALSE;
    m_hWnd = hwnd;
    ::SetProp(hwnd, OBJECT_PROPERTY, this);
    // The property is set before the procedure changes, so the first message through WindowProc
    // already finds its object.
    m_pfnSubclassedProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowImplRoot::WindowProc)));
    m_pfnSuperWindowProc = m_pfnSubclassedProc;
    return TRUE;
}

HWND CWindowImplRoot::UnsubclassWindow()
{
    // Only a window taken by SubclassWindow has a procedure to restore; for one made by CreateImpl
    // the answer is null.
    if (m_hWnd == nullptr || m_pfnSubclassedProc == nullptr)
        return nullptr;
    HWND hwnd = m_hWnd;
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSubclassedProc));
    ::RemoveProp(hwnd, OBJECT_PROPERTY);
    m_pfnSubclassedProc = nullptr;
    m_pfnSuperWindowProc = ::DefWindowProc;
    m_hWnd = nullptr;
    return hwnd;
}

LRESULT CWindowImplRoot::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = BoundWindowObject<CWindowImplRoot>(hwnd, OBJECT_PROPERTY, t_creating);
    if (self == nullptr)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    self->m_nesting.Enter();
    MSG current{hwnd, message, wParam, lParam, 0, {0, 0}};
    // A handler may send further messages to the same window. Each level restores the message of
    // the level around it, so DefWindowProc() without arguments still hands on the right one.
    const MSG* outer = self->m_pCurrentMsg;
    self->m_pCurrentMsg = &current;
    LRESULT result = 0;
    const BOOL handled = self->ProcessWindowMessage(hwnd, message, wParam, lParam, result, 0);
    self->m_pCurrentMsg = outer;
    if (!handled)
        result = ::CallWindowProc(self->m_pfnSuperWindowProc, hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::RemoveProp(hwnd, OBJECT_PROPERTY);
        // Cleared after the default procedure has seen the message, since handlers and that
        // procedure still need the handle.
        self->m_hWnd = nullptr;
        self->m_pfnSubclassedProc = nullptr;
    }
    // When a handler destroys its own window, WM_NCDESTROY leaves from depth 2 to 1 and only marks
    // the final call; the outer message then reaches 0 and makes it. Nothing may touch self after
    // this.
    if (self->m_nesting.Leave(message == WM_NCDESTROY))
        self->OnFinalMessage(hwnd);  // may delete self
    return result;
}
