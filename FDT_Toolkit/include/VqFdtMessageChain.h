/*
 * Handles the toolkit messages that reach the end of the chain and unpacks those that concern one
 * parameter. The VARIANT form of ActiveXMessage only converts the id and calls the ULONG form,
 * whose switch either changes control state directly or goes to a handler. The parameter handlers
 * get the id through AddressOf and refresh the display only if GetParamIndex finds it in the
 * parameter map. In the other direction, SendDtmMessage and UserMessageBox query the DTM for its
 * interface at each call, so no such pointer is kept here.
 */
#pragma once
// The base level of the DTM message chain, and the sending side: messages and message boxes through the DTM.
// The control's handler runs first and hands the toolkit's ids down the chain (tree, frame, then this level).
#include "VqFdtBaseActiveXImpl.h"

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ActiveXMessage(VARIANT id, VARIANT data)
{
    CComVariant converted;
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &id, VT_UI4));
    RETURN_HR_IF(E_FAIL, converted.vt != VT_UI4);
    // Through the table, so that the control's handler is the entry.
    return ActiveXMessage(converted.ulVal, data);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ActiveXMessage(ULONG id, VARIANT data)
{
    switch (id) {
    case VQFDT_MSG_LANGUAGE: {
        CComVariant language;
        RETURN_IF_FAILED(ChangeFdtVariantType(&language, &data, VT_I4));
        // Stored before the event, so that the control's OnLanguageChanged already finds the new
        // language in place.
        m_lcidLanguage = static_cast<LCID>(language.lVal);
        CComPtr<IvqFdtTranslationEvent> translation;
        if (SUCCEEDED(ControlUnknown()->QueryInterface(&translation)) && translation)
            translation->OnLanguageChanged(static_cast<LONG>(m_lcidLanguage));
        return S_OK;
    }
    case VQFDT_MSG_DATASET_CHANGED:
        return HandleDataSetChanged(data);
    case VQFDT_MSG_ACCESS_STATE: {
        CComVariant state;
        // Only a value that converts to 1 locks; 0, 2 or data that cannot be converted unlocks.
        const bool locking = SUCCEEDED(ChangeFdtVariantType(&state, &data, VT_I4)) && state.lVal == 1;
        m_bDisplaysLocked = locking ? 1 : 0;
        return S_OK;
    }
    case VQFDT_MSG_SCHEMA_PATH: {
        RETURN_HR_IF(E_INVALIDARG, data.vt != VT_BSTR);
        const HRESULT hr = InitializeSchemaCache(data.bstrVal);
        if (FAILED(hr)) {
            OnError(L"InitializeSchemaCache returned 0x%X, maybe there is a problem with MSXML.", hr);
            return hr;
        }
        return S_OK;
    }
    case VQFDT_MSG_ENABLE_DISPLAYS:
        RETURN_HR_IF(E_INVALIDARG, data.vt != VT_BOOL);
        EnableParamDisplays(data.boolVal != VARIANT_FALSE);
        return S_OK;
    case VQFDT_MSG_STATUS_CHANGED:
        return HandleStatusChanged(data);
    case VQFDT_MSG_RESOURCE_PATH:
        if (data.vt != VT_BSTR)
            return S_FALSE;
        m_bstrResourcePath = data.bstrVal;
        return S_OK;
    case VQFDT_MSG_ONLINE_VALUE_CHANGED:
        return HandleOnlineValueChanged(data);
    // Not an error: S_FALSE marks an id that this level does not know.
    default:
        return S_FALSE;
    }
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::AddressOf(const VARIANT& message, ULONG* id)
{
    CComVariant address;
    CComVariant document;
    RETURN_IF_FAILED(UnPackAddressedMsgDoc(message, &address, &document));
    CComVariant converted;
    // The address may arrive in another numeric type, so it is converted; ulVal may be read only
    // when the type is really VT_UI4.
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &address, VT_UI4));
    RETURN_HR_IF(E_UNEXPECTED, converted.vt != VT_UI4);
    *id = converted.ulVal;
    return S_OK;
}

// A dialog that is neither offline nor mixed takes the new data set value only when the
// parameter's handling flags are 0; offline and mixed dialogs take it whatever the flags. A
// parameter that is not in this control's map is passed over with S_OK.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::HandleDataSetChanged(const VARIANT& data)
{
    ULONG id = 0;
    RETURN_IF_FAILED(AddressOf(data, &id));
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return S_FALSE;
    ULONG handlingFlags = 0;
    RETURN_IF_FAILED(GetHandlingFlags(info, id, &handlingFlags));
    const bool dataSetSide = (m_lDialogType & (VQFDT_DLG_OFFLINE | VQFDT_DLG_MIXED)) != 0 || handlingFlags == 0;
    if (dataSetSide && GetParamIndex(id) != -1)
        RETURN_IF_FAILED(GetParamFromDataSet(id));
    return S_OK;
}

// The message is only a notice: the status itself is read again through GetParamStatus, so its
// masking for disabled displays applies here too.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::HandleStatusChanged(const VARIANT& data)
{
    ULONG id = 0;
    RETURN_IF_FAILED(AddressOf(data, &id));
    if (GetParamIndex(id) == -1)
        return S_OK;
    ULONG status = 0;
    RETURN_IF_FAILED(GetParamStatus(id, &status));
    RETURN_IF_FAILED(SetParameterStatusByID(id, status));
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::HandleOnlineValueChanged(const VARIANT& data)
{
    // Tested before unpacking, so a dialog without an online side answers even a malformed message
    // with S_OK.
    if ((m_lDialogType & (VQFDT_DLG_ONLINE | VQFDT_DLG_MIXED)) == 0)
        return S_OK;
    ULONG id = 0;
    RETURN_IF_FAILED(AddressOf(data, &id));
    if (GetParamIndex(id) != -1)
        RETURN_IF_FAILED(GetOnlineParamFromDataSet(id));
    return S_OK;
}

// Takes the pair apart: element 0 is the address, element 1 the document.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::UnPackAddressedMsgDoc(VARIANT message, VARIANT* address, VARIANT* document)
{
    RETURN_HR_IF(E_POINTER, address == nullptr || document == nullptr);
    RETURN_HR_IF(E_UNEXPECTED, message.vt != (VT_ARRAY | VT_VARIANT) || message.parray == nullptr);
    // The array itself must hold VARIANTs: elements of another type would be copied over a VARIANT.
    VARTYPE elementType = VT_EMPTY;
    RETURN_HR_IF(E_UNEXPECTED, FAILED(SafeArrayGetVartype(message.parray, &elementType)) ||
                                   elementType != VT_VARIANT);
    LONG lower = 0;
    LONG upper = -1;
    RETURN_HR_IF(E_UNEXPECTED, SafeArrayGetDim(message.parray) != 1);
    RETURN_HR_IF(E_UNEXPECTED, FAILED(SafeArrayGetLBound(message.parray, 1, &lower)) ||
                                   FAILED(SafeArrayGetUBound(message.parray, 1, &upper)));
    // The array must cover indexes 0 and 1: bounds 0..1 pass, 1..2 fail because lower is 1, and
    // 0..0 fail because upper is 0.
    RETURN_HR_IF(E_UNEXPECTED, lower > 0 || upper < 1);
    // Both elements are read before either output changes.
    CComVariant first;
    CComVariant second;
    const LONG addressIndex = 0;
    const LONG documentIndex = 1;
    RETURN_IF_FAILED(SafeArrayGetElement(message.parray, &addressIndex, &first));
    RETURN_IF_FAILED(SafeArrayGetElement(message.parray, &documentIndex, &second));
    RETURN_IF_FAILED(first.Detach(address));
    return second.Detach(document);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SendDtmMessage(ULONG id, VARIANT data)
{
    CComPtr<IvqFdtDtmMessage> message;
    if (!QueryDtm(message))
        return E_FAIL;
    RETURN_IF_FAILED(message->Message(CComVariant(id), data));
    return S_OK;
}

// Returns 0 when the DTM offers no registration interface or the call sets no answer, so callers
// must cope with 0 besides the button ids.
template <class T>
LONG CvqFDT_BaseActiveXImpl<T>::UserMessageBox(BSTR text, BSTR caption, ULONG style)
{
    CComPtr<IvqFdtActiveXRegistration> registration;
    if (!QueryDtm(registration))
        return 0;
    LONG answer = 0;
    registration->MessageBox(text, caption, CComVariant(style), &answer);
    return answer;
}
