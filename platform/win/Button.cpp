// Push buttons, check boxes, radio buttons and group boxes.
#include "ControlPainting.h"
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// The state kept for each button window. check holds 0, 1 or 2 (unchecked, checked,
// indeterminate); pushed is set by the space key or BM_SETSTATE and is independent of it.
class ButtonData : public WindowData {
public:
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;

    std::wstring DumpAttributes() const override
    {
        if (check == BST_CHECKED)
            return L"checked";
        if (check == BST_INDETERMINATE)
            return L"indeterminate";
        return {};
    }
};

// Read from the window style on every call, so a type changed through BM_SETSTYLE counts from the
// next message on.
DWORD ButtonType(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckable(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// A window takes input only when it and every parent are enabled.
bool TakesInput(HWND hwnd)
{
    // GA_PARENT climbs parents but not owners, so a dialog is not blocked here because its owner
    // window is disabled.
    for (HWND current = hwnd; current != nullptr; current = GetAncestor(current, GA_PARENT)) {
        if (!IsWindowEnabled(current))
            return false;
    }
    return true;
}

// With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back from C to A, then
// unchecks A and B and stops at D. If no sibling up to the button has WS_GROUP, the group starts
// at the first child.
void UncheckOtherRadiosOfGroup(HWND button)
{
    const HWND parent = GetParent(button);
    if (!parent)
        return;
    // The group runs from the last WS_GROUP sibling at or before the button to the next WS_GROUP sibling.
    std::vector<HWND> siblings;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        siblings.push_back(child);
    size_t position = 0;
    while (position < siblings.size() && siblings[position] != button)
        ++position;
    size_t first = position;
    while (first > 0 && !(GetWindowLong(siblings[first], GWL_STYLE) & WS_GROUP))
        --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        // The first member usually carries WS_GROUP itself, so only a later one ends the group.
        if (i > first && (GetWindowLong(siblings[i], GWL_STYLE) & WS_GROUP))
            break;
        // BM_SETCHECK changes the state without sending BN_CLICKED, so the parent hears only of
        // the button that was clicked. Other controls inside the group are passed over and do not
        // end it.
        if (siblings[i] != button && WindowHasClass(siblings[i], WC_BUTTON) && ButtonType(siblings[i]) == BS_AUTORADIOBUTTON)
            SendMessage(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Mouse, BM_CLICK and space key all end here. Only the AUTO types change their own state; for the
// others the parent has to answer BN_CLICKED with BM_SETCHECK. The three-state box cycles 0, 1, 2
// and back to 0.
void Click(HWND hwnd, ButtonData* data)
{
    if (!TakesInput(hwnd))
        return;
    const DWORD type = ButtonType(hwnd);
    if (type == BS_AUTOCHECKBOX)
        data->check = data->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (type == BS_AUTO3STATE)
        data->check = (data->check + 1) % 3;
    else if (type == BS_AUTORADIOBUTTON) {
        data->check = BST_CHECKED;
        UncheckOtherRadiosOfGroup(hwnd);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Comes last so that a parent asking for BM_GETCHECK in its handler gets the new state.
    // Neither this function nor its callers use data afterwards.
    NotifyParentCommand(hwnd, BN_CLICKED);
}

}  // namespace

LRESULT ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ButtonData* data = EnsureWindowData<ButtonData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    const DWORD type = ButtonType(hwnd);
    switch (message) {
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        return IsRadio(type) ? (DLGC_BUTTON | DLGC_RADIOBUTTON) : DLGC_BUTTON;
    case BM_GETCHECK:
        return IsCheckable(type) ? static_cast<LRESULT>(data->check) : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckable(type)) {
            const bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
            // Indeterminate needs a three-state type: 2 stays 2 there but becomes 1 on a plain
            // check box. Values above 2 become 1 on every type, which keeps check within 0 to 2.
            data->check = (wParam == BST_INDETERMINATE && !threeState) ? BST_CHECKED : (wParam > BST_INDETERMINATE ? BST_CHECKED : wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The parts occupy separate bits, so they can be joined: a checked button with the focus
        // gives 1 | 8 = 9.
        return static_cast<LRESULT>(data->check) | (data->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        data->pushed = wParam != 0;
        return 0;
    case BM_SETSTYLE: {
        const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // Only the low 16 bits, the button's own styles, are replaced; the WS_ bits above them
        // stay. Style 0x50010000 with wParam 1 becomes 0x50010001.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
    case WM_LBUTTONUP:
        Click(hwnd, data);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            data->pushed = true;
        return 0;
    case WM_KEYUP:
        // A release counts only if this button is marked as pushed, so a space pressed while
        // another window had the focus does not click it.
        if (wParam == VK_SPACE && data->pushed) {
            data->pushed = false;
            Click(hwnd, data);
        }
        return 0;
    case WM_PAINT:
        PaintWithParentColors(hwnd, (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
