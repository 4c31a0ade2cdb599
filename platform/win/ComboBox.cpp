// Combo boxes: a list of items and a current one; a drop-down combo box has an edit child (id 1001) for
// its text, a drop-down list shows the current item's text.
#include "ControlPainting.h"
#include "StringItemList.h"
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// State kept for one combo box window, fetched at the start of each message. The rule to keep is
// that current is -1 or a valid index into items, so a handler that adds, inserts or deletes must
// adjust current as well.
class ComboBoxData : public WindowData {
public:
    StringItemList items;
    // -1 means no selection. It equals CB_ERR, so CB_GETCURSEL can return the field unchanged.
    int current = -1;
    bool dropped = false;
    // Stays null for a drop-down list, and is null for the others until WM_CREATE has stored the
    // child; handlers test it rather than the style.
    HWND edit = nullptr;
    bool settingText = false;  // the combo box itself writes its edit: no edit notifications then

    void DumpContent(std::wstring& out, const std::wstring& indent) const override { items.Dump(out, indent, current); }
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// Anything but CBS_DROPDOWNLIST counts, so a CBS_SIMPLE box gets an edit child too.
bool HasEdit(HWND hwnd) { return (StyleOf(hwnd) & CBS_TYPEMASK) != CBS_DROPDOWNLIST; }

// Without an edit the text is stored directly. Going through WM_SETTEXT would search the items,
// select one and come back here without end.
void ShowText(HWND hwnd, ComboBoxData* data, const std::wstring& text)
{
    if (data->edit) {
        // The edit's EN_UPDATE and EN_CHANGE arrive in this window's WM_COMMAND while
        // SetWindowText is still running, so the flag must surround exactly that call.
        data->settingText = true;
        SetWindowText(data->edit, text.c_str());
        data->settingText = false;
    } else {
        StoreWindowText(hwnd, text);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An index outside the list clears both selection and text, which is why callers pass -1 to
// deselect. It sends no CBN_SELCHANGE; the keyboard handler does that itself.
void SelectCurrent(HWND hwnd, ComboBoxData* data, int index)
{
    data->current = data->items.IsValid(index) ? index : -1;
    ShowText(hwnd, data, data->current >= 0 ? data->items.At(data->current).text : std::wstring());
}

}  // namespace

LRESULT ComboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ComboBoxData* data = EnsureWindowData<ComboBoxData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    StringItemList& items = data->items;
    // Goes through a signed type so that a wParam of all ones becomes -1, the value callers use
    // for no item.
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (message) {
    case WM_CREATE:
        if (HasEdit(hwnd)) {
            RECT rect;
            GetClientRect(hwnd, &rect);
            // The child takes over the window's initial text. Until this call returns data->edit
            // is still null, so notifications sent during creation are ignored by WM_COMMAND.
            data->edit = CreateWindowEx(0, WC_EDIT, WindowTextOf(hwnd).c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0,
                                        0, rect.right, rect.bottom, hwnd,
                                        HandleFromNumber<HMENU>(COMBOBOX_EDIT_ID), nullptr, nullptr);
            // Returning -1 from WM_CREATE makes the creation of the combo box itself fail.
            if (!data->edit)
                return -1;
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETTEXT: {
        const std::wstring text = TextArgument(reinterpret_cast<LPCWSTR>(lParam));
        // With an edit any text is accepted and current stays as it was. Without one the text must
        // match an item exactly, and that item becomes the current one.
        if (data->edit) {
            ShowText(hwnd, data, text);
            return TRUE;
        }
        const int found = items.Find(-1, text, true);
        if (found < 0)
            return CB_ERR;
        SelectCurrent(hwnd, data, found);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (data->edit)
            return SendMessage(data->edit, message, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_COMMAND:
        // The null test matters for a drop-down list: a menu command has lParam 0, which would
        // otherwise equal the null edit handle.
        if (reinterpret_cast<HWND>(lParam) == data->edit && data->edit != nullptr) {
            const WORD code = HIWORD(wParam);
            // Only the text codes are held back while the combo box writes its edit; focus codes
            // pass through regardless.
            if (code == EN_CHANGE && !data->settingText)
                NotifyParentCommand(hwnd, CBN_EDITCHANGE);
            else if (code == EN_UPDATE && !data->settingText)
                NotifyParentCommand(hwnd, CBN_EDITUPDATE);
            else if (code == EN_SETFOCUS)
                NotifyParentCommand(hwnd, CBN_SETFOCUS);
            else if (code == EN_KILLFOCUS)
                NotifyParentCommand(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
        // The edit child is coloured by the combo box's parent, as on the platform.
        if (HWND parent = GetParent(hwnd))
            return SendMessage(parent, message, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case CB_ADDSTRING: {
        const int added = items.Add(TextArgument(reinterpret_cast<LPCWSTR>(lParam)), (StyleOf(hwnd) & CBS_SORT) != 0);
        // An item placed at or before the current one pushes it down: with current 2 and a new
        // item at 1, current becomes 3. No selection, -1, lies below any valid index and stays.
        if (data->current >= added)
            ++data->current;
        return added;
    }
    case CB_INSERTSTRING: {
        const int inserted = items.Insert(index, TextArgument(reinterpret_cast<LPCWSTR>(lParam)));
        if (inserted < 0)
            return CB_ERR;
        // Compares with the position Insert reports, not with the requested index.
        if (data->current >= inserted)
            ++data->current;
        return inserted;
    }
    case CB_DELETESTRING:
        if (!items.Delete(index))
            return CB_ERR;
        // Deleting the current item clears selection and text. Deleting an earlier one only
        // renumbers: with current 3 and item 1 deleted, current becomes 2 and the text shown stays
        // right.
        if (data->current == index)
            SelectCurrent(hwnd, data, -1);
        else if (data->current > index)
            --data->current;
        return items.Count();
    case CB_RESETCONTENT:
        items.Clear();
        SelectCurrent(hwnd, data, -1);
        return CB_OKAY;
    case CB_GETCOUNT:
        return items.Count();
    case CB_GETCURSEL:
        return data->current;
    case CB_SETCURSEL:
        SelectCurrent(hwnd, data, index);
        // Clearing the selection with -1 also answers CB_ERR, so that result alone does not tell a
        // caller that something failed.
        return data->current >= 0 ? data->current : CB_ERR;
    case CB_GETLBTEXT:
        // As on the platform the caller's buffer must hold CB_GETLBTEXTLEN + 1 characters.
        if (!items.IsValid(index) || lParam == 0)
            return CB_ERR;
        return CopyTextToBuffer(items.At(index).text, reinterpret_cast<LPWSTR>(lParam),
                                static_cast<int>(items.At(index).text.size()) + 1);
    case CB_GETLBTEXTLEN:
        return items.IsValid(index) ? static_cast<LRESULT>(items.At(index).text.size()) : CB_ERR;
    case CB_GETITEMDATA:
        return items.IsValid(index) ? items.At(index).data : CB_ERR;
    case CB_SETITEMDATA:
        if (!items.IsValid(index))
            return CB_ERR;
        items.At(index).data = lParam;
        return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
        const int found = items.Find(index, TextArgument(reinterpret_cast<LPCWSTR>(lParam)), message == CB_FINDSTRINGEXACT);
        return found < 0 ? CB_ERR : found;
    }
    case CB_SELECTSTRING: {
        const int found = items.Find(index, TextArgument(reinterpret_cast<LPCWSTR>(lParam)), false);
        // When nothing matches, the previous selection and text are left alone.
        if (found < 0)
            return CB_ERR;
        SelectCurrent(hwnd, data, found);
        return found;
    }
    case CB_SHOWDROPDOWN:
        // The drop-down state is just a flag here and no list window opens. The parent is told
        // only when the state changes, so repeating the message is silent.
        if (data->dropped != (wParam != 0)) {
            data->dropped = wParam != 0;
            NotifyParentCommand(hwnd, data->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return data->dropped ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (data->edit)
            SendMessage(data->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return data->edit ? SendMessage(data->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!data->edit)
            return CB_ERR;
        // The low word is the start and the high word the end. Each is sign-extended, so 0xFFFF
        // becomes -1: words 0 and 0xFFFF give the edit 0 and -1, which selects everything.
        SendMessage(data->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)))),
                    static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam))));
        return TRUE;
    case WM_KEYDOWN: {
        // The empty list must leave here: Up would otherwise compute 0, differ from -1 and report
        // a selection that does not exist.
        if (items.Count() == 0 || (wParam != VK_DOWN && wParam != VK_UP))
            return 0;
        // Clamps instead of wrapping. From -1 both keys go to item 0; Down on the last item gives
        // the same index, so no notification follows.
        const int next = wParam == VK_DOWN ? std::min(data->current + 1, items.Count() - 1) : std::max(data->current - 1, 0);
        if (next != data->current) {
            SelectCurrent(hwnd, data, next);
            NotifyParentCommand(hwnd, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        // The edit's EN_SETFOCUS comes back through WM_COMMAND as CBN_SETFOCUS, so notifying here
        // as well would tell the parent twice. WM_KILLFOCUS follows the same rule.
        if (data->edit)
            SetFocus(data->edit);
        else
            NotifyParentCommand(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (!data->edit)
            NotifyParentCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        PaintWithParentColors(hwnd, data->edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
