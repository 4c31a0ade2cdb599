#pragma once
// A display control that shows a group of parameters (page controls, the header control, dialog items).
#include "platform/com/Unknown.h"

struct IvqFdtDataSet;

// Property codes of SetProperty.
constexpr LONG VQFDT_PGD_SELECT = 1;           // VT_UI4 parameter id
constexpr LONG VQFDT_PGD_ONLINE = 3;           // online dialog
constexpr LONG VQFDT_PGD_ENABLE = 4;           // page enabled
constexpr LONG VQFDT_PGD_DTM_ONLINE = 5;       // DTM connected
constexpr LONG VQFDT_PGD_RANGE = 6;            // [VT_UI4 parameter id, VT_R4 lower, VT_R4 upper]
constexpr LONG VQFDT_PGD_APPLY = 7;
constexpr LONG VQFDT_PGD_DISPLAY_FLAG = 8;
constexpr LONG VQFDT_PGD_TAG = 9;
constexpr LONG VQFDT_PGD_MANUFACTURER = 10;
constexpr LONG VQFDT_PGD_DEVICE_TYPE = 11;
constexpr LONG VQFDT_PGD_DEVICE_PICTURE = 12;
constexpr LONG VQFDT_PGD_ITEM_INFO = 13;
constexpr LONG VQFDT_PGD_METHOD_RESULT = 14;

struct IvqFDTParamGroupDisplay : IUnknown {
    LUMIVEX_INTERFACE_ID(0x87EE2E85, 0x5B46, 0x4BE0, 0xAB, 0x3D, 0xFD, 0xFD, 0x4A, 0x32, 0xD8, 0x0B);
    using BaseInterface = IUnknown;
    virtual HRESULT Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok) = 0;
    virtual HRESULT AddParameter(ULONG parameterId, BSTR label, BSTR format, VARIANT_BOOL* ok) = 0;
    virtual HRESULT SetValue(ULONG parameterId, VARIANT value) = 0;
    virtual HRESULT SetStatus(ULONG parameterId, ULONG status) = 0;
    // The value as the control shows it.
    virtual HRESULT GetValue(ULONG parameterId, VARIANT* value) = 0;
    // eventSink is queried for IvqFDTParamGroupDisplayEvent.
    virtual HRESULT SetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok) = 0;
    virtual HRESULT SetProperty(LONG code, VARIANT value, VARIANT_BOOL* ok) = 0;

protected:
    ~IvqFDTParamGroupDisplay() = default;
};
