#pragma once
// Numbered messages from the user interface to its DTM (ids in DtmMessageIds.h).
#include "platform/com/Unknown.h"

struct IvqFdtDtmMessage : IUnknown {
    LUMIVEX_INTERFACE_ID(0xF48BF197, 0x9232, 0x4663, 0x88, 0x82, 0x7C, 0x8B, 0xE6, 0x65, 0x2C, 0x56);
    using BaseInterface = IUnknown;
    // The id arrives as VT_UI4 or VT_I4, depending on the sender.
    virtual HRESULT Message(VARIANT id, VARIANT data) = 0;

protected:
    ~IvqFdtDtmMessage() = default;
};
