/*
 * Writes the visible state of a dialog as plain text, in fixed sections for buttons, option
 * buttons, status bar and help viewer. DumpDialog looks the child windows up by id and has
 * ItemLine describe each one, with its text, state flags and tooltip. The status bar is read
 * through the control hosted in its window, not through window text. All captions and tooltips
 * pass through Quoted, which keeps a text with line breaks on one output line.
 */
#include "DialogDump.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "peers/controls/StatusBarControl.h"
#include "platform/atl/AxWindow.h"
#include "platform/com/Bstr.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowMessages.h"

namespace {

// Room in characters, terminator included, so a window text is cut after 1023 characters.
constexpr int kTextRoom = 1024;
constexpr int kStatusBarId = 3015;
constexpr LONG kStatusItem = 1024;
constexpr int kFirstOption = 4001;
constexpr int kOptionCount = 7;

struct NamedId {
    int id;
    const char* name;
};

constexpr NamedId kButtons[] = {{1, "OK"},    {2, "Cancel"},     {8, "Close"},        {102, "Apply"},
                                {9, "Help"},  {3012, "Reconnect"}};

struct NamedPane {
    LONG pane;
    const char* name;
};

// The numbers are printed in decimal, so the last two panes appear as 256 and 512.
constexpr NamedPane kPanes[] = {{1, "DTM state"},       {2, "cyclic update"},  {3, "dialog type"},
                                {4, "pane 4"},          {5, "pane 5"},         {6, "write on focus loss"},
                                {0x100, "user value"},  {0x200, "access state"}};

// Escaping byte by byte after the conversion works because every byte of a multibyte UTF-8
// character is 0x80 or above and cannot be mistaken for a quote, a backslash or a newline. The
// text a"b comes out as "a\"b".
std::string Quoted(std::wstring_view text)
{
    std::string quoted = "\"";
    for (char c : WideToUtf8(text)) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::wstring WindowText(HWND window)
{
    // Zeroed first, so a window without text, or a failed call, yields an empty string.
    wchar_t text[kTextRoom] = {};
    ::GetWindowText(window, text, kTextRoom);
    return text;
}

// The tooltip the dialog made for a window: a tooltip window it owns, asked for the window's tool.
bool FindTooltip(HWND window, std::wstring* text)
{
    HWND root = window;
    // Tooltips are top-level windows, not children of the control, so the climb goes to the
    // outermost window and the search runs over that window's siblings.
    while (HWND parent = ::GetParent(root))
        root = parent;
    for (HWND candidate = ::GetWindow(root, GW_HWNDFIRST); candidate; candidate = ::GetWindow(candidate, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        ::GetClassName(candidate, className, 64);
        if (std::wstring_view(className) != TOOLTIPS_CLASS || ::GetWindow(candidate, GW_OWNER) != window)
            continue;
        wchar_t tip[kTextRoom] = {};
        // The tool is identified by window and id together, so both must match what was
        // registered. The message writes the tip into the buffer that lpszText points to.
        TOOLINFO tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window;
        tool.uId = 0;
        tool.lpszText = tip;
        ::SendMessage(candidate, TTM_GETTEXTW, kTextRoom, reinterpret_cast<LPARAM>(&tool));
        *text = tip;
        // The first match ends the search, even when its tip is empty; the line then shows an
        // empty quoted tooltip. With no match the caller's text is left untouched.
        return true;
    }
    return false;
}

std::string ItemLine(int id, const char* name, HWND item)
{
    char head[64];
    // Id and name are padded to 5 and 15 characters, so the quoted texts line up at column 24 as
    // long as names stay within that width.
    std::snprintf(head, sizeof(head), "  %-5d %-15s", id, name);
    std::string line = head;
    line += Quoted(WindowText(item));
    line += ::IsWindowVisible(item) ? " shown" : " hidden";
    line += ::IsWindowEnabled(item) ? "" : " disabled";
    if (std::wstring tip; FindTooltip(item, &tip))
        line += " tooltip " + Quoted(tip);
    return line + "\n";
}

}  // namespace

std::string DumpDialog(HWND dialog)
{
    // A null dialog gives an empty string, while a dialog with none of the known controls still
    // gives all four section headings.
    if (dialog == nullptr)
        return {};
    std::string text = "buttons\n";
    for (const NamedId& button : kButtons) {
        // An id the dialog lacks is left out without a note, so a missing line means no such
        // control, not a hidden one.
        if (HWND item = ::GetDlgItem(dialog, button.id))
            text += ItemLine(button.id, button.name, item);
    }
    text += "option buttons\n";
    for (int i = 0; i < kOptionCount; ++i) {
        const int id = kFirstOption + i;
        if (HWND item = ::GetDlgItem(dialog, id)) {
            // Ids count from 4001 but names from 1, so 4001 is "Option 1" and 4007 is "Option 7".
            const std::string name = "Option " + std::to_string(i + 1);
            text += ItemLine(id, name.c_str(), item);
        }
    }

    text += "status bar\n";
    CComPtr<IUnknown> hosted;
    HWND barHost = ::GetDlgItem(dialog, kStatusBarId);
    // This reference must outlive the item and state pointers read below, which are borrowed from
    // the bar.
    CComPtr<StatusBarControl> bar;
    if (barHost && SUCCEEDED(AtlAxGetControl(barHost, &hosted)) && hosted)
        bar = StatusBarControl::FromUnknown(hosted);
    if (!bar) {
        text += "  (none)\n";
    } else {
        for (const NamedPane& pane : kPanes) {
            // The test is on whether a value exists, not on the value, so a pane holding 0 is
            // printed and a pane without a value is skipped.
            if (const std::optional<LONG> value = bar->PaneValue(pane.pane))
                text += "  pane " + std::to_string(pane.pane) + " (" + pane.name + "): " + std::to_string(*value) + "\n";
        }
        if (const StatusBarControl::Item* item = bar->FindItem(kStatusItem)) {
            const StatusBarControl::ItemState* shown = bar->ShownState(kStatusItem);
            text += "  item " + std::to_string(kStatusItem) + ": " + (shown ? Quoted(shown->text) : std::string("(no state)"));
            if (shown)
                text += " tooltip " + Quoted(shown->tooltip);
            text += "\n";
            // Every state the item knows is listed, also when none is shown, so the texts can be
            // checked without switching the bar through its states.
            for (const auto& [state, texts] : item->states)
                text += "    state " + std::to_string(state) + ": " + Quoted(texts.text) + " tooltip " +
                        Quoted(texts.tooltip) + "\n";
        }
    }

    text += "help viewer\n";
    // The requests are not asked for by dialog, so the section lists whatever was recorded,
    // whichever window caused it.
    const std::vector<HtmlHelpRequest> requests = HtmlHelpRequests();
    if (requests.empty())
        text += "  (nothing was asked to open)\n";
    for (const HtmlHelpRequest& request : requests)
        text += "  opened " + Quoted(request.file) + " (command " + std::to_string(request.command) + ")\n";
    return text;
}
