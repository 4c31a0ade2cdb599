// The dialog manager: creation from templates, the default dialog procedure, keyboard navigation.
#include "Dialogs.h"

#include <cwchar>
#include <cwctype>

#include "Gdi.h"
#include "WindowInternals.h"
#include "WindowResources.h"

namespace {

// Builds a dialog window from a DialogTemplate, answers the messages its procedure leaves over,
// and drives focus and buttons from the keyboard. Creation runs in a fixed order: hidden frame,
// font, items, WM_INITDIALOG, focus, show. DialogData, attached to the window, carries the default
// button, font, last focus and result from one call to the next. DefDlgProc offers a message to
// the procedure stored at DWLP_DLGPROC before applying its own defaults. A message loop passes
// messages to IsDialogMessage and dispatches only those for which it returns FALSE.
constexpr int SCREEN_POINTS_PER_INCH = 96;
constexpr int POINTS_PER_INCH = 72;

class DialogData : public WindowData {
public:
    // 0 means that the dialog has no default button; DM_GETDEFID then answers 0.
    WORD defaultId = 0;
    HFONT font = nullptr;  // made from the template; the dialog deletes it
    // Written by FocusControl. The handle can outlive its control, so WM_SETFOCUS tests it before
    // use.
    HWND lastFocus = nullptr;
    bool ended = false;
    // Meaningful only while ended is true.
    INT_PTR result = 0;

    ~DialogData() override
    {
        if (font)
            DeleteObject(font);
    }
};

// For these messages the procedure's return value is itself the answer, such as a brush for the
// WM_CTLCOLOR group. For others it only says whether the message was handled, and the answer lies
// in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message)
{
    constexpr UINT WM_VKEYTOITEM_ = 0x002E;
    constexpr UINT WM_CHARTOITEM_ = 0x002F;
    constexpr UINT WM_QUERYDRAGICON_ = 0x0037;
    constexpr UINT WM_COMPAREITEM_ = 0x0039;
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
           message == WM_VKEYTOITEM_ || message == WM_CHARTOITEM_ || message == WM_QUERYDRAGICON_ ||
           message == WM_COMPAREITEM_;
}

RECT DialogUnitsToPixels(HWND dialog, short x, short y, short cx, short cy)
{
    // Both corners are converted, not the size, so callers get width and height by subtracting
    // edges.
    RECT rect{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &rect);
    return rect;
}

bool IsTabCandidate(HWND hwnd)
{
    // Tests the control's own style bits, not IsWindowVisible, which also depends on the parents:
    // the first tab stop is looked up while the new dialog is still hidden.
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsControlParent(HWND hwnd)
{
    return (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
}

// The dialog's controls in tab order: children, and the children of control parents in their place.
void CollectControls(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // A container goes in before its own children: with A, container P holding P1 and P2, then
        // B, the order is A, P, P1, P2, B. A hidden or disabled container is still listed, but its
        // children are left out.
        out.push_back(child);
        if (IsControlParent(child) && IsWindowVisible(child) && IsWindowEnabled(child))
            CollectControls(child, out);
    }
}

// The position of a window among the controls: itself, or the control that contains it.
ptrdiff_t PositionAmong(const std::vector<HWND>& controls, HWND hwnd)
{
    // Climbs through the parents, so focus in an inner window of a control counts as that control.
    // Gives -1 when no ancestor is listed.
    for (HWND current = hwnd; current; current = GetAncestor(current, GA_PARENT)) {
        auto found = std::find(controls.begin(), controls.end(), current);
        if (found != controls.end())
            return found - controls.begin();
    }
    return -1;
}

void FocusControl(HWND dialog, HWND control)
{
    // Lets callers pass a search result straight in; null leaves the focus alone.
    if (!control)
        return;
    SetFocus(control);
    // Selects the whole text (0 to -1) in controls that report a selection, so typing after Tab
    // replaces the old content.
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
    // Looked up only now, because the focus messages above run handlers that may destroy the
    // dialog.
    if (auto* data = WindowDataOf<DialogData>(dialog))
        data->lastFocus = control;
}

void PressButton(HWND dialog, int id)
{
    const HWND button = GetDlgItem(dialog, id);
    // A disabled button swallows the press. A missing one does not: the command still goes out
    // with a null handle, so a dialog without an IDOK item can react to Return.
    if (button && !IsWindowEnabled(button))
        return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void SetDefaultButton(HWND dialog, DialogData* data, WORD id)
{
    // The old default is demoted before the new one is promoted, so two buttons are not drawn as
    // default. Each is restyled only if it reports itself as a push button of the matching state;
    // other controls keep their style.
    if (data->defaultId != 0 && data->defaultId != id) {
        const HWND old = GetDlgItem(dialog, data->defaultId);
        if (old && SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    data->defaultId = id;
    const HWND button = GetDlgItem(dialog, id);
    if (button && SendMessage(button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
        SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogData* data = EnsureWindowData<DialogData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    if (procedure) {
        // Cleared before each call, so a procedure that returns TRUE without setting a result
        // answers 0, not the previous message's value. A message sent to the dialog from inside
        // the procedure clears it too, so the result should be set last.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR handled = procedure(hwnd, message, wParam, lParam);
        // The procedure may have destroyed the dialog; neither the handle nor data may be used
        // after that.
        if (!IsWindow(hwnd))
            return handled;
        // WM_INITDIALOG returns here even when the procedure answers FALSE, because that FALSE
        // tells the creator to leave the focus alone. The WM_INITDIALOG case below serves dialogs
        // without a procedure.
        if (handled || message == WM_INITDIALOG)
            return ReturnsResultDirectly(message) ? handled : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
        data = WindowDataOf<DialogData>(hwnd);
        if (data == nullptr)
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_CLOSE:
        // Closing becomes a Cancel click and destroys nothing by itself. It is posted, so the
        // command is handled after WM_CLOSE has returned.
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        // The id sits in the low word and DC_HASDEFID in the high word. IsDialogMessage checks
        // that mark and falls back to IDOK without it.
        return data->defaultId != 0 ? static_cast<LRESULT>(MAKELONG(data->defaultId, DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        SetDefaultButton(hwnd, data, static_cast<WORD>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL:
        // The low word of lParam decides what wParam means: nonzero, it is the control to focus;
        // zero, it is a direction, where nonzero means backwards.
        if (LOWORD(static_cast<DWORD_PTR>(lParam)))
            FocusControl(hwnd, reinterpret_cast<HWND>(wParam));
        else
            FocusControl(hwnd, GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0));
        return 0;
    case WM_SETFOCUS: {
        // Focus given to the dialog itself is passed on to the control that last had it, or to the
        // first tab stop if that control is gone or no longer inside this dialog.
        HWND target = IsWindow(data->lastFocus) && IsChild(hwnd, data->lastFocus) ? data->lastFocus
                                                                                  : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target)
            FocusControl(hwnd, target);
        return 0;
    }
    case WM_INITDIALOG:
        return TRUE;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                               LPARAM initParam)
{
    if (dialog == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD exStyle = dialog->exStyle;
    // Lets CollectControls of an outer dialog step into this one, so its items join the outer tab
    // order.
    if (dialog->style & DS_CONTROL)
        exStyle |= WS_EX_CONTROLPARENT;
    const LPCWSTR className = dialog->className.empty() ? WC_DIALOG : dialog->className.c_str();
    // Created hidden and without a size: the conversion of dialog units needs the window handle,
    // and the dialog is shown only once its items exist and WM_INITDIALOG has run.
    HWND hwnd = CreateWindowEx(exStyle, className, dialog->caption.c_str(), dialog->style & ~WS_VISIBLE, 0, 0, 0, 0,
                               parent, nullptr, instance, nullptr);
    if (!hwnd)
        return nullptr;
    const RECT rect = DialogUnitsToPixels(hwnd, dialog->x, dialog->y, dialog->cx, dialog->cy);
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER);
    // Set after creation and sizing, so the messages of those steps do not reach the procedure,
    // but before WM_SETFONT, which should.
    SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));

    DialogData* data = EnsureWindowData<DialogData>(hwnd);
    HFONT font = nullptr;
    if ((dialog->style & DS_SETFONT) && data) {
        LOGFONT description{};
        // Points become pixels, rounded by MulDiv: 9 points give 9 * 96 / 72 = 12, and 8 points
        // give 10.67, so 11. The negative sign asks for character height instead of cell height.
        description.lfHeight = -MulDiv(dialog->fontPointSize, SCREEN_POINTS_PER_INCH, POINTS_PER_INCH);
        description.lfWeight = 400;
        // Copies at most 31 characters; the zeroed structure supplies the terminator in the last
        // place when the name is longer.
        std::wcsncpy(description.lfFaceName, dialog->fontName.c_str(), 31);
        font = CreateFontIndirect(&description);
        data->font = font;
    }
    // The dialog procedure meets its window before any item exists, also without a template font.
    SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const DialogItemTemplate& item : dialog->items) {
        const RECT itemRect = DialogUnitsToPixels(hwnd, item.x, item.y, item.cx, item.cy);
        // For a child window the menu argument carries the item id, which GetDlgItem later
        // searches for.
        HWND control = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                      itemRect.left, itemRect.top, itemRect.right - itemRect.left,
                                      itemRect.bottom - itemRect.top, hwnd, HandleFromNumber<HMENU>(item.id), instance,
                                      item.creationParam);
        // One failed item fails the whole dialog, so callers never get a partly filled one. The
        // dialog is tested as well, since handlers run during item creation may have destroyed it.
        if (!control || !IsWindow(hwnd)) {
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
            return nullptr;
        }
        if (font)
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Button types are numbers within BS_TYPEMASK, not separate flags, hence the mask before
        // comparing. If several items are default buttons, the last one wins.
        if (WindowHasClass(control, WC_BUTTON) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            if (auto* dialogData = WindowDataOf<DialogData>(hwnd))
                dialogData->defaultId = item.id;
    }

    const HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    const LRESULT focusFirst = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(hwnd))
        return nullptr;
    // A nonzero answer asks for the default focus; a procedure that has set the focus itself
    // returns FALSE. The control is tested again because the procedure may have destroyed it.
    if (focusFirst && first && IsWindow(first))
        FocusControl(hwnd, first);
    if (dialog->style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    // Must stay alive through the call below, which reads the template until its last step.
    auto dialog = FindDialogResource(instance, templateName);
    if (!dialog) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParam(instance, dialog.get(), parent, procedure, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // Only records the outcome, and a second call overwrites the first. The window stays until its
    // owner sees IsDialogEnded and destroys it.
    DialogData* data = WindowDataOf<DialogData>(dialog);
    if (data == nullptr)
        return FALSE;
    data->ended = true;
    data->result = result;
    return TRUE;
}

BOOL IsDialogEnded(HWND dialog, INT_PTR* result)
{
    DialogData* data = WindowDataOf<DialogData>(dialog);
    // On FALSE the caller's result variable is left untouched.
    if (data == nullptr || !data->ended)
        return FALSE;
    if (result)
        *result = data->result;
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    const ptrdiff_t count = static_cast<ptrdiff_t>(controls.size());
    if (count == 0)
        return nullptr;
    ptrdiff_t position = control ? PositionAmong(controls, control) : -1;
    // Without a usable start the search begins just outside the list. With 4 controls, forwards
    // starts at 3 and first tries (3 + 1) % 4 = 0; backwards starts at 0 and first tries (0 - 1 +
    // 8) % 4 = 3.
    if (position < 0)
        position = previous ? 0 : count - 1;
    // The last step comes back to the starting control, so a sole tab stop finds itself. With no
    // candidate at all, the control passed in is returned, which may be null.
    for (ptrdiff_t step = 1; step <= count; ++step) {
        // Adding count * 2 keeps the left side of % from going negative, as in 0 - 4 + 8 for 4
        // controls.
        const ptrdiff_t index = previous ? (position - step + count * 2) % count : (position + step) % count;
        if (IsTabCandidate(controls[static_cast<size_t>(index)]))
            return controls[static_cast<size_t>(index)];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const HWND parent = control ? GetParent(control) : dialog;
    if (!IsWindow(dialog) || !parent)
        return nullptr;
    std::vector<HWND> siblings;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        siblings.push_back(child);
    auto position = std::find(siblings.begin(), siblings.end(), control);
    // A null control ends here as well, since it is not among the siblings.
    if (position == siblings.end())
        return nullptr;
    // The group: from the last WS_GROUP window at or before the control up to the next WS_GROUP window.
    auto first = position;
    // The walk starts at the control itself, so one with WS_GROUP opens its own group. For
    // siblings A (WS_GROUP), B, C, D (WS_GROUP) and control C, the group is A, B, C, and the next
    // item after C wraps round to A.
    while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP))
        --first;
    auto last = std::next(position);
    while (last != siblings.end() && !(GetWindowLong(*last, GWL_STYLE) & WS_GROUP))
        ++last;
    std::vector<HWND> group(first, last);
    const ptrdiff_t count = static_cast<ptrdiff_t>(group.size());
    const ptrdiff_t at = std::find(group.begin(), group.end(), control) - group.begin();
    for (ptrdiff_t step = 1; step <= count; ++step) {
        const ptrdiff_t index = previous ? (at - step + count * 2) % count : (at + step) % count;
        const HWND candidate = group[static_cast<size_t>(index)];
        if (IsWindowVisible(candidate) && IsWindowEnabled(candidate))
            return candidate;
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (msg == nullptr || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The control that would receive the key says which keys it keeps for itself; those skip
        // the handling below and are dispatched.
        const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
        const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (!(code & DLGC_WANTTAB) && !wantsAll) {
                FocusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), shift ? TRUE : FALSE));
                return TRUE;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (!(code & DLGC_WANTARROWS) && !wantsAll) {
                const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                const HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back ? TRUE : FALSE);
                // A group with one usable item returns that item; focusing it again is skipped,
                // yet the key still counts as handled.
                if (next && next != GetFocus())
                    FocusControl(dialog, next);
                return TRUE;
            }
            break;
        case VK_RETURN:
            if (!wantsAll) {
                const HWND focus = GetFocus();
                // A focused push button is pressed itself. Otherwise the dialog is asked for its
                // default through DM_GETDEFID, which lets the dialog procedure supply its own
                // answer.
                if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
                    PressButton(dialog, GetDlgCtrlID(focus));
                } else {
                    const LRESULT defaultId = SendMessage(dialog, DM_GETDEFID, 0, 0);
                    PressButton(dialog, HIWORD(static_cast<DWORD_PTR>(defaultId)) == DC_HASDEFID
                                            ? LOWORD(static_cast<DWORD_PTR>(defaultId))
                                            : IDOK);
                }
                return TRUE;
            }
            break;
        case VK_F1:
            if (const HWND focus = GetFocus(); focus && (focus == dialog || IsChild(dialog, focus))) {
                // Help goes to the focus window; unhandled, it travels up to the dialog.
                HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(focus), focus, 0, {0, 0}};
                SendMessage(focus, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
                return TRUE;
            }
            break;
        case VK_ESCAPE:
            if (!wantsAll) {
                // Sent directly and not through PressButton, so a disabled Cancel button does not
                // block Escape.
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    // Reached by every message not consumed above, including keys the control asked for. The
    // caller must not dispatch the message again.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) { return SetWindowText(GetDlgItem(dialog, id), text); }

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int maxCount)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item leaves an empty string, so callers need not test the count before reading
        // the buffer.
        if (buffer && maxCount > 0)
            buffer[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits print differently by sign: 4294967295 gives "-1" when signed.
    const std::wstring text = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Cleared first, so each early return reports failure. The returned 0 alone cannot tell
    // failure from a typed zero.
    if (translated)
        *translated = FALSE;
    wchar_t text[64];
    if (GetDlgItemText(dialog, id, text, 64) == 0)
        return 0;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but never clears it, so an old error would look like a new
    // one.
    errno = 0;
    const long long value = std::wcstoll(text, &end, 10);
    // Blanks after the number are accepted, so "12 " gives 12 while "12a" fails the test for the
    // end of the text.
    while (end && std::iswspace(*end))
        ++end;
    // The wider long long makes range checks possible: "-1" is refused when unsigned and
    // "2147483648" when signed.
    const long long low = isSigned ? -2147483648LL : 0;
    const long long high = isSigned ? 2147483647LL : 4294967295LL;
    if (end == text || (end && *end != L'\0') || errno != 0 || value < low || value > high)
        return 0;
    if (translated)
        *translated = TRUE;
    // A signed negative comes back as its bit pattern, -5 as 4294967291; the caller casts it to
    // int.
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND button = GetDlgItem(dialog, id);
    if (!button)
        return FALSE;
    SendMessage(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    // A missing item gives 0, the same as an unchecked button.
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    // The bounds are inclusive and missing ids are skipped. A checkId outside the range unchecks
    // the whole group.
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(dialog, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}
