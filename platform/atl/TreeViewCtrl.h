/*
 * Turns calls into the messages of a tree view control and sends them to the window in m_hWnd. The
 * overloads that take separate arguments fill a zeroed structure and pass it to the overload that
 * takes a pointer, which sends the message. A mask in that structure says which fields count, so
 * zeros and nulls given for the others have no effect. The object keeps no copy of the tree: item
 * handles belong to the control and are of no use once the item is deleted.
 */
#pragma once
// CTreeViewCtrl: a tree view window handle with the tree view's messages as members.
#include <string>

#include "Window.h"

class CTreeViewCtrl : public CWindow {
public:
    CTreeViewCtrl(HWND hwnd = nullptr) : CWindow(hwnd) {}
    // The class's own copy assignment hides the one from a handle in CWindow, so it is repeated
    // here and answers the derived type. The window held before is not destroyed.
    CTreeViewCtrl& operator=(HWND hwnd)
    {
        m_hWnd = hwnd;
        return *this;
    }

    static LPCWSTR GetWndClassName() { return WC_TREEVIEW; }
    HWND Create(HWND parent, const RECT& rect, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0)
    {
        // The base is named because this Create hides the one in CWindow. No creation parameter
        // can be given here, so the window gets null.
        return CWindow::Create(GetWndClassName(), parent, rect, windowName, style, exStyle, id);
    }

    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert)
    {
        return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
    }
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after)
    {
        // Only TVIF_TEXT is in the mask, so the images, state and data given as 0 are not read.
        return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
    }
    HTREEITEM InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM lParam, HTREEITEM parent, HTREEITEM after)
    {
        TVINSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = mask;
        // The structure serves reading and writing alike and so has a writable pointer; for an
        // insert the control only reads the text.
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.iImage = image;
        insert.item.iSelectedImage = selectedImage;
        insert.item.state = state;
        insert.item.stateMask = stateMask;
        insert.item.lParam = lParam;
        return InsertItem(&insert);
    }
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // TVI_ROOT stands for the invisible root above the top items, so the whole tree goes with it.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const
    {
        // The relation travels in wParam and the item in lParam. Null means there is no such item,
        // which ends a walk: GetChildItem for the first child, then GetNextSiblingItem until null.
        return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    // The caret is the selected item. It does not depend on a start item, hence the null.
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    BOOL ItemHasChildren(HTREEITEM item) const
    {
        TVITEM described{};
        described.mask = TVIF_CHILDREN;
        described.hItem = item;
        // A failed query counts as no children, and a count other than 0 is folded to TRUE.
        return GetItem(&described) && described.cChildren != 0 ? TRUE : FALSE;
    }

    BOOL GetItem(TVITEM* item) const { return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const TVITEM* item) { return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(HTREEITEM item, UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                 LPARAM lParam)
    {
        TVITEM described{};
        described.hItem = item;
        // Fields outside the mask stay as they are in the control, which lets SetItemText,
        // SetItemData, SetItemState and SetItemImage go through here without disturbing each
        // other's values.
        described.mask = mask;
        described.pszText = const_cast<LPWSTR>(text);
        described.iImage = image;
        described.iSelectedImage = selectedImage;
        described.state = state;
        described.stateMask = stateMask;
        described.lParam = lParam;
        return SetItem(&described);
    }
    BOOL GetItemText(HTREEITEM item, LPWSTR buffer, int maxCount) const
    {
        TVITEM described{};
        described.hItem = item;
        described.mask = TVIF_TEXT;
        described.pszText = buffer;
        // The size includes the terminating null: with 1024, at most 1023 characters arrive and
        // longer text is cut.
        described.cchTextMax = maxCount;
        return GetItem(&described);
    }
    std::wstring GetItemText(HTREEITEM item, int maxCount = 1024) const
    {
        // maxCount must be positive, since a negative value would turn into a huge size_t.
        std::wstring buffer(static_cast<size_t>(maxCount), L'\0');
        if (!GetItemText(item, buffer.data(), maxCount))
            return {};
        // The buffer is still maxCount characters long here. Cutting at the first null leaves the
        // text alone, so "abc" gives a string of length 3 and not 1024.
        buffer.resize(std::wcslen(buffer.c_str()));
        return buffer;
    }
    BOOL SetItemText(HTREEITEM item, LPCWSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }
    DWORD_PTR GetItemData(HTREEITEM item) const
    {
        TVITEM described{};
        described.hItem = item;
        described.mask = TVIF_PARAM;
        // 0 answers both a failed query and an item whose data is 0; a caller that must tell them
        // apart uses GetItem.
        return GetItem(&described) ? static_cast<DWORD_PTR>(described.lParam) : 0;
    }
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data)
    {
        return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
    }
    UINT GetItemState(HTREEITEM item, UINT mask) const
    {
        return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    }
    // Only the bits in mask change: state 0 with mask TVIS_BOLD takes bold away, while TVIS_BOLD
    // in both sets it.
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask) { return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0); }
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
    {
        TVITEM described{};
        described.hItem = item;
        described.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        if (!GetItem(&described))
            return FALSE;
        // Written only after success, so a failed call leaves the caller's two variables as they
        // were.
        image = described.iImage;
        selectedImage = described.iSelectedImage;
        return TRUE;
    }
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage)
    {
        return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
    }

    BOOL SelectItem(HTREEITEM item)
    {
        // A null item takes the selection away.
        return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
    }
    BOOL Expand(HTREEITEM item, UINT code = TVE_EXPAND)
    {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
    }
    BOOL EnsureVisible(HTREEITEM item)
    {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
    }
    UINT GetCount() const { return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETCOUNT, 0, 0)); }
    HIMAGELIST SetImageList(HIMAGELIST list, int type = TVSIL_NORMAL)
    {
        // Answers the list that was set before, which the caller may want to restore or destroy;
        // this object keeps neither.
        return reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, TVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(list)));
    }
    HIMAGELIST GetImageList(int type = TVSIL_NORMAL) const
    {
        return reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, TVM_GETIMAGELIST, static_cast<WPARAM>(type), 0));
    }
};
