/*
 * Maps the platform's integer names onto fixed-width types, so layouts and HRESULT tests do not
 * depend on the compiler's long, while message and pointer-sized names follow the pointer width.
 */
#pragma once
// Basic types of COM and OLE Automation with the platform's sizes (LONG is 32 bits, OLECHAR is wchar_t).
#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using LONG64 = std::int64_t;
using ULONG64 = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LCID = DWORD;
using WCHAR = wchar_t;
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using BSTR = OLECHAR*;
using VARIANT_BOOL = SHORT;
using DATE = double;
using VARTYPE = USHORT;
using DISPID = LONG;
using MEMBERID = DISPID;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using OLE_COLOR = DWORD;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// True is -1, all 16 bits set, so a C++ bool has to be mapped to these constants; a plain cast
// would give 1.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit count of 1/10000.
union CY {
    // Lo comes first, which lines the halves up with int64 on a little-endian machine.
    struct {
        ULONG Lo;
        LONG Hi;
    };
    // An amount of 1.5 is stored as 15000.
    LONGLONG int64;
};

// DECIMAL: 96-bit unsigned mantissa, a scale (0..28) and a sign byte (0x80 negative).
struct DECIMAL {
    USHORT wReserved;
    // Divides the mantissa by a power of ten: 12.5 is mantissa 125 with scale 1.
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};
constexpr BYTE DECIMAL_NEG = 0x80;

// Only the sign bit decides, so S_FALSE (1) counts as success.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
