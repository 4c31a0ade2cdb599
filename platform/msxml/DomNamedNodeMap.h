#pragma once
// The attributes of one element, read live from the element.
#include <libxml/tree.h>

#include "ComObjectWithoutTypeInfo.h"
#include "MsXml.h"

namespace msxml {

class DomNamedNodeMap : public ComObjectWithoutTypeInfo<IXMLDOMNamedNodeMap> {
public:
    DomNamedNodeMap(CComPtr<IXMLDOMNode> element, xmlNodePtr node) : m_element(std::move(element)), m_node(node) {}

    HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) override;
    HRESULT setNamedItem(IXMLDOMNode* item, IXMLDOMNode** replaced) override;
    HRESULT removeNamedItem(BSTR name, IXMLDOMNode** removed) override;
    HRESULT get_item(LONG index, IXMLDOMNode** item) override;
    HRESULT get_length(LONG* length) override;
    HRESULT getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) override;
    HRESULT removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** removed) override;
    HRESULT nextNode(IXMLDOMNode** item) override;
    HRESULT reset() override;

private:
    xmlAttrPtr QualifiedItem(BSTR baseName, BSTR namespaceURI) const;
    // Takes a found attribute (S_FALSE for none) off the element and hands it out.
    HRESULT RemoveFound(xmlAttrPtr found, IXMLDOMNode** removed);

    CComPtr<IXMLDOMNode> m_element;  // keeps the element (and its document) alive
    xmlNodePtr m_node;
    LONG m_next = 0;
};

}  // namespace msxml
