#pragma once
// What the host reads off the control's windows as a user's eyes would, shared by `render` and `set`:
// a window found by its class (and id), the navigation tree's items in order, the control at rest.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinTypes.h"

namespace host_windows {

// The first window below root of that class (and dialog id, unless -1); null when there is none.
HWND FindDescendant(HWND root, const wchar_t* className, int id = -1);

struct TreeEntry {
    HTREEITEM item = nullptr;
    std::wstring text;
    int depth = 0;
    LPARAM id = -1;  // the menu's id the control keeps on the item; negative for none
};

// The items of the tree from its root, each before its children, siblings in order.
std::vector<TreeEntry> TreeEntries(HWND tree);

// Runs the queue until the control is at rest: nothing queued, no worker polling and no timer due
// within a short quiet time (a timer due later, a cyclic read, is not waited for). false on time-out.
bool PumpUntilIdle(DWORD timeoutMs);

std::string Hex(HRESULT hr);
std::string Narrow(std::wstring_view text);

}  // namespace host_windows
