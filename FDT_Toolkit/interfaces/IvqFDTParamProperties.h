#pragma once
// Named properties of one parameter of a display control ("description", "help", "help_<enumerator>").
#include "platform/com/Unknown.h"

struct IvqFDTParamProperties : IUnknown {
    LUMIVEX_INTERFACE_ID(0x1D6A09A4, 0xE9AF, 0x411C, 0xA8, 0x3D, 0xF4, 0xD4, 0x64, 0x19, 0xDE, 0x7D);
    using BaseInterface = IUnknown;
    virtual HRESULT SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value) = 0;

protected:
    ~IvqFDTParamProperties() = default;
};
