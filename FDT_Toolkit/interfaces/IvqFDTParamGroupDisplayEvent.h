#pragma once
// The sink through which the maker's display controls report back to the user interface that hosts them.
#include "platform/com/Unknown.h"

// Event kinds; the control adds its own from 5 on.
constexpr LONG VQFDT_PGDE_SELECTION = 2;      // data: VT_UI4 parameter id
constexpr LONG VQFDT_PGDE_VALUE_CHANGED = 3;  // data: VT_UI4 parameter id
constexpr LONG VQFDT_PGDE_VALUE_ENTERED = 4;  // data: VT_ARRAY|VT_VARIANT [VT_UI4 parameter id, value]

struct IvqFDTParamGroupDisplayEvent : IUnknown {
    LUMIVEX_INTERFACE_ID(0xF29BF90F, 0x751B, 0x429A, 0x8F, 0xBB, 0xB3, 0xE3, 0x3D, 0x20, 0xAA, 0xB8);
    using BaseInterface = IUnknown;
    // controlId: the item id the control was given with SetItem.
    virtual HRESULT OnDisplayEvent(LONG controlId, LONG kind, VARIANT data) = 0;

protected:
    ~IvqFDTParamGroupDisplayEvent() = default;
};
