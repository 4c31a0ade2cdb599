#include "OleRegistry.h"

#include <cstring>
#include <string>
#include <vector>

#include "Registry.h"
#include "platform/com/TaskMemory.h"

namespace {

// The default value of a key as text; false when the key or the text is missing.
bool ReadDefaultText(const std::wstring& keyPath, std::wstring* text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    bool read = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
    if (read) {
        std::vector<wchar_t> room(size / sizeof(wchar_t) + 1, L'\0');
        read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(room.data()), &size) ==
               ERROR_SUCCESS;
        if (read)
            *text = room.data();
    }
    RegCloseKey(key);
    return read;
}

}  // namespace

HRESULT OleRegGetUserType(REFCLSID clsid, DWORD form, wchar_t** userType)
{
    RETURN_HR_IF(E_INVALIDARG, userType == nullptr);
    *userType = nullptr;
    const std::wstring classKey = L"CLSID\\" + GuidToString(clsid);
    HKEY key = nullptr;
    RETURN_HR_IF(REGDB_E_CLASSNOTREG, RegOpenKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, &key) !=
                                          ERROR_SUCCESS);
    RegCloseKey(key);

    std::wstring name;
    bool found = false;
    if (form == USERCLASSTYPE_SHORT || form == USERCLASSTYPE_APPNAME)
        found = ReadDefaultText(classKey + L"\\AuxUserType\\" + std::to_wstring(form), &name);
    if (!found)
        found = ReadDefaultText(classKey, &name);
    RETURN_HR_IF(REGDB_E_READREGDB, !found);

    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((name.size() + 1) * sizeof(wchar_t)));
    RETURN_HR_IF(E_OUTOFMEMORY, copy == nullptr);
    std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    *userType = copy;
    return S_OK;
}
