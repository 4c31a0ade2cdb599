/*
 * Ties one libxml2 element to the COM object that stands for it: the link is built from both and
 * gives the node back through LibNode. The overrides add what an element has beyond a plain node,
 * chiefly its attributes.
 */
#pragma once
// An element node.
#include "DomNodeBase.h"
#include "NodeWrapperLink.h"

namespace msxml {

class DomElement : public DomNodeBase<IXMLDOMElement> {
public:
    explicit DomElement(xmlNodePtr node) : m_link(this, node) {}
    xmlNodePtr LibNode() override { return m_link.Node(); }

    HRESULT get_text(BSTR* text) override;
    HRESULT get_tagName(BSTR* name) override;
    HRESULT getAttribute(BSTR name, VARIANT* value) override;
    HRESULT setAttribute(BSTR name, VARIANT value) override;
    HRESULT removeAttribute(BSTR name) override;
    HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override;
    HRESULT removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) override;
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) override;
    // Neighbouring text nodes are not merged; the call changes nothing.
    HRESULT normalize() override { return E_NOTIMPL; }

private:
    NodeWrapperLink m_link;
};

}  // namespace msxml
