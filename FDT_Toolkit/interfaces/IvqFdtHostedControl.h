#pragma once
// A hosted control that holds the DTM and can be told to let go of it.
#include "platform/com/Unknown.h"

struct IvqFdtHostedControl : IUnknown {
    LUMIVEX_INTERFACE_ID(0x7F8ED5A0, 0xECE7, 0x44A0, 0x8D, 0x70, 0xEC, 0x4D, 0x37, 0xA2, 0x73, 0xA8);
    using BaseInterface = IUnknown;
    virtual HRESULT ReleaseControl(VARIANT_BOOL* released) = 0;

protected:
    ~IvqFdtHostedControl() = default;
};
