/*
 * Computes a dialog's pixel size from its template and converts sizes between pixels and HIMETRIC,
 * rounding to the nearest unit with MulDiv.
 */
#include "DialogExtent.h"

#include "platform/win/WindowResources.h"
#include "platform/win/WinUser.h"

namespace {
constexpr int HIMETRIC_PER_INCH = 2540;
constexpr int PIXELS_PER_INCH = 96;
// Dialog units of the dialog font, as the window layer maps them.
constexpr int DIALOG_BASE_X = 6;
constexpr int DIALOG_BASE_Y = 13;
}  // namespace

bool AtlGetDialogSize(HINSTANCE instance, LPCWSTR templateName, SIZE* size)
{
    auto dialog = FindDialogResource(instance, templateName);
    if (!dialog || size == nullptr)
        return false;
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height: 100 by 80 units give 150 by 130 pixels.
    size->cx = MulDiv(dialog->cx, DIALOG_BASE_X, 4);
    size->cy = MulDiv(dialog->cy, DIALOG_BASE_Y, 8);
    return true;
}

void AtlPixelToHiMetric(const SIZEL* pixels, SIZEL* himetric)
{
    if (pixels == nullptr || himetric == nullptr)
        return;
    // 96 pixels give 2540, and 10 give 264.58, rounded to 265.
    himetric->cx = MulDiv(pixels->cx, HIMETRIC_PER_INCH, PIXELS_PER_INCH);
    himetric->cy = MulDiv(pixels->cy, HIMETRIC_PER_INCH, PIXELS_PER_INCH);
}

void AtlHiMetricToPixel(const SIZEL* himetric, SIZEL* pixels)
{
    if (pixels == nullptr || himetric == nullptr)
        return;
    pixels->cx = MulDiv(himetric->cx, PIXELS_PER_INCH, HIMETRIC_PER_INCH);
    pixels->cy = MulDiv(himetric->cy, PIXELS_PER_INCH, HIMETRIC_PER_INCH);
}
