#include "NodeWrapperLink.h"

#include "DomDocument.h"
#include "LibxmlSupport.h"

namespace msxml {

NodeWrapperLink::NodeWrapperLink(IXMLDOMNode* wrapper, xmlNodePtr node)
    : m_wrapper(wrapper), m_node(node), m_owner(OwnerOf(node))
{
    m_ownerReference = m_owner;
    m_node->_private = this;
}

NodeWrapperLink::~NodeWrapperLink()
{
    m_node->_private = nullptr;
    // The reference keeps the owner alive while it decides whether the node can go.
    CComPtr<IXMLDOMDocument2> owner = std::move(m_ownerReference);
    if (m_owner)
        m_owner->NodeReleased(m_node);
}

void NodeWrapperLink::Rebind(DomDocument* owner)
{
    m_owner = owner;
    m_ownerReference = owner;
}

NodeWrapperLink* LinkOf(xmlNodePtr node)
{
    if (node == nullptr || node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE)
        return nullptr;
    return static_cast<NodeWrapperLink*>(node->_private);
}

DomDocument* OwnerOf(xmlNodePtr node)
{
    if (node == nullptr || node->doc == nullptr)
        return nullptr;
    return static_cast<DomDocument*>(node->doc->_private);
}

bool SubtreeHasWrappers(xmlNodePtr root)
{
    // Stops at the first held node: releasing the objects of a large detached tree one by one would
    // otherwise walk the whole tree each time.
    return AnyNodeInSubtree(root, [](xmlNodePtr node) { return LinkOf(node) != nullptr; });
}

}  // namespace msxml
