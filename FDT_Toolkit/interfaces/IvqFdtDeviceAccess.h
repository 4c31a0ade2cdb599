#pragma once
// One-parameter device requests; only an ok of TRUE counts as success.
#include "platform/com/Unknown.h"

struct IvqFdtDeviceAccess : IUnknown {
    LUMIVEX_INTERFACE_ID(0xA106927C, 0x0E08, 0x400B, 0x9F, 0x50, 0x7E, 0xBC, 0xCB, 0x5E, 0xC6, 0xA8);
    using BaseInterface = IUnknown;
    virtual HRESULT ReadFromDevice(VARIANT id, VARIANT_BOOL* ok) = 0;
    virtual HRESULT WriteToDevice(VARIANT id, VARIANT value, VARIANT_BOOL* ok) = 0;

protected:
    ~IvqFdtDeviceAccess() = default;
};
