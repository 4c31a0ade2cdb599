#pragma once
// A control's paint: it asks its parent for colours with the control's colour message, as the
// platform's controls do, and keeps what the parent chose.
#include "WinTypes.h"

void PaintWithParentColors(HWND control, UINT colorMessage);
