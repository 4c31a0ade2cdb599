#pragma once
// The tree items of the toolkit's tree level: items found and made by label path, and the group that a
// selection names. Tree items carry a group id as item data; -1 marks an item that only groups others.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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

private:
    // Per tree window, the first child of each parent by text, so that finding a label among many
    // siblings does not read them all. The tree window is subclassed to keep it true: every insert,
    // delete and text change that reaches the tree, from anyone, updates or drops the parents it touches.
    // Where the subclass is not the tree's procedure (another one came on top, or ours was removed), the
    // index is not trusted and the siblings are read.
    struct ParentLabels {
        std::unordered_map<std::wstring, HTREEITEM> firstByText;
    };
    struct WatchedTree {
        WNDPROC previous = nullptr;
        int busy = 0;  // a change is under way: the tree is half-way, so nothing is indexed
        std::unordered_map<HTREEITEM, ParentLabels> parents;
    };
    struct WatchedTrees {
        std::mutex lock;
        std::unordered_map<HWND, std::unique_ptr<WatchedTree>> trees;
    };

    static WatchedTrees& Watched();
    static WatchedTree* WatchedFor(HWND tree);
    static WatchedTree* Watch(HWND tree);
    static LRESULT WatchTree(HWND tree, UINT message, WPARAM wParam, LPARAM lParam);
    static HTREEITEM ParentKey(HTREEITEM parent) { return parent == TVI_ROOT ? nullptr : parent; }
    static HTREEITEM Next(HWND tree, WPARAM relation, HTREEITEM item);
    // The item's text as far as the text buffer takes it; false when the tree has no such item.
    static bool ReadText(HWND tree, HTREEITEM item, std::vector<wchar_t>& buffer, std::wstring* text);
    static HTREEITEM FindByReading(HWND tree, HTREEITEM parent, std::wstring_view wanted);
    static void Forget(WatchedTree& watched, HTREEITEM parent) { watched.parents.erase(ParentKey(parent)); }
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

inline HTREEITEM CvqFDT_TreeItems::Next(HWND tree, WPARAM relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

inline bool CvqFDT_TreeItems::ReadText(HWND tree, HTREEITEM item, std::vector<wchar_t>& buffer, std::wstring* text)
{
    if (buffer.size() != static_cast<size_t>(kTreeTextRoom))
        buffer.assign(kTreeTextRoom, L'\0');
    buffer[0] = L'\0';
    TVITEM described{};
    described.mask = TVIF_HANDLE | TVIF_TEXT;
    described.hItem = item;
    described.pszText = buffer.data();
    described.cchTextMax = kTreeTextRoom;
    if (!::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)))
        return false;
    buffer.back() = L'\0';
    if (text)
        text->assign(buffer.data());
    return true;
}

inline HTREEITEM CvqFDT_TreeItems::FindByReading(HWND tree, HTREEITEM parent, std::wstring_view wanted)
{
    std::vector<wchar_t> buffer;
    for (HTREEITEM item = Next(tree, TVGN_CHILD, parent); item; item = Next(tree, TVGN_NEXT, item)) {
        if (!ReadText(tree, item, buffer, nullptr))
            return nullptr;
        if (wanted == std::wstring_view(buffer.data()))
            return item;
    }
    return nullptr;
}

inline CvqFDT_TreeItems::WatchedTrees& CvqFDT_TreeItems::Watched()
{
    // Never destroyed: trees may still be destroyed while the program ends.
    static WatchedTrees* const watched = new WatchedTrees;
    return *watched;
}

inline CvqFDT_TreeItems::WatchedTree* CvqFDT_TreeItems::WatchedFor(HWND tree)
{
    WatchedTrees& watched = Watched();
    std::lock_guard<std::mutex> guard(watched.lock);
    auto found = watched.trees.find(tree);
    return found == watched.trees.end() ? nullptr : found->second.get();
}

inline CvqFDT_TreeItems::WatchedTree* CvqFDT_TreeItems::Watch(HWND tree)
{
    const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(tree, GWLP_WNDPROC));
    if (current == nullptr)
        return nullptr;
    if (WatchedTree* known = WatchedFor(tree)) {
        if (current == &WatchTree)
            return known;
        // Another procedure is on top, so some changes may have passed us by.
        known->parents.clear();
        return nullptr;
    }
    auto created = std::make_unique<WatchedTree>();
    created->previous = current;
    WatchedTree* raw = created.get();
    {
        WatchedTrees& watched = Watched();
        std::lock_guard<std::mutex> guard(watched.lock);
        watched.trees[tree] = std::move(created);
    }
    ::SetWindowLongPtr(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchTree));
    return raw;
}

inline LRESULT CvqFDT_TreeItems::WatchTree(HWND tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    WatchedTree* watched = WatchedFor(tree);
    if (watched == nullptr)
        return ::DefWindowProc(tree, message, wParam, lParam);
    const WNDPROC previous = watched->previous;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtr(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        {
            WatchedTrees& all = Watched();
            std::lock_guard<std::mutex> guard(all.lock);
            all.trees.erase(tree);
        }
        return ::CallWindowProc(previous, tree, message, wParam, lParam);
    }
    if (message != TVM_INSERTITEMW && message != TVM_DELETEITEM && message != TVM_SETITEMW)
        return ::CallWindowProc(previous, tree, message, wParam, lParam);

    std::vector<wchar_t> buffer;
    HTREEITEM parent = nullptr;
    HTREEITEM changed = nullptr;
    std::wstring oldText;
    bool known = false;
    bool textChanges = false;
    bool withChildren = false;
    if (message == TVM_DELETEITEM) {
        changed = reinterpret_cast<HTREEITEM>(lParam);
        if (changed != nullptr && changed != TVI_ROOT && ReadText(tree, changed, buffer, &oldText)) {
            known = true;
            parent = Next(tree, TVGN_PARENT, changed);
            withChildren = Next(tree, TVGN_CHILD, changed) != nullptr;
        }
    } else if (message == TVM_SETITEMW) {
        const auto* item = reinterpret_cast<const TVITEM*>(lParam);
        textChanges = item != nullptr && (item->mask & TVIF_TEXT) != 0;
        if (textChanges && ReadText(tree, item->hItem, buffer, &oldText)) {
            changed = item->hItem;
            known = true;
            parent = Next(tree, TVGN_PARENT, changed);
        }
    }

    ++watched->busy;
    const LRESULT result = ::CallWindowProc(previous, tree, message, wParam, lParam);
    --watched->busy;
    // The tree may be gone with what it was sent meanwhile.
    watched = WatchedFor(tree);
    if (watched == nullptr)
        return result;

    if (message == TVM_INSERTITEMW) {
        const auto* insert = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        const auto made = reinterpret_cast<HTREEITEM>(result);
        auto labels = insert ? watched->parents.find(ParentKey(insert->hParent)) : watched->parents.end();
        if (made == nullptr || labels == watched->parents.end())
            return result;
        std::wstring text;
        if (!ReadText(tree, made, buffer, &text)) {
            watched->parents.erase(labels);
            return result;
        }
        auto same = labels->second.firstByText.find(text);
        if (same == labels->second.firstByText.end())
            labels->second.firstByText.emplace(std::move(text), made);
        else if (insert->hInsertAfter != TVI_LAST && insert->hInsertAfter != nullptr)
            watched->parents.erase(labels);  // it may come before the one known
        return result;
    }
    if (message == TVM_DELETEITEM) {
        // The whole tree, or items below it whose own children may be indexed.
        if (!known || withChildren) {
            watched->parents.clear();
            return result;
        }
        Forget(*watched, changed);
        auto labels = watched->parents.find(ParentKey(parent));
        if (labels != watched->parents.end()) {
            auto same = labels->second.firstByText.find(oldText);
            // A later sibling of the same text may take its place.
            if (same != labels->second.firstByText.end() && same->second == changed)
                watched->parents.erase(labels);
        }
        return result;
    }
    if (!textChanges)
        return result;
    if (!known) {
        watched->parents.clear();
        return result;
    }
    auto labels = watched->parents.find(ParentKey(parent));
    if (labels == watched->parents.end())
        return result;
    std::wstring newText;
    if (!ReadText(tree, changed, buffer, &newText)) {
        watched->parents.erase(labels);
        return result;
    }
    if (newText == oldText)
        return result;
    auto& firstByText = labels->second.firstByText;
    auto old = firstByText.find(oldText);
    auto same = firstByText.find(newText);
    if ((old != firstByText.end() && old->second == changed) || same != firstByText.end())
        watched->parents.erase(labels);  // the order among same-text siblings is not known here
    else
        firstByText.emplace(std::move(newText), changed);
    return result;
}

inline HTREEITEM CvqFDT_TreeItems::FindTreeItem(HWND tree, HTREEITEM parent, LPCWSTR text)
{
    const std::wstring_view wanted(text ? text : L"");
    WatchedTree* watched = Watch(tree);
    if (watched == nullptr || watched->busy > 0)
        return FindByReading(tree, parent, wanted);
    std::vector<wchar_t> buffer;
    const HTREEITEM key = ParentKey(parent);
    // A parent the tree no longer has has no children.
    if (key != nullptr && !ReadText(tree, key, buffer, nullptr)) {
        Forget(*watched, key);
        return nullptr;
    }
    auto labels = watched->parents.find(key);
    if (labels == watched->parents.end()) {
        ParentLabels built;
        for (HTREEITEM item = Next(tree, TVGN_CHILD, parent); item; item = Next(tree, TVGN_NEXT, item)) {
            std::wstring itemText;
            if (!ReadText(tree, item, buffer, &itemText))
                return FindByReading(tree, parent, wanted);
            built.firstByText.emplace(std::move(itemText), item);
        }
        labels = watched->parents.emplace(key, std::move(built)).first;
    }
    auto found = labels->second.firstByText.find(std::wstring(wanted));
    return found == labels->second.firstByText.end() ? nullptr : found->second;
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

