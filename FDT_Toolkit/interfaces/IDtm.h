#pragma once
// The DTM as an FDT frame and its user interfaces see it; only the operations this system calls.
#include "platform/com/Unknown.h"

struct IDtm : IUnknown {
    LUMIVEX_INTERFACE_ID(0x77571826, 0x2763, 0x45EA, 0xB4, 0xF1, 0xB0, 0xBA, 0xCD, 0xDF, 0x0C, 0xB7);
    using BaseInterface = IUnknown;
    // operationPhase: an operation-phase document; functions: the DTM's functions document, which may
    // depend on the user's role and change over time.
    virtual HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) = 0;

protected:
    ~IDtm() = default;
};
