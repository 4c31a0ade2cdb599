// The control's class in the registry under a user type name, apart from the window headers.
#include <string>

#include "control/module/LumivexClassIds.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"

namespace translation_test {

namespace {

std::wstring ClassKey() { return L"CLSID\\" + GuidToString(CLSID_LumivexCtrl); }

}  // namespace

void RegisterClassName(const std::wstring& name)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void UnregisterClass() { RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str()); }

}  // namespace translation_test
