/*
 * Does the same unpacking and forwarding for the control's information and container operations.
 * It has to stay a separate shim because its ids overlap those of the other interface: id 1 is
 * GetActiveXInformation here but SetDTMState there. CvqFDT_BaseActiveXImpl inherits both shims and
 * implements the operations.
 */
#pragma once
// Late-bound calls of IvqFdtActiveXInfo: the shim through which the toolkit answers IDispatch for this
// interface alone (see VqFdtActiveXDispatch.h); the dispatch ids are listed beside the type library.
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "platform/com/DispatchCall.h"

// Dispatch ids of IvqFdtActiveXInfo.
constexpr DISPID DISPID_VQFDT_GETACTIVEXINFORMATION = 1;
constexpr DISPID DISPID_VQFDT_SETACTIVEXINFORMATION = 2;
constexpr DISPID DISPID_VQFDT_SETCONTAINER = 3;

class CvqFdtActiveXInfoDispatch : public CDualDispatch<IvqFdtActiveXInfo, CvqFdtActiveXInfoDispatch> {
public:
    static constexpr DispatchName kNames[] = {
        {DISPID_VQFDT_GETACTIVEXINFORMATION, L"GetActiveXInformation"},
        {DISPID_VQFDT_SETACTIVEXINFORMATION, L"SetActiveXInformation"},
        {DISPID_VQFDT_SETCONTAINER, L"SetContainer"},
    };

private:
    friend class CDualDispatch<IvqFdtActiveXInfo, CvqFdtActiveXInfoDispatch>;
    HRESULT InvokeMethod(DISPID id, DISPPARAMS* params, VARIANT* result, UINT* argumentError)
    {
        CComVariant first;
        CComVariant second;
        switch (id) {
        case DISPID_VQFDT_GETACTIVEXINFORMATION: {
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_VARIANT, &first, argumentError));
            CComVariant information;
            const HRESULT hr = GetActiveXInformation(first, &information);
            RETURN_IF_FAILED(hr);
            // A caller may pass no result; the local variant then frees the answer itself. An
            // S_FALSE passes the check above, so for a kind that the base class does not know the
            // caller receives an empty variant together with S_FALSE.
            if (result)
                RETURN_IF_FAILED(information.Detach(result));
            return hr;
        }
        case DISPID_VQFDT_SETACTIVEXINFORMATION:
            RETURN_IF_FAILED(CheckArgumentCount(params, 2));
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_VARIANT, &first, argumentError));
            RETURN_IF_FAILED(DispatchArgument(params, 1, VT_VARIANT, &second, argumentError));
            return SetActiveXInformation(first, second);
        case DISPID_VQFDT_SETCONTAINER:
            RETURN_IF_FAILED(CheckArgumentCount(params, 1));
            RETURN_IF_FAILED(DispatchArgument(params, 0, VT_UNKNOWN, &first, argumentError));
            // The pointer is borrowed from first and released when this call ends; the base class
            // keeps the container by querying an interface pointer of its own.
            return SetContainer(first.punkVal);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

protected:
    ~CvqFdtActiveXInfoDispatch() = default;
};
