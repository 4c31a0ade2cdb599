#pragma once
// One row of the toolkit's status colour table: the status code (status word & 7) it serves, the marker
// text beside the control, and the colours of the control's text, its background and the marker.
// Colours are COLORREFs or one of the pseudo colours below, which follow the entry's class flags and the
// desktop's system colours.
#include "platform/win/WinTypes.h"

// Pseudo colours.
constexpr COLORREF VQFDT_COLOR_NORMAL_TEXT = 0x10000000;
constexpr COLORREF VQFDT_COLOR_GRAY_TEXT = 0x209C9C9C;
constexpr COLORREF VQFDT_COLOR_WINDOW = 0x30FFFFFF;
constexpr COLORREF VQFDT_COLOR_FACE = 0x40A0A0A0;

// Literal colours of the table (COLORREF: blue in the high byte).
constexpr COLORREF VQFDT_COLOR_RED = 0x000000FF;
constexpr COLORREF VQFDT_COLOR_BLUE = 0x00FF0000;
constexpr COLORREF VQFDT_COLOR_NOT_READ = 0x00007FFF;

// Status codes of the rows: the three low bits of the status word.
constexpr ULONG VQFDT_STATUS_CODE_MASK = 0x7;

struct SStatusColor {
    ULONG ulCode = 0;
    const wchar_t* pszMarker = L"";
    COLORREF colorText = VQFDT_COLOR_NORMAL_TEXT;
    COLORREF colorBackground = VQFDT_COLOR_FACE;
    COLORREF colorMarker = VQFDT_COLOR_GRAY_TEXT;
};
