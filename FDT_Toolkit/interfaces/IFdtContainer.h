#pragma once
// The frame's container that a DTM user interface receives through SetContainer.
#include "platform/com/Unknown.h"

struct IFdtContainer : IUnknown {
    LUMIVEX_INTERFACE_ID(0xB22C6CB2, 0xBD31, 0x4D72, 0xB8, 0x7C, 0xDB, 0x61, 0xE2, 0x4D, 0xB1, 0x39);
    using BaseInterface = IUnknown;
    // The folder that holds the frame's XML schemas.
    virtual HRESULT GetXmlSchemaPath(BSTR* schemaPath) = 0;

protected:
    ~IFdtContainer() = default;
};
