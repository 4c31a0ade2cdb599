#pragma once
// The older registration of a user interface with its DTM, the close request and the DTM's message box.
#include "platform/com/Unknown.h"

struct IvqFdtActiveXRegistration : IUnknown {
    LUMIVEX_INTERFACE_ID(0xB6037567, 0x7CCF, 0x47BE, 0xA4, 0x7A, 0xE7, 0xFC, 0x7B, 0x22, 0x2F, 0xD9);
    using BaseInterface = IUnknown;
    // A NULL control unregisters the invoke id.
    virtual HRESULT Register(BSTR invokeId, IUnknown* control) = 0;
    virtual HRESULT RequestClose(BSTR invokeId, VARIANT_BOOL* accepted) = 0;
    // style is VT_UI4 (MB_... bits); the answer is a Windows button id (IDYES, IDNO, IDCANCEL, ...).
    virtual HRESULT MessageBox(BSTR text, BSTR caption, VARIANT style, LONG* answer) = 0;

protected:
    ~IvqFdtActiveXRegistration() = default;
};
