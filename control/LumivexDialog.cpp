/*
 * Builds the template of dialog 109 in memory and registers it, with the icons, as resources of
 * the module. Small helpers each turn a few values into one dialog item, and
 * RegisterLumivexDialogResources collects these items in order. It then adds start-up data for the
 * two ActiveX items, matched to them by item id. The finished template is moved into the
 * registration, which has to happen before a window can be created from it.
 */
#include "LumivexDialog.h"

#include <mutex>

#include "FDT_Toolkit/include/VqFdtBaseActiveXImplEx.h"
#include "FDT_Toolkit/interfaces/ControlClassIds.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"

namespace {

constexpr short kDialogWidth = 461;
constexpr short kDialogHeight = 301;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kButtonRow = 262;
// Each column is 60 units after the last: 50 for the button and 10 for the gap. Raising
// LUMIVEX_OPTION_BUTTONS without adding columns here would leave the new entries at 0, the left
// edge.
constexpr short kOptionColumns[LUMIVEX_OPTION_BUTTONS] = {7, 67, 127, 187, 247, 307, 367};
constexpr short kHeaderHeight = 31;
// 286 + 15 = 301, the dialog height, so the bar ends flush with the bottom edge.
constexpr short kStatusBarTop = 286;
constexpr short kStatusBarHeight = 15;
// The status bar's stream: a DWORD 0, the stream version, the extent in HIMETRIC.
constexpr DWORD kStatusBarStreamVersion = 0x0710;
// HIMETRIC counts hundredths of a millimetre: 18309 by 635 is about 692 by 24 pixels at 96 dpi.
// Changing the dialog's size does not change these values.
constexpr DWORD kStatusBarExtentX = 18309;
constexpr DWORD kStatusBarExtentY = 635;

// WS_VISIBLE is left to the caller, so a button made without it starts hidden.
DialogItemTemplate Button(int id, const wchar_t* text, short x, DWORD style)
{
    DialogItemTemplate item;
    item.className = L"Button";
    item.text = text;
    item.id = static_cast<WORD>(id);
    item.style = WS_CHILD | style;
    item.x = x;
    item.y = kButtonRow;
    item.cx = kButtonWidth;
    item.cy = kButtonHeight;
    return item;
}

// The CLSID in text form serves as the window class name, which marks the item as an ActiveX
// control rather than a plain window.
DialogItemTemplate ActiveXItem(REFCLSID clsid, int id, short y, short height)
{
    DialogItemTemplate item;
    item.className = GuidToString(clsid);
    item.id = static_cast<WORD>(id);
    item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    item.exStyle = WS_EX_TRANSPARENT;
    item.x = 0;
    item.y = y;
    item.cx = kDialogWidth;
    item.cy = height;
    return item;
}

// Appends the value in the machine's byte order; on a little-endian machine 0x0710 becomes 10 07
// 00 00.
void AppendDword(std::vector<BYTE>* bytes, DWORD value)
{
    const BYTE* raw = reinterpret_cast<const BYTE*>(&value);
    bytes->insert(bytes->end(), raw, raw + sizeof(value));
}

}  // namespace

void RegisterLumivexDialogResources(HINSTANCE instance)
{
    DialogTemplate dialog;
    dialog.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | DS_SETFONT | DS_3DLOOK;
    dialog.cx = kDialogWidth;
    dialog.cy = kDialogHeight;
    dialog.fontName = L"MS Sans Serif";
    dialog.fontPointSize = 8;
    dialog.items.push_back(Button(IDC_BTN_RECONNECT, L"Reconnect", 7, WS_VISIBLE | WS_TABSTOP));
    dialog.items.push_back(Button(IDOK, L"OK", 199, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON));
    dialog.items.push_back(Button(IDCANCEL, L"Cancel", 262, WS_VISIBLE | WS_TABSTOP));
    // Close shares position 325 with Apply and starts hidden, so code that shows one has to hide
    // the other.
    dialog.items.push_back(Button(IDC_BTN_CLOSE, L"Close", 325, WS_TABSTOP));
    dialog.items.push_back(Button(VQFDT_BUTTON_ID_APPLY, L"Apply", 325, WS_VISIBLE | WS_TABSTOP));
    dialog.items.push_back(Button(IDC_BTN_HELP, L"Help", 388, WS_VISIBLE | WS_TABSTOP));
    // The ids run from 4001 to 4007. These buttons share the row of the standard ones (column 187
    // reaches 237, while OK starts at 199), so they start hidden.
    for (int option = 0; option < LUMIVEX_OPTION_BUTTONS; ++option)
        dialog.items.push_back(Button(IDC_BTN_OPTION1 + option, L"", kOptionColumns[option], WS_TABSTOP));
    dialog.items.push_back(ActiveXItem(CLSID_vqHeaderControl, IDC_FDTPARAMIDENTCTRL1, 0, kHeaderHeight));
    dialog.items.push_back(ActiveXItem(CLSID_vqStatusBarControl, IDC_FDTSTATUSBARCTRL1, kStatusBarTop, kStatusBarHeight));

    DialogInitEntry header;
    header.itemId = IDC_FDTPARAMIDENTCTRL1;
    header.message = WM_OCC_INITNEW;
    dialog.initData.push_back(header);
    DialogInitEntry statusBar;
    statusBar.itemId = IDC_FDTSTATUSBARCTRL1;
    statusBar.message = WM_OCC_LOADFROMSTREAM;
    // The four values form a 16-byte stream without field names, so their order is part of the
    // format.
    AppendDword(&statusBar.data, 0);
    AppendDword(&statusBar.data, kStatusBarStreamVersion);
    AppendDword(&statusBar.data, kStatusBarExtentX);
    AppendDword(&statusBar.data, kStatusBarExtentY);
    dialog.initData.push_back(statusBar);

    RegisterDialogResource(instance, LUMIVEX_DIALOG_ID, std::move(dialog));
    for (WORD icon : LUMIVEX_ICONS_TREE)
        RegisterIconResource(instance, icon);
    for (WORD icon : LUMIVEX_ICONS_TOOLBAR)
        RegisterIconResource(instance, icon);
}
