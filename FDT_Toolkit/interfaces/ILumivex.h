#pragma once
// The control's own dual interface: the menu document, and the page events of window.external.
#include "platform/com/Unknown.h"

constexpr DISPID DISPID_LUMIVEX_SETDISPLAY = 1;
constexpr DISPID DISPID_LUMIVEX_CALLEVENTHANDLER = 2;

struct ILumivex : IDispatch {
    LUMIVEX_INTERFACE_ID(0x86F15CF0, 0xD3A0, 0x4C5A, 0xAD, 0xF2, 0x2C, 0xF0, 0xBF, 0xF6, 0x2C, 0xE8);
    using BaseInterface = IDispatch;
    virtual HRESULT SetDisplay(BSTR bsDisplayString) = 0;
    virtual HRESULT CallEventHandler(LONG lID, BSTR bsEvent) = 0;

protected:
    ~ILumivex() = default;
};
