/*
 * Finds windows below a root by class and dialog id, flattens a tree view into a list of entries,
 * and runs the message queue until the control rests. The searches and the tree reading only ask
 * the windows for what they hold. PumpUntilIdle dispatches queued work, so windows and tree items
 * read before it may have changed afterwards.
 */
#include "HostWindows.h"

#include <sstream>

#include "platform/apartment/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/win/WinUser.h"

namespace host_windows {

namespace {

constexpr DWORD kQuietMs = 40;
constexpr int kTreeTextRoom = 1024;

struct WindowSearch {
    const wchar_t* className = nullptr;
    int id = -1;
    HWND found = nullptr;
};

BOOL FindWindowOfClass(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    wchar_t name[64] = {};
    ::GetClassName(hwnd, name, 64);
    if (std::wstring_view(name) == search->className && (search->id < 0 || ::GetDlgCtrlID(hwnd) == search->id)) {
        search->found = hwnd;
        // FALSE ends the enumeration, so found keeps the first match; going on would let a later
        // window replace it.
        return FALSE;
    }
    return TRUE;
}

void CollectTree(HWND tree, HTREEITEM item, int depth, std::vector<TreeEntry>* entries)
{
    // Siblings are walked by this loop and children by recursion, so the stack grows with nesting
    // and not with the number of items. A leaf's child is null, which ends its call at once.
    for (; item; item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                   reinterpret_cast<LPARAM>(item)))) {
        wchar_t text[kTreeTextRoom] = {};
        TVITEM described{};
        described.mask = TVIF_TEXT | TVIF_PARAM;
        described.hItem = item;
        described.pszText = text;
        described.cchTextMax = kTreeTextRoom;
        ::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described));
        entries->push_back(TreeEntry{item, text, depth, described.lParam});
        HTREEITEM child = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                    reinterpret_cast<LPARAM>(item)));
        CollectTree(tree, child, depth + 1, entries);
    }
}

}  // namespace

HWND FindDescendant(HWND root, const wchar_t* className, int id)
{
    WindowSearch search{className, id, nullptr};
    ::EnumChildWindows(root, &FindWindowOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<TreeEntry> TreeEntries(HWND tree)
{
    std::vector<TreeEntry> entries;
    CollectTree(tree, reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, &entries);
    return entries;
}

bool PumpUntilIdle(DWORD timeoutMs) { return Apartment::Current()->WaitIdle(kQuietMs, timeoutMs) == WAIT_OBJECT_0; }

std::string Hex(HRESULT hr)
{
    std::ostringstream text;
    // The ULONG step keeps a negative HRESULT from being sign-extended where unsigned long has 64
    // bits: 0x80004005 would otherwise print as 0xffffffff80004005.
    text << "0x" << std::hex << static_cast<unsigned long>(static_cast<ULONG>(hr));
    return text.str();
}

std::string Narrow(std::wstring_view text) { return WideToUtf8(text); }

}  // namespace host_windows
