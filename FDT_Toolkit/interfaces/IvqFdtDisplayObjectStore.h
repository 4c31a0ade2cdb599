#pragma once
// The DTM's store of display-object lists: named records of keys, values and parameter references.
// Names and parents are VT_BSTR (a parent may be VT_EMPTY); keys, values and references are
// VT_ARRAY|VT_VARIANT, owned by the caller. Every call reports success in its final ok.
#include "platform/com/Unknown.h"

struct IvqFdtDisplayObjectStore : IUnknown {
    LUMIVEX_INTERFACE_ID(0xD250AF76, 0x9F95, 0x4157, 0xA4, 0xCB, 0xED, 0x8E, 0x37, 0x99, 0x8C, 0x2E);
    using BaseInterface = IUnknown;
    virtual HRESULT Register(VARIANT name, VARIANT parent, VARIANT keys, VARIANT values, VARIANT_BOOL* ok) = 0;
    virtual HRESULT Remove(VARIANT name, VARIANT_BOOL* ok) = 0;
    virtual HRESULT Exists(VARIANT name, VARIANT_BOOL* exists, VARIANT_BOOL* ok) = 0;
    virtual HRESULT SetParameters(VARIANT name, VARIANT references, VARIANT_BOOL* ok) = 0;
    virtual HRESULT AddProperties(VARIANT name, VARIANT keys, VARIANT values, VARIANT_BOOL* ok) = 0;
    virtual HRESULT DeferMember(VARIANT objectName, VARIANT memberName, VARIANT_BOOL* ok) = 0;

protected:
    ~IvqFdtDisplayObjectStore() = default;
};
