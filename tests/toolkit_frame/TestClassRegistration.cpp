// The registration of the translated test control's class, apart from the window headers.
#include <string>

#include "TestTranslatedClass.h"
#include "platform/registry/Registry.h"

namespace {

std::wstring ClassKey() { return L"CLSID\\" + GuidToString(kTestTranslatedClassId); }

}  // namespace

void RegisterTestTranslatedClass()
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const std::wstring name = kTestTranslatedUserType;
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void UnregisterTestTranslatedClass()
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, ClassKey().c_str());
}
