// Toolbars: buttons with command ids, states and images; a click sends WM_COMMAND to the parent.
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// State of one toolbar. The order of buttons is their index; messages address a button either by
// that index or by its command id, which IndexOf turns into an index.
class ToolbarData : public WindowData {
public:
    std::vector<TBBUTTON> buttons;
    UINT buttonStructSize = 0;
    HIMAGELIST images = nullptr;
    HWND tooltips = nullptr;
    SIZE buttonSize{24, 22};
    SIZE bitmapSize{16, 15};

    // Writes one line per button, hidden ones included. "disabled" stands for a missing enabled
    // bit, so a button added with state 0 is dumped as disabled.
    void DumpContent(std::wstring& out, const std::wstring& indent) const override
    {
        for (const TBBUTTON& button : buttons) {
            out += indent + L"button command=" + std::to_wstring(button.idCommand) + L" image=" +
                   std::to_wstring(button.iBitmap);
            if (button.fsStyle & BTNS_SEP)
                out += L" separator";
            if (!(button.fsState & TBSTATE_ENABLED))
                out += L" disabled";
            if (button.fsState & TBSTATE_HIDDEN)
                out += L" hidden";
            if (button.fsState & TBSTATE_CHECKED)
                out += L" checked";
            out += L"\n";
        }
    }

    // Returns the first button with this command, or -1. When two buttons share an id, the later
    // one can be reached by index only.
    int IndexOf(int command) const
    {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].idCommand == command)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// Changes one state bit and leaves the others alone: with state 4, setting bit 1 gives 5 and
// clearing it gives 4 again. FALSE means that no button has the command.
LRESULT SetStateBit(ToolbarData* data, WPARAM command, BYTE bit, bool on)
{
    const int index = data->IndexOf(static_cast<int>(command));
    if (index < 0)
        return FALSE;
    BYTE& state = data->buttons[static_cast<size_t>(index)].fsState;
    state = on ? static_cast<BYTE>(state | bit) : static_cast<BYTE>(state & ~bit);
    return TRUE;
}

// Has three answers: TRUE, FALSE, and -1 for an unknown command. A caller that only tests for
// non-zero takes an unknown button for one with the bit set.
LRESULT HasStateBit(ToolbarData* data, WPARAM command, BYTE bit)
{
    const int index = data->IndexOf(static_cast<int>(command));
    if (index < 0)
        return -1;
    return (data->buttons[static_cast<size_t>(index)].fsState & bit) ? TRUE : FALSE;
}

}  // namespace

// The meaning of wParam depends on the message: deleting and fetching a button take an index,
// while the state messages take a command id. Messages that replace a stored handle return the old
// image list but not the old tooltip window.
LRESULT ToolbarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ToolbarData* data = EnsureWindowData<ToolbarData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case TB_BUTTONSTRUCTSIZE:
        data->buttonStructSize = static_cast<UINT>(wParam);
        return 0;
    case TB_ADDBUTTONSW:
    case TB_INSERTBUTTONW: {
        const TBBUTTON* buttons = reinterpret_cast<const TBBUTTON*>(lParam);
        if (buttons == nullptr)
            return FALSE;
        // When adding, wParam is the number of elements in the array; when inserting, it is the
        // position and lParam points to a single button.
        if (message == TB_ADDBUTTONSW) {
            for (WPARAM i = 0; i < wParam; ++i)
                data->buttons.push_back(buttons[i]);
        } else {
            // A position past the end is cut to the end: with 3 buttons, 10 becomes 3. So does -1,
            // which is a huge value once unsigned.
            const size_t at = std::min<size_t>(static_cast<size_t>(wParam), data->buttons.size());
            data->buttons.insert(data->buttons.begin() + static_cast<std::ptrdiff_t>(at), *buttons);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        // wParam is unsigned, so this one test also rejects a negative index.
        if (wParam >= data->buttons.size())
            return FALSE;
        data->buttons.erase(data->buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(data->buttons.size());
    case TB_GETBUTTON:
        if (wParam >= data->buttons.size() || lParam == 0)
            return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = data->buttons[wParam];
        return TRUE;
    case TB_COMMANDTOINDEX:
        return data->IndexOf(static_cast<int>(wParam));
    case TB_ENABLEBUTTON:
        // Only the low word of lParam decides between on and off; the upper bits are ignored here
        // and in the three cases below.
        return SetStateBit(data, wParam, TBSTATE_ENABLED, LOWORD(static_cast<DWORD_PTR>(lParam)) != 0);
    case TB_CHECKBUTTON:
        return SetStateBit(data, wParam, TBSTATE_CHECKED, LOWORD(static_cast<DWORD_PTR>(lParam)) != 0);
    case TB_PRESSBUTTON:
        return SetStateBit(data, wParam, TBSTATE_PRESSED, LOWORD(static_cast<DWORD_PTR>(lParam)) != 0);
    case TB_HIDEBUTTON:
        return SetStateBit(data, wParam, TBSTATE_HIDDEN, LOWORD(static_cast<DWORD_PTR>(lParam)) != 0);
    case TB_ISBUTTONENABLED:
        return HasStateBit(data, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return HasStateBit(data, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONHIDDEN:
        return HasStateBit(data, wParam, TBSTATE_HIDDEN);
    case TB_GETSTATE: {
        const int index = data->IndexOf(static_cast<int>(wParam));
        // Hands out the whole state byte; -1 cannot be mistaken for one, since a byte is never
        // negative.
        return index < 0 ? -1 : data->buttons[static_cast<size_t>(index)].fsState;
    }
    case TB_SETSTATE: {
        const int index = data->IndexOf(static_cast<int>(wParam));
        if (index < 0)
            return FALSE;
        // Replaces all state bits at once, unlike SetStateBit: a value without TBSTATE_ENABLED
        // disables the button.
        data->buttons[static_cast<size_t>(index)].fsState = static_cast<BYTE>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        return TRUE;
    }
    case TB_SETIMAGELIST: {
        // The old list is handed back and not destroyed.
        HIMAGELIST old = data->images;
        data->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(data->images);
    case TB_SETTOOLTIPS:
        data->tooltips = reinterpret_cast<HWND>(wParam);
        return 0;
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(data->tooltips);
    case TB_SETBUTTONSIZE:
        // Width is in the low word and height in the high word: 0x00160018 means 24 by 22.
        data->buttonSize = SIZE{LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam))};
        return TRUE;
    case TB_SETBITMAPSIZE:
        data->bitmapSize = SIZE{LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam))};
        return TRUE;
    case TB_AUTOSIZE:
        return 0;
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Acts as a user's click: refuses when the toolbar or the button could not take one, otherwise
// sends the command to the parent. TRUE says that the click was accepted, even if there is no
// parent to tell. The button's checked and pressed bits stay as they are.
BOOL ClickToolbarButton(HWND toolbar, int command)
{
    ToolbarData* data = WindowDataOf<ToolbarData>(toolbar);
    if (data == nullptr || !IsWindowEnabled(toolbar))
        return FALSE;
    const int index = data->IndexOf(command);
    if (index < 0)
        return FALSE;
    // This reference points into the vector, so it must not be used after SendMessage, whose
    // handler may add or delete buttons.
    const TBBUTTON& button = data->buttons[static_cast<size_t>(index)];
    if (!(button.fsState & TBSTATE_ENABLED) || (button.fsState & TBSTATE_HIDDEN) || (button.fsStyle & BTNS_SEP))
        return FALSE;
    // The lookup above used the full command, but the message carries its low 16 bits: 0x12345
    // would arrive as 0x2345. SendMessage returns only when the parent has handled it.
    const HWND parent = GetParent(toolbar);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED), reinterpret_cast<LPARAM>(toolbar));
    return TRUE;
}
