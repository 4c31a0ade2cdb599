// The tree the control builds against the tree that the plain walk makes: the label path inserted from
// the root for every node, the previous sibling's item found by a depth-first search, and each item's node
// found by whole-document queries in the removal pass. Generated documents repeat labels and ids, use "&",
// backslashes and empty labels, and mix valid, invalid and unmarked menus, Pages and Groups.
#include "TreeTestControl.h"

#include <random>

#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"

namespace {

// The child queries run in this order for a node, and each starts its own chain of previous
// siblings. Pages need no query of their own: they are MENU elements whose guitype is Page.
const wchar_t* const kPatterns[] = {L"ITEM/MENU", L"ITEM/EDIT_DISPLAY", L"ITEM/GUI_ELEMENT[@guitype='Group']"};

// Different labels can become the same text here: "Be&ta" and "Beta" both give "Beta", a clash the
// removal pass has to settle.
std::wstring NoAmpersands(std::wstring text)
{
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The walk and the removal pass exactly as written, slow and simple.
class PlainTreeBuilder {
public:
    PlainTreeBuilder(TreeTestControl& control, HWND tree, IXMLDOMDocument2* document)
        : m_control(control), m_tree(tree), m_document(document)
    {
    }

    // Adds the item for one node, then walks its children with the path and level they inherit.
    // Level 1 means the parent got no item, level 10 that the parent is a Page. An invalid node
    // answers S_FALSE, which is no failure, so the caller goes on with the next sibling and the
    // node's whole subtree is left out.
    HRESULT Node(IXMLDOMNode* node, std::wstring path, ULONG* previousId, unsigned level)
    {
        CComBSTR validity;
        bool hasValidity = false;
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&validity, &hasValidity, node, CComBSTR(L"@validity")));
        if (hasValidity && validity == L"false")
            return S_FALSE;
        ULONG id = 0;
        RETURN_IF_FAILED(GetXMLNodeULong(&id, node, CComBSTR(L"@ID")));
        CComBSTR label;
        CComBSTR name;
        RETURN_IF_FAILED(GetXMLNodeBSTR(&label, node, CComBSTR(L"@label")));
        RETURN_IF_FAILED(GetXMLNodeBSTR(&name, node, CComBSTR(L"@name")));
        // A reserved name ends the visit before the children are read, so nothing beneath such a
        // node gets an item either.
        for (const wchar_t* reserved : {L"Menu_File", L"Menu_Options", L"Menu_Help", L"OnlineDialog_Device_NodeAddress"}) {
            if (name == reserved)
                return S_OK;
        }
        CComBSTR guiType;
        bool hasGuiType = false;
        GetOptionalXMLNodeBSTR(&guiType, &hasGuiType, node, CComBSTR(L"@guitype"));
        const std::wstring kind = hasGuiType ? std::wstring(guiType) : L"none";
        // A Group at level 0 gets 1 and makes no item; a Group inside it gets 2, makes one and
        // hands 0 to its children. Whatever stands directly in a Page gets 1, so it makes no item.
        unsigned newLevel = level == 10 ? 1 : (kind == L"Group" ? level + 1 : 0);
        if (newLevel != 1) {
            path = NoAmpersands(path + std::wstring(label ? label : L""));
            // A node without an item leaves previousId alone, so the next sibling follows the last
            // one that did get an item. An ID of 0 counts as no predecessor.
            HTREEITEM after = TVI_FIRST;
            HTREEITEM root = Next(m_tree, nullptr, TVGN_ROOT);
            if (*previousId != 0 && root)
                after = m_control.FindTreeItemForGroup(m_tree, root, *previousId);
            CvqFDT_TreeItems::InsertTreeItem(m_tree, nullptr, path.c_str(), static_cast<LPARAM>(id), after);
            *previousId = id;
            // The trailing separator makes a child's label the next level of the path. A node
            // without an item skips this, so its children hang from the nearest item above.
            path += L"\\";
            newLevel = 0;
        }
        // Set after the insertion test: the Page itself can have an item, and level 10 concerns
        // its children.
        if (kind == L"Page")
            newLevel = 10;
        for (const wchar_t* pattern : kPatterns) {
            CComPtr<IXMLDOMNodeList> children;
            RETURN_IF_FAILED(node->selectNodes(CComBSTR(pattern), &children));
            // Starts again for each query, so the first edit display asks for TVI_FIRST instead of
            // a place after the last menu.
            ULONG previous = 0;
            for (;;) {
                CComPtr<IXMLDOMNode> child;
                children->nextNode(&child);
                if (!child)
                    break;
                RETURN_IF_FAILED(Node(child, path, &previous, newLevel));
            }
        }
        return S_OK;
    }

    // Handles the children, then the later siblings, then the item itself. Deleting an item takes
    // its subtree along and ends its handle, which could then no longer lead to the next sibling.
    HRESULT Remove(HTREEITEM item)
    {
        TVITEM described{};
        described.mask = TVIF_HANDLE | TVIF_PARAM;
        described.hItem = item;
        if (!::SendMessage(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&described)))
            return E_FAIL;
        CComPtr<IXMLDOMNode> node;
        // IDs repeat, so the first match in document order decides, menus before the other
        // elements. Items inserted for different nodes with one ID are therefore judged by the
        // same node.
        for (const wchar_t* format : {L"//MENU[@ID=%d]", L"//EDIT_DISPLAY[@ID=%d]", L"//GUI_ELEMENT[@ID=%d]"}) {
            CComBSTR query;
            FormatFdtBSTR(&query, format, static_cast<int>(described.lParam));
            m_document->selectSingleNode(query, &node);
            if (node)
                break;
        }
        bool valid = false;
        if (node) {
            CComBSTR validity;
            bool has = false;
            GetOptionalXMLNodeBSTR(&validity, &has, node, CComBSTR(L"@validity"));
            // Stricter than Node: a missing validity attribute lets a node into the tree there,
            // but gets its item removed here.
            valid = has && !(validity == L"false");
            if (HTREEITEM child = Next(m_tree, item, TVGN_CHILD))
                RETURN_IF_FAILED(Remove(child));
        }
        if (HTREEITEM next = Next(m_tree, item, TVGN_NEXT))
            RETURN_IF_FAILED(Remove(next));
        if (!valid) {
            ::SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
            return S_OK;
        }
        CComBSTR label;
        RETURN_IF_FAILED(GetXMLNodeBSTR(&label, node, CComBSTR(L"@label")));
        const std::wstring text = NoAmpersands(std::wstring(label ? label : L""));
        // The label belongs to the node found by ID, perhaps not the one inserted. Take valid
        // sibling menus Alpha and Gamma, both with ID 3: each looks up Alpha. Gamma, the later
        // one, is handled first, finds the other item and is deleted; Alpha then finds itself and
        // stays.
        HTREEITEM same = CvqFDT_TreeItems::FindTreeItem(m_tree, Next(m_tree, item, TVGN_PARENT), text.c_str());
        if (same && same != item) {
            ::SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
            return S_OK;
        }
        TVITEM renamed{};
        renamed.mask = TVIF_HANDLE | TVIF_TEXT;
        renamed.hItem = item;
        renamed.pszText = const_cast<LPWSTR>(text.c_str());
        ::SendMessage(m_tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&renamed));
        return S_OK;
    }

    // Removal starts at the first root item and reaches the other roots as its siblings. A walk
    // that leaves the tree empty is a success.
    HRESULT Build(IXMLDOMNode* root)
    {
        ULONG previous = 0;
        RETURN_IF_FAILED(Node(root, L"", &previous, 0));
        HTREEITEM top = Next(m_tree, nullptr, TVGN_ROOT);
        return top ? Remove(top) : S_OK;
    }

private:
    TreeTestControl& m_control;
    HWND m_tree;
    // Borrowed without a reference: the caller keeps the document alive while the builder works.
    IXMLDOMDocument2* m_document;
};

// A menu document whose texts and ids repeat on purpose.
class MenuGenerator {
public:
    explicit MenuGenerator(unsigned seed) : m_random(seed) {}

    std::wstring Document()
    {
        std::wstring text = L"<MENU ID=\"0\" name=\"Root\" label=\"Root\" validity=\"true\">";
        Children(text, 0);
        return text + L"</MENU>";
    }

private:
    // The count must be at least 1; Pick(5) gives 0 to 4.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    void Children(std::wstring& text, int depth)
    {
        // Elements nest at most four deep below the root with up to four children each, so a
        // document has at most 4 + 16 + 64 + 256 = 340 of them.
        const int count = depth > 3 ? 0 : Pick(5);
        for (int i = 0; i < count; ++i) {
            // These are pasted into XML source, hence the escaped ampersands; the parsed labels
            // hold a plain one.
            static const wchar_t* const labels[] = {L"Alpha", L"Be&amp;ta", L"Beta", L"Gamma", L"A\\B", L"End\\",
                                                    L"", L"Alpha\\Beta", L"&amp;Alpha"};
            static const wchar_t* const validities[] = {L" validity=\"true\"", L" validity=\"true\"",
                                                        L" validity=\"false\"", L""};
            static const wchar_t* const kinds[] = {L"MENU", L"MENU", L"MENU", L"PAGE", L"GROUP", L"EDIT_DISPLAY"};
            const std::wstring kind = kinds[Pick(6)];
            const std::wstring element = kind == L"GROUP" ? L"GUI_ELEMENT" : (kind == L"PAGE" ? L"MENU" : kind);
            const std::wstring guiType = kind == L"GROUP" ? L" guitype=\"Group\"" : (kind == L"PAGE" ? L" guitype=\"Page\"" : L"");
            // About half the ids come from 1 to 4 and so repeat; the others count up from 101. The
            // root alone has 0.
            const int id = Pick(2) == 0 ? 1 + Pick(4) : ++m_nextId;
            text += L"<ITEM><" + element + L" ID=\"" + std::to_wstring(id) + L"\" name=\"n" + std::to_wstring(id) +
                    L"\" label=\"" + labels[Pick(9)] + L"\"" + validities[Pick(4)] + guiType + L">";
            Children(text, depth + 1);
            text += L"</" + element + L"></ITEM>";
        }
    }

    std::mt19937 m_random;
    int m_nextId = 100;
};

class TreeReferenceTest : public TreeTest {};

TEST_F(TreeReferenceTest, TheQuickBuildMakesTheTreeThePlainWalkMakes)
{
    HWND plainTree = ::CreateWindowEx(0, WC_TREEVIEW, L"", WS_CHILD, 0, 0, 10, 10, m_parent, nullptr, nullptr, nullptr);
    for (unsigned seed = 1; seed <= 150; ++seed) {
        MenuGenerator generator(seed);
        const std::wstring document = generator.Document();
        ASSERT_EQ(Hold(document), S_OK) << seed;
        // The second round builds into a plain tree that still holds the first round's items, so
        // inserting over existing paths is compared too.
        for (int build = 0; build < 2; ++build) {
            const HRESULT quick = Build(0);
            CComPtr<IXMLDOMNode> root;
            m_control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
            PlainTreeBuilder plain(*m_control, plainTree, m_control->MenuDocument());
            const HRESULT slow = plain.Build(root);
            EXPECT_EQ(quick, slow) << "seed " << seed;
            const std::wstring quickDump = Dump();
            const HWND quickTree = m_control->TreeWindow();
            // Dump takes no window, so the control is pointed at the plain tree for one dump. It
            // must get its own tree back before the next build.
            m_control->SetTreeWindow(plainTree);
            const std::wstring plainDump = Dump();
            m_control->SetTreeWindow(quickTree);
            ASSERT_EQ(quickDump, plainDump) << "seed " << seed << " build " << build;
        }
        ::SendMessage(Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        ::SendMessage(plainTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    }
}

}  // namespace
