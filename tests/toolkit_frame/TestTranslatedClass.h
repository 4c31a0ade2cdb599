#pragma once
// The class id of the translated test control and its registration (the class key with the user type name
// that keys the control's localisation texts), apart from the window headers.
#include "platform/com/Guid.h"

inline constexpr CLSID kTestTranslatedClassId = {0x5C1F7A20, 0x3B9E, 0x4D61, {0x9A, 0x0E, 0x4F, 0x21, 0x88, 0x7C, 0x13, 0x5D}};
inline constexpr const wchar_t* kTestTranslatedUserType = L"Test Translated Ctrl";

void RegisterTestTranslatedClass();
void UnregisterTestTranslatedClass();
