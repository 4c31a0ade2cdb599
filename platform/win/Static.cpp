// Static texts and pictures.
#include <utility>

#include "ControlPainting.h"
#include "SystemControls.h"
#include "WindowInternals.h"
#include "WindowResources.h"

namespace {

// State of one static control. Both handles start null, so the first set message returns null as
// the previous picture.
class StaticData : public WindowData {
public:
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;  // the control holds it, the caller keeps owning it
};

}  // namespace

// Serves the picture messages from StaticData; messages without a case go to DefWindowProc.
LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    StaticData* data = EnsureWindowData<StaticData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON: {
        // The previous icon goes back to the caller; nothing is destroyed here.
        HICON old = data->icon;
        data->icon = reinterpret_cast<HICON>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(data->icon);
    case STM_SETIMAGE:
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(std::exchange(data->icon, reinterpret_cast<HICON>(lParam)));
        if (wParam == IMAGE_BITMAP) {
            const HBITMAP old = std::exchange(data->bitmap, reinterpret_cast<HBITMAP>(lParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        // Other image types are not stored, and the caller gets 0.
        return 0;
    case STM_GETIMAGE:
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(data->icon);
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(data->bitmap) : 0;
    case WM_LBUTTONUP:
        // The parent hears of a click only when the style asks for it; the message ends here
        // either way.
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)
            NotifyParentCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_SETTEXT: {
        // The default handling stores the text, so it runs before the repaint is requested; its
        // result is kept to be returned afterwards.
        const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_PAINT:
        PaintWithParentColors(hwnd, WM_CTLCOLORSTATIC);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
