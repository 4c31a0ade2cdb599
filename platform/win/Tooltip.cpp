// Tooltip windows: a list of tools (window or id, text); nothing is ever shown.
#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// A tool is identified by window and id together; the same id may occur under different windows.
struct Tool {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    std::wstring text;
};

class TooltipData : public WindowData {
public:
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;

    void DumpContent(std::wstring& out, const std::wstring& indent) const override
    {
        for (const Tool& tool : tools)
            out += indent + L"tool id=" + std::to_wstring(tool.id) + L" \"" + tool.text + L"\"\n";
    }

    // Returns a pointer into the vector, which holds only until a tool is added or erased. A null
    // info finds nothing, so callers may pass lParam unchecked.
    Tool* Find(const TOOLINFO* info)
    {
        if (info == nullptr)
            return nullptr;
        for (Tool& tool : tools) {
            if (tool.window == info->hwnd && tool.id == info->uId)
                return &tool;
        }
        return nullptr;
    }
};

// The callback marker and resource ids are not addresses of characters, so they are sorted out
// before the text is read and give an empty text. info must not be null.
std::wstring ToolText(const TOOLINFO* info)
{
    if (info->lpszText == nullptr || info->lpszText == LPSTR_TEXTCALLBACK || IS_INTRESOURCE(info->lpszText))
        return {};
    return info->lpszText;
}

}  // namespace

LRESULT TooltipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TooltipData* data = EnsureWindowData<TooltipData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Only the tool messages may read through this pointer; for others, such as
    // TTM_SETMAXTIPWIDTH, lParam is a plain number.
    const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
    switch (message) {
    case TTM_ADDTOOLW:
        if (info == nullptr)
            return FALSE;
        // Adding a known tool again replaces only its text and keeps its flags, so the list holds
        // no duplicates.
        if (Tool* existing = data->Find(info)) {
            existing->text = ToolText(info);
            return TRUE;
        }
        data->tools.push_back(Tool{info->hwnd, info->uId, info->uFlags, ToolText(info)});
        return TRUE;
    case TTM_DELTOOLW:
        // The pointer's distance from the start of the vector is the index to erase; an unknown
        // tool changes nothing.
        if (Tool* existing = data->Find(info))
            data->tools.erase(data->tools.begin() + (existing - data->tools.data()));
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (Tool* existing = data->Find(info))
            existing->text = ToolText(info);
        return 0;
    case TTM_GETTEXTW: {
        // wParam is the buffer size in characters, with 80 assumed when it is 0. For an unknown
        // tool the buffer is set to an empty text, so the caller does not read stale content.
        Tool* existing = data->Find(info);
        if (existing && info->lpszText)
            CopyTextToBuffer(existing->text, info->lpszText, wParam ? static_cast<int>(wParam) : 80);
        else if (info && info->lpszText)
            info->lpszText[0] = L'\0';
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(data->tools.size());
    case TTM_ACTIVATE:
        data->active = wParam != 0;
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        // Returns the previous width, which is -1 until one has been set.
        const int old = data->maxWidth;
        data->maxWidth = static_cast<int>(lParam);
        return old;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
