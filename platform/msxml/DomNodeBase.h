/*
 * Implements the common node calls once for all node classes: each forwarding method takes this
 * object's libxml2 node from LibNode() and passes it with the caller's arguments to node_ops,
 * which checks them and produces the result. LibNode() is asked again on every such call, so a
 * class whose node can change, as a document's does when its tree is replaced, needs no extra work
 * here. A few calls whose answer doesn't depend on the node are settled in place.
 */
#pragma once
// IXMLDOMNode for any node class I (IXMLDOMElement, IXMLDOMAttribute, ...), forwarding to node_ops.
#include "ComObjectWithoutTypeInfo.h"
#include "DomNodeAccess.h"
#include "DomNodeOperations.h"

namespace msxml {

template <class I>
class DomNodeBase : public ComObjectWithoutTypeInfo<I, IDomNodeAccess> {
public:
    HRESULT get_nodeName(BSTR* name) override { return node_ops::NodeName(LibNode(), name); }
    HRESULT get_nodeValue(VARIANT* value) override { return node_ops::NodeValue(LibNode(), value); }
    // Succeeds only for kinds that have a value, such as text or attributes; an element gives
    // E_FAIL here but accepts put_text.
    HRESULT put_nodeValue(VARIANT value) override { return node_ops::PutNodeValue(LibNode(), value); }
    HRESULT get_nodeType(DOMNodeType* type) override { return node_ops::NodeType(LibNode(), type); }
    HRESULT get_parentNode(IXMLDOMNode** parent) override { return node_ops::ParentNode(LibNode(), parent); }
    HRESULT get_childNodes(IXMLDOMNodeList** children) override { return node_ops::ChildNodes(LibNode(), children); }
    HRESULT get_firstChild(IXMLDOMNode** child) override { return node_ops::FirstChild(LibNode(), child); }
    HRESULT get_lastChild(IXMLDOMNode** child) override { return node_ops::LastChild(LibNode(), child); }
    HRESULT get_previousSibling(IXMLDOMNode** sibling) override
    {
        return node_ops::PreviousSibling(LibNode(), sibling);
    }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override { return node_ops::NextSibling(LibNode(), sibling); }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override
    {
        return node_ops::Attributes(LibNode(), attributes);
    }
    // A refChild that is VT_EMPTY or VT_NULL means append; an object means insert in front of that
    // child.
    HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** inserted) override
    {
        return node_ops::InsertBefore(LibNode(), newChild, refChild, inserted);
    }
    HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** replaced) override
    {
        return node_ops::ReplaceChild(LibNode(), newChild, oldChild, replaced);
    }
    HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) override
    {
        return node_ops::RemoveChild(LibNode(), child, removed);
    }
    HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** appended) override
    {
        return node_ops::AppendChild(LibNode(), newChild, appended);
    }
    HRESULT hasChildNodes(VARIANT_BOOL* has) override { return node_ops::HasChildNodes(LibNode(), has); }
    HRESULT get_ownerDocument(IXMLDOMDocument** document) override
    {
        return node_ops::OwnerDocument(LibNode(), document);
    }
    // Any value of deep other than VARIANT_FALSE counts as true.
    HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override
    {
        return node_ops::CloneNode(LibNode(), deep, clone);
    }
    HRESULT get_nodeTypeString(BSTR* type) override { return node_ops::NodeTypeString(LibNode(), type); }
    HRESULT get_text(BSTR* text) override { return node_ops::Text(LibNode(), text); }
    HRESULT put_text(BSTR text) override { return node_ops::PutText(LibNode(), text); }
    // The same answer for every node kind; LibNode() isn't consulted.
    HRESULT get_specified(VARIANT_BOOL* specified) override
    {
        RETURN_HR_IF(E_INVALIDARG, specified == nullptr);
        *specified = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_nodeTypedValue(VARIANT* value) override { return node_ops::NodeTypedValue(LibNode(), value); }
    HRESULT put_nodeTypedValue(VARIANT value) override { return node_ops::PutNodeTypedValue(LibNode(), value); }
    HRESULT get_dataType(VARIANT* dataType) override { return node_ops::DataType(LibNode(), dataType); }
    HRESULT put_dataType(BSTR) override { return E_NOTIMPL; }
    HRESULT get_xml(BSTR* xml) override { return node_ops::Xml(LibNode(), xml); }
    HRESULT transformNode(IXMLDOMNode* stylesheet, BSTR* result) override
    {
        return node_ops::TransformNode(LibNode(), stylesheet, result);
    }
    HRESULT selectNodes(BSTR query, IXMLDOMNodeList** nodes) override
    {
        return node_ops::SelectNodes(LibNode(), query, nodes);
    }
    HRESULT selectSingleNode(BSTR query, IXMLDOMNode** node) override
    {
        return node_ops::SelectSingleNode(LibNode(), query, node);
    }
    HRESULT get_parsed(VARIANT_BOOL* parsed) override
    {
        RETURN_HR_IF(E_INVALIDARG, parsed == nullptr);
        *parsed = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_namespaceURI(BSTR* uri) override { return node_ops::NamespaceUri(LibNode(), uri); }
    HRESULT get_prefix(BSTR* prefix) override { return node_ops::Prefix(LibNode(), prefix); }
    HRESULT get_baseName(BSTR* name) override { return node_ops::BaseName(LibNode(), name); }

    // Declared again although IDomNodeAccess has it: the base class depends on I, so the
    // unqualified LibNode() calls above would not find the inherited name when the template is
    // compiled.
    xmlNodePtr LibNode() override = 0;
};

}  // namespace msxml
