#pragma once
// The DTM judges and stores a value; a status with 0x4 means invalid.
#include "platform/com/Unknown.h"

struct IvqFdtValueCheck : IUnknown {
    LUMIVEX_INTERFACE_ID(0x9CA95784, 0xAB43, 0x4865, 0xA1, 0xEA, 0x47, 0x07, 0xE9, 0x50, 0x4E, 0xE9);
    using BaseInterface = IUnknown;
    virtual HRESULT CheckValue(VARIANT id, VARIANT value, ULONG* status) = 0;
    virtual HRESULT StoreValue(VARIANT id, VARIANT value, VARIANT* result) = 0;

protected:
    ~IvqFdtValueCheck() = default;
};
