/*
 * Answers queries about a load from the ParseErrorInfo held since construction, so a later load
 * does not change the answers. A null out pointer is refused before anything is written, and the
 * string getters clear their output first, which leaves null on an early return.
 */
#include "DomParseError.h"

#include "LibxmlSupport.h"

namespace msxml {

// S_FALSE still passes SUCCEEDED, so a caller must compare with S_OK or read the code to detect a
// failed load.
HRESULT DomParseError::get_errorCode(LONG* code)
{
    RETURN_HR_IF(E_INVALIDARG, code == nullptr);
    *code = m_info.code;
    return m_info.Failed() ? S_OK : S_FALSE;
}

HRESULT DomParseError::get_url(BSTR* url)
{
    RETURN_HR_IF(E_INVALIDARG, url == nullptr);
    *url = nullptr;
    return S_FALSE;
}

HRESULT DomParseError::get_reason(BSTR* reason)
{
    RETURN_HR_IF(E_INVALIDARG, reason == nullptr);
    *reason = nullptr;
    if (!m_info.Failed())
        return S_FALSE;
    return NewBstr(std::wstring_view(m_info.reason), reason);
}

HRESULT DomParseError::get_srcText(BSTR* text)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr);
    *text = nullptr;
    if (!m_info.Failed())
        return S_FALSE;
    return NewBstr(std::wstring_view(m_info.sourceText), text);
}

// Unlike get_errorCode, the position getters return S_OK even when the load did not fail.
HRESULT DomParseError::get_line(LONG* line)
{
    RETURN_HR_IF(E_INVALIDARG, line == nullptr);
    *line = m_info.line;
    return S_OK;
}

HRESULT DomParseError::get_linepos(LONG* position)
{
    RETURN_HR_IF(E_INVALIDARG, position == nullptr);
    *position = m_info.linePosition;
    return S_OK;
}

HRESULT DomParseError::get_filepos(LONG* position)
{
    RETURN_HR_IF(E_INVALIDARG, position == nullptr);
    *position = m_info.filePosition;
    return S_OK;
}

}  // namespace msxml
