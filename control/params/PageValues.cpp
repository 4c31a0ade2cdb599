// Values in the page.
#include "control/LumivexCtrl.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Locale.h"
#include "platform/com/OleAuto.h"

namespace {

constexpr ULONG kReservedEntries = 6;
constexpr ULONG kPageIdOffset = 1000;
constexpr LCID kEnglish = 9;
constexpr LONG kEveryKey = -1;
constexpr std::wstring_view kTooltipCall = L"doTooltip(event,'";

std::wstring DecimalText(ULONG number)
{
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%u", static_cast<unsigned>(number));
    return text;
}

// An attribute's text; an attribute that is not text counts as the empty text.
std::wstring TextOf(const VARIANT& value)
{
    if (value.vt != VT_BSTR || value.bstrVal == nullptr)
        return std::wstring();
    return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
}

HRESULT ReadAttribute(IHTMLElement* element, const wchar_t* name, CComVariant* value)
{
    value->Clear();
    return element->getAttribute(CComBSTR(name), HTML_ATTRIBUTE_ANY_CASE, value);
}

// The value as text by the platform's conversion; empty when it has no text form.
std::wstring PlainText(const VARIANT& value)
{
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || text.vt != VT_BSTR)
        return std::wstring();
    return TextOf(text);
}

// The number template of the stylesheets: a plain decimal number without leading zeros, else -1.
std::wstring ScriptNumber(std::wstring_view text)
{
    if (text.empty() || text.size() > 10)
        return L"-1";
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return L"-1";
    }
    if (std::wcstoull(std::wstring(text).c_str(), nullptr, 10) > 2147483647ULL)
        return L"-1";
    const size_t first = text.find_first_not_of(L'0');
    return first == std::wstring_view::npos ? L"0" : std::wstring(text.substr(first));
}

}  // namespace

HRESULT ConvertSpecialFloatText(VARIANT* value)
{
    RETURN_HR_IF(E_UNEXPECTED, value == nullptr);
    CComVariant text;
    if (FAILED(VariantChangeType(&text, value, 0, VT_BSTR)) || text.vt != VT_BSTR)
        return S_OK;
    std::wstring lower = TextOf(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    const wchar_t* shown = nullptr;
    if (lower == L"nan")
        shown = L"NaN";
    else if (lower == L"inf" || lower == L"+inf")
        shown = L">>>";
    else if (lower == L"-inf")
        shown = L"<<<";
    if (shown == nullptr)
        return S_OK;
    CComVariant replaced(shown);
    return VariantCopy(value, &replaced);
}

std::wstring TooltipKey(std::wstring_view value)
{
    constexpr std::wstring_view kEscaped = L"\t\n\r !\"#$%&'()*+,/:;<=>?@[\\]^_`{|}~\x7F";
    std::wstring key;
    key.reserve(value.size());
    for (wchar_t c : value) {
        if (kEscaped.find(c) != std::wstring_view::npos) {
            wchar_t hex[8];
            std::swprintf(hex, std::size(hex), L"_%02X", static_cast<unsigned>(c));
            key += hex;
        } else if (c == 0x2028) {
            key += L"_u2028";
        } else if (c == 0x2029) {
            key += L"_u2029";
        } else {
            key += c;
        }
    }
    return key;
}

template <class T>
HRESULT CPageValues<T>::FindPageElement(ULONG number, IHTMLElement** element)
{
    *element = nullptr;
    IWebBrowser2* browser = Control().WebBrowser();
    RETURN_HR_IF(E_UNEXPECTED, browser == nullptr);
    CComPtr<IDispatch> dispatch;
    RETURN_IF_FAILED(browser->get_Document(&dispatch));
    CComQIPtr<IHTMLDocument3> document(dispatch);
    RETURN_HR_IF(E_NOINTERFACE, !document);
    return document->getElementById(CComBSTR(DecimalText(number).c_str()), element);
}

template <class T>
HRESULT CPageValues<T>::GetHtmlElement(ULONG number, IHTMLElement** element)
{
    RETURN_HR_IF(E_INVALIDARG, element == nullptr);
    CComPtr<IHTMLElement> found;
    RETURN_IF_FAILED(FindPageElement(number, &found));
    RETURN_HR_IF(E_FAIL, !found);
    *element = found.Detach();
    return S_OK;
}

template <class T>
HRESULT CPageValues<T>::DisplayPageParameterByIndex(ULONG index, VARIANT value)
{
    if (index < kReservedEntries)
        return Control().T::Toolkit::DisplayParameterByIndex(index, value);
    // Only existing entries are shown.
    if (Control().GetParamMap() == nullptr || index >= Control().GetParamCount())
        return S_OK;
    const SParamEntry& entry = Control().GetParamMap()[index];
    const ULONG id = entry.ulParamId;
    CComPtr<IHTMLElement> element;
    RETURN_IF_FAILED(FindPageElement(static_cast<ULONG>(entry.nControlId), &element));
    if (!element)
        return S_OK;
    if (CComQIPtr<IvqFDTParamGroupDisplay> display(element); display) {
        Control().m_bDisplayGuard = 1;
        CComVariant number;
        if (SUCCEEDED(VariantChangeTypeEx(&number, &value, kEnglish, 0, VT_R8)) && number.vt == VT_R8)
            display->SetValue(id, number);
        else
            display->SetValue(id, value);
        Control().m_bDisplayGuard = 0;
        return S_OK;
    }
    WriteValueToHtmlElement(element, value, id - kPageIdOffset);
    return S_OK;
}

template <class T>
HRESULT CPageValues<T>::DisplayPageParameterByID(ULONG id, VARIANT value)
{
    const std::vector<ULONG>* entries = Control().EntriesOfId(id);
    if (entries == nullptr)
        return S_OK;
    // A copy: a display may put another table in place.
    const std::vector<ULONG> indexes(*entries);
    for (ULONG index : indexes)
        RETURN_IF_FAILED(Control().DisplayParameterByIndex(index, value));
    return S_OK;
}

template <class T>
HRESULT CPageValues<T>::SetPageParameterStatusByID(ULONG id, ULONG status)
{
    const std::vector<ULONG>* entries = Control().EntriesOfId(id);
    if (entries == nullptr)
        return S_OK;
    const std::vector<ULONG> indexes(*entries);
    HRESULT hr = S_OK;
    for (ULONG index : indexes)
        hr = Control().SetParameterStatusByIndex(index, status);
    return hr;
}

template <class T>
HRESULT CPageValues<T>::WriteValueToHtmlElement(IHTMLElement* element, VARIANT value, ULONG xmlId)
{
    RETURN_HR_IF(E_POINTER, element == nullptr);
    CComVariant typeValue;
    RETURN_IF_FAILED(ReadAttribute(element, L"type", &typeValue));
    const std::wstring type = TextOf(typeValue);

    if (type == L"checkbox") {
        CComVariant bitId;
        RETURN_IF_FAILED(ReadAttribute(element, L"bitId", &bitId));
        const std::wstring text = PlainText(value);
        const std::wstring bit = TextOf(bitId);
        const bool checked = CompareString(LOCALE_USER_DEFAULT, 0, text.c_str(), static_cast<int>(text.size()),
                                           bit.c_str(), static_cast<int>(bit.size())) == CSTR_EQUAL;
        CComVariant state(static_cast<short>(checked ? -1 : 0));
        element->setAttribute(CComBSTR(L"checked"), state, HTML_ATTRIBUTE_CASE_SENSITIVE);
        return S_OK;
    }
    if (type == L"password") {
        element->setAttribute(CComBSTR(L"value"), CComVariant(kPasswordPlaceholder), HTML_ATTRIBUTE_CASE_SENSITIVE);
        return S_OK;
    }

    CComVariant old;
    ReadAttribute(element, L"value", &old);
    CComVariant shown(value);
    ConvertSpecialFloatText(&shown);
    if (type == L"MULTILINE")
        element->put_innerText(CComBSTR(PlainText(shown).c_str()));
    else
        element->setAttribute(CComBSTR(L"value"), shown, HTML_ATTRIBUTE_CASE_SENSITIVE);
    CComVariant text;
    VariantChangeType(&text, &shown, 0, VT_BSTR);
    if (type == L"select-one" && (old.vt != text.vt || TextOf(old) != TextOf(text)))
        VerifyEnumerationTooltip(static_cast<LONG>(xmlId));
    return S_OK;
}

template <class T>
void CPageValues<T>::IndexPageSelects()
{
    m_selects.clear();
    m_firstSelectOfKey.clear();
    m_selectsIndexed = true;
    IHTMLDocument2* document = Control().PageDocument();
    if (document == nullptr)
        return;
    CComPtr<IHTMLElementCollection> all;
    if (FAILED(document->get_all(&all)) || !all)
        return;
    CComPtr<IDispatch> selectsDispatch;
    all->tags(CComVariant(L"select"), &selectsDispatch);
    CComQIPtr<IHTMLElementCollection> selects(selectsDispatch);
    if (!selects)
        return;
    LONG length = 0;
    selects->get_length(&length);
    for (LONG position = 0; position < length; ++position) {
        CComPtr<IDispatch> item;
        selects->item(CComVariant(static_cast<int>(position)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> element(item);
        CComVariant parId;
        if (!element || FAILED(ReadAttribute(element, L"ParId", &parId)) || parId.vt != VT_BSTR)
            continue;
        std::wstring key = TextOf(parId);
        m_firstSelectOfKey.emplace(key, m_selects.size());
        m_selects.emplace_back(std::move(key), element);
    }
}

template <class T>
HRESULT CPageValues<T>::RenewTooltip(IHTMLElement* select)
{
    CComQIPtr<IHTMLSelectElement> selectElement(select);
    RETURN_HR_IF(E_NOINTERFACE, !selectElement);
    CComBSTR id;
    CComBSTR selected;
    RETURN_IF_FAILED(select->get_id(&id));
    RETURN_IF_FAILED(selectElement->get_value(&selected));
    CComVariant handler;
    RETURN_IF_FAILED(ReadAttribute(select, L"onmouseover", &handler));
    const std::wstring call = TextOf(handler);
    const size_t start = call.find(kTooltipCall);
    if (start == std::wstring::npos)
        return S_OK;
    // The new call is made of texts that cannot close the script's string: the id as a plain number and
    // the value escaped as the stylesheets escape it. The element itself stays, with its selection.
    const std::wstring renewed = call.substr(0, start + kTooltipCall.size()) + L"TT_" + ScriptNumber(id.View()) +
                                 L"_" + TooltipKey(selected.View()) + L"')";
    if (renewed != call)
        select->setAttribute(CComBSTR(L"onmouseover"), CComVariant(renewed.c_str()), HTML_ATTRIBUTE_CASE_SENSITIVE);
    return S_OK;
}

template <class T>
void CPageValues<T>::VerifyEnumerationTooltip(LONG xmlId)
{
    if (Control().PageDocument() == nullptr)
        return;
    if (!m_selectsIndexed)
        IndexPageSelects();
    if (xmlId == kEveryKey) {
        for (auto& [key, select] : m_selects) {
            if (RenewTooltip(select) == E_NOINTERFACE)
                return;
        }
        return;
    }
    wchar_t key[16];
    std::swprintf(key, std::size(key), L"%d", static_cast<int>(xmlId));
    auto found = m_firstSelectOfKey.find(key);
    if (found == m_firstSelectOfKey.end())
        return;
    // A select that left the page since it was indexed: the page is indexed again.
    IHTMLElement* select = m_selects[found->second].second;
    CComBSTR id;
    if (FAILED(select->get_id(&id))) {
        IndexPageSelects();
        found = m_firstSelectOfKey.find(key);
        if (found == m_firstSelectOfKey.end())
            return;
        select = m_selects[found->second].second;
    }
    RenewTooltip(select);
}

template <class T>
HRESULT CPageValues<T>::ReadPassword(ULONG id, VARIANT* value)
{
    // The placeholder is no input of the user's: the edit waiting in the cache, else the stored value.
    CComVariant kept;
    ULONG flags = 0;
    if (FAILED(Control().ChangeCache().GetParamFromCache(Control().GetDialogType(), id, &kept, &flags))) {
        kept.Clear();
        RETURN_IF_FAILED(Control().GetParamValue(id, &kept));
    }
    VariantClear(value);
    return VariantCopy(value, &kept);
}

template <class T>
HRESULT CPageValues<T>::ReadPageParameterDisplayByIndex(ULONG index, VARIANT* value)
{
    if (index < kReservedEntries)
        return Control().T::Toolkit::ReadParameterDisplayByIndex(index, value);
    RETURN_HR_IF(S_FALSE, Control().GetParamMap() == nullptr || index >= Control().GetParamCount());
    RETURN_HR_IF(E_POINTER, value == nullptr);
    const SParamEntry& entry = Control().GetParamMap()[index];
    if (entry.nControlId == 0)
        return S_OK;
    const ULONG id = entry.ulParamId;
    const std::wstring format = entry.pszFormat ? entry.pszFormat : L"";
    CComPtr<IHTMLElement> element;
    RETURN_IF_FAILED(FindPageElement(static_cast<ULONG>(entry.nControlId), &element));
    RETURN_HR_IF(E_FAIL, !element);

    CComVariant result;
    if (CComQIPtr<IvqFDTParamGroupDisplay> display(element); display) {
        CComVariant shown;
        if (FAILED(display->GetValue(id, &shown)))
            return S_FALSE;
        if (shown.vt == VT_BSTR) {
            CComVariant converted;
            ConvertTextToParameterType(id, shown.bstrVal, format.c_str(), &converted);
            result = converted.vt != VT_EMPTY ? converted : shown;
        } else {
            result = shown;
        }
    } else {
        CComVariant typeValue;
        RETURN_IF_FAILED(ReadAttribute(element, L"type", &typeValue));
        const std::wstring type = TextOf(typeValue);
        if (type == L"checkbox") {
            CComVariant checked;
            RETURN_IF_FAILED(ReadAttribute(element, L"checked", &checked));
            RETURN_HR_IF(E_FAIL, checked.vt != VT_BOOL);
            CComBSTR text(L"0");
            if (checked.boolVal != VARIANT_FALSE) {
                CComVariant bitId;
                RETURN_IF_FAILED(ReadAttribute(element, L"bitId", &bitId));
                text = TextOf(bitId).c_str();
            }
            ConvertTextToParameterType(id, text, format.c_str(), &result);
        } else {
            CComVariant read;
            if (type == L"MULTILINE") {
                // The text the control wrote into the element, not a "value" it never had.
                CComBSTR inner;
                RETURN_IF_FAILED(element->get_innerText(&inner));
                read = inner.m_str ? inner.m_str : L"";
            } else {
                RETURN_IF_FAILED(ReadAttribute(element, L"value", &read));
                if (type == L"password" && TextOf(read) == kPasswordPlaceholder)
                    return ReadPassword(id, value);
            }
            CComBSTR text(TextOf(read).c_str());
            ConvertTextToParameterType(id, text, format.c_str(), &result);
            if (result.vt == VT_EMPTY)
                result = read;
        }
    }
    VariantClear(value);
    return VariantCopy(value, &result);
}

template <class T>
HRESULT CPageValues<T>::ConvertTextToParameterType(ULONG id, BSTR text, const wchar_t* format, VARIANT* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    IvqFdtDataSet* dataSet = Control().m_spDataSet;
    RETURN_HR_IF(E_FAIL, dataSet == nullptr);
    VariantClear(value);

    CComVariant described;
    CComBSTR name;
    VARTYPE type = VT_EMPTY;
    CComVariant minimum;
    CComVariant maximum;
    CComVariant defaultValue;
    CComVariant status;
    RETURN_IF_FAILED(
        dataSet->DescribeParameter(CComVariant(id), &described, &name, &type, &minimum, &maximum, &defaultValue, &status));

    const std::wstring source(text ? text : L"", SysStringLen(text));
    if (type == VT_R4) {
        float number = 0;
        RETURN_IF_FAILED(T::Toolkit::TextToFloat(source.c_str(), format ? format : L"", &number));
        V_VT(value) = VT_R4;
        value->fltVal = number;
        return S_OK;
    }
    if (type == VT_R8) {
        std::wstring decimal = source;
        wchar_t separator[8] = {};
        size_t position = decimal.find(L'.');
        if (position == std::wstring::npos)
            position = decimal.find(L',');
        if (position != std::wstring::npos && GetLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, 8) == 2)
            decimal[position] = separator[0];
        CComVariant input(decimal.c_str());
        return ChangeFdtVariantType(value, &input, VT_R8, 0, 0);
    }
    if (type == (VT_ARRAY | VT_UI1)) {
        CComBSTR cleaned(source.c_str());
        RETURN_IF_FAILED(RemoveCharsFromBSTR(&cleaned, L" .,:;"));
        std::wstring hex(cleaned.m_str ? cleaned.m_str : L"", cleaned.Length());
        for (wchar_t& c : hex)
            c = static_cast<wchar_t>(std::towupper(c));
        if (hex.size() % 2 != 0)
            hex += L'0';
        return HexBSTRToByteArray(value, CComBSTR(hex.c_str()), false);
    }
    CComVariant input(source.c_str());
    const HRESULT hr = ChangeFdtVariantType(value, &input, type, 0, 0);
    if ((type & 0x13) != 0) {
        // Integers take the whole text: 12abc and 1.5 are no value of such a parameter.
        wchar_t* end = nullptr;
        std::wcstol(source.c_str(), &end, 10);
        if (end != nullptr && *end != L'\0') {
            VariantClear(value);
            return E_FAIL;
        }
    }
    return hr;
}

template <class T>
HRESULT CPageValues<T>::GetPageParamStatus(ULONG id, ULONG* status)
{
    RETURN_HR_IF(E_INVALIDARG, status == nullptr);
    *status = 0;
    CComPtr<IvqFdtEddServices> services;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(Control().GetEddServices(&services)) || !services);
    // A DTM that does not fill the answer in leaves the parameter hidden.
    ULONG answer = VQFDT_PS_HIDDEN;
    RETURN_IF_FAILED(services->GetParamStatus(CComVariant(id), Control().m_bstrInvokeId, &answer));
    if (!Control().AreDisplaysEnabled() && (answer & VQFDT_PS_EDITABLE) != 0) {
        answer &= ~VQFDT_PS_EDITABLE;
        answer |= VQFDT_PS_DISPLAYS_DISABLED;
    }
    *status = answer;
    return S_OK;
}

template <class T>
HRESULT CPageValues<T>::GetPageParamValue(ULONG id, VARIANT* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    CComPtr<IvqFdtEddServices> services;
    RETURN_HR_IF(E_FAIL, FAILED(Control().GetEddServices(&services)) || !services);
    return services->GetValue(CComVariant(id), Control().m_bstrInvokeId, value);
}

template <class T>
HRESULT CPageValues<T>::ApplyParamGroupControl(ULONG id)
{
    const LONG index = Control().FindParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index < 0);
    if (static_cast<ULONG>(index) < kReservedEntries)
        return S_OK;
    CComPtr<IHTMLElement> element;
    RETURN_IF_FAILED(FindPageElement(static_cast<ULONG>(Control().GetParamMap()[index].nControlId), &element));
    if (!element)
        return S_OK;
    if (CComQIPtr<IvqFDTParamGroupDisplay> display(element); display) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        RETURN_IF_FAILED(display->SetProperty(VQFDT_PGD_APPLY, CComVariant(), &ok));
    }
    return S_OK;
}

template class CPageValues<CLumivexCtrl>;
