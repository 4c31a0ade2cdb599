/*
 * Fills a list of named values as two parallel variant arrays, in which a key and its value share
 * the same index. Create must come first and sets the capacity; the Put methods read attributes of
 * an XML node and append through PutValue, which alone advances the shared count. Shrink then cuts
 * both arrays to the entries really put. The free functions at the end select nodes and count
 * them, with a null list standing for an empty one.
 */
#include "control/display/DisplayObjectListEntries.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/Locale.h"
#include "platform/com/SafeArray.h"

namespace {

// The language whose number format the lists' limits are written in: '.' as decimal point.
constexpr LCID kNeutralEnglish = 9;

// The old content is cleared only after the new array exists, so a failed allocation leaves the
// variant untouched. From then on the variant owns the array and frees it when cleared.
HRESULT MakeVariantArray(ULONG capacity, CComVariant* array)
{
    SAFEARRAY* made = SafeArrayCreateVector(VT_VARIANT, 0, capacity);
    RETURN_HR_IF(E_OUTOFMEMORY, made == nullptr);
    array->Clear();
    array->vt = VT_ARRAY | VT_VARIANT;
    array->parray = made;
    return S_OK;
}

}  // namespace

// Starts over with an empty list. The capacity is a firm upper limit: the arrays do not grow, and
// a put beyond it fails in SafeArrayPutElement.
HRESULT CDisplayObjectListEntries::Create(ULONG capacity)
{
    m_count = 0;
    RETURN_IF_FAILED(MakeVariantArray(capacity, &m_keys));
    RETURN_IF_FAILED(MakeVariantArray(capacity, &m_values));
    return S_OK;
}

HRESULT CDisplayObjectListEntries::PutValue(const OLECHAR* key, const VARIANT& value)
{
    // Both variants hold arrays only after a successful Create; without it there is nothing to
    // index.
    RETURN_HR_IF(E_UNEXPECTED, m_keys.vt != (VT_ARRAY | VT_VARIANT) || m_values.vt != (VT_ARRAY | VT_VARIANT));
    const LONG index = static_cast<LONG>(m_count);
    const CComVariant keyText(key);
    RETURN_IF_FAILED(SafeArrayPutElement(m_keys.parray, &index, &keyText));
    RETURN_IF_FAILED(SafeArrayPutElement(m_values.parray, &index, &value));
    // Counted only once both halves are stored. If the value fails after its key was written, the
    // next put reuses the index and overwrites that key.
    ++m_count;
    return S_OK;
}

// A failed read goes back to the caller and nothing is put, whereas the optional variants below
// treat an attribute that is not found as success without an entry.
HRESULT CDisplayObjectListEntries::PutRequiredAttribute(const OLECHAR* key, IXMLDOMNode* node, const OLECHAR* query)
{
    CComBSTR text;
    RETURN_IF_FAILED(GetXMLNodeBSTR(&text, node, CComBSTR(query)));
    return PutText(key, text);
}

HRESULT CDisplayObjectListEntries::PutOptionalAttribute(const OLECHAR* key, IXMLDOMNode* node, const OLECHAR* query)
{
    CComBSTR text;
    bool found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&text, &found, node, CComBSTR(query)));
    if (!found)
        return S_OK;
    return PutText(key, text);
}

// Stores a limit as a number where it can: "2.5" becomes the double 2.5 even on a system whose own
// decimal sign is a comma.
HRESULT CDisplayObjectListEntries::PutOptionalLimit(const OLECHAR* key, IXMLDOMNode* node, const OLECHAR* query)
{
    CComBSTR text;
    bool found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&text, &found, node, CComBSTR(query)));
    if (!found)
        return S_OK;
    CComVariant limit(text);
    // A text that does not convert stays in the list as the text.
    VariantChangeTypeEx(&limit, &limit, kNeutralEnglish, 0, VT_R8);
    return PutValue(key, limit);
}

HRESULT CDisplayObjectListEntries::PutParentOrOwnAttribute(const OLECHAR* key, IXMLDOMNode* parent,
                                                           const OLECHAR* parentQuery, IXMLDOMNode* node,
                                                           const OLECHAR* ownQuery)
{
    CComBSTR text;
    bool found = false;
    if (parent != nullptr)
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&text, &found, parent, CComBSTR(parentQuery)));
    // An empty text on the parent counts as missing, and the node's own attribute is read instead.
    // An own attribute that is found but empty is still put.
    if (!found || text.IsEmpty()) {
        text.Empty();
        found = false;
        RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&text, &found, node, CComBSTR(ownQuery)));
    }
    if (!found)
        return S_OK;
    return PutText(key, text);
}

// With a capacity of 10 and 4 entries put, both arrays end up with 4 elements. Without this the
// list would carry six empty entries at its end.
void CDisplayObjectListEntries::Shrink()
{
    const SAFEARRAYBOUND bound{m_count, 0};
    if (m_keys.vt == (VT_ARRAY | VT_VARIANT))
        SafeArrayRedim(m_keys.parray, &bound);
    if (m_values.vt == (VT_ARRAY | VT_VARIANT))
        SafeArrayRedim(m_values.parray, &bound);
}

// Null for a missing node as well as for a failed query; SelectionLength turns that into 0.
CComPtr<IXMLDOMNodeList> SelectedNodes(IXMLDOMNode* node, const OLECHAR* query)
{
    CComPtr<IXMLDOMNodeList> nodes;
    if (node == nullptr || FAILED(node->selectNodes(CComBSTR(query), &nodes)))
        return nullptr;
    return nodes;
}

LONG SelectionLength(IXMLDOMNodeList* nodes)
{
    LONG length = 0;
    if (nodes == nullptr || FAILED(nodes->get_length(&length)) || length < 0)
        return 0;
    return length;
}

// The second query runs when the first finds nothing or fails. Its result is returned unchecked,
// so it may be an empty list or null.
CComPtr<IXMLDOMNodeList> SelectedNodesOrElse(IXMLDOMNode* node, const OLECHAR* query, const OLECHAR* otherwise)
{
    CComPtr<IXMLDOMNodeList> nodes = SelectedNodes(node, query);
    if (SelectionLength(nodes) > 0)
        return nodes;
    return SelectedNodes(node, otherwise);
}
