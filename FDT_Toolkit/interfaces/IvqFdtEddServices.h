#pragma once
// The DTM's services around the device description: values, validation, action lists, ranges,
// images, value objects and changed values.
#include "platform/com/Unknown.h"

struct IvqFdtEddServices : IUnknown {
    LUMIVEX_INTERFACE_ID(0x01F139A4, 0xB61A, 0x44A8, 0x8A, 0xAF, 0xAA, 0xDC, 0xF4, 0xA2, 0xBF, 0xFE);
    using BaseInterface = IUnknown;
    virtual HRESULT GetDisplayFlag(VARIANT_BOOL* flag) = 0;
    // status gets 0x4 for an invalid value.
    virtual HRESULT ValidateValue(BSTR invokeId, VARIANT id, VARIANT value, ULONG* status) = 0;
    // Runs an item's action list (codes 0x10009 to 0x10011) and answers when it has run.
    virtual HRESULT ExecuteActions(BSTR invokeId, VARIANT itemId, VARIANT actionCode) = 0;
    virtual HRESULT GetParamStatus(VARIANT id, BSTR invokeId, ULONG* status) = 0;
    virtual HRESULT GetValue(VARIANT id, BSTR invokeId, VARIANT* value) = 0;
    virtual HRESULT GetOnlineValue(VARIANT id, VARIANT* value) = 0;
    // xml is the text of a variable's parent element; id gets its value object.
    virtual HRESULT GetValueObject(BSTR xml, ULONG* id) = 0;
    virtual HRESULT SetLocalValue(BSTR invokeId, VARIANT id, VARIANT value) = 0;
    // VT_ARRAY|VT_VARIANT of pairs: id, value, id, value, ...
    virtual HRESULT GetChangedValues(BSTR invokeId, VARIANT* list) = 0;
    // VT_I4 1 while an apply runs outside the online dialog, 0 when online editing ended.
    virtual HRESULT SetDialogState(BSTR invokeId, VARIANT state) = 0;
    // VT_EMPTY where there is nothing.
    virtual HRESULT GetValueRange(BSTR invokeId, VARIANT id, VARIANT* value, VARIANT* minimum, VARIANT* maximum,
                                  VARIANT* defaultValue) = 0;
    virtual HRESULT GetImagePath(BSTR invokeId, BSTR name, BSTR* path) = 0;
    // For an item id: VT_UI4 names the METHOD that belongs to the item.
    virtual HRESULT GetItemInfo(VARIANT itemId, VARIANT* answer) = 0;

protected:
    ~IvqFdtEddServices() = default;
};
