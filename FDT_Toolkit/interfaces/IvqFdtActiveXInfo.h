#pragma once
// Information the DTM asks of its user interface, and the frame's container with the schema folder.
#include "platform/com/Unknown.h"

// Kinds of GetActiveXInformation.
constexpr LONG VQFDT_AXINFO_FUNCTION_CALL = 0x1;  // BSTR: the function-call document given to Init
constexpr LONG VQFDT_AXINFO_PARAM_IDS = 0x10;     // VT_ARRAY|VT_UI4: every parameter id of the map
constexpr LONG VQFDT_AXINFO_CYCLIC_LIST = 0x20;   // packed records {parameter id, cycle time in ms}

struct IvqFdtActiveXInfo : IDispatch {
    LUMIVEX_INTERFACE_ID(0x364A1270, 0x7727, 0x421E, 0x8B, 0x94, 0xAC, 0xE1, 0x5E, 0x4E, 0xE6, 0xED);
    using BaseInterface = IDispatch;
    virtual HRESULT GetActiveXInformation(VARIANT kind, VARIANT* information) = 0;
    virtual HRESULT SetActiveXInformation(VARIANT kind, VARIANT value) = 0;
    virtual HRESULT SetContainer(IUnknown* container) = 0;

protected:
    ~IvqFdtActiveXInfo() = default;
};
