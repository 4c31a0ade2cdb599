#pragma once
// Parameter values, ranges, types and status through the DTM, and one-parameter device requests.
// Display, read-back, validation and status updates go through the operation table, so the control's
// replacements run.
#include "VqFdtBaseActiveXImpl.h"

// Reads the whole description but keeps only the status word. While the displays are disabled, an
// editable parameter is reported as not editable and marked as disabled, which makes
// ReadWritableValue refuse to write it.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetParamStatus(ULONG id, ULONG* status)
{
    RETURN_HR_IF(E_POINTER, status == nullptr);
    *status = 0;
    RETURN_HR_IF(E_FAIL, !m_spDataSet);
    CComVariant value, minimum, maximum, defaultValue, statusWord;
    CComBSTR name;
    VARTYPE type = VT_EMPTY;
    RETURN_IF_FAILED(m_spDataSet->DescribeParameter(CComVariant(id), &value, &name, &type, &minimum, &maximum,
                                                    &defaultValue, &statusWord));
    CComVariant converted;
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &statusWord, VT_UI4));
    ULONG word = converted.ulVal;
    if (!m_bDisplaysEnabled && (word & VQFDT_PS_EDITABLE) != 0)
        word = (word & ~VQFDT_PS_EDITABLE) | VQFDT_PS_DISPLAYS_DISABLED;
    *status = word;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetParamValue(ULONG id, VARIANT* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    RETURN_HR_IF(E_FAIL, !m_spDataSet);
    return m_spDataSet->GetValue(CComVariant(id), value);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetOnlineParamValue(ULONG id, VARIANT* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_FAIL;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ONLINE_VALUE), value));
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetParamValue(ULONG id, VARIANT value)
{
    RETURN_HR_IF(E_INVALIDARG, value.vt == VT_EMPTY);
    RETURN_HR_IF(E_FAIL, !m_spDataSet);
    return m_spDataSet->SetValue(CComVariant(id), value);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetParamRanges(ULONG id, VARIANT* minimum, VARIANT* maximum)
{
    RETURN_HR_IF(E_POINTER, minimum == nullptr || maximum == nullptr);
    RETURN_HR_IF(E_FAIL, !m_spDataSet);
    CComVariant value, defaultValue, statusWord;
    CComBSTR name;
    VARTYPE type = VT_EMPTY;
    RETURN_IF_FAILED(m_spDataSet->DescribeParameter(CComVariant(id), &value, &name, &type, minimum, maximum,
                                                    &defaultValue, &statusWord));
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetParamType(ULONG id, VARTYPE* type)
{
    RETURN_HR_IF(E_POINTER, type == nullptr);
    RETURN_HR_IF(E_FAIL, !m_spDataSet);
    CComVariant value, minimum, maximum, defaultValue, statusWord;
    CComBSTR name;
    RETURN_IF_FAILED(m_spDataSet->DescribeParameter(CComVariant(id), &value, &name, type, &minimum, &maximum,
                                                    &defaultValue, &statusWord));
    return S_OK;
}

// One id can occur in several map entries, so the loop runs on to the entry with a null name. In a
// mixed dialog an entry without the offline class is refreshed from the data set only if the
// handling flags are 0.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetParamFromDataSet(ULONG id)
{
    CComVariant value;
    RETURN_IF_FAILED(GetParamValue(id, &value));
    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_FAIL;
    ULONG handlingFlags = 0;
    RETURN_IF_FAILED(GetHandlingFlags(info, id, &handlingFlags));
    ULONG status = 0;
    RETURN_IF_FAILED(GetParamStatus(id, &status));

    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        if (entry.ulParamId != id)
            continue;
        if ((m_lDialogType & VQFDT_DLG_MIXED) == 0 || (entry.ulClass & VQFDT_PC_OFFLINE) != 0 ||
            handlingFlags == 0) {
            RETURN_IF_FAILED(DisplayParameterByID(id, value));
            SetParameterStatusByID(id, status & ~VQFDT_PS_CHANGED);
        }
    }
    return S_OK;
}

// Shows the online value with a status word that still comes from the data set. Example: a word
// with the changed and invalid bits loses both and gains out of range; one with out of range but
// not invalid loses that bit.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetOnlineParamFromDataSet(ULONG id)
{
    CComVariant value;
    RETURN_IF_FAILED(GetOnlineParamValue(id, &value));
    ULONG status = 0;
    RETURN_IF_FAILED(GetParamStatus(id, &status));
    status &= ~VQFDT_PS_CHANGED;
    // An invalid device value is shown as out of range.
    if ((status & VQFDT_PS_INVALID) != 0)
        status = (status & ~VQFDT_PS_INVALID) | VQFDT_PS_OUT_OF_RANGE;
    else
        status &= ~VQFDT_PS_OUT_OF_RANGE;

    for (ULONG i = 0; m_pParamMap && m_pParamMap[i].pszName != nullptr; ++i) {
        const SParamEntry& entry = m_pParamMap[i];
        if (entry.ulParamId != id)
            continue;
        if ((m_lDialogType & VQFDT_DLG_MIXED) == 0 || (entry.ulClass & VQFDT_PC_ONLINE) != 0) {
            RETURN_IF_FAILED(DisplayParameterByID(id, value));
            SetParameterStatusByID(id, status);
        }
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetHandlingFlags(IvqFdtParamInfo* info, ULONG id, ULONG* flags)
{
    CComVariant handling;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_HANDLING), &handling));
    *flags = 0;
    VariantTo32Bits(handling, flags);
    return S_OK;
}

// Falls back to a signed conversion when the unsigned one fails, and keeps the bit pattern: a
// signed -1 comes out as 0xFFFFFFFF.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::VariantTo32Bits(const VARIANT& value, ULONG* bits)
{
    if (SUCCEEDED(VariantToULong(value, bits)))
        return S_OK;
    CComVariant signedValue;
    RETURN_IF_FAILED(ChangeFdtVariantType(&signedValue, &value, VT_I4));
    *bits = static_cast<ULONG>(signedValue.lVal);
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadWritableValue(ULONG id, bool haveTarget, VARIANT* value)
{
    const LONG index = GetParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index == -1);
    // A copy: the control's operations below may put another table in place.
    const ULONG entryStatus = m_pParamMap[index].ulStatus;
    if ((entryStatus & VQFDT_PS_HIDDEN) != 0)
        return S_FALSE;
    RETURN_HR_IF(E_POINTER, !haveTarget);

    ULONG status = 0;
    RETURN_IF_FAILED(GetParamStatus(id, &status));
    if ((entryStatus & VQFDT_PS_EDITABLE) == 0 || (status & VQFDT_PS_EDITABLE) == 0)
        return S_FALSE;
    RETURN_IF_FAILED(ReadParameterDisplayByID(id, value));
    // A validation that fails is no verdict on the value: its failure is the answer.
    VARIANT_BOOL valid = VARIANT_FALSE;
    RETURN_IF_FAILED(ValidateValueByID(id, &valid));
    return valid ? S_OK : S_FALSE;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetParamToDataSet(ULONG id)
{
    CComVariant value;
    const HRESULT readable = ReadWritableValue(id, m_spDataSet != nullptr, &value);
    if (readable != S_OK)
        return readable;

    CComVariant usesValueCheck;
    m_spDataSet->UsesValueCheck(CComVariant(id), &usesValueCheck);
    ULONG routed = 0;
    VariantTo32Bits(usesValueCheck, &routed);
    // A nonzero answer sends the value through the DTM's value check instead of straight to the
    // data set; if that interface is missing, nothing is stored and S_FALSE comes back.
    if (routed != 0) {
        CComPtr<IvqFdtValueCheck> check;
        if (!QueryDtm(check))
            return S_FALSE;
        CComVariant result;
        RETURN_IF_FAILED(check->StoreValue(CComVariant(id), value, &result));
    } else {
        RETURN_IF_FAILED(m_spDataSet->SetValue(CComVariant(id), value));
    }

    // Read after the store, so that the display gets the status that belongs to the new value,
    // without the changed mark.
    ULONG status = 0;
    RETURN_IF_FAILED(GetParamStatus(id, &status));
    RETURN_IF_FAILED(SetParameterStatusByID(id, status & ~VQFDT_PS_CHANGED));
    return S_OK;
}

// Passes the same gate as SetParamToDataSet, but the value goes to the DTM's online value, and the
// changed mark is not cleared.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetParamToDataSetCache(ULONG id)
{
    CComVariant value;
    const HRESULT readable = ReadWritableValue(id, m_spDataSet != nullptr, &value);
    if (readable != S_OK)
        return readable;

    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return S_FALSE;
    RETURN_IF_FAILED(info->SetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ONLINE_VALUE), value));
    return S_OK;
}

// Only triggers the read; the new value is not displayed here. The returned flag must be exactly
// VARIANT_TRUE, anything else gives E_FAIL.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadParamFromDevice(ULONG id)
{
    CComPtr<IvqFdtDeviceAccess> device;
    if (!QueryDtm(device))
        return E_POINTER;
    VARIANT_BOOL ok = VARIANT_FALSE;
    RETURN_IF_FAILED(device->ReadFromDevice(CComVariant(id), &ok));
    return ok == VARIANT_TRUE ? S_OK : E_FAIL;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::WriteParamToDevice(ULONG id)
{
    // For an offline dialog, writing means storing in the data set, and no device interface is
    // queried.
    if ((m_lDialogType & VQFDT_DLG_OFFLINE) != 0)
        return SetParamToDataSet(id);

    CComPtr<IvqFdtDeviceAccess> device;
    // The result need not be tested: a null device reaches ReadWritableValue as haveTarget false,
    // which gives E_POINTER or an earlier refusal, so device is set once S_OK comes back.
    QueryDtm(device);
    CComVariant value;
    const HRESULT readable = ReadWritableValue(id, device != nullptr, &value);
    if (readable != S_OK)
        return readable;

    VARIANT_BOOL ok = VARIANT_FALSE;
    RETURN_IF_FAILED(device->WriteToDevice(CComVariant(id), value, &ok));
    return ok ? S_OK : S_FALSE;
}

// The index counts map entries, not parameter ids: with 5 entries 0 to 4 pass and 5 gives
// E_UNEXPECTED. The empty map is handled first, so that the count minus 1 in the last message
// cannot drop below 0.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::CheckDeviceRequest(ULONG index, const wchar_t* emptyMapText)
{
    if (!m_spDataSet) {
        SetOutputString(CComBSTR(L" Could not retrieve private interface of dtm!"));
        return E_POINTER;
    }
    if (!m_pParamMap) {
        ErrorMsg(L"No Parameter Map available!");
        return E_UNEXPECTED;
    }
    if (m_nParamCount == 0) {
        ErrorMsg(L"%s", emptyMapText);
        return S_FALSE;
    }
    if (index >= m_nParamCount) {
        ErrorMsg(L"Parameter Index not in valid range (0..%d)!", static_cast<int>(m_nParamCount - 1));
        return E_UNEXPECTED;
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::FireReadDeviceParameter(ULONG index)
{
    const HRESULT checked = CheckDeviceRequest(index, L"No Parameter in Paramter Map!");
    if (checked != S_OK)
        return checked;
    CComVariant result;
    const HRESULT hr = m_spDataSet->ReadDeviceParameter(CComVariant(m_pParamMap[index].ulParamId), &result);
    // S_FALSE also counts as not done: it is reported and returned unchanged, so callers have to
    // compare with S_OK.
    if (FAILED(hr) || hr == S_FALSE) {
        ErrorMsg(L"ReadDeviceParameter failed (hRes = %08X)!", hr);
        return hr;
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::FireWriteDeviceParameter(ULONG index)
{
    const HRESULT checked = CheckDeviceRequest(index, L"No Parameter Map in Parameter Map!");
    if (checked != S_OK)
        return checked;
    // Copied before the display is read, because that call runs the control's code, which may
    // replace the table.
    const ULONG id = m_pParamMap[index].ulParamId;
    CComVariant value;
    HRESULT hr = ReadParameterDisplayByID(id, &value);
    if (FAILED(hr)) {
        ErrorMsg(L"ReadParameterDisplayByID failed (hRes = %08X)!", hr);
        return hr;
    }
    CComVariant result;
    hr = m_spDataSet->WriteDeviceParameter(CComVariant(id), value, &result);
    if (FAILED(hr) || hr == S_FALSE) {
        ErrorMsg(L"WriteDeviceParameter failed (hRes = %08X)!", hr);
        return hr;
    }
    return S_OK;
}

// Decides whether the cyclic pane shows running or stopped. Running needs the connected DTM state
// and at least one listed parameter on the online side: any mapped one in an online dialog, one
// with the online class in a mixed dialog. If the list cannot be fetched or unpacked, the pane is
// not updated.
template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::CheckCyclicUpdate()
{
    CComVariant list;
    RETURN_IF_FAILED(GetActiveXInformation(CComVariant(VQFDT_AXINFO_CYCLIC_LIST), &list));
    RETURN_HR_IF(E_UNEXPECTED, list.vt != (VT_ARRAY | VT_VARIANT));
    std::vector<SParamUpdateInfo> records;
    RETURN_IF_FAILED(UnpackVector(records, list));

    bool onlineListed = false;
    for (const SParamUpdateInfo& record : records) {
        const LONG index = GetParamIndex(record.m_nParamId);
        if (index == -1)
            continue;
        if ((m_lDialogType & VQFDT_DLG_ONLINE) != 0 ||
            ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (m_pParamMap[index].ulClass & VQFDT_PC_ONLINE) != 0)) {
            onlineListed = true;
            break;
        }
    }
    constexpr LONG kCyclicPane = 2;
    constexpr LONG kCyclicRunning = 1;
    constexpr LONG kCyclicStopped = 2;
    const bool running = m_lDTMState == LUMIVEX_DTM_STATE_CONNECTED && onlineListed;
    return Control().SetInstanceDataSetOnStatusBar(kCyclicPane, running ? kCyclicRunning : kCyclicStopped);
}
