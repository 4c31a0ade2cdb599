// The navigation tree: the root menu by application id, the walk of the menu document into tree items,
// the removal of items whose node is gone or invalid, and the selection that shows a menu's page.
//
// Building a large tree stays linear: the walk keeps the item each label path reached (instead of finding
// the path again from the root for every insert), the group ids of the tree's items are indexed (instead of
// a depth-first search for the previous sibling's item), and the removal pass looks nodes up in an index
// of the document's ids (instead of three whole-document queries per item). Each shortcut gives the answer
// the full search would; where it could not (a label path with empty components, an id on several items),
// the full search runs.
#include "control/LumivexCtrl.h"
#include "control/document/TreeItems.h"
#include "control/MenuVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <unordered_map>

#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"

namespace {

constexpr const wchar_t* kWalkPatterns[] = {MenuVocabulary::kChildMenus, MenuVocabulary::kChildEditDisplays,
                                             MenuVocabulary::kChildGroups};
constexpr const wchar_t* kNeverShownNames[] = {L"Menu_File", L"Menu_Options", L"Menu_Help",
                                               L"OnlineDialog_Device_NodeAddress"};
constexpr const wchar_t* kRemovalQueries[] = {MenuVocabulary::kMenuById, MenuVocabulary::kEditDisplayById,
                                               MenuVocabulary::kGroupById};
// The elements of the removal queries, in their order.
const std::wstring_view kIndexedElements[] = {L"MENU", L"EDIT_DISPLAY", L"GUI_ELEMENT"};
constexpr unsigned kPageChildLevel = 10;

std::wstring WithoutAmpersands(const wchar_t* text)
{
    std::wstring result(text ? text : L"");
    result.erase(std::remove(result.begin(), result.end(), L'&'), result.end());
    return result;
}

bool IsNeverShown(const wchar_t* name)
{
    const std::wstring_view text(name ? name : L"");
    return std::find(std::begin(kNeverShownNames), std::end(kNeverShownNames), text) != std::end(kNeverShownNames);
}

// The number an XPath comparison makes of an attribute's text, or NaN.
double XPathNumber(const wchar_t* text)
{
    std::wstring_view view(text ? text : L"");
    auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (!view.empty() && isSpace(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && isSpace(view.back()))
        view.remove_suffix(1);
    bool negative = false;
    if (!view.empty() && view.front() == L'-') {
        negative = true;
        view.remove_prefix(1);
    }
    double value = 0;
    bool digits = false;
    size_t i = 0;
    for (; i < view.size() && std::iswdigit(view[i]); ++i, digits = true)
        value = value * 10 + (view[i] - L'0');
    if (i < view.size() && view[i] == L'.') {
        double scale = 0.1;
        for (++i; i < view.size() && std::iswdigit(view[i]); ++i, digits = true, scale /= 10)
            value += (view[i] - L'0') * scale;
    }
    if (!digits || i != view.size())
        return std::nan("");
    return negative ? -value : value;
}

bool ReadAttribute(IXMLDOMNode* node, const wchar_t* name, BSTR* text)
{
    CComQIPtr<IXMLDOMElement> element(node);
    CComVariant value;
    if (!element || FAILED(element->getAttribute(CComBSTR(name), &value)) || value.vt != VT_BSTR)
        return false;
    *text = SysAllocString(value.bstrVal);
    return *text != nullptr;
}

// Every element of the document in document order, with its name: one pass where a query starting
// with "//" would search the whole document.
template <class Visit>
HRESULT WalkDocumentElements(IXMLDOMDocument2* document, Visit visit)
{
    CComPtr<IXMLDOMElement> top;
    RETURN_IF_FAILED(document->get_documentElement(&top));
    std::vector<CComPtr<IXMLDOMNode>> pending;
    if (top)
        pending.emplace_back(top);
    while (!pending.empty()) {
        CComPtr<IXMLDOMNode> node = std::move(pending.back());
        pending.pop_back();
        CComBSTR name;
        RETURN_IF_FAILED(node->get_nodeName(&name));
        visit(node.p, std::wstring(name ? name : L""));
        std::vector<CComPtr<IXMLDOMNode>> children;
        CComPtr<IXMLDOMNode> child;
        RETURN_IF_FAILED(node->get_firstChild(&child));
        while (child) {
            DOMNodeType type = NODE_INVALID;
            child->get_nodeType(&type);
            CComPtr<IXMLDOMNode> next;
            RETURN_IF_FAILED(child->get_nextSibling(&next));
            if (type == NODE_ELEMENT)
                children.push_back(std::move(child));
            child = std::move(next);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return S_OK;
}

HRESULT FindFirstMenusNamed(IXMLDOMDocument2* document, const std::vector<std::wstring>& names,
                            std::vector<CComPtr<IXMLDOMNode>>* found)
{
    found->assign(names.size(), CComPtr<IXMLDOMNode>());
    return WalkDocumentElements(document, [&](IXMLDOMNode* node, const std::wstring& element) {
        if (element != L"MENU")
            return;
        CComBSTR name;
        if (!ReadAttribute(node, L"name", &name))
            return;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!(*found)[i] && names[i] == std::wstring_view(name))
                (*found)[i] = node;
        }
    });
}

// The toolkit's selection handler; answers whether the view is ready (before, nothing is shown).
bool ToolkitTreeSelection(CLumivexCtrl& control, int controlId, LPNMHDR header, BOOL& shown)
{
    shown = FALSE;
    control.CLumivexCtrl::Tree::OnTreeTab(controlId, header, shown);
    return control.IsViewReady();
}

}  // namespace

// ---- Root menu and the walk -------------------------------------------------------------------------------

template <class T>
HRESULT CNavigationTree<T>::SelectRootMenu(IXMLDOMDocument2* document, IXMLDOMNode** root)
{
    RETURN_HR_IF(E_INVALIDARG, root == nullptr);
    *root = nullptr;
    if (document == nullptr)
        return S_OK;

    // A candidate is a query from the top, or the name of a menu anywhere in the document
    // ("//MENU[@name='...']"), which one walk of the document answers for all names at once.
    struct Candidate {
        const wchar_t* query;
        const wchar_t* menuName;
    };
    std::vector<Candidate> candidates;
    switch (Control().GetApplicationId()) {
    case 0:
    case 13:
        candidates = {{MenuVocabulary::kTopMenu, nullptr}};
        break;
    case 1:
        candidates = {{MenuVocabulary::kFirstSubMenu, nullptr}};
        break;
    case 5:
        candidates = {{nullptr, L"__enh__diagnosis__"}, {nullptr, L"Menu_Q_Options"}, {nullptr, L"Menu_Options"}};
        break;
    case 8:
        candidates = {{nullptr, L"__enh__process_values__"}, {nullptr, L"Menu_Q_View"}, {nullptr, L"Menu_View"}};
        break;
    case 10:
        Control().SetDialogType(VQFDT_DLG_OFFLINE);
        candidates = {{MenuVocabulary::kOfflineMenu, nullptr}, {nullptr, L"Menu_Options"}};
        break;
    case 12:
        candidates = {{nullptr, L"__enh__device__"}, {nullptr, L"Menu_Q_Device"}, {nullptr, L"Menu_Device"}};
        break;
    default:
        break;
    }
    candidates.push_back({MenuVocabulary::kOnlineMenu, nullptr});

    std::vector<std::wstring> names;
    for (const Candidate& candidate : candidates) {
        if (candidate.menuName)
            names.emplace_back(candidate.menuName);
    }
    std::vector<CComPtr<IXMLDOMNode>> named;
    if (!names.empty())
        RETURN_IF_FAILED(FindFirstMenusNamed(document, names, &named));

    size_t nameIndex = 0;
    for (const Candidate& candidate : candidates) {
        CComPtr<IXMLDOMNode> node;
        if (candidate.menuName)
            node = named[nameIndex++];
        else
            RETURN_IF_FAILED(document->selectSingleNode(CComBSTR(candidate.query), &node));
        if (node) {
            *root = node.Detach();
            return S_OK;
        }
    }
    return E_POINTER;
}

template <class T>
HRESULT CNavigationTree<T>::InitTreeFromDocument(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMNode> root;
    RETURN_IF_FAILED(SelectRootMenu(document, &root));
    // No output for no document: the walk has nothing to start from.
    RETURN_HR_IF(E_POINTER, !root);

    StartTreeBuild();
    ULONG previousId = 0;
    const HRESULT hr = BuildSubTreeNode(root, CComBSTR(L""), &previousId, 0);
    m_pTreeBuildState.reset();
    RETURN_IF_FAILED(hr);
    RETURN_IF_FAILED(RemoveAllInvalidTreeNodes(document));
    m_spTreeRootNode = root;
    // New items: the marks are computed afresh.
    Control().ForgetTreeStatusIndex();
    return S_OK;
}

template <class T>
HRESULT CNavigationTree<T>::BuildSubTreeNode(IXMLDOMNode* node, BSTR path, ULONG* previousId, unsigned level)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || previousId == nullptr);
    CComBSTR validity;
    bool hasValidity = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&validity, &hasValidity, node, CComBSTR(MenuVocabulary::kValidity)));
    if (hasValidity && validity == L"false")
        return S_FALSE;

    CComVariant id;
    RETURN_IF_FAILED(GetXMLNodeValue(node, CComBSTR(MenuVocabulary::kId), &id, VT_UI4));
    CComBSTR label;
    RETURN_IF_FAILED(GetXMLNodeBSTR(&label, node, CComBSTR(MenuVocabulary::kLabel)));
    CComBSTR name;
    RETURN_IF_FAILED(GetXMLNodeBSTR(&name, node, CComBSTR(MenuVocabulary::kName)));
    if (IsNeverShown(name))
        return S_OK;
    CComBSTR guiType;
    bool hasGuiType = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&guiType, &hasGuiType, node, CComBSTR(MenuVocabulary::kGuiType)));
    const std::wstring_view kind = hasGuiType && guiType ? std::wstring_view(guiType) : std::wstring_view(L"none");

    unsigned newLevel = 0;
    if (level == kPageChildLevel)
        newLevel = 1;
    else if (kind == L"Group")
        newLevel = level + 1;

    std::wstring childPath(path ? path : L"");
    unsigned childLevel = newLevel;
    if (newLevel != 1) {
        const std::wstring labelText = WithoutAmpersands(label);
        HWND tree = Control().TreeWindow();
        HTREEITEM after = TVI_FIRST;
        if (*previousId != 0 && NextItem(tree, nullptr, TVGN_ROOT) != nullptr)
            after = FindInsertPositionForGroup(tree, *previousId);
        InsertTreeItemOnPath(tree, childPath, labelText, static_cast<LPARAM>(id.ulVal), after);
        *previousId = id.ulVal;
        childPath += labelText;
        childPath += L'\\';
        childLevel = 0;
    }
    if (kind == L"Page")
        childLevel = kPageChildLevel;

    CComBSTR passedPath(childPath.c_str());
    for (const wchar_t* pattern : kWalkPatterns)
        RETURN_IF_FAILED(BuildSubTreeNodes(node, passedPath, CComBSTR(pattern), childLevel));
    return S_OK;
}

template <class T>
HRESULT CNavigationTree<T>::BuildSubTreeNodes(IXMLDOMNode* node, BSTR path, BSTR pattern, unsigned level)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    CComPtr<IXMLDOMNodeList> children;
    RETURN_IF_FAILED(node->selectNodes(pattern, &children));
    if (!children)
        return S_OK;
    ULONG previousId = 0;
    for (;;) {
        CComPtr<IXMLDOMNode> child;
        RETURN_IF_FAILED(children->nextNode(&child));
        if (!child)
            return S_OK;
        RETURN_IF_FAILED(BuildSubTreeNode(child, path, &previousId, level));
    }
}

// ---- Walk shortcuts -----------------------------------------------------------------------------------------

template <class T>
struct CNavigationTree<T>::STreeBuildState {
    // Label path given to children -> the item that path reached, and the text that still leads from that
    // item to the children's parent level ("\\" when the path ends in an empty component).
    std::unordered_map<std::wstring, std::pair<HTREEITEM, std::wstring>> pathItems;
    // Group id -> the tree's items that carry it, and back.
    std::unordered_map<LPARAM, std::vector<HTREEITEM>> itemsByGroup;
    std::unordered_map<HTREEITEM, LPARAM> groupOfItem;
    bool building = false;
    // For each removal query (MENU, EDIT_DISPLAY, GUI_ELEMENT): id number -> the first such node.
    std::vector<std::unordered_map<double, CComPtr<IXMLDOMNode>>> nodesById;
    bool nodesIndexed = false;

    void IndexItem(HTREEITEM item, LPARAM data)
    {
        if (item == nullptr)
            return;
        auto known = groupOfItem.find(item);
        if (known != groupOfItem.end()) {
            if (known->second == data)
                return;
            auto& former = itemsByGroup[known->second];
            former.erase(std::remove(former.begin(), former.end(), item), former.end());
        }
        groupOfItem[item] = data;
        itemsByGroup[data].push_back(item);
    }
};

template <class T>
void CNavigationTree<T>::StartTreeBuild()
{
    m_pTreeBuildState = std::make_shared<STreeBuildState>();
    HWND tree = Control().TreeWindow();
    if (tree == nullptr)
        return;
    // A build merges into the items a former build left, so their ids count from the start.
    std::vector<HTREEITEM> pending;
    if (HTREEITEM first = NextItem(tree, nullptr, TVGN_ROOT))
        pending.push_back(first);
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        LPARAM data = 0;
        if (ReadItemData(tree, item, &data))
            m_pTreeBuildState->IndexItem(item, data);
        if (HTREEITEM next = NextItem(tree, item, TVGN_NEXT))
            pending.push_back(next);
        if (HTREEITEM child = NextItem(tree, item, TVGN_CHILD))
            pending.push_back(child);
    }
    m_pTreeBuildState->building = true;
}

template <class T>
HTREEITEM CNavigationTree<T>::InsertTreeItemOnPath(HWND tree, const std::wstring& path, const std::wstring& label,
                                             LPARAM data, HTREEITEM after)
{
    STreeBuildState* state = m_pTreeBuildState && m_pTreeBuildState->building ? m_pTreeBuildState.get() : nullptr;
    const std::pair<HTREEITEM, std::wstring>* reached = nullptr;
    if (state && !path.empty() && !label.empty()) {
        auto found = state->pathItems.find(path);
        if (found != state->pathItems.end())
            reached = &found->second;
    }
    HTREEITEM item = nullptr;
    if (path.empty()) {
        item = Control().InsertTreeItem(tree, nullptr, label.c_str(), data, after);
    } else if (reached) {
        // The path up to here resolves to the item kept for it; the rest starts below that item.
        const std::wstring rest = reached->second + label;
        item = Control().InsertTreeItem(tree, reached->first, rest.c_str(), data, after);
    } else {
        item = Control().InsertTreeItem(tree, nullptr, (path + label).c_str(), data, after);
    }
    if (state && item) {
        state->IndexItem(item, data);
        // A node path ending in a backslash (its label ends in one, or an empty label below another item)
        // leaves an empty component: children start below an intermediate item with an empty text, as the
        // full path would make them.
        const bool emptyComponent = (!label.empty() && label.back() == L'\\') || (label.empty() && !path.empty());
        state->pathItems[path + label + L'\\'] = {item, emptyComponent ? std::wstring(L"\\") : std::wstring()};
    }
    return item;
}

template <class T>
HTREEITEM CNavigationTree<T>::FindInsertPositionForGroup(HWND tree, ULONG groupId)
{
    HTREEITEM root = NextItem(tree, nullptr, TVGN_ROOT);
    if (m_pTreeBuildState && m_pTreeBuildState->building) {
        auto found = m_pTreeBuildState->itemsByGroup.find(static_cast<LPARAM>(groupId));
        HTREEITEM only = nullptr;
        size_t below = 0;
        if (found != m_pTreeBuildState->itemsByGroup.end()) {
            for (HTREEITEM candidate : found->second) {
                for (HTREEITEM up = NextItem(tree, candidate, TVGN_PARENT); up; up = NextItem(tree, up, TVGN_PARENT)) {
                    if (up == root) {
                        only = candidate;
                        ++below;
                        break;
                    }
                }
            }
        }
        if (below == 0)
            return nullptr;
        if (below == 1)
            return only;
    }
    // Several items carry the id: the first in depth-first order is the answer.
    return FindTreeItemForGroup(tree, root, groupId);
}

// ---- Removal pass -----------------------------------------------------------------------------------------

template <class T>
HRESULT CNavigationTree<T>::RemoveAllInvalidTreeNodes(IXMLDOMDocument2* document)
{
    HWND tree = Control().TreeWindow();
    HTREEITEM root = tree ? NextItem(tree, nullptr, TVGN_ROOT) : nullptr;
    if (root == nullptr)
        return S_OK;
    RETURN_IF_FAILED(IndexDocumentIds(document));
    const HRESULT hr = RemoveInvalidTreeNodes(tree, root, document);
    m_pTreeBuildState.reset();
    return hr;
}

template <class T>
HRESULT CNavigationTree<T>::IndexDocumentIds(IXMLDOMDocument2* document)
{
    RETURN_HR_IF(E_INVALIDARG, document == nullptr);
    auto state = std::make_shared<STreeBuildState>();
    state->nodesById.resize(std::size(kIndexedElements));
    RETURN_IF_FAILED(WalkDocumentElements(document, [&state](IXMLDOMNode* node, const std::wstring& name) {
        const auto kind = std::find(std::begin(kIndexedElements), std::end(kIndexedElements), name);
        if (kind == std::end(kIndexedElements))
            return;
        CComBSTR idText;
        if (!ReadAttribute(node, L"ID", &idText))
            return;
        const double number = XPathNumber(idText);
        // Document order: the first node of an id is the one the query would select.
        if (!std::isnan(number))
            state->nodesById[static_cast<size_t>(kind - std::begin(kIndexedElements))].emplace(number, node);
    }));
    state->nodesIndexed = true;
    m_pTreeBuildState = std::move(state);
    return S_OK;
}

template <class T>
HRESULT CNavigationTree<T>::FindNodeForTreeItem(IXMLDOMDocument2* document, LPARAM data, IXMLDOMNode** node)
{
    *node = nullptr;
    // The queries write the item data as a signed 32-bit number.
    const int written = static_cast<int>(data);
    for (size_t kind = 0; kind < std::size(kRemovalQueries); ++kind) {
        if (m_pTreeBuildState && m_pTreeBuildState->nodesIndexed) {
            const auto& index = m_pTreeBuildState->nodesById[kind];
            auto found = index.find(static_cast<double>(written));
            if (found != index.end())
                return found->second.CopyTo(node);
            continue;
        }
        CComBSTR query;
        RETURN_IF_FAILED(FormatFdtBSTR(&query, kRemovalQueries[kind], written));
        CComPtr<IXMLDOMNode> found;
        RETURN_IF_FAILED(document->selectSingleNode(query, &found));
        if (found) {
            *node = found.Detach();
            return S_OK;
        }
    }
    return S_OK;
}

template <class T>
HRESULT CNavigationTree<T>::RemoveInvalidTreeNodes(HWND tree, HTREEITEM item, IXMLDOMDocument2* document)
{
    RETURN_HR_IF(E_INVALIDARG, document == nullptr);
    // The item and its following siblings: each is visited (with its children first) in order, and then
    // kept, renamed or deleted from the last sibling back to the first.
    struct Visited {
        HTREEITEM item;
        CComPtr<IXMLDOMNode> node;
    };
    std::vector<Visited> siblings;
    for (HTREEITEM current = item; current; current = NextItem(tree, current, TVGN_NEXT)) {
        LPARAM data = 0;
        if (!ReadItemData(tree, current, &data))
            return E_FAIL;
        Visited visited{current, nullptr};
        RETURN_IF_FAILED(FindNodeForTreeItem(document, data, &visited.node));
        if (visited.node) {
            if (HTREEITEM child = NextItem(tree, current, TVGN_CHILD))
                RETURN_IF_FAILED(RemoveInvalidTreeNodes(tree, child, document));
        }
        siblings.push_back(std::move(visited));
    }
    for (auto visited = siblings.rbegin(); visited != siblings.rend(); ++visited) {
        bool valid = false;
        if (visited->node) {
            CComBSTR validity;
            bool hasValidity = false;
            valid = SUCCEEDED(GetOptionalXMLNodeBSTR(&validity, &hasValidity, visited->node,
                                                     CComBSTR(MenuVocabulary::kValidity))) &&
                    hasValidity && !(validity == L"false");
        }
        if (!valid) {
            ::SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(visited->item));
            continue;
        }
        CComBSTR label;
        RETURN_IF_FAILED(GetXMLNodeBSTR(&label, visited->node, CComBSTR(MenuVocabulary::kLabel)));
        const std::wstring text = WithoutAmpersands(label);
        HTREEITEM parent = NextItem(tree, visited->item, TVGN_PARENT);
        HTREEITEM sameText = Control().FindTreeItem(tree, parent, text.c_str());
        if (sameText != nullptr && sameText != visited->item) {
            // The earlier item with the same label wins.
            ::SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(visited->item));
            continue;
        }
        TVITEM renamed{};
        renamed.mask = TVIF_HANDLE | TVIF_TEXT;
        renamed.hItem = visited->item;
        renamed.pszText = const_cast<LPWSTR>(text.c_str());
        ::SendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&renamed));
    }
    return S_OK;
}

// ---- Lookups ----------------------------------------------------------------------------------------------

template <class T>
HRESULT CNavigationTree<T>::FindNodeByID(IXMLDOMNode* start, ULONG id, IXMLDOMNode** found)
{
    RETURN_HR_IF(E_INVALIDARG, start == nullptr || found == nullptr);
    *found = nullptr;
    // In the held document the walk is made once per start and kept; another document is walked.
    if (CMenuDocumentIndex::IsNodeOf(start, Control().MenuDocument()))
        return Control().MenuDocumentIndex().FindNodeByID(start, id, found);
    return WalkForNodeByID(start, id, found);
}

template <class T>
HRESULT CNavigationTree<T>::WalkForNodeByID(IXMLDOMNode* start, ULONG id, IXMLDOMNode** found)
{
    *found = nullptr;
    ULONG ownId = 0;
    RETURN_IF_FAILED(GetXMLNodeULong(&ownId, start, CComBSTR(MenuVocabulary::kOwnId)));
    if (ownId == id) {
        start->AddRef();
        *found = start;
        return S_OK;
    }
    for (const wchar_t* pattern : kWalkPatterns) {
        CComPtr<IXMLDOMNodeList> children;
        if (FAILED(start->selectNodes(CComBSTR(pattern), &children)) || !children)
            continue;
        for (;;) {
            CComPtr<IXMLDOMNode> child;
            if (FAILED(children->nextNode(&child)) || !child)
                break;
            if (SUCCEEDED(WalkForNodeByID(child, id, found)) && *found)
                return S_OK;
        }
    }
    return E_FAIL;
}

template <class T>
HTREEITEM CNavigationTree<T>::FindTreeItemForGroup(HWND tree, HTREEITEM start, ULONG id)
{
    if (tree == nullptr || start == nullptr)
        return nullptr;
    std::vector<HTREEITEM> pending;
    if (HTREEITEM child = NextItem(tree, start, TVGN_CHILD))
        pending.push_back(child);
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        LPARAM data = 0;
        if (ReadItemData(tree, item, &data) && data == static_cast<LPARAM>(id))
            return item;
        if (HTREEITEM next = NextItem(tree, item, TVGN_NEXT))
            pending.push_back(next);
        if (HTREEITEM child = NextItem(tree, item, TVGN_CHILD))
            pending.push_back(child);
    }
    return nullptr;
}

template <class T>
void CNavigationTree<T>::NavigateTo(ULONG id)
{
    HWND tree = Control().TreeWindow();
    HTREEITEM root = tree ? NextItem(tree, nullptr, TVGN_ROOT) : nullptr;
    if (root == nullptr)
        return;
    LPARAM rootData = 0;
    if (!ReadItemData(tree, root, &rootData))
        return;
    HTREEITEM target = root;
    if (static_cast<LPARAM>(id) != rootData)
        target = FindTreeItemForGroup(tree, root, id);
    if (target)
        ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(target));
}

// ---- Selection ----------------------------------------------------------------------------------------------

template <class T>
LRESULT CNavigationTree<T>::TreeSelectionChanged(int controlId, LPNMHDR header, BOOL& handled)
{
    // The toolkit's map must not run its own selection handler behind this one.
    handled = TRUE;
    if (m_bShowingPage)
        return 0;
    m_bShowingPage = true;
    Control().SetPreEditDone(false);
    Control().SetReadDevice(true);
    Control().SaveFocus();

    BOOL shown = FALSE;
    const bool viewReady = ToolkitTreeSelection(Control(), controlId, header, shown);
    // Until the view is ready the selection waits, and it is shown then. A selection that shows no new page
    // (the shown group again, the posted move to an intermediate item's child, no group at all) ends here,
    // unless a DTM operation is pending: the end of the busy state clears the flag then.
    if (viewReady && !shown && !Control().IsOperationPending())
        m_bShowingPage = false;
    return 0;
}

template <class T>
bool CNavigationTree<T>::RunTreeSelectionHandler()
{
    NMHDR header{};
    header.hwndFrom = Control().TreeWindow();
    header.idFrom = Control().GetTreeId();
    header.code = TVN_SELCHANGEDW;
    BOOL shown = FALSE;
    const bool viewReady = ToolkitTreeSelection(Control(), static_cast<int>(header.idFrom),
                                                Control().TreeWindow() ? &header : nullptr, shown);
    return viewReady && shown;
}

template class CNavigationTree<CLumivexCtrl>;
