#pragma once
// The IXMLDOMNode behaviour, written once over libxml2 nodes; every node class forwards to it.
#include <libxml/tree.h>

#include "MsXml.h"

namespace msxml::node_ops {

HRESULT NodeName(xmlNodePtr node, BSTR* name);
HRESULT NodeValue(xmlNodePtr node, VARIANT* value);
HRESULT PutNodeValue(xmlNodePtr node, const VARIANT& value);
HRESULT NodeType(xmlNodePtr node, DOMNodeType* type);
HRESULT ParentNode(xmlNodePtr node, IXMLDOMNode** parent);
HRESULT ChildNodes(xmlNodePtr node, IXMLDOMNodeList** children);
HRESULT FirstChild(xmlNodePtr node, IXMLDOMNode** child);
HRESULT LastChild(xmlNodePtr node, IXMLDOMNode** child);
HRESULT PreviousSibling(xmlNodePtr node, IXMLDOMNode** sibling);
HRESULT NextSibling(xmlNodePtr node, IXMLDOMNode** sibling);
HRESULT Attributes(xmlNodePtr node, IXMLDOMNamedNodeMap** attributes);
HRESULT InsertBefore(xmlNodePtr node, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** inserted);
HRESULT ReplaceChild(xmlNodePtr node, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** replaced);
HRESULT RemoveChild(xmlNodePtr node, IXMLDOMNode* child, IXMLDOMNode** removed);
HRESULT AppendChild(xmlNodePtr node, IXMLDOMNode* newChild, IXMLDOMNode** appended);
HRESULT HasChildNodes(xmlNodePtr node, VARIANT_BOOL* has);
HRESULT OwnerDocument(xmlNodePtr node, IXMLDOMDocument** document);
HRESULT CloneNode(xmlNodePtr node, VARIANT_BOOL deep, IXMLDOMNode** clone);
HRESULT NodeTypeString(xmlNodePtr node, BSTR* type);
HRESULT Text(xmlNodePtr node, BSTR* text);
// The text of an element or a document: without its leading and trailing white space unless white space
// is preserved (the document's flag, or xml:space="preserve" in scope of an element).
HRESULT TrimmedText(xmlNodePtr node, bool preserveWhiteSpace, BSTR* text);
HRESULT PutText(xmlNodePtr node, BSTR text);
HRESULT NodeTypedValue(xmlNodePtr node, VARIANT* value);
HRESULT PutNodeTypedValue(xmlNodePtr node, const VARIANT& value);
HRESULT DataType(xmlNodePtr node, VARIANT* dataType);
HRESULT Xml(xmlNodePtr node, BSTR* xml);
HRESULT TransformNode(xmlNodePtr node, IXMLDOMNode* stylesheet, BSTR* result);
HRESULT SelectNodes(xmlNodePtr node, BSTR query, IXMLDOMNodeList** nodes);
HRESULT SelectSingleNode(xmlNodePtr node, BSTR query, IXMLDOMNode** found);
HRESULT NamespaceUri(xmlNodePtr node, BSTR* uri);
HRESULT Prefix(xmlNodePtr node, BSTR* prefix);
HRESULT BaseName(xmlNodePtr node, BSTR* name);

// Element-only helpers shared by IXMLDOMElement and the named node map.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName);
HRESULT SetAttributeNode(xmlNodePtr element, xmlAttrPtr attribute, IXMLDOMNode** replaced);
HRESULT RemoveAttributeNode(xmlNodePtr element, xmlAttrPtr attribute, IXMLDOMNode** removed);
// The name is a wide BSTR here, while FindAttribute takes a narrow string view.
HRESULT ElementsByTagName(xmlNodePtr root, BSTR name, IXMLDOMNodeList** elements);

// A VARIANT as node text, by the one rule stated in MsXml.h.
HRESULT VariantToNodeText(const VARIANT& value, std::string* text);

}  // namespace msxml::node_ops
