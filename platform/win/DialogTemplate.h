#pragma once
// A dialog template: the dialog's styles, size in dialog units, font, items, and the initialisation
// data of its ActiveX items (the platform's dialog-init resource).
#include <string>
#include <vector>

#include "WinTypes.h"

// Kinds of initialisation data of an ActiveX item.
constexpr UINT WM_OCC_LOADFROMSTREAM = 0x0376;
constexpr UINT WM_OCC_LOADFROMSTORAGE = 0x0377;
constexpr UINT WM_OCC_INITNEW = 0x0378;
// The resource type of dialog initialisation data.
constexpr WORD RT_DLGINIT = 240;

struct DialogItemTemplate {
    // A class name, or a class id in braces for an ActiveX item (only the ActiveX dialog creates those).
    std::wstring className;
    std::wstring text;
    WORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    LPVOID creationParam = nullptr;
};

struct DialogInitEntry {
    WORD itemId = 0;
    UINT message = WM_OCC_INITNEW;
    std::vector<BYTE> data;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    std::wstring className;  // empty: the dialog class
    std::wstring caption;
    std::wstring fontName;   // with DS_SETFONT
    WORD fontPointSize = 0;
    std::vector<DialogItemTemplate> items;
    std::vector<DialogInitEntry> initData;

    const DialogInitEntry* InitDataFor(WORD itemId) const
    {
        for (const DialogInitEntry& entry : initData) {
            if (entry.itemId == itemId)
                return &entry;
        }
        return nullptr;
    }
};
