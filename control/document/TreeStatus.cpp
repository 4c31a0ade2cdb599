// The tree's marks and the search for invalid values.
#include "control/LumivexCtrl.h"
#include "control/document/TreeItems.h"

#include <algorithm>
#include <string>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/MenuVocabulary.h"
#include "platform/com/ComVariant.h"

namespace {

// ResolveVariable adds this to the id it finds in the document, so value object 42 is looked up in
// the change cache as 1042.
constexpr ULONG kPageIdOffset = 1000;
// SelectInvalidPageParam compares map indexes with this: an entry at index 0 to 5 goes to the
// toolkit, one from 6 on is focused in the page.
constexpr ULONG kReservedEntries = 6;
// The three states are ordered by weight, so std::max picks the mark to show. SetItemPicture also
// uses them as image indexes, so renumbering them changes the pictures.
constexpr unsigned kClean = 0;
constexpr unsigned kModified = 1;
constexpr unsigned kInvalid = 2;
constexpr LONG kEnumeration = 1;
constexpr const wchar_t* kInvalidValueKey = L"InvalidValueForVariable";
// InsertTexts fills the two marks, the first with the name and the second with the detail.
constexpr const wchar_t* kInvalidValueText = L"Variable: %s(%s) has an invalid value! No Apply possible!";

// A null node, a failed query and no match all give an empty vector, so callers can loop over the
// result without a check.
std::vector<CComPtr<IXMLDOMNode>> Select(IXMLDOMNode* node, const wchar_t* query)
{
    std::vector<CComPtr<IXMLDOMNode>> nodes;
    CComPtr<IXMLDOMNodeList> list;
    if (node == nullptr || FAILED(node->selectNodes(CComBSTR(query), &list)) || !list)
        return nodes;
    LONG count = 0;
    list->get_length(&count);
    // The count stays 0 when the length cannot be read; the lower bound keeps a negative count
    // from turning into a huge size.
    nodes.reserve(static_cast<size_t>(std::max<LONG>(count, 0)));
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> item;
        if (SUCCEEDED(list->get_item(i, &item)) && item)
            nodes.push_back(item);
    }
    return nodes;
}

// The text with the first and second "%s" replaced, the rest as written.
std::wstring InsertTexts(std::wstring text, const std::wstring& first, const std::wstring& second)
{
    size_t position = 0;
    for (const std::wstring* insert : {&first, &second}) {
        const size_t mark = text.find(L"%s", position);
        if (mark == std::wstring::npos)
            break;
        text.replace(mark, 2, *insert);
        // The search goes on behind the inserted text, so a "%s" inside the first text is not
        // taken for the second mark: "%s(%s)" with "a%s" and "b" gives "a%s(b)".
        position = mark + insert->size();
    }
    return text;
}

// Answers an empty string when there is no info interface, the query fails or the answer has no
// text form, so a message can still be built without it.
std::wstring InfoText(IvqFdtParamInfo* info, ULONG id, LONG kind)
{
    CComVariant answer;
    CComVariant text;
    if (info == nullptr || FAILED(info->GetInfo(CComVariant(id), CComVariant(kind), &answer)) ||
        FAILED(VariantChangeType(&text, &answer, 0, VT_BSTR)) || text.vt != VT_BSTR || text.bstrVal == nullptr)
        return std::wstring();
    return std::wstring(text.bstrVal, SysStringLen(text.bstrVal));
}

}  // namespace

// Releasing the indexed root makes the next IndexDocument call build everything again. Pointers
// returned by MenuOfItem die here, since m_menus owns the menus.
template <class T>
void CTreeStatus<T>::ForgetTreeStatusIndex()
{
    m_spIndexedRoot.Release();
    m_menuNodes.clear();
    m_isMenuNode.clear();
    m_menus.clear();
    m_valueObjects.clear();
    m_itemStates.clear();
    m_itemsOfMenu.clear();
    m_menusOfParameter.clear();
    m_bStatesComplete = false;
}

// Cheap enough to start every pass with: it compares the root node of the last build with the
// indexed one and returns when they are the same. Changes below an unchanged root are therefore
// picked up only after ForgetTreeStatusIndex.
template <class T>
void CTreeStatus<T>::IndexDocument()
{
    IXMLDOMNode* root = Control().TreeRootNode();
    if (root == m_spIndexedRoot.p)
        return;
    ForgetTreeStatusIndex();
    // Set after the reset, which would release it again.
    m_spIndexedRoot = root;
    // The first node of an id wins, a menu before an edit display, as "//MENU[@ID=%d]" and then
    // "//EDIT_DISPLAY[@ID=%d]" would find it.
    for (const auto& [query, isMenu] : {std::pair{MenuVocabulary::kAllMenus.text, true},
                                        std::pair{MenuVocabulary::kAllEditDisplays.text, false}}) {
        for (CComPtr<IXMLDOMNode>& node : Select(root, query)) {
            ULONG id = 0;
            if (FAILED(GetXMLNodeULong(&id, node, CComBSTR(MenuVocabulary::kId))))
                continue;
            // m_isMenuNode gets an entry only when the node was new, so both maps have the same
            // keys and the flag describes the kept node. With a menu 7 and an edit display 7, the
            // menu stays and the flag is true.
            if (m_menuNodes.emplace(id, node).second)
                m_isMenuNode.emplace(id, isMenu);
        }
    }
}

// Finds the parameter id behind a variable. The parent's value object, if it differs from the
// variable's own id, takes the place of that id. Own id 42 with value object 57, for which the
// service answers 90, becomes 1090, provided 57 is below the local variable base.
template <class T>
HRESULT CTreeStatus<T>::ResolveVariable(IXMLDOMNode* variable, SStatusVariable* resolved)
{
    ULONG id = 0;
    // An unreadable id counts as 0 and is no failure; the parent's value object may still supply
    // one.
    if (FAILED(GetXMLNodeULong(&id, variable, CComBSTR(MenuVocabulary::kId))))
        id = 0;
    const ULONG ownId = id;
    CComPtr<IXMLDOMNode> parent = ParentElement(variable);
    if (parent) {
        ULONG valueObject = 0;
        if (SUCCEEDED(GetXMLNodeULong(&valueObject, parent, CComBSTR(MenuVocabulary::kValueObject))) &&
            valueObject != id) {
            // Values from the local base up are already usable ids and are taken without asking
            // the service.
            if (valueObject >= LUMIVEX_LOCAL_VARIABLE_BASE) {
                id = valueObject;
            } else {
                // The own id fills the upper 32 bits and the value object the lower ones: 2 and 5
                // give 0x200000005. The cast has to come before the shift, as a 32-bit value
                // cannot be shifted by 32.
                const unsigned long long key = (static_cast<unsigned long long>(ownId) << 32) | valueObject;
                auto known = m_valueObjects.find(key);
                if (known != m_valueObjects.end()) {
                    id = known->second;
                } else {
                    CComPtr<IvqFdtEddServices> services;
                    RETURN_HR_IF(E_NOINTERFACE, FAILED(Control().GetEddServices(&services)) || !services);
                    CComBSTR xml;
                    RETURN_IF_FAILED(parent->get_xml(&xml));
                    ULONG answer = 0;
                    RETURN_IF_FAILED(services->GetValueObject(xml, &answer));
                    // The answer replaces the value object in the document, so the next reading of
                    // this parent finds the answer and not the former number.
                    SetXMLNodeTypedValue(parent, CComBSTR(MenuVocabulary::kValueObject), CComVariant(answer));
                    m_valueObjects.emplace(key, answer);
                    // The second key matches the document after that write. For 42, 57 and the
                    // answer 90, both (42, 57) and (42, 90) lead to 90, and the service is not
                    // asked again.
                    m_valueObjects.emplace((static_cast<unsigned long long>(ownId) << 32) | answer, answer);
                    id = answer;
                }
            }
        }
        // Only a validity that is present and false excludes the variable; a missing or unreadable
        // one leaves it in.
        bool validity = true;
        bool found = false;
        if (SUCCEEDED(GetOptionalXMLNodeBool(&validity, &found, parent, CComBSTR(MenuVocabulary::kValidity))) &&
            found && !validity)
            resolved->validityFalse = true;
        // The qualifier is read from the element around the parent, two levels above the variable.
        if (CComPtr<IXMLDOMNode> item = ParentElement(parent)) {
            CComBSTR qualifier;
            bool hasQualifier = false;
            GetOptionalXMLNodeBSTR(&qualifier, &hasQualifier, item, CComBSTR(MenuVocabulary::kQualifier));
            resolved->hiddenItem = hasQualifier && qualifier == L"HIDDEN";
        } else {
            // Without an enclosing element the search passes the variable over.
            resolved->hiddenItem = true;
        }
    } else {
        resolved->hiddenItem = true;
    }
    // Zero is kept as the mark for "no id", which the loops over a menu's variables test for.
    // Adding the offset here as well would turn it into 1000 and defeat those tests.
    resolved->id = ownId == 0 && id == 0 ? 0 : id + kPageIdOffset;
    return S_OK;
}

// Resolves a menu's variables on first use and keeps the result by group id. Null with failed
// unset means the item has no data or no node in the index; null with failed set means a variable
// could not be resolved. The returned menu belongs to m_menus.
template <class T>
typename CTreeStatus<T>::SStatusMenu* CTreeStatus<T>::MenuOfItem(HWND tree, HTREEITEM item, bool* failed)
{
    *failed = false;
    LPARAM data = 0;
    if (!ReadItemData(tree, item, &data))
        return nullptr;
    const ULONG groupId = static_cast<ULONG>(data);
    if (auto known = m_menus.find(groupId); known != m_menus.end())
        return known->second.get();
    auto node = m_menuNodes.find(groupId);
    if (node == m_menuNodes.end())
        return nullptr;

    auto menu = std::make_unique<SStatusMenu>();
    menu->isMenu = m_isMenuNode[groupId];
    CComBSTR access;
    bool hasAccess = false;
    GetOptionalXMLNodeBSTR(&access, &hasAccess, node->second, CComBSTR(MenuVocabulary::kAccess));
    menu->offline = hasAccess && access == L"offline";
    for (CComPtr<IXMLDOMNode>& menuItem : Select(node->second, MenuVocabulary::kStatusItems)) {
        // Every variable below the item inherits this flag. InitializeStatusForSubTree and
        // SelectInvalidGroup skip such variables, while OwnState counts them.
        const bool editDisplayItem = XMLNodeExists(menuItem, CComBSTR(MenuVocabulary::kEditDisplayChild));
        for (CComPtr<IXMLDOMNode>& variable : Select(menuItem, MenuVocabulary::kVariablesBelow)) {
            SStatusVariable resolved;
            resolved.inEditDisplayItem = editDisplayItem;
            if (FAILED(ResolveVariable(variable, &resolved))) {
                // Resolved again on the next pass; the value objects already named are remembered.
                *failed = true;
                // Neither m_menus nor m_menusOfParameter has been touched yet, so no half-resolved
                // menu is kept.
                return nullptr;
            }
            menu->variables.push_back(resolved);
        }
    }
    // Fills the reverse index that UpdateTreeStatusForParameter starts from. It leaves out the
    // same variables as OwnState, since those cannot change a mark.
    for (const SStatusVariable& variable : menu->variables) {
        if (variable.validityFalse || variable.id == 0)
            continue;
        std::vector<ULONG>& menus = m_menusOfParameter[variable.id];
        // Comparing with the last entry is enough, because one menu's variables are added in a
        // single run: a parameter used twice in menu 7 lists 7 once.
        if (menus.empty() || menus.back() != groupId)
            menus.push_back(groupId);
    }
    // The plain pointer is taken before the move empties the unique_ptr; the object itself stays
    // where it is.
    SStatusMenu* kept = menu.get();
    m_menus.emplace(groupId, std::move(menu));
    return kept;
}

// A parameter without a cache entry is clean, and invalid outweighs modified when both bits are
// set.
template <class T>
unsigned CTreeStatus<T>::StateOfParameter(ULONG id, bool offlineMenu)
{
    CComVariant value;
    ULONG flags = 0;
    if (FAILED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), id, &value, &flags)))
        return kClean;
    if ((flags & VQFDT_PS_INVALID) != 0)
        return kInvalid;
    // The menu's access decides which bit means modified, so one parameter can be marked in an
    // offline menu and not in another.
    const ULONG modifiedBit = offlineMenu ? VQFDT_PS_CHANGED : VQFDT_PS_DIFFERS;
    return (flags & modifiedBit) != 0 ? kModified : kClean;
}

template <class T>
unsigned CTreeStatus<T>::OwnState(const SStatusMenu& menu)
{
    unsigned own = kClean;
    for (const SStatusVariable& variable : menu.variables) {
        if (variable.validityFalse || variable.id == 0)
            continue;
        own = std::max(own, StateOfParameter(variable.id, menu.offline));
        // No state is higher than invalid, so the remaining variables need no lookup.
        if (own == kInvalid)
            break;
    }
    return own;
}

// Both images are set so that the mark stays the same while the item is selected.
template <class T>
void CTreeStatus<T>::SetItemPicture(HWND tree, HTREEITEM item, unsigned state)
{
    TVITEM picture{};
    picture.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    picture.hItem = item;
    picture.iImage = static_cast<int>(state);
    picture.iSelectedImage = static_cast<int>(state);
    ::SendMessage(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&picture));
}

// Works from the leaves up: an item's state is the highest of its own and its children's, and the
// return value is the highest among the siblings. A clean item with an invalid child shows 2.
template <class T>
unsigned CTreeStatus<T>::UpdateSubTreeStatus(HWND tree, HTREEITEM first)
{
    IndexDocument();
    unsigned highest = kClean;
    for (HTREEITEM item = first; item != nullptr; item = NextItem(tree, item, TVGN_NEXT)) {
        unsigned state = kClean;
        if (HTREEITEM child = NextItem(tree, item, TVGN_CHILD))
            state = UpdateSubTreeStatus(tree, child);
        unsigned own = kClean;
        bool failed = false;
        SStatusMenu* menu = MenuOfItem(tree, item, &failed);
        // Incomplete records also make UpdateTreeStatusForParameter run the full pass until one
        // succeeds.
        if (failed) {
            // The item and its later siblings keep their pictures; the caller goes on.
            m_bStatesComplete = false;
            return highest;
        }
        if (menu != nullptr) {
            own = OwnState(*menu);
            LPARAM data = 0;
            if (ReadItemData(tree, item, &data)) {
                std::vector<HTREEITEM>& items = m_itemsOfMenu[static_cast<ULONG>(data)];
                if (std::find(items.begin(), items.end(), item) == items.end())
                    items.push_back(item);
            }
        }
        state = std::max(state, own);
        // Items without a menu get a record too. The update for a single parameter climbs through
        // parents and reads the states of all children, and a missing record sends it back to the
        // full pass.
        SItemState& kept = m_itemStates[item];
        ReadItemData(tree, item, &kept.data);
        kept.parent = NextItem(tree, item, TVGN_PARENT);
        kept.own = own;
        kept.state = state;
        SetItemPicture(tree, item, state);
        highest = std::max(highest, state);
    }
    return highest;
}

// The full pass: records and pictures of all items are computed anew, while the resolved menus are
// reused. Without a window it answers 1, the value of the modified state.
template <class T>
unsigned CTreeStatus<T>::UpdateTreeStatus(HWND tree)
{
    if (tree == nullptr)
        return 1;
    IndexDocument();
    m_itemStates.clear();
    m_itemsOfMenu.clear();
    m_hStatesTree = tree;
    // Has to be set before the walk, which clears it when a menu cannot be resolved.
    m_bStatesComplete = true;
    return UpdateSubTreeStatus(tree, NextItem(tree, nullptr, TVGN_ROOT));
}

// Expects the id with the page offset already added, as m_menusOfParameter stores it. Gives the
// same answer as the full pass, and runs that pass whenever the records do not fit the tree.
template <class T>
unsigned CTreeStatus<T>::UpdateTreeStatusForParameter(HWND tree, ULONG id)
{
    if (tree == nullptr)
        return 1;
    IndexDocument();
    if (!m_bStatesComplete || tree != m_hStatesTree || m_spIndexedRoot.p == nullptr)
        return UpdateTreeStatus(tree);
    // Only the items of the menus that hold the parameter and their ancestors can change.
    std::vector<HTREEITEM> holding;
    // For a parameter that no indexed menu holds, nothing is repainted and only the highest state
    // is read from the records.
    if (auto menus = m_menusOfParameter.find(id); menus != m_menusOfParameter.end()) {
        for (ULONG groupId : menus->second) {
            if (auto items = m_itemsOfMenu.find(groupId); items != m_itemsOfMenu.end())
                holding.insert(holding.end(), items->second.begin(), items->second.end());
        }
    }
    std::vector<HTREEITEM> changed;
    for (HTREEITEM item : holding) {
        auto kept = m_itemStates.find(item);
        LPARAM data = 0;
        bool failed = false;
        // An item that is gone or now shows another menu: the tree changed since, all is computed.
        if (kept == m_itemStates.end() || !ReadItemData(tree, item, &data) || data != kept->second.data)
            return UpdateTreeStatus(tree);
        SStatusMenu* menu = MenuOfItem(tree, item, &failed);
        if (menu == nullptr)
            return UpdateTreeStatus(tree);
        // All own states are renewed before any climb starts, because one holding item may be an
        // ancestor of another and would otherwise be combined with an outdated state.
        kept->second.own = OwnState(*menu);
        changed.push_back(item);
    }
    for (HTREEITEM item : changed) {
        for (HTREEITEM current = item; current != nullptr;) {
            auto kept = m_itemStates.find(current);
            if (kept == m_itemStates.end())
                return UpdateTreeStatus(tree);
            unsigned state = kept->second.own;
            // The children's states come from the records. If a parent with own state 0 has
            // children at 2 and 1 and the first drops to 0, the parent becomes 1.
            for (HTREEITEM child = NextItem(tree, current, TVGN_CHILD); child != nullptr && state < kInvalid;
                 child = NextItem(tree, child, TVGN_NEXT)) {
                auto childState = m_itemStates.find(child);
                if (childState == m_itemStates.end())
                    return UpdateTreeStatus(tree);
                state = std::max(state, childState->second.state);
            }
            // The holding item is always repainted, its ancestors only when their state differs.
            if (state != kept->second.state || current == item) {
                kept->second.state = state;
                SetItemPicture(tree, current, state);
            }
            // A top-level item has no parent, which ends the climb.
            current = kept->second.parent;
        }
    }
    unsigned highest = kClean;
    for (HTREEITEM root = NextItem(tree, nullptr, TVGN_ROOT); root != nullptr; root = NextItem(tree, root, TVGN_NEXT)) {
        auto kept = m_itemStates.find(root);
        highest = std::max(highest, kept != m_itemStates.end() ? kept->second.state : kClean);
    }
    return highest;
}

// The marks are computed from the change cache alone, so values that the control already reports
// as invalid are copied into it here. A menu that cannot be resolved is passed over and the walk
// goes on.
template <class T>
void CTreeStatus<T>::InitializeStatusForSubTree(HWND tree, HTREEITEM first)
{
    IndexDocument();
    for (HTREEITEM item = first; item != nullptr; item = NextItem(tree, item, TVGN_NEXT)) {
        if (HTREEITEM child = NextItem(tree, item, TVGN_CHILD))
            InitializeStatusForSubTree(tree, child);
        bool failed = false;
        SStatusMenu* menu = MenuOfItem(tree, item, &failed);
        if (menu == nullptr)
            continue;
        for (const SStatusVariable& variable : menu->variables) {
            if (variable.inEditDisplayItem || variable.id == 0)
                continue;
            ULONG status = 0;
            Control().GetParamStatus(variable.id, &status);
            if ((status & VQFDT_PS_INVALID) == 0)
                continue;
            CComVariant value;
            // Without a readable value nothing is cached, and the parameter keeps whatever entry
            // it had.
            if (SUCCEEDED(Control().GetParamValue(variable.id, &value)))
                Control().ChangeCache().SetParamToCache(Control().GetDialogType(), variable.id, value, status,
                                                        LUMIVEX_CACHE_STAMP_REPORTED);
        }
    }
}

template <class T>
HRESULT CTreeStatus<T>::InitializeStatus()
{
    HWND tree = Control().TreeWindow();
    if (tree == nullptr)
        return S_OK;
    // The cache must be filled first, or the marks computed next would miss the values reported as
    // invalid.
    InitializeStatusForSubTree(tree, NextItem(tree, nullptr, TVGN_ROOT));
    UpdateTreeStatus(tree);
    return S_OK;
}

template <class T>
HRESULT CTreeStatus<T>::UpdateTreeStatus()
{
    UpdateTreeStatus(Control().TreeWindow());
    return S_OK;
}

// Selects the first menu with a visible invalid value, looking at an item's children before the
// item itself. True ends the search on all levels of the recursion.
template <class T>
bool CTreeStatus<T>::SelectInvalidGroup(HWND tree, HTREEITEM first)
{
    IndexDocument();
    for (HTREEITEM item = first; item != nullptr; item = NextItem(tree, item, TVGN_NEXT)) {
        if (HTREEITEM child = NextItem(tree, item, TVGN_CHILD); child != nullptr && SelectInvalidGroup(tree, child))
            return true;
        bool failed = false;
        SStatusMenu* menu = MenuOfItem(tree, item, &failed);
        // Edit displays are passed over, although their children have been searched.
        if (menu == nullptr || !menu->isMenu)
            continue;
        for (const SStatusVariable& variable : menu->variables) {
            if (variable.inEditDisplayItem || variable.id == 0 || variable.hiddenItem)
                continue;
            CComVariant value;
            ULONG flags = 0;
            if (FAILED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), variable.id, &value,
                                                                 &flags)) ||
                (flags & VQFDT_PS_INVALID) == 0)
                continue;
            ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            return true;
        }
    }
    return false;
}

// The index must lie within the control's parameter map; it is not checked here. False means that
// nothing received the focus.
template <class T>
bool CTreeStatus<T>::FocusPageEntry(ULONG index)
{
    const SParamEntry& entry = Control().GetParamMap()[index];
    if (entry.nControlId == 0)
        return false;
    CComPtr<IHTMLElement> element;
    if (FAILED(Control().GetHtmlElement(static_cast<ULONG>(entry.nControlId), &element)) || !element)
        return false;
    CComQIPtr<IHTMLElement2> focusable(element);
    return focusable && SUCCEEDED(focusable->focus());
}

// Searches the shown page first and then the cached parameters outside it. S_OK means that nothing
// invalid was found; E_FAIL means that a value was found and the user was led to it or told about
// it.
template <class T>
HRESULT CTreeStatus<T>::SelectInvalidPageParam()
{
    const SParamEntry* map = Control().GetParamMap();
    const auto invalidShown = [](const SParamEntry& entry) {
        return (entry.ulStatus & VQFDT_PS_INVALID) != 0 && (entry.ulStatus & VQFDT_PS_HIDDEN) == 0 &&
               (entry.ulStatus & VQFDT_PS_EDITABLE) != 0;
    };
    // The map ends with an entry that has no name.
    for (ULONG i = 0; map != nullptr && map[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = map[i];
        if (!invalidShown(entry) || entry.nControlId == 0 ||
            (entry.ulParamId > LUMIVEX_LOCAL_VARIABLE_BASE && Control().GetApplicationId() == 1))
            continue;
        // The first invalid entry the toolkit would focus: a dialog item goes to the toolkit; a page
        // value is focused in the page, never through a dialog item of the same number.
        ULONG first = 0;
        // Ends at entry i at the latest, since that one passes the same test. It can stop earlier,
        // at an entry the outer loop skipped for having no control.
        while (!invalidShown(map[first]))
            ++first;
        if (first < kReservedEntries)
            return Control().T::Toolkit::SelectInvalidParam();
        FocusPageEntry(first);
        return E_FAIL;
    }

    ULONG* ids = nullptr;
    ULONG count = 0;
    const HRESULT listed = Control().ChangeCache().GetCachedParamIDs(Control().GetDialogType(), &ids, &count);
    // Takes over the array before the result is checked, so it is freed on every way out.
    std::unique_ptr<ULONG[]> held(ids);
    if (listed != S_OK)
        return listed;
    CComPtr<IvqFdtParamInfo> info;
    // The DTM is asked directly first, then through QueryDtm. If both give nothing, name and
    // detail stay empty and the enumeration test below is skipped.
    if (IDtm* dtm = Control().GetDtm(); dtm == nullptr || FAILED(dtm->QueryInterface(&info)) || !info) {
        info.Release();
        Control().QueryDtm(info);
    }
    for (ULONG i = 0; i < count; ++i) {
        const ULONG id = ids[i];
        // Parameters with an entry in the page's map were covered by the first search.
        if (id == 0 || Control().FindParamIndex(id) >= 0)
            continue;
        CComVariant value;
        ULONG flags = 0;
        if (FAILED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), id, &value, &flags)))
            continue;
        const std::wstring name = InfoText(info, id, LUMIVEX_INFO_INVALID_VALUE_NAME);
        const std::wstring detail = InfoText(info, id, LUMIVEX_INFO_INVALID_VALUE_DETAIL);
        if ((flags & VQFDT_PS_INVALID) == 0 || (flags & VQFDT_PS_HIDDEN) != 0 || (flags & VQFDT_PS_EDITABLE) == 0)
            continue;
        CComVariant kind;
        if (info && SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ENUM_KIND), &kind))) {
            CComVariant number;
            CComVariant list;
            // An enumeration whose list comes back empty is not reported, and the search moves on
            // to the next parameter.
            if (SUCCEEDED(VariantChangeType(&number, &kind, 0, VT_I4)) && number.lVal == kEnumeration &&
                SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ENUM_LIST), &list)) &&
                list.vt == VT_EMPTY)
                continue;
        }
        HWND tree = Control().TreeWindow();
        HTREEITEM root = tree != nullptr ? NextItem(tree, nullptr, TVGN_ROOT) : nullptr;
        // The tree search takes the first group with any invalid value, which need not be the
        // group of this id. The message is sent only when no such group can be selected.
        if (root == nullptr || !SelectInvalidGroup(tree, root)) {
            CComBSTR text;
            Control().GetTranslatedString(kInvalidValueKey, kInvalidValueText, &text);
            // The name "Flow" and the detail "Limit" turn the default text into "Variable:
            // Flow(Limit) has an invalid value! No Apply possible!".
            const std::wstring message =
                InsertTexts(std::wstring(text.m_str ? text.m_str : L"", text.Length()), name, detail);
            Control().SendDtmMessage(VQFDT_DTMMSG_INVALID_VALUE, CComVariant(message.c_str()));
        }
        // The first parameter that gets this far ends the loop, so at most one message is sent per
        // call.
        return E_FAIL;
    }
    return S_OK;
}

// The member bodies are defined in this source file, so the class has to be instantiated here for
// other sources to link against it.
template class CTreeStatus<CLumivexCtrl>;
