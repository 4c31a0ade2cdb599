// List boxes: items with data, one current item or, with LBS_MULTIPLESEL/LBS_EXTENDEDSEL, a selection.
#include "ControlPainting.h"
#include "StringItemList.h"
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// The state kept for each list box window. In a multiple-selection box the selection lives in the
// items' selected flags, and current is only the item last touched; in a single-selection box
// current is the selection.
class ListBoxData : public WindowData {
public:
    StringItemList items;
    // -1 means no current item; inserts and deletes must shift this index to keep it on the same
    // item.
    int current = -1;
    int top = 0;

    void DumpContent(std::wstring& out, const std::wstring& indent) const override { items.Dump(out, indent, current); }
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool IsMultiple(HWND hwnd) { return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Parents hear of changes only when the box has LBS_NOTIFY, so notifications should go through
// here and not straight to NotifyParentCommand.
void NotifyIfAsked(HWND hwnd, WORD code)
{
    if (StyleOf(hwnd) & LBS_NOTIFY)
        NotifyParentCommand(hwnd, code);
}

}  // namespace

LRESULT ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListBoxData* data = EnsureWindowData<ListBoxData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    StringItemList& items = data->items;
    // Going through the signed type keeps a wParam of -1 as -1. Most cases read this as an item
    // index, but LB_GETSELITEMS uses it as a buffer capacity and LB_SETSEL does not use it.
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        const int added = items.Add(TextArgument(reinterpret_cast<LPCWSTR>(lParam)), (StyleOf(hwnd) & LBS_SORT) != 0);
        // An item placed at or before the current one pushes it back: with current 2 and the new
        // item at 1, current becomes 3. With no current item, -1 is below any position and stays.
        if (data->current >= added)
            ++data->current;
        InvalidateRect(hwnd, nullptr, TRUE);
        return added;
    }
    case LB_INSERTSTRING: {
        const int inserted = items.Insert(index, TextArgument(reinterpret_cast<LPCWSTR>(lParam)));
        if (inserted < 0)
            return LB_ERR;
        if (data->current >= inserted)
            ++data->current;
        InvalidateRect(hwnd, nullptr, TRUE);
        return inserted;
    }
    case LB_DELETESTRING:
        if (!items.Delete(index))
            return LB_ERR;
        // Deleting the current item leaves none current, while deleting an earlier one moves the
        // index down: current 4 becomes 3 after item 2 goes. The parent is not notified.
        if (data->current == index)
            data->current = -1;
        else if (data->current > index)
            --data->current;
        InvalidateRect(hwnd, nullptr, TRUE);
        return items.Count();
    case LB_RESETCONTENT:
        items.Clear();
        data->current = -1;
        data->top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return items.Count();
    case LB_GETCURSEL:
        return data->current;
    case LB_SETCURSEL:
        if (IsMultiple(hwnd))
            return LB_ERR;
        // An invalid index clears the current item and still answers LB_ERR, so that answer does
        // not mean that nothing changed.
        if (!items.IsValid(index)) {
            data->current = -1;
            return LB_ERR;
        }
        data->current = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    case LB_GETSEL:
        if (!items.IsValid(index))
            return LB_ERR;
        // The two modes keep their selection in different places, so the answer comes from the
        // item's flag or from a comparison with current.
        return IsMultiple(hwnd) ? (items.At(index).selected ? 1 : 0) : (index == data->current ? 1 : 0);
    case LB_SETSEL: {
        if (!IsMultiple(hwnd))
            return LB_ERR;
        // The arguments are the other way round here: lParam names the item and wParam the new
        // state. Item -1 applies the state to the whole list and leaves current alone.
        const int target = static_cast<int>(lParam);
        if (target == -1) {
            for (int i = 0; i < items.Count(); ++i)
                items.At(i).selected = wParam != 0;
            return 0;
        }
        if (!items.IsValid(target))
            return LB_ERR;
        items.At(target).selected = wParam != 0;
        // Current follows the item even when the message deselects it.
        data->current = target;
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!IsMultiple(hwnd))
            return LB_ERR;
        int count = 0;
        for (int i = 0; i < items.Count(); ++i)
            count += items.At(i).selected ? 1 : 0;
        return count;
    }
    case LB_GETSELITEMS: {
        if (!IsMultiple(hwnd) || lParam == 0)
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int written = 0;
        // Index is the number of ints the caller's buffer holds. With items 0, 2 and 5 selected
        // and room for 2, it writes 0 and 2 and returns 2.
        for (int i = 0; i < items.Count() && written < index; ++i) {
            if (items.At(i).selected)
                out[written++] = i;
        }
        return written;
    }
    case LB_GETTEXT:
        // As on the platform the caller's buffer must hold LB_GETTEXTLEN + 1 characters.
        if (!items.IsValid(index) || lParam == 0)
            return LB_ERR;
        // The extra character leaves room for the terminator.
        return CopyTextToBuffer(items.At(index).text, reinterpret_cast<LPWSTR>(lParam),
                                static_cast<int>(items.At(index).text.size()) + 1);
    case LB_GETTEXTLEN:
        return items.IsValid(index) ? static_cast<LRESULT>(items.At(index).text.size()) : LB_ERR;
    case LB_GETITEMDATA:
        // Item data of -1 looks the same as LB_ERR, so a caller storing such values must check the
        // index separately.
        return items.IsValid(index) ? items.At(index).data : LB_ERR;
    case LB_SETITEMDATA:
        if (!items.IsValid(index))
            return LB_ERR;
        items.At(index).data = lParam;
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        // Both messages share one search; only the last argument, exact match or not, differs.
        const int found = items.Find(index, TextArgument(reinterpret_cast<LPCWSTR>(lParam)), message == LB_FINDSTRINGEXACT);
        return found < 0 ? LB_ERR : found;
    }
    case LB_SELECTSTRING: {
        const int found = items.Find(index, TextArgument(reinterpret_cast<LPCWSTR>(lParam)), false);
        if (found < 0)
            return LB_ERR;
        data->current = found;
        return found;
    }
    case LB_GETTOPINDEX:
        return data->top;
    case LB_SETTOPINDEX:
        if (!items.IsValid(index))
            return LB_ERR;
        data->top = index;
        return 0;
    // With no current item (-1), Down gives min(0, last) and Up gives max(-2, 0), so both land on
    // item 0. At either end the index is clamped, and other keys leave it unchanged.
    case WM_KEYDOWN: {
        if (items.Count() == 0)
            return 0;
        int next = data->current;
        if (wParam == VK_DOWN)
            next = std::min(data->current + 1, items.Count() - 1);
        else if (wParam == VK_UP)
            next = std::max(data->current - 1, 0);
        else if (wParam == VK_HOME)
            next = 0;
        else if (wParam == VK_END)
            next = items.Count() - 1;
        // Repaints and notifies only on a real move, so holding Down on the last item sends
        // nothing. A change made by LB_SETCURSEL sends no LBN_SELCHANGE; this keyboard path does.
        if (next != data->current) {
            data->current = next;
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyIfAsked(hwnd, LBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        NotifyIfAsked(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyIfAsked(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        PaintWithParentColors(hwnd, WM_CTLCOLORLISTBOX);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
