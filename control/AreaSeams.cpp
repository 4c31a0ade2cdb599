// The seams of the areas still to come. Each says which area fills it; until then it answers as a page
// without such content would.
#include "control/LumivexCtrl.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/win/WinUser.h"

namespace {

// The method-state item's text while an up- or download runs.
constexpr LONG kStatusUpDownload = 20002;

}  // namespace

template <class T>
HRESULT CAreaSeams<T>::PerformAction(IXMLDOMNode*, ULONG)
{
    // The actions area asks the DTM to run the node's action list; a node without one succeeds.
    return S_OK;
}

template <class T>
bool CAreaSeams<T>::NodeHasAction(IXMLDOMNode* node, BSTR actionAttribute)
{
    // The actions area decides; an attribute that is present is an action list.
    return node != nullptr && XMLNodeExists(node, actionAttribute);
}

template <class T>
HRESULT CAreaSeams<T>::ExecuteAction(ULONG, ULONG)
{
    // The actions area asks the DTM to run the action list.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::PerformAction(ULONG, ULONG, bool)
{
    // The actions area runs the item's action list through the DTM's EDD services.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::SetStatusbarFlag(ULONG item, LONG value)
{
    // The method-state area also shows the wait cursor and the item's state; what a user needs until
    // then is a dialog that is disabled while the DTM runs the control's request and usable after it.
    HWND dialog = Control().m_hWnd;
    if (value != 0 || Control().IsOperationPending()) {
        if (dialog)
            ::EnableWindow(dialog, FALSE);
        return Control().SetInstanceDataSetOnStatusBar(static_cast<LONG>(item), value != 0 ? value : kStatusUpDownload);
    }
    if (dialog)
        ::EnableWindow(dialog, TRUE);
    if (Control().SavedFocus())
        ::SetFocus(Control().SavedFocus());
    Control().SetShowingPage(false);
    return Control().SetInstanceDataSetOnStatusBar(static_cast<LONG>(item), 0);
}

template <class T>
HRESULT CAreaSeams<T>::PostDelayedDtmNotification()
{
    // The cyclic-update area hands the values-shown notification to the worker.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::HandDelayedActionToWorker(ULONG)
{
    // The cyclic-update area's worker runs the delayed action once the control is idle.
    return S_OK;
}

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
HRESULT CAreaSeams<T>::SendProgressEvent(BSTR, SHORT, bool)
{
    // The methods area sends the DTM the packed progress record.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::StopDynamicUpdate()
{
    // The cyclic-update area parks the cycle times and tells the DTM.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::InitializeStatus()
{
    // The tree-status area sets the tree pictures from the parameter status.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::SetOnlineParameterStatus()
{
    // The online-state area enables the parameters that the connected device offers.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::RegisterDynamicVariables(IXMLDOMNode*)
{
    // The cyclic-update area registers the page's periodic parameters again.
    return S_OK;
}

template <class T>
HRESULT CAreaSeams<T>::EndActXWorkers()
{
    // The worker area waits for its live workers to end.
    return S_OK;
}

template <class T>
void CAreaSeams<T>::EndTimedMethodCall(HWND dialog)
{
    if (m_nMethodTimer == 0)
        return;
    if (dialog)
        ::KillTimer(dialog, m_nMethodTimer);
    m_nMethodTimer = 0;
    m_nMethodRepeats = 0;
    m_nMethodItemId = 0;
    m_nMethodRequester = 0;
    m_varMethodData.Clear();
}

template class CAreaSeams<CLumivexCtrl>;
