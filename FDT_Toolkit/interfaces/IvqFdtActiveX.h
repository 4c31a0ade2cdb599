#pragma once
// The user interface as its DTM reaches it: state, output, device-parameter errors, messages,
// start and end of the connection. Also what the worker thread calls through a marshalled pointer.
#include "platform/com/Unknown.h"

struct IvqFdtActiveX : IDispatch {
    LUMIVEX_INTERFACE_ID(0x0B31093C, 0xE554, 0x4CD8, 0x82, 0xB9, 0xB9, 0x6D, 0x3A, 0x7E, 0x2F, 0x7F);
    using BaseInterface = IDispatch;
    virtual HRESULT SetDTMState(LONG state) = 0;
    virtual HRESULT SetOutputString(BSTR text) = 0;
    virtual HRESULT ErrorDevParResponse(VARIANT index, BSTR text, VARIANT data) = 0;
    virtual HRESULT ActiveXMessage(VARIANT id, VARIANT data) = 0;
    virtual HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) = 0;
    virtual HRESULT ActiveX_Release(VARIANT_BOOL* ok) = 0;

protected:
    ~IvqFdtActiveX() = default;
};

// Every program that knows the interface can hand it to another thread.
#include "IvqFdtActiveXProxy.h"
