#pragma once
// Reading the navigation tree's items, shared by the tree and its marks.
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"

// The item in that relation (TVGN_NEXT, TVGN_CHILD, TVGN_PARENT, TVGN_ROOT) to item; null for none.
inline HTREEITEM NextItem(HWND tree, HTREEITEM item, WPARAM relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The data the control keeps on an item; false when the tree does not know the item.
inline bool ReadItemData(HWND tree, HTREEITEM item, LPARAM* data)
{
    TVITEM described{};
    described.mask = TVIF_HANDLE | TVIF_PARAM;
    described.hItem = item;
    if (!::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)))
        return false;
    *data = described.lParam;
    return true;
}
