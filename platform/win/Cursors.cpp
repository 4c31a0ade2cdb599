// The system cursors and the current cursor of the program.
#include <atomic>

#include "Gdi.h"

namespace {

// A cursor handle is this base plus the resource id, so no table is needed: id 32512 gives
// 0x37F00, and subtracting the base gives the id back.
constexpr ULONG_PTR CURSOR_HANDLE_BASE = 0x30000;
constexpr WORD FIRST_SYSTEM_CURSOR = 32512;
constexpr WORD LAST_SYSTEM_CURSOR = 32651;

std::atomic<HCURSOR> g_current{nullptr};
std::atomic<LONG> g_cursorX{0};
std::atomic<LONG> g_cursorY{0};

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name)
{
    // Only numeric ids without an instance are accepted; a name given as text, or a module's own
    // cursor, yields null.
    if (instance != nullptr || name == nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    const WORD id = ResourceIdOf(name);
    if (id < FIRST_SYSTEM_CURSOR || id > LAST_SYSTEM_CURSOR)
        return nullptr;
    return HandleFromNumber<HCURSOR>(CURSOR_HANDLE_BASE + id);
}

// The exchange returns the previous cursor in one atomic step, so a caller can restore it later.
HCURSOR SetCursor(HCURSOR cursor) { return g_current.exchange(cursor); }

HCURSOR GetCursor() { return g_current.load(); }

WORD GetCursorResourceId(HCURSOR cursor)
{
    const ULONG_PTR number = NumberFromHandle(cursor);
    // Null and handles of other kinds fall outside the range and give 0, and the subtraction below
    // cannot wrap.
    if (number < CURSOR_HANDLE_BASE + FIRST_SYSTEM_CURSOR || number > CURSOR_HANDLE_BASE + LAST_SYSTEM_CURSOR)
        return 0;
    return static_cast<WORD>(number - CURSOR_HANDLE_BASE);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (point == nullptr)
        return FALSE;
    point->x = g_cursorX.load();
    point->y = g_cursorY.load();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    g_cursorX = x;
    g_cursorY = y;
    return TRUE;
}
