/*
 * Reports a node's length in wide characters, not UTF-8 bytes: "é" counts one, not two.
 */
#include "DomText.h"

#include "LibxmlSupport.h"

namespace msxml {

HRESULT DomText::get_length(LONG* length)
{
    RETURN_HR_IF(E_INVALIDARG, length == nullptr);
    *length = static_cast<LONG>(Utf8ToWide(NodeText(LibNode())).size());
    return S_OK;
}

}  // namespace msxml
