// Edit controls: text with a selection, typed characters, change notifications to the parent.
#include <algorithm>
#include <cwctype>

#include "ControlPainting.h"
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// Turns typed characters, keys and EM_ messages into changes of a window's text and selection. The
// text is kept with the window and reached through WindowTextOf and StoreWindowText; EditData
// holds only positions and flags, which are therefore clamped to the current text before use.
// Typing, deleting and EM_REPLACESEL all end in ReplaceSelection, which applies the limit and
// notifies the parent. WM_SETTEXT goes round it, so the limit does not apply there.
constexpr int DEFAULT_LIMIT = 30000;
constexpr int UNLIMITED = 0x7FFFFFFE;

class EditData : public WindowData {
public:
    // Positions lie between characters, from 0 to the text length; equal values are a plain caret.
    // The start may be greater than the end after EM_SETSEL, so readers take the minimum and
    // maximum.
    int selectionStart = 0;
    int selectionEnd = 0;
    bool modified = false;
    int limit = DEFAULT_LIMIT;

    std::wstring DumpAttributes() const override { return modified ? L"modified" : L""; }
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

void NotifyChange(HWND hwnd)
{
    // Call this after text and selection are stored: the parent's handlers run inside these
    // notifications and may read the control.
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParentCommand(hwnd, EN_UPDATE);
    NotifyParentCommand(hwnd, EN_CHANGE);
}

void ClampSelection(HWND hwnd, EditData* data)
{
    // The text may have become shorter since the positions were set, and std::wstring::replace
    // throws for a start beyond the end.
    const int length = static_cast<int>(WindowTextOf(hwnd).size());
    data->selectionStart = std::clamp(data->selectionStart, 0, length);
    data->selectionEnd = std::clamp(data->selectionEnd, 0, length);
}

// Replaces the selection with text, as typing or EM_REPLACESEL does; false when nothing changed.
bool ReplaceSelection(HWND hwnd, EditData* data, std::wstring text)
{
    ClampSelection(hwnd, data);
    std::wstring current = WindowTextOf(hwnd);
    const int from = std::min(data->selectionStart, data->selectionEnd);
    const int to = std::max(data->selectionStart, data->selectionEnd);
    // Selected characters free their own space: with limit 10, 8 characters and 3 selected, room
    // is 10 - (8 - 3) = 5. It goes negative when the limit was lowered below the present length.
    const int room = data->limit - (static_cast<int>(current.size()) - (to - from));
    if (static_cast<int>(text.size()) > room) {
        text.resize(static_cast<size_t>(std::max(room, 0)));
        NotifyParentCommand(hwnd, EN_MAXTEXT);
        // With a selection the edit continues even if no new text fits, so the selected part is
        // still removed.
        if (text.empty() && from == to)
            return false;
    }
    current.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
    StoreWindowText(hwnd, std::move(current));
    data->selectionStart = data->selectionEnd = from + static_cast<int>(text.size());
    data->modified = true;
    NotifyChange(hwnd);
    return true;
}

void DeleteAtCaret(HWND hwnd, EditData* data, bool backwards)
{
    ClampSelection(hwnd, data);
    // An empty selection is first widened by one character, then removed like any other. At the
    // start (Backspace) or the end (Delete) there is nothing to take.
    if (data->selectionStart == data->selectionEnd) {
        const int length = static_cast<int>(WindowTextOf(hwnd).size());
        if (backwards && data->selectionStart == 0)
            return;
        if (!backwards && data->selectionEnd >= length)
            return;
        if (backwards)
            --data->selectionStart;
        else
            ++data->selectionEnd;
    }
    ReplaceSelection(hwnd, data, L"");
}

void TypeCharacter(HWND hwnd, EditData* data, wchar_t character)
{
    const DWORD style = StyleOf(hwnd);
    // Comes first, so a read-only control refuses Backspace too.
    if (style & ES_READONLY)
        return;
    if (character == static_cast<wchar_t>(VK_BACK)) {
        DeleteAtCaret(hwnd, data, true);
        return;
    }
    // A line break is stored as a single '\n', which is what EM_GETLINECOUNT counts. Other control
    // characters are dropped, as is Return in a single-line control.
    if (character == L'\r' && (style & ES_MULTILINE))
        character = L'\n';
    else if (character < L' ')
        return;
    if ((style & ES_NUMBER) && !std::iswdigit(character))
        return;
    if (style & ES_UPPERCASE)
        character = static_cast<wchar_t>(std::towupper(character));
    if (style & ES_LOWERCASE)
        character = static_cast<wchar_t>(std::towlower(character));
    ReplaceSelection(hwnd, data, std::wstring(1, character));
}

}  // namespace

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditData* data = EnsureWindowData<EditData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: {
        // These flags steer the dialog code: arrows stay in the text instead of moving through the
        // group, and FocusControl selects all when Tab arrives here.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Only this combination keeps Return from the default button; it keeps Tab and Escape as
        // well.
        if ((StyleOf(hwnd) & ES_MULTILINE) && (StyleOf(hwnd) & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        // The default handling stores the text first; then the caret returns to the start and the
        // text counts as unmodified. The parent is still told of a change.
        DefWindowProc(hwnd, message, wParam, lParam);
        data->selectionStart = data->selectionEnd = 0;
        data->modified = false;
        NotifyChange(hwnd);
        return TRUE;
    }
    case WM_CHAR:
        TypeCharacter(hwnd, data, static_cast<wchar_t>(wParam));
        return 0;
    case WM_KEYDOWN: {
        const int length = static_cast<int>(WindowTextOf(hwnd).size());
        ClampSelection(hwnd, data);
        switch (wParam) {
        case VK_DELETE:
            if (!(StyleOf(hwnd) & ES_READONLY))
                DeleteAtCaret(hwnd, data, false);
            break;
        case VK_LEFT:
            // Left steps from the lower end and Right from the upper one: with 2 to 5 selected,
            // Left puts the caret at 1 and Right at 6, kept within the text.
            data->selectionStart = data->selectionEnd = std::max(std::min(data->selectionStart, data->selectionEnd) - 1, 0);
            break;
        case VK_RIGHT:
            data->selectionStart = data->selectionEnd = std::min(std::max(data->selectionStart, data->selectionEnd) + 1, length);
            break;
        case VK_HOME:
            data->selectionStart = data->selectionEnd = 0;
            break;
        case VK_END:
            data->selectionStart = data->selectionEnd = length;
            break;
        default:
            break;
        }
        return 0;
    }
    case EM_GETSEL: {
        ClampSelection(hwnd, data);
        const DWORD from = static_cast<DWORD>(std::min(data->selectionStart, data->selectionEnd));
        const DWORD to = static_cast<DWORD>(std::max(data->selectionStart, data->selectionEnd));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = to;
        // The packed result holds only 16 bits per position; longer texts need the two pointers.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to)));
    }
    case EM_SETSEL: {
        const int length = static_cast<int>(WindowTextOf(hwnd).size());
        const int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
        const int end = static_cast<int>(lParam);
        // A start of -1 drops the selection and leaves the caret at its end. Otherwise a negative
        // end means the end of the text, so 0 and -1 select everything.
        if (start == -1) {
            data->selectionStart = data->selectionEnd = std::clamp(data->selectionEnd, 0, length);
        } else {
            data->selectionStart = std::clamp(start, 0, length);
            data->selectionEnd = end < 0 ? length : std::clamp(end, 0, length);
        }
        return 0;
    }
    case EM_REPLACESEL:
        // The program may replace text of a read-only control; only typing is refused.
        ReplaceSelection(hwnd, data, TextArgument(reinterpret_cast<LPCWSTR>(lParam)));
        return 0;
    case EM_GETMODIFY:
        return data->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        data->modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // 0 lifts the limit. The minimum is taken before narrowing to int, so a huge value cannot
        // turn negative. Text already present is not cut.
        data->limit = wParam == 0 ? UNLIMITED : static_cast<int>(std::min<WPARAM>(wParam, UNLIMITED));
        return 0;
    case EM_GETLIMITTEXT:
        return data->limit;
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(hwnd);
        // The style bit is the only record of the read-only state; typing, Delete and painting
        // read it from there.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETLINECOUNT: {
        const std::wstring text = WindowTextOf(hwnd);
        // Empty text is one line, and a final '\n' opens another: "a\nb\n" gives 3.
        return 1 + static_cast<LRESULT>(std::count(text.begin(), text.end(), L'\n'));
    }
    case WM_SETFOCUS:
        NotifyParentCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParentCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        PaintWithParentColors(hwnd, ((StyleOf(hwnd) & ES_READONLY) || !IsWindowEnabled(hwnd)) ? WM_CTLCOLORSTATIC
                                                                                              : WM_CTLCOLOREDIT);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
