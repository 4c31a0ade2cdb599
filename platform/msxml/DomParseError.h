#pragma once
// The parse error object: a snapshot of the document's last load outcome.
#include "ComObjectWithoutTypeInfo.h"
#include "MsXml.h"
#include "ParseErrorInfo.h"

namespace msxml {

class DomParseError : public ComObjectWithoutTypeInfo<IXMLDOMParseError> {
public:
    explicit DomParseError(ParseErrorInfo info) : m_info(std::move(info)) {}

    HRESULT get_errorCode(LONG* code) override;
    HRESULT get_url(BSTR* url) override;
    HRESULT get_reason(BSTR* reason) override;
    HRESULT get_srcText(BSTR* text) override;
    HRESULT get_line(LONG* line) override;
    HRESULT get_linepos(LONG* position) override;
    HRESULT get_filepos(LONG* position) override;

private:
    ParseErrorInfo m_info;
};

}  // namespace msxml
