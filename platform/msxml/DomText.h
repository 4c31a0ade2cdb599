/*
 * Serves character data through IXMLDOMText by forwarding data to the text accessors, so both
 * names read and write the same string.
 */
#pragma once
// Text, CDATA section, comment and processing-instruction nodes.
#include "DomNodeBase.h"
#include "NodeWrapperLink.h"

namespace msxml {

class DomText : public DomNodeBase<IXMLDOMText> {
public:
    explicit DomText(xmlNodePtr node) : m_link(this, node) {}
    xmlNodePtr LibNode() override { return m_link.Node(); }

    HRESULT get_data(BSTR* data) override { return get_text(data); }
    HRESULT put_data(BSTR data) override { return put_text(data); }
    HRESULT get_length(LONG* length) override;

private:
    // Tree edits reach this link through LinkOf and rebind it when the node moves to another
    // document.
    NodeWrapperLink m_link;
};

}  // namespace msxml
