// Static texts and pictures.
#include "ControlPainting.h"
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

class StaticData : public WindowData {
public:
    HICON icon = nullptr;
};

}  // namespace

LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    StaticData* data = EnsureWindowData<StaticData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON: {
        HICON old = data->icon;
        data->icon = reinterpret_cast<HICON>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(data->icon);
    case WM_LBUTTONUP:
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)
            NotifyParentCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_SETTEXT: {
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
