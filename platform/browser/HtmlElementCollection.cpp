/*
 * Answers questions about a document's elements by position, by id or name, and by tag, from a
 * cached list of node pointers. Queries read that list through Elements(), which gathers it again
 * once the document's structure version has moved, so pointers from an earlier structure are not
 * handed on. A lookup by text or tag builds a second collection on the same document and root,
 * with a copy of the filter that has the name or tag set.
 */
#include "HtmlElementCollection.h"

#include "platform/com/ComVariant.h"

namespace {

// The mask drops VT_BYREF, so a number passed by reference counts too. VT_BOOL is not in the list:
// item() refuses it with E_INVALIDARG.
bool IsNumber(const VARIANT& value)
{
    switch (V_VT(&value) & VT_TYPEMASK) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8:
        return true;
    default:
        return false;
    }
}

bool IsMissing(const VARIANT& value)
{
    // VT_ERROR is how Automation passes an optional argument that the caller left out.
    return V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_NULL || V_VT(&value) == VT_ERROR;
}

HRESULT Position(const VARIANT& value, LONG* position)
{
    CComVariant converted;
    RETURN_IF_FAILED(VariantChangeType(&converted, &value, 0, VT_I4));
    *position = converted.lVal;
    return S_OK;
}

}  // namespace

const std::vector<xmlNodePtr>& CHtmlElementCollection::Elements()
{
    // m_gathered is needed beside the version: m_version starts at 0, which alone could not tell a
    // list never gathered from one gathered at version 0. The returned reference shows the new
    // content after a later gathering.
    if (!m_gathered || m_version != m_document->StructureVersion())
        Gather();
    return m_elements;
}

void CHtmlElementCollection::Gather()
{
    m_elements.clear();
    // Marked as gathered before the root is checked, so an empty result is kept as well until the
    // structure changes.
    m_gathered = true;
    m_version = m_document->StructureVersion();
    // A root element whose node was freed answers null and gives an empty list. The cast works
    // because libxml2 documents begin with the same fields as nodes.
    xmlNodePtr root = m_root ? m_root->Node() : reinterpret_cast<xmlNodePtr>(m_document->Tree());
    if (!root)
        return;
    std::vector<xmlNodePtr> candidates;
    html_nodes::CollectElements(root, m_filter.deep, &candidates);
    std::string text;
    for (xmlNodePtr element : candidates) {
        if (!m_filter.tag.empty() && !html_nodes::NameIs(element, m_filter.tag))
            continue;
        if (m_filter.byName) {
            // Either attribute is enough, and its text must match in case, unlike the tag name
            // above.
            const bool named = (html_nodes::AttributeText(element, "id", &text) && text == m_filter.name) ||
                               (html_nodes::AttributeText(element, "name", &text) && text == m_filter.name);
            if (!named)
                continue;
        }
        m_elements.push_back(element);
    }
}

HRESULT CHtmlElementCollection::get_length(LONG* length)
{
    RETURN_HR_IF(E_POINTER, length == nullptr);
    *length = static_cast<LONG>(Elements().size());
    return S_OK;
}

HRESULT CHtmlElementCollection::item(VARIANT name, VARIANT index, IDispatch** element)
{
    RETURN_HR_IF(E_POINTER, element == nullptr);
    *element = nullptr;
    const std::vector<xmlNodePtr>& elements = Elements();
    // A missing name counts as position 0, so item() without arguments answers the first element.
    if (IsNumber(name) || IsMissing(name)) {
        LONG position = 0;
        if (!IsMissing(name))
            RETURN_IF_FAILED(Position(name, &position));
        // The sign is tested before the cast, as -1 would become a huge size_t. With 3 elements,
        // positions 0 to 2 answer an element; 3 or -1 leave null with S_OK.
        if (position >= 0 && static_cast<size_t>(position) < elements.size())
            *element = static_cast<IHTMLElement*>(m_document->ElementFor(elements[position]).Detach());
        return S_OK;
    }
    RETURN_HR_IF(E_INVALIDARG, V_VT(&name) != VT_BSTR);
    // The copy keeps depth and tag, so a text asked of a collection of inputs finds only inputs.
    Filter named = m_filter;
    named.byName = true;
    named.name = WideToUtf8(name.bstrVal);
    CComPtr<CHtmlElementCollection> matches = MakeComObject<CHtmlElementCollection>(m_document, m_root, named);
    RETURN_HR_IF(E_OUTOFMEMORY, !matches);
    const std::vector<xmlNodePtr>& found = matches->Elements();
    if (found.empty())
        return S_OK;
    if (!IsMissing(index)) {
        LONG position = 0;
        RETURN_IF_FAILED(Position(index, &position));
        if (position >= 0 && static_cast<size_t>(position) < found.size())
            *element = static_cast<IHTMLElement*>(m_document->ElementFor(found[position]).Detach());
        return S_OK;
    }
    // A single match is answered as the element itself, several as the collection, so the caller
    // has to query the result for the interface it expects.
    if (found.size() == 1) {
        *element = static_cast<IHTMLElement*>(m_document->ElementFor(found.front()).Detach());
        return S_OK;
    }
    *element = matches.Detach();
    return S_OK;
}

HRESULT CHtmlElementCollection::tags(VARIANT tagName, IDispatch** elements)
{
    RETURN_HR_IF(E_POINTER, elements == nullptr);
    *elements = nullptr;
    RETURN_HR_IF(E_INVALIDARG, V_VT(&tagName) != VT_BSTR);
    Filter tagged = m_filter;
    // The filter holds its tag in lower case, the form NameIs compares with.
    tagged.tag = html_nodes::Lower(WideToUtf8(tagName.bstrVal));
    CComPtr<CHtmlElementCollection> collection = MakeComObject<CHtmlElementCollection>(m_document, m_root, tagged);
    RETURN_HR_IF(E_OUTOFMEMORY, !collection);
    *elements = collection.Detach();
    return S_OK;
}
