#pragma once
// The DTM's data set: the held DTM object of the toolkit is kept as this interface.
#include "platform/com/Unknown.h"

struct IvqFdtDataSet : IUnknown {
    LUMIVEX_INTERFACE_ID(0x9145A095, 0xB2C9, 0x4505, 0xBB, 0xC4, 0x2C, 0x4E, 0x43, 0x1F, 0x08, 0x05);
    using BaseInterface = IUnknown;
    // S_OK is success, S_FALSE an error; the value arrives later as a message.
    virtual HRESULT ReadDeviceParameter(VARIANT id, VARIANT* result) = 0;
    virtual HRESULT WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT* result) = 0;
    virtual HRESULT DescribeParameter(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* valueType, VARIANT* minimum,
                                      VARIANT* maximum, VARIANT* defaultValue, VARIANT* status) = 0;
    virtual HRESULT GetValue(VARIANT id, VARIANT* value) = 0;
    virtual HRESULT SetValue(VARIANT id, VARIANT value) = 0;
    // A non-zero answer routes a store through IvqFdtValueCheck::StoreValue.
    virtual HRESULT UsesValueCheck(VARIANT id, VARIANT* answer) = 0;

protected:
    ~IvqFdtDataSet() = default;
};
