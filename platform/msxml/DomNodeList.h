#pragma once
// A node list: the nodes a query or a child walk found, held when the list was made.
#include <vector>

#include "ComObjectWithoutTypeInfo.h"
#include "MsXml.h"

namespace msxml {

class DomNodeList : public ComObjectWithoutTypeInfo<IXMLDOMNodeList> {
public:
    explicit DomNodeList(std::vector<CComPtr<IXMLDOMNode>> nodes) : m_nodes(std::move(nodes)) {}

    HRESULT get_item(LONG index, IXMLDOMNode** node) override;
    HRESULT get_length(LONG* length) override;
    HRESULT nextNode(IXMLDOMNode** node) override;
    HRESULT reset() override;

private:
    std::vector<CComPtr<IXMLDOMNode>> m_nodes;
    size_t m_next = 0;
};

}  // namespace msxml
