#include "FDT_Toolkit/include/VqFdtResourceNames.h"

bool IsNameInsideResourceFolder(std::wstring_view name)
{
    if (name.empty() || name.front() == L'/' || name.front() == L'\\')
        return false;
    // A drive ("C:\x", "C:x") or a stream name leaves the folder as surely as an absolute path.
    if (name.find(L':') != std::wstring_view::npos || name.find(L'\0') != std::wstring_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of(L"/\\", start);
        const std::wstring_view step = name.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
        if (step == L"..")
            return false;
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return true;
}
