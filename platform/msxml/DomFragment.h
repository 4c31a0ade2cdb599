#pragma once
// A document fragment: a parentless holder whose children move together.
#include "DomNodeBase.h"
#include "NodeWrapperLink.h"

namespace msxml {

class DomFragment : public DomNodeBase<IXMLDOMNode> {
public:
    explicit DomFragment(xmlNodePtr node) : m_link(this, node) {}
    xmlNodePtr LibNode() override { return m_link.Node(); }

private:
    NodeWrapperLink m_link;
};

}  // namespace msxml
