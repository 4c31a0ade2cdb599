#pragma once
// The tree's marks and the search for invalid values. Each tree item shows 0 (clean), 1 (modified) or 2
// (invalid), the highest of its menu's own variables, as the change cache holds them, and of the items
// below it. At start-up the DTM's invalid variables are cached so that their menus are marked before they
// are opened. Before an apply, the first invalid value is found: on the shown page it is focused, on
// another page its menu is selected, and when no menu holds it the DTM is told.
//
// Variables are keyed by their value object + 1000 everywhere (the Parameter Map's key), resolved once
// per document through the DTM and remembered; tree items find their menus through an index by id.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinTypes.h"

template <class T>
class CTreeStatus {
public:
    // The highest state of the tree, its pictures renewed; 1 without a tree window.
    virtual unsigned UpdateTreeStatus(HWND tree);
    // The same for the control's tree window, for callers that only want the marks renewed.
    virtual HRESULT UpdateTreeStatus();
    // The same after one parameter's cached status changed: only the items whose menus hold it and their
    // ancestors are computed again, once the whole tree was computed with the held document.
    unsigned UpdateTreeStatusForParameter(HWND tree, ULONG id);
    // The highest state among the item, its following siblings and everything below them.
    unsigned UpdateSubTreeStatus(HWND tree, HTREEITEM first);
    // Caches the DTM's invalid variables of every menu, then marks the tree (the highest state is what
    // UpdateTreeStatus answers next).
    virtual HRESULT InitializeStatus();
    void InitializeStatusForSubTree(HWND tree, HTREEITEM first);
    // S_OK: no invalid value; E_FAIL: one was found (focused, its menu selected, or the DTM told).
    HRESULT SelectInvalidPageParam();
    // True when it selected the tree item of a menu that holds a visible invalid value.
    bool SelectInvalidGroup(HWND tree, HTREEITEM first);
    // The held document changed: the indexes are made again on next use.
    void ForgetTreeStatusIndex();

protected:
    CTreeStatus() = default;
    ~CTreeStatus() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    struct SStatusVariable {
        ULONG id = 0;  // value object + 1000; 0 when the variable's ID cannot be read
        bool validityFalse = false;
        bool inEditDisplayItem = false;
        bool hiddenItem = false;  // the enclosing ITEM's qualifier is exactly "HIDDEN"
    };
    struct SStatusMenu {
        bool offline = false;  // access exactly "offline"
        bool isMenu = true;    // a MENU, not an EDIT_DISPLAY
        std::vector<SStatusVariable> variables;
    };
    struct SItemState {
        LPARAM data = 0;
        HTREEITEM parent = nullptr;
        unsigned own = 0;
        unsigned state = 0;
    };
    // The menu of a tree item's data, its variables resolved; null when the item has no node. failed is
    // set when the DTM could not resolve a value object (the menu stays unresolved).
    SStatusMenu* MenuOfItem(HWND tree, HTREEITEM item, bool* failed);
    void IndexDocument();
    HRESULT ResolveVariable(IXMLDOMNode* variable, SStatusVariable* resolved);
    unsigned OwnState(const SStatusMenu& menu);
    unsigned StateOfParameter(ULONG id, bool offlineMenu);
    void SetItemPicture(HWND tree, HTREEITEM item, unsigned state);
    // Focuses the page element of an entry; true when it had one.
    bool FocusPageEntry(ULONG index);

    CComPtr<IXMLDOMNode> m_spIndexedRoot;
    std::unordered_map<ULONG, CComPtr<IXMLDOMNode>> m_menuNodes;
    std::unordered_map<ULONG, bool> m_isMenuNode;
    std::unordered_map<ULONG, std::unique_ptr<SStatusMenu>> m_menus;
    // Variable ID and the value object read -> the value object the DTM named.
    std::unordered_map<unsigned long long, ULONG> m_valueObjects;
    // The last full computation: each item's own and subtree state, its parent, and the items that show
    // each menu. Which menus hold a parameter id is known once a menu is resolved and holds for the
    // document, so a full pass adds one entry per item, not one per variable.
    std::unordered_map<HTREEITEM, SItemState> m_itemStates;
    std::unordered_map<ULONG, std::vector<HTREEITEM>> m_itemsOfMenu;
    std::unordered_map<ULONG, std::vector<ULONG>> m_menusOfParameter;
    HWND m_hStatesTree = nullptr;
    bool m_bStatesComplete = false;
};
