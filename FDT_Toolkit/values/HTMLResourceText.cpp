/*
 * Finds, loads and locks an RT_HTML resource, measures its text within the resource's size and
 * hands the caller a new BSTR converted from UTF-8.
 */
#include "HTMLResourceText.h"

#include <cstring>
#include <string_view>

HRESULT GetHTMLResourceText(UINT id, BSTR* text, HMODULE module)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    HRSRC resource = FindResource(module, MAKEINTRESOURCE(static_cast<WORD>(id)), RT_HTML);
    // MAKEINTRESOURCE gets only the low 16 bits, so 0x10001 would find resource 1; such ids are
    // refused here.
    RETURN_HR_IF(E_FAIL, resource == nullptr || id > 0xFFFF);
    HGLOBAL loaded = LoadResource(module, resource);
    RETURN_HR_IF(E_FAIL, loaded == nullptr);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    RETURN_HR_IF(E_FAIL, bytes == nullptr);
    // The resource ends at its size: nothing after it may be read looking for a terminator.
    size_t size = SizeofResource(module, resource);
    size_t length = strnlen(bytes, size);
    RETURN_HR_IF(E_FAIL, length == 0);
    CComBSTR converted(std::wstring_view(Utf8ToWide(std::string_view(bytes, length))));
    RETURN_HR_IF(E_OUTOFMEMORY, !converted);
    *text = converted.Detach();
    return S_OK;
}
