#pragma once
// The size of a dialog resource in pixels, and the conversions between pixels and HIMETRIC (0.01 mm)
// at the screen's 96 dots per inch, as a dialog-based control computes its extent.
#include "OleControlInterfaces.h"

bool AtlGetDialogSize(HINSTANCE instance, LPCWSTR templateName, SIZE* size);
void AtlPixelToHiMetric(const SIZEL* pixels, SIZEL* himetric);
void AtlHiMetricToPixel(const SIZEL* himetric, SIZEL* pixels);
