// The parameter table of a page, made from the page document.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include <cwctype>
#include <new>
#include <string_view>

#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/ComVariant.h"

namespace {

// Page variables start at this table index; the entries below it are carried over from one page's
// table to the next.
constexpr ULONG kReservedEntries = 6;
constexpr ULONG kPageIdOffset = 1000;
constexpr ULONG kOfflineStatusMask = ~VQFDT_PS_NOT_READ;
constexpr ULONG kDynamicCycleMs = 5000;
// Cached flags that keep a periodic parameter out of the cyclic update: an edit waits for Apply.
constexpr ULONG kHeldByEdit = VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS;

bool Contains(BSTR text, const wchar_t* part)
{
    // A null text contains nothing. The match is by substring, so "READ_ONLY" is also found inside
    // a joined list such as "READ_ONLY||REVIEW".
    return text != nullptr && std::wstring_view(text, SysStringLen(text)).find(part) != std::wstring_view::npos;
}

// Unlike Contains, this accepts no further text around the word: "DYNAMIC|LOCAL" contains
// "DYNAMIC" but is not exactly it. A null text equals the empty one.
bool IsExactly(BSTR text, const wchar_t* whole)
{
    return std::wstring_view(text ? text : L"", SysStringLen(text)) == whole;
}

// The text of an attribute; empty when absent.
CComBSTR AttributeText(IXMLDOMNode* node, const wchar_t* query)
{
    CComBSTR text;
    bool found = false;
    // A null node and a failed read give the same empty text as an absent attribute, so callers
    // cannot tell these cases apart.
    if (node == nullptr || FAILED(GetOptionalXMLNodeBSTR(&text, &found, node, CComBSTR(query))) || !found)
        return CComBSTR(L"");
    return text;
}

// False also stands for a null node, an absent attribute and a value that cannot be read as a
// boolean.
bool AttributeIsTrue(IXMLDOMNode* node, const wchar_t* query)
{
    bool value = false;
    bool found = false;
    return node != nullptr && SUCCEEDED(GetOptionalXMLNodeBool(&value, &found, node, CComBSTR(query))) && found &&
           value;
}

CComPtr<IXMLDOMNode> ParentElementOf(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMNode> parent;
    // MSXML answers S_FALSE, a success code, when there is no parent, hence the comparison with
    // S_OK instead of FAILED.
    if (node == nullptr || node->get_parentNode(&parent) != S_OK || !parent)
        return nullptr;
    DOMNodeType type = NODE_INVALID;
    parent->get_nodeType(&type);
    // The root element's parent is the document node, which has no attributes to read, so it
    // counts as no parent.
    return type == NODE_ELEMENT ? parent : nullptr;
}

bool NameIsNoCase(IXMLDOMNode* node, std::wstring_view name)
{
    CComBSTR nodeName;
    // The equal length checked here keeps the index in the loop below within both strings.
    if (node == nullptr || FAILED(node->get_nodeName(&nodeName)) || nodeName.Length() != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::towupper(nodeName.m_str[i]) != std::towupper(name[i]))
            return false;
    }
    return true;
}

CComPtr<IXMLDOMNode> SelectOne(IXMLDOMNode* node, const wchar_t* query)
{
    CComPtr<IXMLDOMNode> found;
    // A query without a match answers S_FALSE, which SUCCEEDED would let through.
    if (node == nullptr || node->selectSingleNode(CComBSTR(query), &found) != S_OK)
        return nullptr;
    return found;
}

}  // namespace

// Builds the new table completely before handing it over, so running out of memory for it leaves
// the current table in place.
template <class T>
HRESULT CParameterTable<T>::InitParMapFromNode(IXMLDOMNode* page)
{
    RETURN_HR_IF(E_INVALIDARG, page == nullptr);
    const bool review = Contains(AttributeText(page, MenuVocabulary::kParentQualifier), L"REVIEW");

    // The variables of each kind of item in turn, item by item: one list per item, in document order.
    const MenuQuery* itemQueries[] = {&MenuVocabulary::kPageVariableItems, &MenuVocabulary::kGroupVariableItems,
                                      &MenuVocabulary::kInnerGroupVariableItems, &MenuVocabulary::kPageEditDisplays};
    std::vector<CComPtr<IXMLDOMNodeList>> lists;
    for (const MenuQuery* items : itemQueries)
        CMenuDocumentIndex::SelectBelowEach(page, *items, MenuVocabulary::kVariablesBelow, &lists);
    // Room for the reserved entries, every listed variable and one element more. With lists of 3
    // and 2 variables that is 6 + 1 + 5 = 12: the variables fill indexes 6 to 10, and index 11
    // stays as constructed.
    ULONG room = kReservedEntries + 1;
    for (const CComPtr<IXMLDOMNodeList>& list : lists) {
        LONG length = 0;
        if (SUCCEEDED(list->get_length(&length)) && length > 0)
            room += static_cast<ULONG>(length);
    }
    std::unique_ptr<SParamEntry[]> table(new (std::nothrow) SParamEntry[room]);
    RETURN_HR_IF(E_OUTOFMEMORY, !table);

    // The reserved entries are copied while the old table is still the control's own, before
    // SetParamMap replaces it. Without an old table they stay as constructed.
    const SParamEntry* current = Control().GetParamMap();
    for (ULONG i = 0; current && i < kReservedEntries && i < Control().GetParamCount(); ++i)
        table[i] = current[i];
    // Cycles are parked under table indexes, which mean other parameters in the new table, so the
    // old ones must go before the variables are added.
    m_mapParkedCycles.clear();

    ULONG count = kReservedEntries;
    for (auto& list : lists)
        AddVariablesToParMap(table.get(), &count, list, review);
    Control().SetParamMap(std::move(table), count);
    // Rebuilt explicitly, because EntriesOfId notices a change only by address and count, and a
    // new table could match the old one in both.
    IndexTable();
    Control().ForgetPageSelects();
    return S_OK;
}

// Appends one entry per variable at *count. The table must have room for the whole list, as
// nothing here checks its size.
template <class T>
void CParameterTable<T>::AddVariablesToParMap(SParamEntry* table, ULONG* count, IXMLDOMNodeList* variables,
                                              bool review)
{
    if (table == nullptr || count == nullptr || variables == nullptr)
        return;
    IvqFdtDataSet* dataSet = Control().m_spDataSet;
    CComPtr<IvqFdtParamInfo> info;
    if (dataSet)
        dataSet->QueryInterface(&info);
    const bool offline = Control().GetDialogType() == VQFDT_DLG_OFFLINE;

    LONG length = 0;
    variables->get_length(&length);
    for (LONG position = 0; position < length; ++position) {
        CComPtr<IXMLDOMNode> variable;
        // An item that cannot be had ends this list only; entries added so far stay counted.
        if (variables->get_item(position, &variable) != S_OK || !variable)
            break;
        const ULONG index = *count;
        const CComBSTR qualifiers = RetrieveParentQualifiers(variable);
        const CComBSTR name = AttributeText(variable, MenuVocabulary::kName);
        ULONG number = 0;
        GetXMLNodeULong(&number, variable, CComBSTR(MenuVocabulary::kId));
        ULONG displayId = 0;
        bool hasDisplayId = false;
        GetOptionalXMLNodeULong(&displayId, &hasDisplayId, variable, CComBSTR(MenuVocabulary::kDisplayId));
        CComPtr<IXMLDOMNode> parent = ParentElementOf(variable);
        // A variable directly below a VALUE element takes its number from that parent instead of
        // from its own id.
        if (parent && NameIsNoCase(parent, L"VALUE"))
            GetXMLNodeULong(&number, parent, CComBSTR(MenuVocabulary::kValueObject));

        // The entry owns a copy of the name, an empty one included.
        SParamEntry entry;
        // Number 42 becomes parameter id 1042, while the control id stays 42 unless the variable
        // has a display id or, further down, an owning control.
        entry.ulParamId = number + kPageIdOffset;
        // The name must not be null even when missing, since IndexTable stops at the first entry
        // with a null name.
        entry.pszName = name.m_str ? name.m_str : L"";
        entry.nNameResourceId = 1;
        entry.nControlId = static_cast<INT>(hasDisplayId ? displayId : number);
        entry.pszFormat = L"";
        entry.ulStatus = 0;
        if (dataSet)
            Control().GetParamStatus(entry.ulParamId, &entry.ulStatus);
        entry.ulClass = 1;
        // Without the info interface the class stays 1; an answer that does not convert to VT_UI4
        // makes it 0. This has to precede the dynamic bit below, which the assignment would wipe
        // out.
        if (info) {
            CComVariant answer;
            info->GetInfo(CComVariant(entry.ulParamId), CComVariant(static_cast<LONG>(VQFDT_INFO_HANDLING)), &answer);
            CComVariant converted;
            entry.ulClass = SUCCEEDED(ChangeFdtVariantType(&converted, &answer, VT_UI4)) && converted.vt == VT_UI4
                                ? converted.ulVal
                                : 0;
        }
        if (offline) {
            entry.ulStatusMask = kOfflineStatusMask;
            entry.ulStatus &= ~VQFDT_PS_NOT_READ;
        } else {
            entry.ulStatusMask = VQFDT_PS_MASK_ALL;
        }
        entry.ulCycleTime = 0;
        entry.nUnitControlId = 0;

        if (parent) {
            // Validity is read from the parent element, not the variable. An absent attribute
            // reads as false, so it marks the entry invalid too.
            if (AttributeIsTrue(parent, MenuVocabulary::kValidity)) {
                const CComBSTR variableClass = AttributeText(variable, MenuVocabulary::kClass);
                if (Contains(variableClass, L"DYNAMIC") && !offline) {
                    entry.ulClass |= VQFDT_PC_DYNAMIC;
                    CComVariant cached;
                    ULONG cachedFlags = 0;
                    if (FAILED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), entry.ulParamId,
                                                                         &cached, &cachedFlags)))
                        cachedFlags = 0;
                    // A parameter that is not cached has flags 0 and gets its cycle. One with
                    // either edit flag gets none here, so that a cyclic read does not compete with
                    // the pending edit.
                    if ((cachedFlags & kHeldByEdit) == 0) {
                        // The period is handed to ParkCycle under the entry's index, while the
                        // entry's own cycle time stays 0.
                        ParkCycle(index, kDynamicCycleMs);
                        entry.ulCycleTime = 0;
                    }
                }
            } else {
                entry.ulStatus |= VQFDT_PS_INVALID;
            }
        }
        // A qualifier on any ancestor is enough to make the variable read-only. This must follow
        // the assignment of the mask above, which would set the bit again.
        if (qualifiers.Length() > 0 && (Contains(qualifiers, L"READ_ONLY") || Contains(qualifiers, L"REVIEW"))) {
            entry.ulStatusMask &= ~VQFDT_PS_EDITABLE;
            entry.ulStatus &= ~VQFDT_PS_EDITABLE;
        }

        // The embedded control that shows the value, first match wins.
        CComPtr<IXMLDOMNode> owner = SelectOne(variable, MenuVocabulary::kAncestorDisplayElement);
        // A display element leaves the cycle as decided above; chart, grid and graph are tried
        // only without one, and each has its own source for the period.
        if (!owner) {
            if ((owner = SelectOne(variable, MenuVocabulary::kAncestorChart))) {
                ParkCycle(index, SetParameterUpdateMode(variable, owner, MenuVocabulary::kAncestorSource));
                entry.ulCycleTime = 0;
            } else if ((owner = SelectOne(variable, MenuVocabulary::kAncestorGrid))) {
                if (IsExactly(AttributeText(variable, MenuVocabulary::kClass), L"DYNAMIC"))
                    ParkCycle(index, kDynamicCycleMs);
                entry.ulCycleTime = 0;
            } else if ((owner = SelectOne(variable, MenuVocabulary::kAncestorGraph))) {
                if (IsExactly(AttributeText(variable, MenuVocabulary::kClass), L"DYNAMIC"))
                    ParkCycle(index, SetParameterUpdateMode(variable, owner, MenuVocabulary::kAncestorWaveform));
                entry.ulCycleTime = 0;
            }
        }
        // The owner's id replaces the control id chosen earlier, so all variables of one chart,
        // for example, share one control id.
        if (owner) {
            ULONG ownerId = 0;
            GetXMLNodeULong(&ownerId, owner, CComBSTR(MenuVocabulary::kId));
            entry.nControlId = static_cast<INT>(ownerId);
        }

        const struct {
            const MenuQuery& attribute;
            ULONG bit;
        } actionLists[] = {{MenuVocabulary::kRefreshActions, VQFDT_PS_REFRESH},
                           {MenuVocabulary::kPreEditActions, VQFDT_PS_PRE_EDIT},
                           {MenuVocabulary::kPostEditActions, VQFDT_PS_POST_EDIT}};
        // Each action list that is present sets its bit in the status and removes it from the
        // mask, so the two differ on purpose here.
        for (const auto& list : actionLists) {
            if (AttributeIsTrue(variable, list.attribute)) {
                entry.ulStatus |= list.bit;
                entry.ulStatusMask &= ~list.bit;
            }
        }
        // The page's own review flag covers every entry, whatever the qualifiers of the variable's
        // ancestors say.
        if (review) {
            entry.ulStatusMask &= ~VQFDT_PS_EDITABLE;
            entry.ulStatus &= ~VQFDT_PS_EDITABLE;
        }
        table[index] = entry;
        ++*count;
    }
}

// Starts at the parent, so the node's own qualifier is not included. Empty qualifiers count once
// something has been joined: document "", menu "READ_ONLY", item "" and value "REVIEW" give
// "READ_ONLY||REVIEW", with no separator in front.
template <class T>
CComBSTR CParameterTable<T>::RetrieveParentQualifiers(IXMLDOMNode* node)
{
    // Iterative: the ancestors are collected first and joined outermost first.
    std::vector<CComPtr<IXMLDOMNode>> ancestors;
    CComPtr<IXMLDOMNode> current(node);
    while (current) {
        CComPtr<IXMLDOMNode> parent;
        if (current->get_parentNode(&parent) != S_OK || !parent)
            break;
        ancestors.push_back(parent);
        current = parent;
    }
    std::wstring joined;
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        DOMNodeType type = NODE_INVALID;
        (*ancestor)->get_nodeType(&type);
        const CComBSTR qualifier =
            type == NODE_ELEMENT ? AttributeText(*ancestor, MenuVocabulary::kQualifier) : CComBSTR(L"");
        if (!joined.empty())
            joined += L'|';
        joined.append(qualifier.m_str ? qualifier.m_str : L"", qualifier.Length());
    }
    return CComBSTR(joined.c_str());
}

// The period in which a chart or graph wants its variable renewed. A member with refresh actions
// gets 0, whatever cycle time the object states; so does an object without a readable one.
template <class T>
ULONG CParameterTable<T>::SetParameterUpdateMode(IXMLDOMNode* variable, IXMLDOMNode* object,
                                                 const wchar_t* memberQuery)
{
    CComPtr<IXMLDOMNode> member = SelectOne(variable, memberQuery);
    if (member && Control().NodeHasAction(member, CComBSTR(MenuVocabulary::kRefreshActions)))
        return 0;
    ULONG cycle = 0;
    bool found = false;
    if (object && SUCCEEDED(GetOptionalXMLNodeULong(&cycle, &found, object, CComBSTR(MenuVocabulary::kCycleTime))) &&
        found)
        return cycle;
    return 0;
}

// Maps each id to all its table indexes in ascending order: id 1042 at indexes 6 and 9 gives the
// list 6, 9. The first entry with a null name ends the scan, even below the count.
template <class T>
void CParameterTable<T>::IndexTable()
{
    m_idIndex.clear();
    const SParamEntry* map = Control().GetParamMap();
    m_pIndexedMap = map;
    m_nIndexedCount = Control().GetParamCount();
    for (ULONG i = 0; map && i < m_nIndexedCount && map[i].pszName != nullptr; ++i)
        m_idIndex[map[i].ulParamId].push_back(i);
}

// The pointer leads into the index itself, so it must not be kept across a rebuild, which clears
// the lists. Null means that no entry has the id.
template <class T>
const std::vector<ULONG>* CParameterTable<T>::EntriesOfId(ULONG id)
{
    if (m_pIndexedMap != Control().GetParamMap() || m_nIndexedCount != Control().GetParamCount())
        IndexTable();
    auto found = m_idIndex.find(id);
    return found == m_idIndex.end() ? nullptr : &found->second;
}

template <class T>
LONG CParameterTable<T>::FindParamIndex(ULONG id)
{
    if (id == SParamEntry::kTerminatorId)
        return -1;
    const std::vector<ULONG>* entries = EntriesOfId(id);
    // A list exists only once an index was added to it, so front() is valid and is the lowest
    // index with the id.
    return entries ? static_cast<LONG>(entries->front()) : -1;
}

// The member definitions are in a source file, so other translation units can link to them only
// through this instantiation.
template class CParameterTable<CLumivexCtrl>;
