/*
 * Runs a control's paint cycle to learn its colours rather than to draw: the parent sets them on a
 * fresh device context and returns a brush, and the results are stored in the control's window
 * object. GetLastPaintColors reads them later and fails until a first paint has taken place.
 */
#include "ControlPainting.h"

#include "Gdi.h"
#include "WindowInternals.h"

void PaintWithParentColors(HWND control, UINT colorMessage)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    if (dc == nullptr)
        return;
    const HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, colorMessage, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(control)));
    // The colours must be read before EndPaint, which deletes the context; afterwards both getters
    // would return CLR_INVALID.
    if (auto window = FindWindowObject(control)) {
        window->painted = true;
        window->paintedTextColor = GetTextColor(dc);
        window->paintedBackColor = GetBkColor(dc);
        window->paintedBrush = brush;
    }
    EndPaint(control, &paint);
}

BOOL GetLastPaintColors(HWND hwnd, COLORREF* textColor, COLORREF* backColor, HBRUSH* brush)
{
    auto window = FindWindowObject(hwnd);
    if (!window || !window->painted)
        return FALSE;
    if (textColor)
        *textColor = window->paintedTextColor;
    if (backColor)
        *backColor = window->paintedBackColor;
    if (brush)
        *brush = window->paintedBrush;
    return TRUE;
}
