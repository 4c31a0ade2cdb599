// Rectangle helpers and dialog units.
#include <cstdlib>

#include "WindowInternals.h"

namespace {
// Dialog units of the dialog font ("MS Sans Serif" 8): one horizontal unit is a quarter of the average
// character width, one vertical unit an eighth of its height.
constexpr int DIALOG_BASE_X = 6;
constexpr int DIALOG_BASE_Y = 13;
// Reported only through GetDialogBaseUnits; MapDialogRect scales with the dialog font's units
// above, so the two lead to different pixel sizes.
constexpr int SYSTEM_BASE_X = 8;
constexpr int SYSTEM_BASE_Y = 16;
}  // namespace

// Scales rect in place from dialog units to pixels, MulDiv rounding each edge on its own. A right
// edge of 7 becomes 7 * 6 / 4 = 10.5 and so 11; a bottom edge of 8 becomes 13.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (rect == nullptr || !IsWindow(dialog))
        return FALSE;
    rect->left = MulDiv(rect->left, DIALOG_BASE_X, 4);
    rect->right = MulDiv(rect->right, DIALOG_BASE_X, 4);
    rect->top = MulDiv(rect->top, DIALOG_BASE_Y, 8);
    rect->bottom = MulDiv(rect->bottom, DIALOG_BASE_Y, 8);
    return TRUE;
}

// Width goes in the low word and height in the high word: 8 and 16 give 0x00100008.
LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELONG(SYSTEM_BASE_X, SYSTEM_BASE_Y)); }

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (rect == nullptr)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle whose edges meet or are swapped.
BOOL IsRectEmpty(const RECT* rect)
{
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so two
// rectangles that share an edge never both contain a point.
BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

BOOL CopyRect(LPRECT destination, const RECT* source)
{
    if (destination == nullptr || source == nullptr)
        return FALSE;
    *destination = *source;
    return TRUE;
}

// Multiplies in 64 bits, so the product cannot overflow before the division. A zero denominator
// gives -1, which looks the same as a real result of -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    // Rounds half away from zero, as the platform does.
    long long quotient = product / denominator;
    const long long remainder = product % denominator;
    // The direction comes from the signs of the operands because the quotient may already be 0: -1
    // * 1 / 2 has quotient 0 and remainder -1, and becomes -1.
    if (std::llabs(remainder) * 2 >= std::llabs(static_cast<long long>(denominator)))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}
