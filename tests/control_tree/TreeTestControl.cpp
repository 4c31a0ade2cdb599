/*
 * Reads the tree view through window messages, so that a test can compare its whole content as
 * text or find an item by its data, and passes the tree's notifications to the control under test.
 * Both walks start at the root item, loop over siblings and recurse into children. The parent
 * window's procedure finds its control through a window property.
 */
#include "TreeTestControl.h"

namespace {

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// A parent comes before its children, and two spaces stand for each level: text "Zero" with data 7
// at depth 1 gives "  Zero 7".
void DumpItems(HWND tree, HTREEITEM first, int depth, std::wstring& out)
{
    for (HTREEITEM item = first; item; item = Next(tree, item, TVGN_NEXT)) {
        wchar_t text[512] = {};
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
        described.hItem = item;
        described.pszText = text;
        described.cchTextMax = 512;
        ::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described));
        out += std::wstring(static_cast<size_t>(depth) * 2, L' ') + text + L" " + std::to_wstring(described.lParam) + L"\n";
        DumpItems(tree, Next(tree, item, TVGN_CHILD), depth + 1, out);
    }
}

// Searches in the order of the dump, so the upper item wins when data repeats. Null means no match
// or an empty tree.
HTREEITEM FindData(HWND tree, HTREEITEM first, LPARAM data)
{
    for (HTREEITEM item = first; item; item = Next(tree, item, TVGN_NEXT)) {
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_PARAM;
        described.hItem = item;
        ::SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described));
        if (described.lParam == data)
            return item;
        if (HTREEITEM found = FindData(tree, Next(tree, item, TVGN_CHILD), data))
            return found;
    }
    return nullptr;
}

// The toolkit's handler of the selection change that is coming: takes the bold state off.
template <class Control>
LRESULT PreTreeTab(Control& control, int controlId, LPNMHDR header, BOOL& handled)
{
    // Lets this compile for a control without that handler. The 0 then allows the selection
    // change, as a nonzero answer would block it.
    if constexpr (requires { control.OnPreTreeTab(controlId, header, handled); })
        return control.OnPreTreeTab(controlId, header, handled);
    else
        return 0;
}

}  // namespace

LRESULT TreeTest::NotifierProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // SetUp sets the property after the window exists, so messages sent during creation find null
    // and get default handling.
    auto* control = static_cast<TreeTestControl*>(::GetProp(hwnd, L"LumivexTreeTestControl"));
    if (message == WM_NOTIFY && control != nullptr && lParam != 0) {
        auto* header = reinterpret_cast<LPNMHDR>(lParam);
        BOOL handled = FALSE;
        if (header->code == TVN_SELCHANGINGW)
            return PreTreeTab(*control, static_cast<int>(wParam), header, handled);
        if (header->code == TVN_SELCHANGEDW)
            return control->OnTreeTab(static_cast<int>(wParam), header, handled);
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

std::wstring TreeTest::Dump() const
{
    std::wstring out;
    DumpItems(Tree(), Next(Tree(), nullptr, TVGN_ROOT), 0, out);
    return out;
}

HTREEITEM TreeTest::ItemOf(LPARAM data) const
{
    return FindData(Tree(), Next(Tree(), nullptr, TVGN_ROOT), data);
}
