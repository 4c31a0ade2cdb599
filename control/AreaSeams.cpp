// The seams of the areas still to come. Each says which area fills it; until then it answers as a page
// without such content would.
#include "control/LumivexCtrl.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/win/WinUser.h"

template <class T>
HRESULT CAreaSeams<T>::ValidateParameterValue(ULONG id, VARIANT value, ULONG* status)
{
    // The validation area adds the page's own checks; until then the DTM's judgement of the value.
    RETURN_HR_IF(E_POINTER, status == nullptr);
    *status = VQFDT_PS_EDITABLE;
    CComPtr<IvqFdtEddServices> services;
    if (FAILED(Control().GetEddServices(&services)) || !services)
        return S_OK;
    CComBSTR invokeId(Control().m_bstrInvokeId);
    ULONG judged = 0;
    if (SUCCEEDED(services->ValidateValue(invokeId, CComVariant(id), value, &judged)))
        *status |= judged;
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::UpdateTreeStatus()
{
    // The tree-status area marks the tree items of changed and invalid values.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::InitializeStatus()
{
    // The tree-status area sets the tree pictures from the parameter status.
    return S_OK;
}

template class CAreaSeams<CLumivexCtrl>;
