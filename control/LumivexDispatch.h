#pragma once
// Late-bound calls of ILumivex (the page's window.external among them): its own IDispatch, which knows
// only ILumivex's two methods by the type library's dispatch ids and names.
#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "platform/com/DispatchCall.h"

class CLumivexDispatch : public ILumivex {
public:
    static constexpr DispatchName kNames[] = {
        {DISPID_LUMIVEX_SETDISPLAY, L"SetDisplay"},
        {DISPID_LUMIVEX_CALLEVENTHANDLER, L"CallEventHandler"},
    };

    HRESULT GetTypeInfoCount(UINT* count) final
    {
        RETURN_HR_IF(E_POINTER, count == nullptr);
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) final
    {
        RETURN_HR_IF(E_POINTER, info == nullptr);
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) final
    {
        return DispatchIdsOfNames(kNames, riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argumentError) final
    {
        RETURN_IF_FAILED(CheckMethodCall(riid, flags, params, result));
        switch (id) {
        case DISPID_LUMIVEX_SETDISPLAY: {
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            CComVariant text;
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_BSTR, &text, argumentError));
            return SetDisplay(text.bstrVal);
        }
        case DISPID_LUMIVEX_CALLEVENTHANDLER: {
            RETURN_IF_FAILED(CheckArgumentCount(params, 2));
            CComVariant elementId;
            CComVariant eventName;
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_I4, &elementId, argumentError));
            RETURN_IF_FAILED(DispatchArgument(params, 1, VT_BSTR, &eventName, argumentError));
            return CallEventHandler(elementId.lVal, eventName.bstrVal);
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

protected:
    ~CLumivexDispatch() = default;
};
