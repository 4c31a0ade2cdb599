#pragma once
// An attribute node (its parentNode is null, as the DOM has it).
#include "DomNodeBase.h"
#include "NodeWrapperLink.h"

namespace msxml {

class DomAttribute : public DomNodeBase<IXMLDOMAttribute> {
public:
    explicit DomAttribute(xmlNodePtr node) : m_link(this, node) {}
    xmlNodePtr LibNode() override { return m_link.Node(); }

    HRESULT get_name(BSTR* name) override { return get_nodeName(name); }
    HRESULT get_value(VARIANT* value) override { return get_nodeValue(value); }
    HRESULT put_value(VARIANT value) override { return put_nodeValue(value); }

private:
    NodeWrapperLink m_link;
};

}  // namespace msxml
