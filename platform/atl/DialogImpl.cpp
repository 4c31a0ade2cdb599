/*
 * Routes each dialog message to the C++ object bound to the window and turns its message map's
 * result into a dialog procedure's answer.
 */
#include "DialogImpl.h"

#include "WindowObjectBinding.h"

namespace {

constexpr const wchar_t* OBJECT_PROPERTY = L"LumivexDialogImplObject";
// Per thread, so dialogs being created on different threads do not take each other's object.
thread_local CDialogImplRoot* t_creating = nullptr;

// For these messages the dialog manager uses the return value itself, such as a brush; other
// results go through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message)
{
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG;
}

}  // namespace

CDialogImplRoot::~CDialogImplRoot()
{
    if (t_creating == this)
        t_creating = nullptr;
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd) && ::GetProp(m_hWnd, OBJECT_PROPERTY) == this)
        ::RemoveProp(m_hWnd, OBJECT_PROPERTY);
}

void CDialogImplRoot::SetCreatingObject(CDialogImplRoot* object) { t_creating = object; }
bool CDialogImplRoot::IsCreatingObject(const CDialogImplRoot* object) { return t_creating == object; }

INT_PTR CDialogImplRoot::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = BoundWindowObject<CDialogImplRoot>(hwnd, OBJECT_PROPERTY, t_creating);
    if (self == nullptr)
        return FALSE;
    self->m_nesting.Enter();
    MSG current{hwnd, message, wParam, lParam, 0, {0, 0}};
    // A handler may cause nested messages, so the outer one is restored afterwards.
    const MSG* outer = self->m_pCurrentMsg;
    self->m_pCurrentMsg = &current;
    LRESULT result = 0;
    const BOOL handled = self->ProcessWindowMessage(hwnd, message, wParam, lParam, result, 0);
    self->m_pCurrentMsg = outer;
    INT_PTR answer = FALSE;
    if (handled) {
        if (ReturnsResultDirectly(message)) {
            answer = result;
        } else {
            // The handler may have destroyed the window.
            if (::IsWindow(hwnd))
                ::SetWindowLongPtr(hwnd, DWLP_MSGRESULT, result);
            answer = TRUE;
        }
    }
    if (message == WM_NCDESTROY) {
        ::RemoveProp(hwnd, OBJECT_PROPERTY);
        self->m_hWnd = nullptr;
    }
    // Nothing may touch self after this call, so the answer is kept in a local.
    if (self->m_nesting.Leave(message == WM_NCDESTROY))
        self->OnFinalMessage(hwnd);  // may delete self
    return answer;
}
