#pragma once
// Internal to the window layer: window lookups by the owner thread, per-window data of the controls,
// notifications to the parent, and text copies into callers' buffers.
#include <memory>
#include <string>
#include <string_view>

#include "ApartmentMessageBridge.h"
#include "WindowTable.h"
#include "WinUser.h"

// The window when it is alive and belongs to the calling thread; otherwise null with the last error set.
std::shared_ptr<WindowObject> OwnedWindowObject(HWND hwnd);

template <class T>
T* WindowDataOf(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    return window ? dynamic_cast<T*>(window->data.get()) : nullptr;
}

template <class T>
T* WindowDataOf(const std::shared_ptr<WindowObject>& window)
{
    return window ? dynamic_cast<T*>(window->data.get()) : nullptr;
}

template <class T>
T* EnsureWindowData(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return nullptr;
    if (auto* existing = dynamic_cast<T*>(window->data.get()))
        return existing;
    window->data = std::make_unique<T>();
    return static_cast<T*>(window->data.get());
}

// WM_COMMAND with the control's id and a notification code, sent to the control's parent.
LRESULT NotifyParentCommand(HWND control, WORD code);
// WM_NOTIFY to the control's parent; fills the header's window, id and code.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

// Copies text into a caller's buffer of maxCount characters, always terminated; answers the characters
// copied (the platform's WM_GETTEXT rule).
int CopyTextToBuffer(std::wstring_view text, LPWSTR buffer, int maxCount);
// A caller's text argument; null counts as the empty text.
inline std::wstring TextArgument(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The text a window holds, without a message (the dump and the controls read it).
std::wstring WindowTextOf(HWND hwnd);
void StoreWindowText(HWND hwnd, std::wstring text);
// The class name as registered.
std::wstring WindowClassNameOf(HWND hwnd);
bool WindowHasClass(HWND hwnd, LPCWSTR className);
// Every window below root in tab order (depth first), root not included.
void CollectDescendants(HWND root, std::vector<HWND>& out);
// Timers of a window end with it.
void KillWindowTimers(HWND hwnd);
// The focus of the calling thread leaves a window that goes away.
void ForgetFocusIfInside(HWND hwnd);
