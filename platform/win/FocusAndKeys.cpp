// Focus, capture and the key state of the calling thread.
#include <array>
#include <cstring>

#include "WindowInternals.h"

namespace {

// Keeps the focus window, the capture window and the key states separately for each thread. A
// stored handle may outlive its window, so GetFocus and GetCapture test it and answer null for a
// dead one.
thread_local HWND t_focus = nullptr;
thread_local HWND t_capture = nullptr;
thread_local std::array<BYTE, 256> t_keys{};

constexpr BYTE KEY_DOWN_BIT = 0x80;

}  // namespace

HWND GetFocus() { return IsWindow(t_focus) ? t_focus : nullptr; }

HWND SetFocus(HWND hwnd)
{
    if (hwnd != nullptr && !OwnedWindowObject(hwnd))
        return nullptr;
    const HWND old = GetFocus();
    if (old == hwnd)
        return old;
    // Stored before any message goes out, so handlers already see the new focus.
    t_focus = hwnd;
    if (old)
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window must not be
    // told that it has it.
    if (hwnd && t_focus == hwnd)
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

void ForgetFocusIfInside(HWND hwnd)
{
    const HWND focus = GetFocus();
    if (focus != nullptr && (focus == hwnd || IsChild(hwnd, focus))) {
        t_focus = nullptr;
        SendMessage(focus, WM_KILLFOCUS, 0, 0);
    }
}

HWND SetCapture(HWND hwnd)
{
    const HWND old = GetCapture();
    t_capture = IsWindow(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture()
{
    t_capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return IsWindow(t_capture) ? t_capture : nullptr; }

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // 0xFF80 is negative as a SHORT, so both a test for less than zero and a mask with 0x8000
    // work.
    return (t_keys[static_cast<size_t>(virtualKey)] & KEY_DOWN_BIT) ? static_cast<SHORT>(0xFF80) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

BOOL GetKeyboardState(BYTE* state)
{
    if (state == nullptr)
        return FALSE;
    std::memcpy(state, t_keys.data(), t_keys.size());
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state)
{
    if (state == nullptr)
        return FALSE;
    std::memcpy(t_keys.data(), state, t_keys.size());
    return TRUE;
}

void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    t_keys[static_cast<size_t>(virtualKey)] = down ? KEY_DOWN_BIT : 0;
}
