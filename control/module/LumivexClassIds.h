#pragma once
// Identity of the module's class and type library, and the names its registration writes. The same
// ids stand in the type library's text (resources/typelib).
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_LumivexCtrl = {0x87936CFF, 0xD160, 0x4FF3, {0xA3, 0x1D, 0x7A, 0x91, 0xB4, 0xB8, 0xC4, 0x0C}};
inline constexpr GUID LIBID_VarnhelLumivexLib = {0xF842F0BE, 0x0FE5, 0x42A8, {0x84, 0x51, 0x12, 0x4F, 0x81, 0x1C, 0x5D, 0x63}};
// Declared in the type library for the DTM, which implements and registers them.
inline constexpr IID IID_ILumivexDTM = {0x2C998816, 0x3EDD, 0x4F2A, {0x87, 0xF8, 0x31, 0xA6, 0x4D, 0x50, 0x51, 0xC5}};
inline constexpr CLSID CLSID_LumivexDTM = {0x03779DEF, 0x5AF9, 0x4C41, {0xAE, 0x15, 0x42, 0x88, 0x42, 0x76, 0x99, 0x8B}};

inline constexpr const wchar_t* LUMIVEX_PROGID = L"VarnhelLumivex.LumivexCtrl";
inline constexpr const wchar_t* LUMIVEX_CLASSNAME = L"VARNHEL Lumivex Ctrl";

// Module resources of the registration.
inline constexpr WORD LUMIVEX_RESOURCE_REGISTRY_SCRIPT = 104;
inline constexpr WORD LUMIVEX_RESOURCE_TYPELIB = 1;
