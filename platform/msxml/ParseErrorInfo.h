#pragma once
// What a failed load reports: code, position and reason (code 0 when the last load succeeded).
#include <string>

#include "platform/com/ComTypes.h"

namespace msxml {

struct ParseErrorInfo {
    HRESULT code = 0;
    LONG line = 0;
    LONG linePosition = 0;
    LONG filePosition = 0;
    std::wstring reason;
    std::wstring sourceText;

    bool Failed() const { return code != 0; }
};

}  // namespace msxml
