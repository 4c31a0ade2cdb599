#pragma once
// The help viewer. This stand-in shows no window: it records each request (the caller's window, the file,
// the command and its data) for whoever wants to see what the user would have been shown.
#include <string>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/win/WinTypes.h"

constexpr UINT HH_DISPLAY_TOPIC = 0;

struct HtmlHelpRequest {
    HWND caller = nullptr;
    std::wstring file;
    UINT command = 0;
    DWORD_PTR data = 0;
};

// Records the request; there is no help window, so the answer is null (as for a file that cannot be
// shown).
HWND HtmlHelpW(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data);
inline HWND HtmlHelp(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data)
{
    return HtmlHelpW(caller, file, command, data);
}

// The requests since the last clear, in order.
std::vector<HtmlHelpRequest> HtmlHelpRequests();
void ClearHtmlHelpRequests();
