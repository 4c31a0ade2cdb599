/*
 * Turns a late-bound call into a direct call of an ILumivex method: the dispatch id selects the
 * method, its arguments are counted and converted, and the method's own result is returned.
 */
#pragma once
// Late-bound calls of ILumivex (the page's window.external among them): its own IDispatch, which knows
// only ILumivex's two methods by the type library's dispatch ids and names.
#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "platform/com/DispatchCall.h"

class CLumivexDispatch : public CDualDispatch<ILumivex, CLumivexDispatch> {
public:
    static constexpr DispatchName kNames[] = {
        {DISPID_LUMIVEX_SETDISPLAY, L"SetDisplay"},
        {DISPID_LUMIVEX_CALLEVENTHANDLER, L"CallEventHandler"},
    };

private:
    // InvokeMethod is private, and the base class needs this friendship to call it.
    friend class CDualDispatch<ILumivex, CLumivexDispatch>;
    HRESULT InvokeMethod(DISPID id, DISPPARAMS* params, VARIANT*, UINT* argumentError)
    {
        switch (id) {
        case DISPID_LUMIVEX_SETDISPLAY: {
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            CComVariant text;
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_BSTR, &text, argumentError));
            // The variant owns the string and frees it on return, so SetDisplay has to copy any
            // text it keeps.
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
    // Protected, so an object cannot be deleted through this type, only destroyed as part of a
    // derived class.
    ~CLumivexDispatch() = default;
};
