// Validation and the status word.
#include "control/LumivexCtrl.h"

#include <string>

#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "platform/com/ComVariant.h"
#include "platform/com/OleAuto.h"

namespace {

constexpr LONG kReservedEntries = 6;
constexpr LONG kDtmStateConnected = 12;
constexpr LCID kEnglish = 9;
constexpr ULONG kJudgedBits = VQFDT_PS_CHANGED | VQFDT_PS_INVALID;

std::wstring TextOf(const VARIANT& value)
{
    if (value.vt != VT_BSTR || value.bstrVal == nullptr)
        return std::wstring();
    return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
}

}  // namespace

template <class T>
bool CValidation<T>::IsEditingAllowed() const
{
    const LONG dialogType = Control().GetDialogType();
    return dialogType == VQFDT_DLG_OFFLINE ||
           (dialogType == VQFDT_DLG_ONLINE && Control().GetDTMState() == kDtmStateConnected);
}

template <class T>
HRESULT CValidation<T>::ValidatePageParameter(ULONG id, VARIANT_BOOL* valid)
{
    RETURN_HR_IF(E_FAIL, valid == nullptr);
    *valid = VARIANT_FALSE;
    LONG index = Control().FindParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index < 0);
    if ((Control().GetParamMap()[index].ulStatus & VQFDT_PS_HIDDEN) != 0)
        return S_OK;
    IvqFdtDataSet* dataSet = Control().m_spDataSet;
    RETURN_HR_IF(E_FAIL, dataSet == nullptr);

    CComVariant value;
    if (Control().GetParamMap()[index].nControlId == 0) {
        RETURN_IF_FAILED(dataSet->GetValue(CComVariant(id), &value));
    } else if (Control().ReadParameterDisplayByID(id, &value) != S_OK) {
        // A value that cannot be read back is invalid at once; nothing is cached.
        index = Control().FindParamIndex(id);
        if (index >= 0)
            Control().SetParameterStatusByID(id, Control().GetParamMap()[index].ulStatus | VQFDT_PS_INVALID);
        return S_OK;
    }

    ULONG verdict = 0;
    RETURN_IF_FAILED(Control().ValidateParameterValue(CComVariant(id), value, &verdict));
    // The read-back may have put another table in place.
    index = Control().FindParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index < 0);
    ULONG status = Control().GetParamMap()[index].ulStatus;
    const ULONG classFlags = Control().GetParamMap()[index].ulClass;
    if ((status & VQFDT_PS_EDITABLE) != 0)
        status = (status & ~kJudgedBits) | (verdict & kJudgedBits);

    // An edit whose comparison cannot be made (no parameter information, or the DTM cannot say how it
    // handles the parameter or what it keeps) counts as changed: it stays cached for the apply and marked,
    // rather than being left on the page where no apply finds it.
    CComPtr<IvqFdtParamInfo> info;
    CComVariant handling;
    bool compared = false;
    if (Control().QueryDtm(info) &&
        SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_HANDLING), &handling))) {
        ULONG handlingBits = 0;
        const bool handlingIsOne = SUCCEEDED(T::VariantTo32Bits(handling, &handlingBits)) && handlingBits == 1;
        const bool againstDevice = ((Control().GetDialogType() & VQFDT_DLG_OFFLINE) == 0 && handlingIsOne) ||
                                   (classFlags & VQFDT_PC_ONLINE) != 0;
        if (againstDevice) {
            CComVariant device;
            if (SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ONLINE_VALUE), &device))) {
                if (device.vt != value.vt) {
                    VARTYPE type = VT_R8;
                    CComVariant reported;
                    CComVariant type16;
                    if (SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_VALUE_TYPE), &reported)) &&
                        SUCCEEDED(VariantChangeType(&type16, &reported, 0, VT_UI2)))
                        type = type16.uiVal;
                    CComVariant converted;
                    if (SUCCEEDED(VariantChangeTypeEx(&converted, &device, kEnglish, 0, type)))
                        device = converted;
                }
                if (AreFdtVariantsEqual(value, device))
                    status &= ~VQFDT_PS_DIFFERS;
                else
                    status |= VQFDT_PS_DIFFERS;
                compared = true;
            }
        } else {
            CComVariant stored;
            if (SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_STORED_VALUE), &stored))) {
                if (AreFdtVariantsEqual(value, stored))
                    status &= ~VQFDT_PS_CHANGED;
                else
                    status |= VQFDT_PS_CHANGED;
                compared = true;
            }
        }
    }
    if (!compared)
        status |= VQFDT_PS_CHANGED;

    Control().ChangeCache().SetParamToCache(Control().GetDialogType(), id, value, status, LUMIVEX_CACHE_STAMP_CHECK);
    Control().SetParameterStatusByID(id, status);
    Control().UpdateTreeStatusForParameter(Control().TreeWindow(), id);
    *valid = (status & VQFDT_PS_INVALID) != 0 ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

template <class T>
HRESULT CValidation<T>::ValidateParameterValue(VARIANT id, VARIANT value, ULONG* status)
{
    RETURN_HR_IF(E_INVALIDARG, status == nullptr);
    ULONG verdict = VQFDT_PS_INVALID;
    CComPtr<IvqFdtEddServices> services;
    CComPtr<IvqFdtValueCheck> check;
    if (IDtm* dtm = Control().GetDtm(); dtm != nullptr && SUCCEEDED(dtm->QueryInterface(&services)) && services) {
        services->ValidateValue(Control().m_bstrInvokeId, id, value, &verdict);
    } else if (Control().QueryDtm(check)) {
        check->CheckValue(id, value, &verdict);
    }
    *status = verdict;
    return S_OK;
}

template <class T>
void CValidation<T>::ShowStatusPicture(IHTMLElement* element, long index)
{
    if (FAILED(Control().UpdateStatusPicture(element, index)))
        Control().UpdateStatusImageById(element, index);
}

template <class T>
HRESULT CValidation<T>::SetPageParameterStatusByIndex(long index, ULONG status)
{
    if (index < kReservedEntries)
        return Control().T::Toolkit::SetParameterStatusByIndex(static_cast<ULONG>(index), status);
    RETURN_HR_IF(E_INVALIDARG, Control().GetParamMap() == nullptr || index < 0 ||
                                   static_cast<ULONG>(index) >= Control().GetParamCount());
    SParamEntry& entry = Control().GetParamMap()[index];
    // The word is kept even without a browser; only its way to the page needs one.
    entry.ulStatus = entry.MaskedStatus(status);
    if (entry.nControlId == 0)
        return S_OK;
    RETURN_HR_IF(E_UNEXPECTED, Control().WebBrowser() == nullptr);
    const ULONG word = entry.ulStatus;
    const ULONG id = entry.ulParamId;
    CComPtr<IHTMLElement> element;
    const HRESULT found = Control().GetHtmlElement(static_cast<ULONG>(entry.nControlId), &element);
    // No element of that number is no failure; only the browser's own failures are.
    if (found == E_FAIL || !element)
        return S_OK;
    RETURN_IF_FAILED(found);

    const bool enabled = IsEditingAllowed() && Control().AreDisplaysEnabled() && (word & VQFDT_PS_EDITABLE) != 0;
    if (CComQIPtr<IvqFDTParamGroupDisplay> display(element); display) {
        const ULONG shown = (word & ~VQFDT_PS_EDITABLE) | (enabled ? VQFDT_PS_EDITABLE : 0);
        display->SetStatus(id, shown);
        ShowStatusPicture(element, index);
        return S_OK;
    }

    const bool hidden = (word & VQFDT_PS_HIDDEN) != 0;
    const wchar_t* visibility = hidden ? L"hidden" : L"visible";
    RETURN_IF_FAILED(element->setAttribute(CComBSTR(L"visibility"), CComVariant(visibility), 1));
    // The attribute alone hides nothing in a browser: the style does.
    CComPtr<IHTMLStyle> style;
    if (SUCCEEDED(element->get_style(&style)) && style)
        style->put_visibility(CComBSTR(visibility));

    CComVariant type;
    element->getAttribute(CComBSTR(L"type"), 0, &type);
    // Multi-line text keeps the read-only state its stylesheet gave it.
    if (TextOf(type) != L"MULTILINE") {
        CComVariant disabled(static_cast<short>(enabled ? 0 : -1));
        RETURN_IF_FAILED(element->setAttribute(CComBSTR(L"disabled"), disabled, 1));
    }
    ShowStatusPicture(element, index);
    return S_OK;
}

template class CValidation<CLumivexCtrl>;
