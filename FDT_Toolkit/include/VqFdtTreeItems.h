#pragma once
// The tree items of the toolkit's tree level: items found and made by label path, and the group that a
// selection names. Tree items carry a group id as item data; -1 marks an item that only groups others.
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"

constexpr LPARAM VQFDT_TREE_NO_GROUP = -1;

class CvqFDT_TreeItems {
public:
    // FindTreeItem reads item texts into a buffer of this many characters.
    static constexpr int kTreeTextRoom = 10000;

    // The path's components are found or made below parent (intermediate items with data -1); the last
    // one gets the data. after: the insert position of new items (0: last).
    static HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, LPCWSTR path, LPARAM data, HTREEITEM after);
    // The first child of parent whose text is text (with case); 0 for none.
    static HTREEITEM FindTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text);
    // The group of the selected item or of its first-child chain (-1: none); a child found so is selected
    // by a posted message.
    static LONG SelectNextGroupInTree(HWND tree);
    static LPARAM ItemData(HWND tree, HTREEITEM item, bool* read = nullptr);
    static HTREEITEM InsertChild(HWND tree, HTREEITEM parent, const std::wstring& text, LPARAM data, HTREEITEM after);
};

inline LPARAM CvqFDT_TreeItems::ItemData(HWND tree, HTREEITEM item, bool* read)
{
    TVITEM described{};
    described.mask = TVIF_HANDLE | TVIF_PARAM;
    described.hItem = item;
    const bool ok = ::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)) != 0;
    if (read)
        *read = ok;
    return ok ? described.lParam : VQFDT_TREE_NO_GROUP;
}

inline HTREEITEM CvqFDT_TreeItems::InsertChild(HWND tree, HTREEITEM parent, const std::wstring& text, LPARAM data,
                                                 HTREEITEM after)
{
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after ? after : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.lParam = data;
    insert.item.state = TVIS_EXPANDED;
    insert.item.stateMask = TVIS_EXPANDED;
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

inline HTREEITEM CvqFDT_TreeItems::InsertTreeItem(HWND tree, HTREEITEM parent, LPCWSTR path, LPARAM data,
                                                    HTREEITEM after)
{
    std::wstring_view rest(path ? path : L"");
    // One step per path component, so a deep label path costs no stack.
    for (;;) {
        const size_t separator = rest.find(L'\\');
        // A trailing backslash leaves an empty rest, which counts as none.
        const bool hasRest = separator != std::wstring_view::npos && separator + 1 < rest.size();
        const std::wstring head(rest.substr(0, separator));
        HTREEITEM existing = FindTreeItem(tree, parent, head.c_str());
        if (!hasRest) {
            if (existing == nullptr)
                return InsertChild(tree, parent, head, data, after);
            TVITEM described{};
            described.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
            described.hItem = existing;
            described.pszText = const_cast<LPWSTR>(head.c_str());
            described.lParam = data;
            ::SendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&described));
            return existing;
        }
        if (existing == nullptr)
            existing = InsertChild(tree, parent, head, VQFDT_TREE_NO_GROUP, after);
        if (existing == nullptr)
            return nullptr;
        parent = existing;
        rest = rest.substr(separator + 1);
    }
}

inline HTREEITEM CvqFDT_TreeItems::FindTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text)
{
    const std::wstring_view wanted(text ? text : L"");
    std::vector<wchar_t> buffer(kTreeTextRoom, L'\0');
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    while (item) {
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_TEXT;
        described.hItem = item;
        described.pszText = buffer.data();
        described.cchTextMax = kTreeTextRoom;
        buffer[0] = L'\0';
        if (!::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)))
            return nullptr;
        if (wanted == std::wstring_view(buffer.data()))
            return item;
        item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
    return nullptr;
}

inline LONG CvqFDT_TreeItems::SelectNextGroupInTree(HWND tree)
{
    HTREEITEM selected = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    HTREEITEM item = selected;
    LPARAM data = VQFDT_TREE_NO_GROUP;
    while (item) {
        data = ItemData(tree, item);
        if (data != VQFDT_TREE_NO_GROUP)
            break;
        item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }
    if (item == nullptr)
        return -1;
    // Its own selection notification follows once this one is done. An item deleted in between is no
    // longer a handle the tree knows, so the posted selection does nothing.
    if (item != selected)
        ::PostMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return static_cast<LONG>(data);
}

