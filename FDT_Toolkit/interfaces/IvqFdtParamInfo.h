#pragma once
// Parameter information by kind; the kind travels as VT_I4, the parameter id as VT_UI4.
#include "platform/com/Unknown.h"

constexpr LONG VQFDT_INFO_HANDLING = 0x1;
constexpr LONG LUMIVEX_INFO_INVALID_VALUE_NAME = 0x4;  // first text of the invalid-value message
constexpr LONG VQFDT_INFO_VALUE_TYPE = 0x10;
constexpr LONG VQFDT_INFO_STORED_VALUE = 0x80;
constexpr LONG VQFDT_INFO_HELP = 0x8000;
constexpr LONG VQFDT_INFO_ENUM_LIST = 0x10000;
constexpr LONG VQFDT_INFO_ENUM_KIND = 0x20000;
constexpr LONG VQFDT_INFO_UNIT = 0x40000;
constexpr LONG LUMIVEX_INFO_INVALID_VALUE_DETAIL = 0x100000;  // second text, in the parentheses
constexpr LONG VQFDT_INFO_ONLINE_VALUE = 0x200000;

// Enumeration kinds answered for VQFDT_INFO_ENUM_KIND.
constexpr LONG VQFDT_ENUM_KIND_NONE = 0;
constexpr LONG VQFDT_ENUM_KIND_ENUMERATION = 1;
constexpr LONG VQFDT_ENUM_KIND_BIT_ENUMERATION = 2;

struct IvqFdtParamInfo : IUnknown {
    LUMIVEX_INTERFACE_ID(0x19397553, 0xD0D7, 0x4FFD, 0x83, 0x97, 0x4D, 0x05, 0x4B, 0xD9, 0xB8, 0x28);
    using BaseInterface = IUnknown;
    virtual HRESULT GetInfo(VARIANT id, VARIANT kind, VARIANT* answer) = 0;
    virtual HRESULT SetInfo(VARIANT id, VARIANT kind, VARIANT value) = 0;

protected:
    ~IvqFdtParamInfo() = default;
};
