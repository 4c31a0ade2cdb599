// The tree view: items with text, data, state and pictures; navigation, selection with the
// selection-changing veto, expansion, deletion. Item handles are never reused, so a handle of a
// deleted item finds nothing.
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <unordered_map>

#include "SystemControls.h"
#include "WindowInternals.h"

namespace {

// Siblings form a linked list, so that insertion at either end or after a given item, removal, and the
// step to the next or previous sibling cost the same however many siblings there are.
struct TreeItem {
    // Key in the items map and source of the handle. The root keeps 0, which no inserted item
    // gets.
    ULONG_PTR number = 0;
    std::wstring text;
    LPARAM data = 0;
    UINT state = 0;
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = -1;  // cChildren as set; -1: from the children themselves
    TreeItem* parent = nullptr;
    TreeItem* firstChild = nullptr;
    TreeItem* lastChild = nullptr;
    TreeItem* previous = nullptr;
    TreeItem* next = nullptr;

    // The expanded bit alone is not enough: it can stay set after the last child is gone.
    bool ShowsChildren() const { return firstChild != nullptr && (state & TVIS_EXPANDED) != 0; }
};

// One counter serves all tree views, so a handle from one tree finds nothing in another. It is
// atomic, so inserts on different threads still get different numbers.
std::atomic<ULONG_PTR> g_nextItemNumber{0x1000};

HTREEITEM HandleOf(const TreeItem* item) { return item ? HandleFromNumber<HTREEITEM>(item->number) : nullptr; }

// Puts item behind after, or first when after is null. after must be a child of parent, and item
// must not be linked yet. With children A and B, linking X after A sets X between them and changes
// A's next and B's previous; where a neighbour is missing, the parent's first or last pointer
// changes instead.
void LinkAfter(TreeItem* parent, TreeItem* after, TreeItem* item)
{
    item->parent = parent;
    item->previous = after;
    // Read before after->next is overwritten below, otherwise the rest of the list would be lost.
    item->next = after ? after->next : parent->firstChild;
    if (item->next)
        item->next->previous = item;
    else
        parent->lastChild = item;
    if (after)
        after->next = item;
    else
        parent->firstChild = item;
}

// Takes item out of its parent's list, the neighbours or the parent's end pointers closing the
// gap. item keeps its parent pointer and its children, and the memory stays with the items map.
void Unlink(TreeItem* item)
{
    TreeItem* parent = item->parent;
    if (item->previous)
        item->previous->next = item->next;
    else
        parent->firstChild = item->next;
    if (item->next)
        item->next->previous = item->previous;
    else
        parent->lastChild = item->previous;
    item->previous = item->next = nullptr;
}

// The item after item in a depth-first walk of the items below top (top itself not included); children
// of collapsed items are left out when onlyShown is set. A loop, so deep trees need no stack.
TreeItem* FollowingItem(const TreeItem* top, const TreeItem* item, bool onlyShown)
{
    // top is exempt from the expansion test because the root never gets the expanded bit, yet its
    // children are shown.
    if (item->firstChild && (!onlyShown || item == top || item->ShowsChildren()))
        return item->firstChild;
    // Climbs to the nearest level with a next sibling. With A holding A1 and A2, followed by B,
    // the step after A2 climbs to A and yields B. Arriving at top ends the walk.
    for (const TreeItem* current = item; current && current != top; current = current->parent) {
        if (current->next)
            return current->next;
    }
    return nullptr;
}

// State of one tree view. The map owns the items, while parent, sibling and caret pointers only
// refer to them; each item has its own heap block, so these pointers survive a rehash of the map.
// Erasing an item requires Forget and Unlink first.
class TreeViewData : public WindowData {
public:
    std::unordered_map<ULONG_PTR, std::unique_ptr<TreeItem>> items;
    // Invisible parent of the top-level items. It is not in the map, so it is neither counted nor
    // freed with the items.
    TreeItem root;
    TreeItem* caret = nullptr;
    TreeItem* dropHighlight = nullptr;
    TreeItem* firstVisible = nullptr;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    int indent = 19;
    COLORREF backColor = CLR_DEFAULT;
    COLORREF textColor = CLR_DEFAULT;

    // The top byte is set, which no colour made from red, green and blue alone has, so the default
    // stays distinguishable.
    static constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

    // TVI_ROOT yields the internal root, so callers that need a real item must rule it out
    // themselves. Handles of deleted items give null.
    TreeItem* Find(HTREEITEM handle)
    {
        if (handle == nullptr)
            return nullptr;
        if (handle == TVI_ROOT)
            return &root;
        auto found = items.find(NumberFromHandle(handle));
        return found == items.end() ? nullptr : found->second.get();
    }

    // Walks depth first without recursion and writes collapsed branches too, indented by two
    // spaces per level.
    void DumpContent(std::wstring& out, const std::wstring& indentText) const override
    {
        constexpr size_t INDENT_PER_LEVEL = 2;
        size_t depth = 0;
        const TreeItem* item = root.firstChild;
        while (item) {
            out += indentText;
            out.append(depth * INDENT_PER_LEVEL, L' ');
            DumpItem(out, item);
            if (item->firstChild) {
                item = item->firstChild;
                ++depth;
                continue;
            }
            // Climbs until a next sibling exists or the root is reached. In the latter case depth
            // wraps below zero, which does no harm because the walk ends before it is used again.
            while (item != &root && item->next == nullptr) {
                item = item->parent;
                --depth;
            }
            item = item == &root ? nullptr : item->next;
        }
    }

private:
    void DumpItem(std::wstring& out, const TreeItem* item) const
    {
        out += L"item \"" + item->text + L"\" data=" + std::to_wstring(item->data);
        if (item->state & TVIS_SELECTED)
            out += L" selected";
        if (item->state & TVIS_BOLD)
            out += L" bold";
        if (item->state & TVIS_EXPANDED)
            out += L" expanded";
        // Image indexes are written only while a normal image list is set.
        if (normalImages)
            out += L" image=" + std::to_wstring(item->image) + L"/" + std::to_wstring(item->selectedImage);
        out += L"\n";
    }
};

// An item counts as its own ancestor. Delete relies on this to notice that the caret itself goes;
// Expand has to exclude that case with a separate test.
bool IsAncestorOf(const TreeItem* ancestor, const TreeItem* item)
{
    for (const TreeItem* current = item; current; current = current->parent) {
        if (current == ancestor)
            return true;
    }
    return false;
}

// Shown: every item above it is expanded.
bool IsShown(const TreeItem* item, const TreeItem* root)
{
    // The item's own expansion does not matter, and the root is not tested because it has no
    // expanded bit.
    for (const TreeItem* up = item->parent; up && up != root; up = up->parent) {
        if (!(up->state & TVIS_EXPANDED))
            return false;
    }
    return true;
}

// Follows the last child as long as the items are open, and returns the item itself when it shows
// no children. Null passes through, which covers the last child of an empty tree.
TreeItem* LastShownBelow(TreeItem* item)
{
    while (item && item->ShowsChildren())
        item = item->lastChild;
    return item;
}

TreeItem* NextShown(const TreeItem* root, const TreeItem* item) { return FollowingItem(root, item, true); }

// The reverse of NextShown: the lowest shown item under the previous sibling, or else the parent.
// Null for the first top-level item, so that the root is not handed out.
TreeItem* PreviousShown(const TreeItem* root, TreeItem* item)
{
    if (item->previous)
        return LastShownBelow(item->previous);
    return item->parent == root ? nullptr : item->parent;
}

// Copies the values for a notice, so they stay readable after the item is deleted. Null gives a
// zeroed description, and the text is not part of it.
TVITEM DescribeItem(const TreeItem* item)
{
    TVITEM described{};
    described.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    if (item) {
        described.hItem = HandleOf(item);
        described.state = item->state;
        described.stateMask = 0xFFFF;
        described.lParam = item->data;
    }
    return described;
}

// When one text is the beginning of the other, the shorter one comes first.
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const wint_t ca = std::towlower(a[i]);
        const wint_t cb = std::towlower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Carries out the messages for one window and keeps no state beyond the handle and the reference,
// so one is built for each message. A handler called through NotifyParent may send further
// messages to this tree; item pointers taken before a notice must therefore be found again by
// handle.
class TreeView {
public:
    TreeView(HWND hwnd, TreeViewData& data) : m_hwnd(hwnd), m_data(data) {}

    // A null parent means the top level, the same as TVI_ROOT; an unknown parent makes the
    // insertion fail with null. Fields whose mask bit is missing keep the defaults of TreeItem.
    HTREEITEM Insert(const TVINSERTSTRUCT* insert)
    {
        if (insert == nullptr)
            return nullptr;
        TreeItem* parent = insert->hParent == nullptr ? &m_data.root : m_data.Find(insert->hParent);
        if (parent == nullptr)
            return nullptr;
        auto item = std::make_unique<TreeItem>();
        item->number = g_nextItemNumber.fetch_add(2);
        const TVITEM& fields = insert->item;
        // The callback marker is not an address of characters, so such an item keeps an empty
        // text.
        if ((fields.mask & TVIF_TEXT) && fields.pszText && fields.pszText != LPSTR_TEXTCALLBACK)
            item->text = fields.pszText;
        if (fields.mask & TVIF_PARAM)
            item->data = fields.lParam;
        // Takes only the bits named in stateMask, and drops the selected bit, because selecting
        // goes through ChangeSelection with its notices.
        if (fields.mask & TVIF_STATE)
            item->state = fields.state & fields.stateMask & ~TVIS_SELECTED;
        if (fields.mask & TVIF_IMAGE)
            item->image = fields.iImage;
        if (fields.mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = fields.iSelectedImage;
        if (fields.mask & TVIF_CHILDREN)
            item->childrenFlag = fields.cChildren;

        // After this sibling; null: first. An unknown item or one of another parent counts as TVI_LAST.
        TreeItem* after = parent->lastChild;
        if (insert->hInsertAfter == TVI_FIRST) {
            after = nullptr;
        } else if (insert->hInsertAfter == TVI_SORT) {
            after = nullptr;
            // Stops at the first sibling with a greater text, so equal texts stay in the order of
            // insertion. The siblings are expected to be in order already.
            for (TreeItem* sibling = parent->firstChild; sibling && CompareNoCase(sibling->text, item->text) <= 0;
                 sibling = sibling->next)
                after = sibling;
        } else if (insert->hInsertAfter != TVI_LAST && insert->hInsertAfter != nullptr) {
            TreeItem* given = m_data.Find(insert->hInsertAfter);
            if (given && given != &m_data.root && given->parent == parent)
                after = given;
        }
        // Taken before the move below empties item; the object itself stays where it is.
        TreeItem* raw = item.get();
        LinkAfter(parent, after, raw);
        m_data.items.emplace(raw->number, std::move(item));
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return HandleOf(raw);
    }

    // Removes an item with all below it; null or TVI_ROOT empties the tree. If the caret is among
    // the items that go, a successor is picked first, then the items are removed, and the
    // selection moves last.
    BOOL Delete(HTREEITEM handle)
    {
        TreeItem* item = (handle == nullptr || handle == TVI_ROOT) ? &m_data.root : m_data.Find(handle);
        if (item == nullptr)
            return FALSE;
        const bool caretGoes = m_data.caret && IsAncestorOf(item, m_data.caret);
        // Chosen while the links still exist, and kept as a handle because a deletion handler may
        // remove the neighbour. The next sibling comes first, then the previous one, then the
        // parent: deleting B from A, B, C selects C, deleting C selects B. A lone top-level item
        // leaves none.
        HTREEITEM newCaret = nullptr;
        if (caretGoes && item != &m_data.root) {
            if (item->next)
                newCaret = HandleOf(item->next);
            else if (item->previous)
                newCaret = HandleOf(item->previous);
            else if (item->parent != &m_data.root)
                newCaret = HandleOf(item->parent);
        }
        if (item == &m_data.root)
            RemoveBelow(TVI_ROOT, false);
        else
            RemoveBelow(HandleOf(item), true);
        // Forget has cleared the caret if its item went. A caret set by a handler in the meantime
        // is left alone.
        if (caretGoes && m_data.caret == nullptr) {
            // The selection moves off the deleted items; the old item is gone, so only its data is told.
            // A neighbour that went meanwhile (a deletion notice's handler) leaves no selection.
            m_data.caret = nullptr;
            // No veto is possible here, since there is no old item to stay on.
            ChangeSelection(nullptr, m_data.Find(newCaret), TVC_UNKNOWN, false);
        }
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return TRUE;
    }

    // A null handle clears the chosen role; an unknown handle or the root is refused.
    BOOL Select(WPARAM code, HTREEITEM handle, UINT action)
    {
        TreeItem* item = handle == nullptr ? nullptr : m_data.Find(handle);
        if (handle != nullptr && (item == nullptr || item == &m_data.root))
            return FALSE;
        switch (code) {
        case TVGN_CARET:
            // Choosing the current caret again succeeds without any notice.
            if (item == m_data.caret)
                return TRUE;
            return ChangeSelection(m_data.caret, item, action, true) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            // Clearing comes before setting, so choosing the same item again leaves it
            // highlighted.
            if (m_data.dropHighlight)
                m_data.dropHighlight->state &= ~TVIS_DROPHILITED;
            m_data.dropHighlight = item;
            if (item)
                item->state |= TVIS_DROPHILITED;
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            m_data.firstVisible = item;
            return TRUE;
        default:
            return FALSE;
        }
    }

    // For the root, caret, drop and first visible codes the handle does not matter. The others
    // start from item, which is null for an unknown handle, and then give null; only TVGN_CHILD
    // takes a null handle as the root.
    HTREEITEM Next(WPARAM code, HTREEITEM handle)
    {
        TreeItem* item = m_data.Find(handle);
        switch (code) {
        case TVGN_ROOT:
            return HandleOf(m_data.root.firstChild);
        case TVGN_CARET:
            return HandleOf(m_data.caret);
        case TVGN_DROPHILITE:
            return HandleOf(m_data.dropHighlight);
        case TVGN_FIRSTVISIBLE:
            // Until a first visible item has been set, or after it was deleted, the first
            // top-level item stands in.
            return HandleOf(m_data.firstVisible ? m_data.firstVisible : m_data.root.firstChild);
        case TVGN_CHILD:
            if (handle == nullptr)
                item = &m_data.root;
            return item ? HandleOf(item->firstChild) : nullptr;
        case TVGN_NEXT:
            return item && item != &m_data.root ? HandleOf(item->next) : nullptr;
        case TVGN_PREVIOUS:
            return item && item != &m_data.root ? HandleOf(item->previous) : nullptr;
        case TVGN_PARENT:
            // A top-level item reports no parent, so the internal root stays hidden from callers.
            return item && item->parent && item->parent != &m_data.root ? HandleOf(item->parent) : nullptr;
        case TVGN_NEXTVISIBLE:
            // An item inside a collapsed branch has no place in the shown order, so there is no
            // step from it.
            if (!item || item == &m_data.root || !IsShown(item, &m_data.root))
                return nullptr;
            return HandleOf(NextShown(&m_data.root, item));
        case TVGN_PREVIOUSVISIBLE:
            if (!item || item == &m_data.root || !IsShown(item, &m_data.root))
                return nullptr;
            return HandleOf(PreviousShown(&m_data.root, item));
        case TVGN_LASTVISIBLE:
            // Last in the order of open branches, regardless of what fits in the window.
            return HandleOf(LastShownBelow(m_data.root.lastChild));
        default:
            return nullptr;
        }
    }

    // Fills only the fields whose mask bit is set and leaves the rest of the caller's structure
    // alone.
    BOOL GetItem(TVITEM* out)
    {
        if (out == nullptr)
            return FALSE;
        TreeItem* item = m_data.Find(out->hItem);
        if (item == nullptr || item == &m_data.root)
            return FALSE;
        if (out->mask & TVIF_TEXT)
            CopyTextToBuffer(item->text, out->pszText, out->cchTextMax);
        if (out->mask & TVIF_STATE)
            out->state = item->state & out->stateMask;
        if (out->mask & TVIF_PARAM)
            out->lParam = item->data;
        if (out->mask & TVIF_IMAGE)
            out->iImage = item->image;
        if (out->mask & TVIF_SELECTEDIMAGE)
            out->iSelectedImage = item->selectedImage;
        // A value that was set wins over the real children: with 1 set, an item without children
        // still reports some, so a parent can fill it on demand. A negative value means that the
        // child list decides.
        if (out->mask & TVIF_CHILDREN)
            out->cChildren = item->childrenFlag >= 0 ? item->childrenFlag : (item->firstChild ? 1 : 0);
        return TRUE;
    }

    // Changes only the masked fields and sends no notices, not even when the expanded bit changes.
    BOOL SetItem(const TVITEM* in)
    {
        if (in == nullptr)
            return FALSE;
        TreeItem* item = m_data.Find(in->hItem);
        if (item == nullptr || item == &m_data.root)
            return FALSE;
        if ((in->mask & TVIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK)
            item->text = in->pszText;
        if (in->mask & TVIF_STATE) {
            // The selection is the caret's; it moves only through TVM_SELECTITEM.
            const UINT mask = in->stateMask & ~TVIS_SELECTED;
            // Bits outside the mask survive: state 0x20 with mask 0x10 and value 0x10 becomes
            // 0x30.
            item->state = (item->state & ~mask) | (in->state & mask);
        }
        if (in->mask & TVIF_PARAM)
            item->data = in->lParam;
        if (in->mask & TVIF_IMAGE)
            item->image = in->iImage;
        if (in->mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = in->iSelectedImage;
        if (in->mask & TVIF_CHILDREN)
            item->childrenFlag = in->cChildren;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return TRUE;
    }

    // Sends the expanding notice, which may refuse, then changes the state, then sends the
    // expanded notice. The item is looked up again after each step that can run a handler.
    BOOL Expand(WPARAM code, HTREEITEM handle)
    {
        TreeItem* item = m_data.Find(handle);
        if (item == nullptr || item == &m_data.root)
            return FALSE;
        // The low two bits hold the action; higher flag bits are ignored.
        const WPARAM action = code & 0x3;
        const bool expanded = (item->state & TVIS_EXPANDED) != 0;
        const bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !expanded);
        if (action != TVE_EXPAND && action != TVE_COLLAPSE && action != TVE_TOGGLE)
            return FALSE;
        // Nothing to change, so the parent is not asked or told.
        if (expand == expanded)
            return TRUE;
        NMTREEVIEW notice{};
        notice.action = expand ? static_cast<UINT>(TVE_EXPAND) : static_cast<UINT>(TVE_COLLAPSE);
        notice.itemNew = DescribeItem(item);
        // A non-zero answer from the parent refuses the change, and the state stays untouched.
        if (NotifyParent(m_hwnd, &notice.hdr, TVN_ITEMEXPANDINGW))
            return FALSE;
        item = m_data.Find(handle);
        if (item == nullptr)
            return FALSE;
        if (expand) {
            item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        } else {
            item->state &= ~TVIS_EXPANDED;
            // The caret would vanish inside the closed branch, so it moves up to the closed item.
            // EnsureVisible opens only items above the new caret, so the collapse stands. The
            // parent may refuse the move, and then the caret stays where it is.
            if (m_data.caret && m_data.caret != item && IsAncestorOf(item, m_data.caret))
                ChangeSelection(m_data.caret, item, TVC_UNKNOWN, true);
        }
        // ChangeSelection also sends notices, so the item may be gone by now. The result is TRUE
        // even so, because the state had changed.
        item = m_data.Find(handle);
        if (item == nullptr)
            return TRUE;
        // Described afresh so that the second notice carries the new state.
        notice.itemNew = DescribeItem(item);
        NotifyParent(m_hwnd, &notice.hdr, TVN_ITEMEXPANDEDW);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return TRUE;
    }

    // Opens each item above the given one by setting the bit directly, without expanding notices.
    // The item's own expansion is left alone.
    BOOL EnsureVisible(HTREEITEM handle)
    {
        TreeItem* item = m_data.Find(handle);
        if (item == nullptr || item == &m_data.root)
            return FALSE;
        for (TreeItem* parent = item->parent; parent && parent != &m_data.root; parent = parent->parent)
            parent->state |= TVIS_EXPANDED;
        return TRUE;
    }

    // Counts the items in open branches, not those that fit in the window, and walks all of them
    // for each call.
    LRESULT ShownCount() const
    {
        LRESULT count = 0;
        for (const TreeItem* item = m_data.root.firstChild; item; item = NextShown(&m_data.root, item))
            ++count;
        return count;
    }

    // Each key either expands or collapses the caret or picks a target; the selection itself
    // happens once, at the end. An empty tree ignores all keys.
    void Key(WPARAM key)
    {
        TreeItem* first = m_data.root.firstChild;
        if (first == nullptr)
            return;
        TreeItem* caret = m_data.caret;
        // With no caret, or one inside a collapsed branch, Up and Down start again at the first
        // item.
        const bool caretShown = caret && IsShown(caret, &m_data.root);
        TreeItem* target = nullptr;
        switch (key) {
        case VK_DOWN:
            if (!caretShown)
                target = first;
            else if (TreeItem* below = NextShown(&m_data.root, caret))
                target = below;
            break;
        case VK_UP:
            if (!caretShown)
                target = first;
            else if (TreeItem* above = PreviousShown(&m_data.root, caret))
                target = above;
            break;
        case VK_HOME:
            target = first;
            break;
        case VK_END:
            target = LastShownBelow(m_data.root.lastChild);
            break;
        case VK_RIGHT:
            // The first press opens the caret's branch, the next one moves to its first child.
            if (caret && caret->firstChild) {
                if (!(caret->state & TVIS_EXPANDED))
                    Expand(TVE_EXPAND, HandleOf(caret));
                else
                    target = caret->firstChild;
            }
            break;
        case VK_LEFT:
            // The first press closes an open branch, the next one moves to the parent. A closed
            // top-level item stays selected.
            if (caret && caret->ShowsChildren())
                Expand(TVE_COLLAPSE, HandleOf(caret));
            else if (caret && caret->parent != &m_data.root)
                target = caret->parent;
            break;
        default:
            break;
        }
        // Cases that call Expand leave target null, so no pointer from before its notices is used
        // here. At the edges of the tree target is null as well, and the caret stays.
        if (target && target != m_data.caret)
            Select(TVGN_CARET, HandleOf(target), TVC_BYKEYBOARD);
    }

private:
    // Moves the caret: asks the parent, updates both items' selected bits, opens the branches
    // above the new item, then reports the change. Without mayVeto the parent is still asked, but
    // its answer is ignored. Returns false if the selection was not changed.
    bool ChangeSelection(TreeItem* oldItem, TreeItem* newItem, UINT action, bool mayVeto)
    {
        // Handles outlive the items, so they are what can be looked up again after the first
        // notice.
        const HTREEITEM oldHandle = HandleOf(oldItem);
        const HTREEITEM newHandle = HandleOf(newItem);
        NMTREEVIEW notice{};
        notice.action = action;
        notice.itemOld = DescribeItem(oldItem);
        notice.itemNew = DescribeItem(newItem);
        const bool vetoed = NotifyParent(m_hwnd, &notice.hdr, TVN_SELCHANGINGW) != 0;
        if (vetoed && mayVeto)
            return false;
        // The handler may have deleted either item meanwhile.
        oldItem = m_data.Find(oldHandle);
        newItem = m_data.Find(newHandle);
        // The wanted item was deleted by the handler, so no change is made. A null newHandle is
        // different: it asks for no selection and goes on.
        if (newHandle != nullptr && newItem == nullptr)
            return false;
        // Null when nothing was selected before or the handler has deleted the old item.
        if (oldItem)
            oldItem->state &= ~TVIS_SELECTED;
        m_data.caret = newItem;
        if (newItem) {
            newItem->state |= TVIS_SELECTED;
            EnsureVisible(newHandle);
        }
        InvalidateRect(m_hwnd, nullptr, TRUE);
        notice.itemOld = DescribeItem(oldItem);
        // If the old item is gone, DescribeItem has left the handle null; the parent is still told
        // which one it was.
        notice.itemOld.hItem = oldHandle;
        notice.itemNew = DescribeItem(newItem);
        NotifyParent(m_hwnd, &notice.hdr, TVN_SELCHANGEDW);
        return true;
    }

    // Removes the items below top (and top itself when withTop), children before their parent, each
    // told to the parent window while it still exists. A loop that goes on from the parent of each
    // removed item, so it costs the same per item in wide and in deep trees; the items are found again
    // after each notice, whose handler may have deleted some of them.
    void RemoveBelow(HTREEITEM top, bool withTop)
    {
        HTREEITEM from = top;
        for (;;) {
            // Items never move to another parent, so the parent of a removed item is still below top.
            TreeItem* topItem = m_data.Find(top);
            TreeItem* current = m_data.Find(from);
            if (topItem == nullptr)
                return;
            if (current == nullptr)
                current = topItem;
            // Goes down to the first leaf, so with T holding A and B, and A holding A1, the order
            // is A1, A, B, T.
            while (current->firstChild)
                current = current->firstChild;
            // Only top itself is left, and it is to stay; this is how emptying the root ends.
            if (current == topItem && !withTop)
                return;
            // Both handles are taken before the notice, since its handler may destroy current.
            const HTREEITEM leaf = HandleOf(current);
            from = HandleOf(current->parent);
            NMTREEVIEW notice{};
            notice.itemOld = DescribeItem(current);
            NotifyParent(m_hwnd, &notice.hdr, TVN_DELETEITEMW);
            // Looked up again because the handler may have deleted this very item.
            current = m_data.Find(leaf);
            if (current == nullptr || current->firstChild != nullptr)
                continue;
            // Forget and Unlink read the item, so they must come before erase, which destroys it.
            // After that only the handle leaf may be used.
            Forget(current);
            Unlink(current);
            m_data.items.erase(current->number);
            if (leaf == top)
                return;
        }
    }

    // What points at an item that goes.
    void Forget(const TreeItem* item)
    {
        // Delete later tests for this null to see that the selection was lost.
        if (m_data.caret == item)
            m_data.caret = nullptr;
        if (m_data.dropHighlight == item)
            m_data.dropHighlight = nullptr;
        if (m_data.firstVisible == item)
            m_data.firstVisible = nullptr;
    }

    HWND m_hwnd;
    TreeViewData& m_data;
};

}  // namespace

// Turns each message into a call on TreeView or a direct access to the data. TVM_GETITEMSTATE
// takes its item handle from wParam; the other messages that pass a handle directly use lParam.
LRESULT TreeViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TreeViewData* data = EnsureWindowData<TreeViewData>(hwnd);
    if (data == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    TreeView tree(hwnd, *data);
    switch (message) {
    case TVM_INSERTITEMW:
        return reinterpret_cast<LRESULT>(tree.Insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
    case TVM_DELETEITEM:
        return tree.Delete(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM:
        return tree.Select(wParam, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN);
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(tree.Next(wParam, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETITEMW:
        return tree.GetItem(reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEMW:
        return tree.SetItem(reinterpret_cast<const TVITEM*>(lParam));
    case TVM_EXPAND:
        return tree.Expand(wParam, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_ENSUREVISIBLE:
        return tree.EnsureVisible(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETCOUNT:
        // The root is not in the map, so an empty tree counts 0. Items in collapsed branches are
        // included.
        return static_cast<LRESULT>(data->items.size());
    case TVM_GETVISIBLECOUNT:
        return tree.ShownCount();
    case TVM_GETITEMSTATE: {
        TreeItem* item = data->Find(reinterpret_cast<HTREEITEM>(wParam));
        // lParam is the mask of wanted bits; an unknown handle gives 0, just like an item with
        // none of them set.
        return item && item != &data->root ? static_cast<LRESULT>(item->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_SETIMAGELIST: {
        // Any kind other than TVSIL_STATE addresses the normal list. The replaced list goes back
        // to the caller and is not destroyed.
        HIMAGELIST& slot = wParam == TVSIL_STATE ? data->stateImages : data->normalImages;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? data->stateImages : data->normalImages);
    case TVM_GETINDENT:
        return data->indent;
    case TVM_SETINDENT:
        data->indent = static_cast<int>(wParam);
        return 0;
    case TVM_SETBKCOLOR: {
        const COLORREF old = data->backColor;
        data->backColor = static_cast<COLORREF>(lParam);
        // Going through LONG keeps the sign when LRESULT is wider: the default 0xFF000000 is
        // returned as -16777216, not as a large positive number.
        return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETBKCOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(data->backColor));
    case TVM_SETTEXTCOLOR: {
        const COLORREF old = data->textColor;
        data->textColor = static_cast<COLORREF>(lParam);
        return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(data->textColor));
    case WM_GETDLGCODE:
        // Makes a dialog pass arrow keys and characters to the tree instead of using them for
        // navigation; Key depends on this for its arrow keys.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        tree.Key(wParam);
        return 0;
    case WM_SETFOCUS: {
        NMHDR header{};
        NotifyParent(hwnd, &header, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR header{};
        NotifyParent(hwnd, &header, NM_KILLFOCUS);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
