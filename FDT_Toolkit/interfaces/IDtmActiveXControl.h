#pragma once
// How an FDT frame starts and ends the user interface of a DTM.
#include "IDtm.h"
#include "platform/com/Unknown.h"

struct IDtmActiveXControl : IUnknown {
    LUMIVEX_INTERFACE_ID(0x513D1399, 0xA492, 0x46C7, 0x8E, 0x79, 0xB8, 0xBF, 0x3F, 0x6D, 0xA3, 0x07);
    using BaseInterface = IUnknown;
    // invokeId: the frame's system tag of this user interface; functionCall: the function-call document
    // naming the function the user chose.
    virtual HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) = 0;
    // TRUE: every link to other components is released; FALSE: refused, the user interface stays usable.
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;

protected:
    ~IDtmActiveXControl() = default;
};
