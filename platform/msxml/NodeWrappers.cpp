/*
 * Gives a libxml2 node its COM object. WrapNode returns the object already linked to the node, if
 * any, and otherwise chooses a class by node type and has MakeWrapper create it. The caller
 * receives a reference of its own in either case.
 */
#include "DomAttribute.h"
#include "DomDocument.h"
#include "DomElement.h"
#include "DomFragment.h"
#include "DomText.h"
#include "NodeWrapperLink.h"

namespace msxml {

namespace {

template <class T>
HRESULT MakeWrapper(xmlNodePtr node, IXMLDOMNode** out)
{
    CComPtr<T> wrapper = MakeComObject<T>(node);
    RETURN_HR_IF(E_OUTOFMEMORY, !wrapper);
    return wrapper->QueryInterface(out);
}

}  // namespace

HRESULT WrapNode(xmlNodePtr node, IXMLDOMNode** out)
{
    RETURN_HR_IF(E_INVALIDARG, out == nullptr);
    *out = nullptr;
    if (node == nullptr)
        return S_FALSE;
    // A document's _private holds the DomDocument itself rather than a link, and LinkOf answers
    // null for documents, so they are handled first.
    if (node->type == XML_DOCUMENT_NODE) {
        auto* document = static_cast<DomDocument*>(node->_private);
        RETURN_HR_IF(E_FAIL, document == nullptr);
        return document->QueryInterface(out);
    }
    if (NodeWrapperLink* link = LinkOf(node)) {
        *out = link->Wrapper();
        (*out)->AddRef();
        return S_OK;
    }
    // A new object needs a document object as owner, so nodes of a bare xmlDoc are refused.
    RETURN_HR_IF(E_FAIL, OwnerOf(node) == nullptr);
    switch (node->type) {
    case XML_ELEMENT_NODE:
        return MakeWrapper<DomElement>(node, out);
    case XML_ATTRIBUTE_NODE:
        return MakeWrapper<DomAttribute>(node, out);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return MakeWrapper<DomText>(node, out);
    case XML_DOCUMENT_FRAG_NODE:
        return MakeWrapper<DomFragment>(node, out);
    default:
        return E_FAIL;
    }
}

}  // namespace msxml
