#pragma once
// Adds the numeric forms of the device-parameter error and the message; the toolkit's further
// operations of the same table are virtual operations of its classes, not COM methods.
#include "IvqFdtActiveX.h"

struct IvqFdtActiveX2 : IvqFdtActiveX {
    LUMIVEX_INTERFACE_ID(0xF7F4B134, 0xF4B6, 0x448D, 0xB6, 0xC8, 0xDF, 0xC6, 0x18, 0x3E, 0xEB, 0x49);
    using BaseInterface = IvqFdtActiveX;
    using IvqFdtActiveX::ActiveXMessage;
    using IvqFdtActiveX::ErrorDevParResponse;
    virtual HRESULT ErrorDevParResponse(ULONG index, BSTR text, VARIANT data) = 0;
    virtual HRESULT ActiveXMessage(ULONG id, VARIANT data) = 0;

protected:
    ~IvqFdtActiveX2() = default;
};
