/*
 * Walks the element's libxml2 property list on each call instead of keeping a copy, so an
 * attribute set or removed elsewhere shows at the next call. Lookups by qualified name go through
 * node_ops::FindAttribute and those by base name and namespace through QualifiedItem; both kinds
 * of removal meet in RemoveFound. An attribute that isn't found is S_FALSE, not an error. The
 * position of nextNode is the only member that changes after construction.
 */
#include "DomNamedNodeMap.h"

#include "DomNodeAccess.h"
#include "DomNodeOperations.h"
#include "LibxmlSupport.h"
#include "NodeWrapperLink.h"

namespace msxml {

HRESULT DomNamedNodeMap::getNamedItem(BSTR name, IXMLDOMNode** item)
{
    RETURN_HR_IF(E_INVALIDARG, item == nullptr);
    *item = nullptr;
    xmlAttrPtr found = node_ops::FindAttribute(m_node, Utf8(name));
    if (found == nullptr)
        return S_FALSE;
    return WrapNode(reinterpret_cast<xmlNodePtr>(found), item);
}

HRESULT DomNamedNodeMap::setNamedItem(IXMLDOMNode* item, IXMLDOMNode** replaced)
{
    if (replaced)
        *replaced = nullptr;
    xmlNodePtr node = LibNodeOf(item);
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || node->type != XML_ATTRIBUTE_NODE);
    CComPtr<IXMLDOMNode> old;
    RETURN_IF_FAILED(node_ops::SetAttributeNode(m_node, reinterpret_cast<xmlAttrPtr>(node), &old));
    if (replaced)
        *replaced = old.Detach();
    return S_OK;
}

HRESULT DomNamedNodeMap::RemoveFound(xmlAttrPtr found, IXMLDOMNode** removed)
{
    if (removed)
        *removed = nullptr;
    if (found == nullptr)
        return S_FALSE;
    CComPtr<IXMLDOMNode> old;
    RETURN_IF_FAILED(node_ops::RemoveAttributeNode(m_node, found, &old));
    if (removed)
        *removed = old.Detach();
    return S_OK;
}

HRESULT DomNamedNodeMap::removeNamedItem(BSTR name, IXMLDOMNode** removed)
{
    return RemoveFound(node_ops::FindAttribute(m_node, Utf8(name)), removed);
}

HRESULT DomNamedNodeMap::get_item(LONG index, IXMLDOMNode** item)
{
    RETURN_HR_IF(E_INVALIDARG, item == nullptr);
    *item = nullptr;
    LONG position = 0;
    // A negative index, or one past the last attribute, equals no position and so ends in S_FALSE.
    for (xmlAttrPtr attribute = m_node->properties; attribute; attribute = attribute->next, ++position) {
        if (position == index)
            return WrapNode(reinterpret_cast<xmlNodePtr>(attribute), item);
    }
    return S_FALSE;
}

HRESULT DomNamedNodeMap::get_length(LONG* length)
{
    RETURN_HR_IF(E_INVALIDARG, length == nullptr);
    *length = 0;
    for (xmlAttrPtr attribute = m_node->properties; attribute; attribute = attribute->next)
        ++*length;
    return S_OK;
}

// Compares by namespace URI, whatever the prefix. An attribute without a namespace counts as
// having the empty URI: p:x bound to urn:a is found by "x" with "urn:a", but not by "x" with an
// empty URI.
xmlAttrPtr DomNamedNodeMap::QualifiedItem(BSTR baseName, BSTR namespaceURI) const
{
    std::string name = Utf8(baseName);
    std::string uri = Utf8(namespaceURI);
    for (xmlAttrPtr attribute = m_node->properties; attribute; attribute = attribute->next) {
        std::string_view attributeUri = attribute->ns ? Utf8View(attribute->ns->href) : std::string_view();
        if (Utf8View(attribute->name) == name && attributeUri == uri)
            return attribute;
    }
    return nullptr;
}

HRESULT DomNamedNodeMap::getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item)
{
    RETURN_HR_IF(E_INVALIDARG, item == nullptr);
    *item = nullptr;
    xmlAttrPtr found = QualifiedItem(baseName, namespaceURI);
    if (found == nullptr)
        return S_FALSE;
    return WrapNode(reinterpret_cast<xmlNodePtr>(found), item);
}

HRESULT DomNamedNodeMap::removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** removed)
{
    return RemoveFound(QualifiedItem(baseName, namespaceURI), removed);
}

HRESULT DomNamedNodeMap::nextNode(IXMLDOMNode** item)
{
    RETURN_HR_IF(E_INVALIDARG, item == nullptr);
    HRESULT hr = get_item(m_next, item);
    // Moves on only after a hit, so calls at the end keep giving S_FALSE. The position is an index
    // into the live list, not a remembered node.
    if (hr == S_OK)
        ++m_next;
    return hr;
}

HRESULT DomNamedNodeMap::reset()
{
    m_next = 0;
    return S_OK;
}

}  // namespace msxml
