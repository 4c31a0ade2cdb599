#pragma once
// Ties one node object to its libxml2 node: the node's _private points back at the link, so a node has
// at most one object at a time (identity holds), and the object keeps the node's document alive.
#include <libxml/tree.h>

#include "MsXml.h"

namespace msxml {

class DomDocument;

class NodeWrapperLink {
public:
    NodeWrapperLink(IXMLDOMNode* wrapper, xmlNodePtr node);
    ~NodeWrapperLink();
    NodeWrapperLink(const NodeWrapperLink&) = delete;
    NodeWrapperLink& operator=(const NodeWrapperLink&) = delete;

    IXMLDOMNode* Wrapper() const { return m_wrapper; }
    xmlNodePtr Node() const { return m_node; }
    // The node moved into a tree of another document object.
    void Rebind(DomDocument* owner);

private:
    IXMLDOMNode* m_wrapper;
    xmlNodePtr m_node;
    CComPtr<IXMLDOMDocument2> m_ownerReference;
    DomDocument* m_owner;
};

// The link of a node that an object holds, else null.
NodeWrapperLink* LinkOf(xmlNodePtr node);
// The document object that owns a node (through the node's xmlDoc).
DomDocument* OwnerOf(xmlNodePtr node);
// True when an object holds the node or any node below it (attributes included).
bool SubtreeHasWrappers(xmlNodePtr root);

// The object of a node (made on first use): S_FALSE and null for a null node.
HRESULT WrapNode(xmlNodePtr node, IXMLDOMNode** out);
template <class I>
HRESULT WrapNodeAs(xmlNodePtr node, I** out)
{
    RETURN_HR_IF(E_INVALIDARG, out == nullptr);
    *out = nullptr;
    CComPtr<IXMLDOMNode> wrapper;
    HRESULT hr = WrapNode(node, &wrapper);
    if (hr != S_OK)
        return hr;
    return wrapper->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out));
}

}  // namespace msxml
