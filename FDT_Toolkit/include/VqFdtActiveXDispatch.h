/*
 * Turns a late-bound call, which is a dispatch id with a block of VARIANT arguments, into a typed
 * call of the matching virtual operation. The shim holds the name table and the id switch, while
 * the operations come from the class derived from it, CvqFDT_BaseActiveXImpl. The DISPID constants
 * tie the table to the switch, so an operation needs a constant, a name and a case that agree.
 */
#pragma once
// Late-bound calls of IvqFdtActiveX and IvqFdtActiveX2: the shim through which the toolkit answers
// IDispatch for these interfaces alone and calls their operations. Each dual interface has a shim of its
// own (VqFdtActiveXInfoDispatch.h, control/LumivexDispatch.h), so a call on one never reaches another's
// operations; the dispatch ids are listed beside the type library (resources/typelib/PrivateDispatchIds.txt).
#include "FDT_Toolkit/interfaces/IvqFdtActiveX2.h"
#include "platform/com/DispatchCall.h"

// Dispatch ids of IvqFdtActiveX and IvqFdtActiveX2 (the numeric forms of the error and the message).
constexpr DISPID DISPID_VQFDT_SETDTMSTATE = 1;
constexpr DISPID DISPID_VQFDT_SETOUTPUTSTRING = 2;
constexpr DISPID DISPID_VQFDT_ERRORDEVPARRESPONSE = 3;
constexpr DISPID DISPID_VQFDT_ACTIVEXMESSAGE = 4;
constexpr DISPID DISPID_VQFDT_ACTIVEX_INITIALIZE = 5;
constexpr DISPID DISPID_VQFDT_ACTIVEX_RELEASE = 6;
// Late binding tells operations apart by name and id, not by argument type, so the ULONG overloads
// need their own: 3 and 7 both end in ErrorDevParResponse, 4 and 8 both in ActiveXMessage.
constexpr DISPID DISPID_VQFDT_ERRORDEVPARRESPONSE_BYINDEX = 7;
constexpr DISPID DISPID_VQFDT_ACTIVEXMESSAGE_BYID = 8;
class CvqFdtActiveXDispatch : public CDualDispatch<IvqFdtActiveX2, CvqFdtActiveXDispatch> {
public:
    static constexpr DispatchName kNames[] = {
        {DISPID_VQFDT_SETDTMSTATE, L"SetDTMState"},
        {DISPID_VQFDT_SETOUTPUTSTRING, L"SetOutputString"},
        {DISPID_VQFDT_ERRORDEVPARRESPONSE, L"ErrorDevParResponse"},
        {DISPID_VQFDT_ACTIVEXMESSAGE, L"ActiveXMessage"},
        {DISPID_VQFDT_ACTIVEX_INITIALIZE, L"ActiveX_Initialize"},
        {DISPID_VQFDT_ACTIVEX_RELEASE, L"ActiveX_Release"},
        {DISPID_VQFDT_ERRORDEVPARRESPONSE_BYINDEX, L"ErrorDevParResponseByIndex"},
        {DISPID_VQFDT_ACTIVEXMESSAGE_BYID, L"ActiveXMessageById"},
    };

private:
    // InvokeMethod is private; the friendship lets the base template call it on the derived class.
    friend class CDualDispatch<IvqFdtActiveX2, CvqFdtActiveXDispatch>;
    HRESULT InvokeMethod(DISPID id, DISPPARAMS* params, VARIANT* result, UINT* argumentError)
    {
        // These own the converted arguments until the operation has returned. The strings and
        // interface pointers passed on below are only lent, so an operation that keeps one must
        // copy it or take its own reference.
        CComVariant first;
        CComVariant second;
        CComVariant third;
        switch (id) {
        case DISPID_VQFDT_SETDTMSTATE:
            // Count and conversions come first, so a call with bad arguments returns its error
            // before the operation has changed anything.
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_I4, &first, argumentError));
            return SetDTMState(first.lVal);
        case DISPID_VQFDT_SETOUTPUTSTRING:
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_BSTR, &first, argumentError));
            return SetOutputString(first.bstrVal);
        case DISPID_VQFDT_ERRORDEVPARRESPONSE:
        case DISPID_VQFDT_ERRORDEVPARRESPONSE_BYINDEX:
            RETURN_IF_FAILED(CheckArgumentCount(params, 3));
            // Positions count in declaration order, whereas DISPPARAMS stores arguments last
            // first: of three, position 0 is rgvarg[2]. Id 3 leaves the index a VARIANT; id 7 asks
            // for VT_UI4, which makes ulVal the member to read.
            RETURN_IF_FAILED(DispatchArgument(params, 0, id == DISPID_VQFDT_ERRORDEVPARRESPONSE ? VT_VARIANT : VT_UI4,
                                              &first, argumentError));
            RETURN_IF_FAILED(DispatchArgument(params, 1, VT_BSTR, &second, argumentError));
            RETURN_IF_FAILED(DispatchArgument(params, 2, VT_VARIANT, &third, argumentError));
            // The static type of the first argument selects the overload: the cast picks the
            // VARIANT form, ulVal the ULONG form.
            if (id == DISPID_VQFDT_ERRORDEVPARRESPONSE)
                return ErrorDevParResponse(static_cast<VARIANT>(first), second.bstrVal, third);
            return ErrorDevParResponse(first.ulVal, second.bstrVal, third);
        case DISPID_VQFDT_ACTIVEXMESSAGE:
        case DISPID_VQFDT_ACTIVEXMESSAGE_BYID:
            RETURN_IF_FAILED(CheckArgumentCount(params, 2));
            RETURN_IF_FAILED(DispatchArgument(params, 0, id == DISPID_VQFDT_ACTIVEXMESSAGE ? VT_VARIANT : VT_UI4,
                                              &first, argumentError));
            RETURN_IF_FAILED(DispatchArgument(params, 1, VT_VARIANT, &second, argumentError));
            if (id == DISPID_VQFDT_ACTIVEXMESSAGE)
                return ActiveXMessage(static_cast<VARIANT>(first), second);
            return ActiveXMessage(first.ulVal, second);
        case DISPID_VQFDT_ACTIVEX_INITIALIZE: {
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_UNKNOWN, &first, argumentError));
            VARIANT_BOOL ok = VARIANT_FALSE;
            const HRESULT hr = ActiveX_Initialize(first.punkVal, &ok);
            // The flag is handed out before hr is returned, on failure too; it starts as
            // VARIANT_FALSE, so an operation that fails without setting it reports FALSE.
            DispatchResultBool(result, ok);
            return hr;
        }
        case DISPID_VQFDT_ACTIVEX_RELEASE: {
            RETURN_IF_FAILED(CheckArgumentCount(params, 0));
            VARIANT_BOOL ok = VARIANT_FALSE;
            const HRESULT hr = ActiveX_Release(&ok);
            DispatchResultBool(result, ok);
            return hr;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

protected:
    ~CvqFdtActiveXDispatch() = default;
};
