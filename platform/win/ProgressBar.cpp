// Progress bars: only the bar and background colours, which a caller sets and reads back.
#include <utility>

#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

class ProgressBarData : public WindowData {
public:
    COLORREF bar = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
};

}  // namespace

LRESULT ProgressBarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProgressBarData* data = EnsureWindowData<ProgressBarData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case PBM_SETBARCOLOR:
        return static_cast<LRESULT>(std::exchange(data->bar, static_cast<COLORREF>(lParam)));
    case PBM_GETBARCOLOR:
        return static_cast<LRESULT>(data->bar);
    case CCM_SETBKCOLOR:
        return static_cast<LRESULT>(std::exchange(data->background, static_cast<COLORREF>(lParam)));
    case PBM_GETBKCOLOR:
        return static_cast<LRESULT>(data->background);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
