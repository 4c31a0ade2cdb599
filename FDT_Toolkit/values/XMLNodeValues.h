#pragma once
// Values below a node, found by a query in the node's document's selection language (XPath for the held
// menu document, XSL Patterns for documents the loader makes) and typed as the caller needs them.
#include "platform/msxml/MsXml.h"

// The selected node's value as `type`: for VT_BSTR its nodeValue (an element has none, so selecting an
// element fails), else its nodeTypedValue. Texts read as VT_R4/VT_R8 get their first '.' (else ',')
// replaced by the system locale's decimal separator, then convert with ChangeFdtVariantType.
HRESULT GetXMLNodeValue(IXMLDOMNode* node, BSTR query, VARIANT* value, VARTYPE type);
bool XMLNodeExists(IXMLDOMNode* node, BSTR query);
// Asks the query at the start node and then at each parent (upwards) or first child (downwards) until it
// selects a node; its text is handed out. S_FALSE with found false when the walk runs out of nodes.
HRESULT FindXMLNodeValue(BSTR* text, bool* found, IXMLDOMNode* start, BSTR query, bool upwards);

// Plain getters answer E_FAIL when nothing is selected; optional ones S_OK with found false. The out
// value is left untouched when nothing was found.
HRESULT GetXMLNodeBool(bool* value, IXMLDOMNode* node, BSTR query);
HRESULT GetOptionalXMLNodeBool(bool* value, bool* found, IXMLDOMNode* node, BSTR query);
HRESULT GetXMLNodeULong(ULONG* value, IXMLDOMNode* node, BSTR query);
HRESULT GetOptionalXMLNodeULong(ULONG* value, bool* found, IXMLDOMNode* node, BSTR query);
HRESULT GetXMLNodeLong(LONG* value, IXMLDOMNode* node, BSTR query);
HRESULT GetOptionalXMLNodeLong(LONG* value, bool* found, IXMLDOMNode* node, BSTR query);
HRESULT GetXMLNodeBSTR(BSTR* value, IXMLDOMNode* node, BSTR query);
HRESULT GetOptionalXMLNodeBSTR(BSTR* value, bool* found, IXMLDOMNode* node, BSTR query);

HRESULT GetXMLNodeTypedValue(VARIANT* value, IXMLDOMNode* node, BSTR query);
HRESULT SetXMLNodeTypedValue(IXMLDOMNode* node, BSTR query, const VARIANT& value);
// Sets (or replaces) the element's attribute of that name.
HRESULT AddXMLAttribute(IXMLDOMNode* element, IXMLDOMDocument* document, BSTR name, const VARIANT& value);

// "/MENU[@ID = 0]/ITEM/MENU[@ID = 200000]": a query that selects the node again. An ID that is not a
// plain number is written as a quoted string literal (concat() when it holds both quote characters), so
// no document text can change what the path selects.
HRESULT GetXMLNodeXPath(IXMLDOMNode* node, BSTR* path);
// The element a node hangs below, or null for a node at the top of its document.
CComPtr<IXMLDOMNode> ParentElement(IXMLDOMNode* node);
