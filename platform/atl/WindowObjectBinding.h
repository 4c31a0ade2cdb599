#pragma once
// How a window procedure finds the C++ object of its window, and when that object's final message may
// run: only once the outermost message the object is inside has returned, since a handler that
// destroys its own window still runs on after the nested WM_NCDESTROY, and OnFinalMessage may delete
// the object.
#include <utility>

#include "platform/win/WinUser.h"

// The object bound to hwnd by property; the first message of a window being created binds the object
// that is creating it.
template <class Object>
Object* BoundWindowObject(HWND hwnd, LPCWSTR property, Object*& creating)
{
    auto* self = static_cast<Object*>(::GetProp(hwnd, property));
    if (self == nullptr && creating != nullptr) {
        self = std::exchange(creating, nullptr);
        self->m_hWnd = hwnd;
        ::SetProp(hwnd, property, self);
    }
    return self;
}

class WindowMessageNesting {
public:
    void Enter() { ++m_depth; }
    // Answers true when the final message is due now: the window is gone and this was the outermost
    // message.
    bool Leave(bool windowGone)
    {
        --m_depth;
        m_finalPending = m_finalPending || windowGone;
        if (!m_finalPending || m_depth > 0)
            return false;
        m_finalPending = false;
        return true;
    }

private:
    int m_depth = 0;
    bool m_finalPending = false;
};
