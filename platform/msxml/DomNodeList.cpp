/*
 * Serves a fixed set of node objects by index or in sequence; later tree changes don't alter the
 * set. get_item leaves the position of nextNode alone, and an index outside the list is S_FALSE
 * with a null result.
 */
#include "DomNodeList.h"

namespace msxml {

HRESULT DomNodeList::get_item(LONG index, IXMLDOMNode** node)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    *node = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size())
        return S_FALSE;
    return m_nodes[static_cast<size_t>(index)].CopyTo(node);
}

HRESULT DomNodeList::get_length(LONG* length)
{
    RETURN_HR_IF(E_INVALIDARG, length == nullptr);
    *length = static_cast<LONG>(m_nodes.size());
    return S_OK;
}

HRESULT DomNodeList::nextNode(IXMLDOMNode** node)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    *node = nullptr;
    if (m_next >= m_nodes.size())
        return S_FALSE;
    return m_nodes[m_next++].CopyTo(node);
}

HRESULT DomNodeList::reset()
{
    m_next = 0;
    return S_OK;
}

}  // namespace msxml
