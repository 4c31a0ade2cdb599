// The control's handler of DTM messages.
#include "control/LumivexCtrl.h"

#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr ULONG kKeptOperationBits = 7;

}  // namespace

template <class T>
HRESULT CDtmMessageHandler<T>::HandleDtmMessage(ULONG id, VARIANT data)
{
    switch (id) {
    case LUMIVEX_MSG_DEVICE_VALUE:
        return OnDeviceValue(data);
    case LUMIVEX_MSG_OPERATION_STATE:
        return OnOperationState(data);
    case VQFDT_MSG_LANGUAGE: {
        // The chain translates the tree, the dialog and the status bar and keeps the new language; the
        // status item's texts and the page's embedded controls follow in it.
        const HRESULT hr = Control().T::Tree::ActiveXMessage(id, data);
        Control().TranslateAdditionalStatusbarItems();
        Control().TranslateBrowserControls();
        return hr;
    }
    default:
        return Control().T::Tree::ActiveXMessage(id, data);
    }
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnDeviceValue(const VARIANT& data)
{
    RETURN_HR_IF(E_FAIL, data.vt != (VT_ARRAY | VT_VARIANT));
    RETURN_HR_IF(E_POINTER, data.parray == nullptr);
    LONG lower = 0;
    LONG upper = -1;
    RETURN_IF_FAILED(SafeArrayGetLBound(data.parray, 1, &lower));
    RETURN_IF_FAILED(SafeArrayGetUBound(data.parray, 1, &upper));
    RETURN_HR_IF(E_FAIL, upper - lower < 2);
    CComVariant elements[3];
    for (LONG i = 0; i < 3; ++i) {
        const LONG position = lower + i;
        RETURN_IF_FAILED(SafeArrayGetElement(data.parray, &position, &elements[i]));
    }
    CComVariant idValue;
    RETURN_IF_FAILED(ChangeFdtVariantType(&idValue, &elements[0], VT_UI4));
    RETURN_HR_IF(E_FAIL, idValue.vt != VT_UI4);
    RETURN_HR_IF(E_UNEXPECTED, elements[2].vt != VT_BSTR);
    // A value that another requester asked for.
    const CComBSTR& invokeId = Control().m_bstrInvokeId;
    if (std::wstring_view(elements[2].bstrVal ? elements[2].bstrVal : L"", SysStringLen(elements[2].bstrVal)) !=
        invokeId.View())
        return S_OK;

    const ULONG id = idValue.ulVal;
    const LONG dialogType = Control().GetDialogType();
    Control().ChangeCache().RemoveParamFromCache(dialogType, id);
    Control().DisplayParameterByID(id, elements[1]);
    ULONG status = 0;
    Control().GetParamStatus(id, &status);
    Control().SetParameterStatusByID(id, status);
    if ((status & VQFDT_PS_INVALID) != 0) {
        Control().ChangeCache().SetParamToCache(dialogType, id, elements[1], status, LUMIVEX_CACHE_STAMP_REPORTED);
        Control().UpdateTreeStatus();
        return S_OK;
    }
    ULONG* ids = nullptr;
    ULONG count = 0;
    if (SUCCEEDED(Control().ChangeCache().GetCachedParamIDs(dialogType, &ids, &count)) && count == 0 &&
        Control().IsDirty())
        Control().SetDirty(FALSE);
    delete[] ids;
    return S_OK;
}

template <class T>
HRESULT CDtmMessageHandler<T>::OnOperationState(const VARIANT& data)
{
    CComVariant state;
    const ULONG reported =
        SUCCEEDED(ChangeFdtVariantType(&state, &data, VT_UI4)) && state.vt == VT_UI4 ? state.ulVal : 0;
    m_nOperationState = reported & kKeptOperationBits;
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
    return S_OK;
}

template class CDtmMessageHandler<CLumivexCtrl>;
