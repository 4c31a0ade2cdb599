/*
 * Answers id lookups in an XML document from hash maps that are built on first use. FindNodeByID
 * reads a map kept per start node and filled by the recursive Walk. FindFirstElementById reads one
 * kept per element query and filled by IndexElements, which sorts ID texts with ReadIdNumber and
 * leaves the search to the document's own query when a text is unsure. The maps hold references to
 * nodes and do not notice edits, so maps made before an edit must be dropped with Forget before
 * the next lookup. SelectBelowEach and IsNodeOf use no stored state.
 */
#include "control/document/MenuDocumentIndex.h"

#include <string_view>

#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/MenuVocabulary.h"

namespace {

// The walk's patterns, in their order.
constexpr const wchar_t* kWalkPatterns[] = {MenuVocabulary::kChildMenus, MenuVocabulary::kChildEditDisplays,
                                             MenuVocabulary::kChildGroups};
// A document is walked from few start nodes (its top menu, the tree's root menu); more are not kept.
constexpr size_t kMaxWalkStarts = 4;
// Integers of this many digits read the same as text and as the query's number.
constexpr size_t kExactDigits = 15;

// Integer puts the element into the map and None leaves it out, while a single Unsure makes the
// whole element index give way to the query.
enum class IdNumber { None, Integer, Unsure };

// How "@ID = n" of the query reads an ID's text, where that is certain: an integer, or a text that equals
// no integer (not a number, or a fraction). Exponents, long digit runs and texts without digits are left
// to the query.
IdNumber ReadIdNumber(std::wstring_view text, long long* value)
{
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // The letter decides wherever it stands: 1e3 and a word with an e in it both come back Unsure.
    if (text.find_first_of(L"eE") != std::wstring_view::npos)
        return IdNumber::Unsure;
    size_t at = 0;
    const bool negative = at < text.size() && text[at] == L'-';
    if (negative)
        ++at;
    const size_t integerStart = at;
    while (at < text.size() && digit(text[at]))
        ++at;
    const size_t integerDigits = at - integerStart;
    size_t fractionDigits = 0;
    bool fraction = false;
    if (at < text.size() && text[at] == L'.') {
        ++at;
        for (; at < text.size() && digit(text[at]); ++at) {
            ++fractionDigits;
            fraction = fraction || text[at] != L'0';
        }
    }
    // 12a, +5 and 1 2 stop short of the end here. An empty text does not; it goes on with zero
    // digits and is Unsure below.
    if (at != text.size())
        return IdNumber::None;  // not a number at all
    if (integerDigits + fractionDigits == 0 || integerDigits + fractionDigits > kExactDigits)
        return IdNumber::Unsure;
    // 5.5 can equal no id, but 5.0 goes on and counts as the integer 5.
    if (fraction)
        return IdNumber::None;
    // At most 15 digits get here, so the sum cannot overflow. Zeros after the point are not read:
    // -7.00 gives 7, then -7.
    long long number = 0;
    for (size_t i = integerStart; i < integerStart + integerDigits; ++i)
        number = number * 10 + (text[i] - L'0');
    *value = negative ? -number : number;
    return IdNumber::Integer;
}

// COM promises one stable pointer per object only for IUnknown, so both sides are asked for it
// before they are compared. Two null pointers do not count as the same object.
bool SameObject(IUnknown* a, IUnknown* b)
{
    CComPtr<IUnknown> left;
    CComPtr<IUnknown> right;
    if (a)
        a->QueryInterface(&left);
    if (b)
        b->QueryInterface(&right);
    return left && left == right;
}

}  // namespace

void CMenuDocumentIndex::Forget()
{
    m_walks.clear();
    m_elements.clear();
}

bool CMenuDocumentIndex::IsNodeOf(IXMLDOMNode* node, IXMLDOMDocument2* document)
{
    if (node == nullptr || document == nullptr)
        return false;
    CComPtr<IXMLDOMDocument> owner;
    return SUCCEEDED(node->get_ownerDocument(&owner)) && owner && SameObject(owner, document);
}

// emplace keeps an entry that is already there, so the first node walked with an id wins. A later
// node with the same id is not recorded, yet the nodes below it still are. The recursion goes as
// deep as the menus nest.
void CMenuDocumentIndex::Walk(IXMLDOMNode* node, ULONG ownId, WalkIndex* index)
{
    index->first.emplace(ownId, node);
    const CComBSTR idQuery(MenuVocabulary::kOwnId);
    for (const wchar_t* pattern : kWalkPatterns) {
        CComPtr<IXMLDOMNodeList> children;
        if (FAILED(node->selectNodes(CComBSTR(pattern), &children)) || !children)
            continue;
        for (;;) {
            CComPtr<IXMLDOMNode> child;
            if (FAILED(children->nextNode(&child)) || !child)
                break;
            ULONG childId = 0;
            if (SUCCEEDED(GetXMLNodeULong(&childId, child, idQuery)))
                Walk(child, childId, index);
        }
    }
}

HRESULT CMenuDocumentIndex::FindNodeByID(IXMLDOMNode* start, ULONG id, IXMLDOMNode** found)
{
    RETURN_HR_IF(E_INVALIDARG, start == nullptr || found == nullptr);
    *found = nullptr;
    WalkIndex* index = nullptr;
    for (WalkIndex& known : m_walks) {
        if (SameObject(known.start, start))
            index = &known;
    }
    if (index == nullptr) {
        // The walk made first is dropped, however recently it was used.
        if (m_walks.size() >= kMaxWalkStarts)
            m_walks.erase(m_walks.begin());
        WalkIndex made;
        // The held reference keeps the start object alive, so its address cannot pass to another
        // object while this walk is kept.
        start->QueryInterface(&made.start);
        ULONG startId = 0;
        // A failure is stored with the walk, so later calls from this start get the same answer
        // without reading the ID again.
        made.startFailure = GetXMLNodeULong(&startId, start, CComBSTR(MenuVocabulary::kOwnId));
        if (SUCCEEDED(made.startFailure))
            Walk(start, startId, &made);
        m_walks.push_back(std::move(made));
        // Taken only after push_back, which may move the elements.
        index = &m_walks.back();
    }
    RETURN_IF_FAILED(index->startFailure);
    auto hit = index->first.find(id);
    RETURN_HR_IF(E_FAIL, hit == index->first.end());
    *found = CComPtr<IXMLDOMNode>(hit->second).Detach();
    return S_OK;
}

HRESULT CMenuDocumentIndex::IndexElements(IXMLDOMDocument2* document, ElementIndex* index)
{
    CComPtr<IXMLDOMNodeList> elements;
    RETURN_IF_FAILED(document->selectNodes(CComBSTR(index->allQuery), &elements));
    const CComBSTR idQuery(MenuVocabulary::kId);
    for (;;) {
        CComPtr<IXMLDOMNode> element;
        if (!elements || FAILED(elements->nextNode(&element)) || !element)
            break;
        CComBSTR text;
        bool found = false;
        if (FAILED(GetOptionalXMLNodeBSTR(&text, &found, element, idQuery)) || !found)
            continue;
        long long number = 0;
        switch (ReadIdNumber(text.View(), &number)) {
        case IdNumber::Integer:
            index->first.emplace(number, element);  // the first in document order stays
            break;
        // The map stays incomplete from here on; needsQuery keeps FindFirstElementById from
        // reading it.
        case IdNumber::Unsure:
            index->needsQuery = true;
            return S_OK;
        case IdNumber::None:
            break;
        }
    }
    return S_OK;
}

HRESULT CMenuDocumentIndex::FindFirstElementById(IXMLDOMDocument2* document, const wchar_t* byIdQuery,
                                                 const wchar_t* allQuery, ULONG id, IXMLDOMNode** found)
{
    RETURN_HR_IF(E_INVALIDARG, document == nullptr || byIdQuery == nullptr || allQuery == nullptr || found == nullptr);
    *found = nullptr;
    ElementIndex* index = nullptr;
    for (ElementIndex& known : m_elements) {
        // Addresses are compared, not texts, and the pointer is kept after the call, so callers
        // pass the same long-lived string each time. The document is not part of the key: another
        // document needs Forget first.
        if (known.allQuery == allQuery)
            index = &known;
    }
    if (index == nullptr) {
        ElementIndex made;
        made.allQuery = allQuery;
        // A failure returns before anything is stored, so the next call tries again.
        RETURN_IF_FAILED(IndexElements(document, &made));
        m_elements.push_back(std::move(made));
        index = &m_elements.back();
    }
    if (index->needsQuery) {
        CComBSTR query;
        RETURN_IF_FAILED(FormatFdtBSTR(&query, byIdQuery, id));
        return document->selectSingleNode(query, found);
    }
    // Widening keeps negative IDs apart: an ID of -1 is stored as -1 and does not match the id
    // 4294967295.
    auto hit = index->first.find(static_cast<long long>(id));
    if (hit == index->first.end())
        return S_FALSE;
    *found = CComPtr<IXMLDOMNode>(hit->second).Detach();
    return S_OK;
}

// Lists are appended and what the vector already holds stays. An inner selection without matches
// still adds its empty list.
HRESULT CMenuDocumentIndex::SelectBelowEach(IXMLDOMNode* node, const wchar_t* outerQuery, const wchar_t* innerQuery,
                                            std::vector<CComPtr<IXMLDOMNodeList>>* lists)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || outerQuery == nullptr || innerQuery == nullptr || lists == nullptr);
    CComPtr<IXMLDOMNodeList> outer;
    RETURN_IF_FAILED(node->selectNodes(CComBSTR(outerQuery), &outer));
    const CComBSTR inner(innerQuery);
    for (;;) {
        CComPtr<IXMLDOMNode> from;
        if (!outer || FAILED(outer->nextNode(&from)) || !from)
            return S_OK;
        CComPtr<IXMLDOMNodeList> below;
        if (SUCCEEDED(from->selectNodes(inner, &below)) && below)
            lists->push_back(below);
    }
}
