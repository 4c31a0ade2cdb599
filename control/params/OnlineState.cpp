// Enabling and online state.
#include "control/LumivexCtrl.h"

#include <vector>

#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/values/ParamUpdateInfo.h"
#include "platform/browser/MsHtml.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinUser.h"

namespace {

constexpr ULONG kDeviceParameter = 0x1;
constexpr LONG kDtmStateDisconnected = 9;
constexpr LONG kDelayedCyclicStart = 1;

}  // namespace

template <class T>
HRESULT COnlineState<T>::EnablePageDisplays(BOOL enable)
{
    const HRESULT toolkit = Control().T::Toolkit::EnableParamDisplays(enable);
    IWebBrowser2* browser = Control().WebBrowser();
    if (browser == nullptr)
        return toolkit;
    const LONG dialogType = Control().GetDialogType();
    const LONG dtmState = Control().GetDTMState();
    const bool editingAllowed = dialogType == VQFDT_DLG_OFFLINE ||
                                (dialogType == VQFDT_DLG_ONLINE && dtmState == LUMIVEX_DTM_STATE_CONNECTED);
    const bool pageEnabled = enable != FALSE && editingAllowed;

    CComPtr<IDispatch> dispatch;
    RETURN_IF_FAILED(browser->get_Document(&dispatch));
    CComQIPtr<IHTMLDocument2> document(dispatch);
    RETURN_HR_IF(E_NOINTERFACE, !document);
    CComPtr<IHTMLElementCollection> all;
    document->get_all(&all);
    RETURN_HR_IF(E_UNEXPECTED, !all);

    CComPtr<IDispatch> divsDispatch;
    all->tags(CComVariant(L"div"), &divsDispatch);
    CComQIPtr<IHTMLElementCollection> divs(divsDispatch);
    RETURN_HR_IF(E_UNEXPECTED, !divs);
    LONG count = 0;
    divs->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        divs->item(CComVariant(static_cast<int>(i)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> element(item);
        RETURN_HR_IF(E_UNEXPECTED, !element);
        RETURN_IF_FAILED(element->setAttribute(CComBSTR(L"disabled"), CComVariant(!pageEnabled), 1));
    }

    CComPtr<IDispatch> objectsDispatch;
    all->tags(CComVariant(L"OBJECT"), &objectsDispatch);
    CComQIPtr<IHTMLElementCollection> objects(objectsDispatch);
    RETURN_HR_IF(E_UNEXPECTED, !objects);
    // A control that refuses a property does not keep the later ones, or the status refresh, from
    // following the new state; the first refusal is the answer.
    HRESULT firstFailure = S_OK;
    objects->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        objects->item(CComVariant(static_cast<int>(i)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> element(item);
        CComQIPtr<IvqFDTParamGroupDisplay> display(element);
        if (!element || !display)
            continue;
        VARIANT_BOOL ok = VARIANT_FALSE;
        // A control that refuses to be enabled or disabled is a failure too: it may stay editable
        // while the page is not.
        const HRESULT answers[] = {
            display->SetProperty(VQFDT_PGD_ENABLE, CComVariant(pageEnabled), &ok),
            display->SetProperty(VQFDT_PGD_ONLINE, CComVariant(dialogType == VQFDT_DLG_ONLINE), &ok),
            display->SetProperty(VQFDT_PGD_DTM_ONLINE, CComVariant(dtmState == LUMIVEX_DTM_STATE_CONNECTED), &ok),
        };
        for (const HRESULT hr : answers) {
            if (FAILED(hr) && SUCCEEDED(firstFailure))
                firstFailure = hr;
        }
    }

    for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
        const SParamEntry& entry = Control().GetParamMap()[i];
        if (entry.pszName == nullptr)
            break;
        Control().SetParameterStatusByID(entry.ulParamId, entry.ulStatus);
    }
    return SUCCEEDED(firstFailure) ? S_OK : firstFailure;
}

template <class T>
HRESULT COnlineState<T>::ChangeDtmState(LONG state)
{
    const bool wasConnected = Control().GetDTMState() == LUMIVEX_DTM_STATE_CONNECTED;
    const HRESULT toolkit = Control().T::Frame::SetDTMState(state);
    if (Control().IsReleasing())
        return toolkit;
    Control().EnableParamDisplays(Control().AreDisplaysEnabled() ? TRUE : FALSE);
    if (HWND reconnect = Control().m_hWnd ? ::GetDlgItem(Control().m_hWnd, IDC_BTN_RECONNECT) : nullptr) {
        const bool mayReconnect = Control().AreDisplaysEnabled() && Control().GetDialogType() == VQFDT_DLG_ONLINE &&
                                  state == kDtmStateDisconnected;
        ::EnableWindow(reconnect, mayReconnect ? TRUE : FALSE);
    }
    return Control().SetOnlineParameterStatus(wasConnected);
}

template <class T>
HRESULT COnlineState<T>::SetOnlineParameterStatus(bool wasConnected)
{
    if (Control().GetDialogType() != VQFDT_DLG_ONLINE)
        return S_OK;
    if (Control().GetDTMState() == LUMIVEX_DTM_STATE_CONNECTED && !wasConnected) {
        Control().SetCyclicStartDone(false);
        Control().HandDelayedActionToWorker(kDelayedCyclicStart);
        return S_OK;
    }
    CComVariant list;
    RETURN_IF_FAILED(Control().GetActiveXInformation(CComVariant(VQFDT_AXINFO_CYCLIC_LIST), &list));
    RETURN_HR_IF(E_UNEXPECTED, list.vt != (VT_ARRAY | VT_VARIANT));
    std::vector<SParamUpdateInfo> records;
    RETURN_IF_FAILED(UnpackVector(records, list));
    HRESULT hr = S_OK;
    for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
        SParamEntry& entry = Control().GetParamMap()[i];
        if (entry.pszName == nullptr)
            break;
        if ((entry.ulClass & kDeviceParameter) == 0)
            continue;
        entry.ulStatus |= VQFDT_PS_NOT_READ;
        hr = Control().SetParameterStatusByIndex(i, entry.ulStatus);
    }
    return hr;
}

template class COnlineState<CLumivexCtrl>;
