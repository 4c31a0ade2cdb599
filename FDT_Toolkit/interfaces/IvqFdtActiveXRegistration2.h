#pragma once
// The preferred registration; a DTM that offers it is told when Init has finished (message 4).
#include "platform/com/Unknown.h"

struct IvqFdtActiveXRegistration2 : IUnknown {
    LUMIVEX_INTERFACE_ID(0x2627D1F3, 0xF0EC, 0x4E3C, 0x85, 0x4E, 0xC5, 0x06, 0x3D, 0x9A, 0xE9, 0xDC);
    using BaseInterface = IUnknown;
    virtual HRESULT Register(BSTR invokeId, IUnknown* control, LONG flags) = 0;
    virtual HRESULT Unregister(BSTR invokeId) = 0;

protected:
    ~IvqFdtActiveXRegistration2() = default;
};
