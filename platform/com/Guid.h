#pragma once
// GUID, IID and CLSID; identities are compared by value.
#include <cstring>
#include <functional>
#include <string>

#include "ComTypes.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
inline bool operator<(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry writes class ids.
std::wstring GuidToString(REFGUID guid);
// Reads the braced form (braces optional); false when the text is not a GUID.
bool GuidFromString(const std::wstring& text, GUID* guid);

// Each interface names its IID through __uuidof(I), which reads I::IID_Self.
template <class I>
inline const IID& InterfaceIdOf() { return I::IID_Self; }
#define __uuidof(I) InterfaceIdOf<I>()

// Declares the interface id inside an interface: LUMIVEX_INTERFACE_ID(0x..., 0x..., 0x..., 0x.., ...).
#define LUMIVEX_INTERFACE_ID(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    static constexpr IID IID_Self = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}
