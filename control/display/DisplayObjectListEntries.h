#pragma once
// The key and value arrays of one display-object list while it is built: made for the builder's
// capacity, filled from index 0 with one entry per key, shrunk to what was written before the list goes
// to the store. The arrays stay owned here; the store gets them by value and keeps its own copies.
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"

class CDisplayObjectListEntries {
public:
    // E_OUTOFMEMORY when either array cannot be made.
    HRESULT Create(ULONG capacity);

    // Each writes the next entry; a failure to put the key or the value is answered as it came.
    HRESULT PutValue(const OLECHAR* key, const VARIANT& value);
    HRESULT PutText(const OLECHAR* key, const OLECHAR* text) { return PutValue(key, CComVariant(text)); }
    // The attribute's text; missing: E_FAIL from the reader, nothing written.
    HRESULT PutRequiredAttribute(const OLECHAR* key, IXMLDOMNode* node, const OLECHAR* query);
    // The attribute's text when it is there (also when empty); missing: nothing written, S_OK.
    HRESULT PutOptionalAttribute(const OLECHAR* key, IXMLDOMNode* node, const OLECHAR* query);
    // As PutOptionalAttribute, the text read as a number with '.' as decimal point whatever the user's
    // locale; a text that is no number is written as it stands.
    HRESULT PutOptionalLimit(const OLECHAR* key, IXMLDOMNode* node, const OLECHAR* query);
    // The parent element's attribute when it is there and not empty, else the node's own attribute when
    // it is there; nothing written when the last read found nothing.
    HRESULT PutParentOrOwnAttribute(const OLECHAR* key, IXMLDOMNode* parent, const OLECHAR* parentQuery,
                                    IXMLDOMNode* node, const OLECHAR* ownQuery);

    // Both arrays keep the entries written; the results of shrinking are not examined.
    void Shrink();

    ULONG Count() const { return m_count; }
    // The arrays as VT_ARRAY|VT_VARIANT, to be passed by value; they stay owned here.
    const VARIANT& Keys() const { return m_keys; }
    const VARIANT& Values() const { return m_values; }

private:
    CComVariant m_keys;
    CComVariant m_values;
    ULONG m_count = 0;
};

// The nodes a query selects below a node (an empty list when it selects none); null when there is no
// selection at all, which some lists tell apart from an empty one.
CComPtr<IXMLDOMNodeList> SelectedNodes(IXMLDOMNode* node, const OLECHAR* query);
LONG SelectionLength(IXMLDOMNodeList* nodes);
// The first query's nodes, or the second's when the first selects none.
CComPtr<IXMLDOMNodeList> SelectedNodesOrElse(IXMLDOMNode* node, const OLECHAR* query, const OLECHAR* otherwise);
