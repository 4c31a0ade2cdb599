#pragma once
// A parameter's value between the DTM's VARIANT and the dialog item that its Parameter Map entry names:
// filling an entry's display from the DTM, writing a value by its type and the item's kind, and reading it
// back in the parameter's own type. Integers go through the entry's format, floating-point numbers use the
// system's decimal separator, byte arrays show as hexadecimal pairs, check boxes as booleans.
//
// Texts are as long as they need to be: a value or an item's text is never cut to a fixed room.
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "VqFdtBaseActiveXImpl.h"
#include "VqFdtControlKinds.h"
#include "platform/com/Locale.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/WindowMessages.h"
#include "platform/win/WindowStyles.h"

// ---- Formats, separators and texts ----------------------------------------------------------------------

// What the one placeholder of an entry's format takes.
enum class EVqFdtFormatArgument { None, Integer, Float, Text };

// None for a format without exactly one placeholder, and for one whose placeholder takes a width or
// precision argument, a 64-bit or narrow argument, or is no conversion of a number or a text: such a format
// would read arguments that are not there, so it is never applied.
inline EVqFdtFormatArgument VqFdtFormatArgument(const wchar_t* format)
{
    if (format == nullptr)
        return EVqFdtFormatArgument::None;
    EVqFdtFormatArgument found = EVqFdtFormatArgument::None;
    int placeholders = 0;
    for (const wchar_t* c = format; *c != L'\0'; ++c) {
        if (*c != L'%')
            continue;
        ++c;
        if (*c == L'%')
            continue;
        while (*c == L'-' || *c == L'+' || *c == L' ' || *c == L'#' || *c == L'0')
            ++c;
        while (std::iswdigit(*c))
            ++c;
        if (*c == L'.') {
            ++c;
            while (std::iswdigit(*c))
                ++c;
        }
        wchar_t length = L'\0';
        if (*c == L'h' || *c == L'l')
            length = *c++;
        const wchar_t conversion = *c;
        EVqFdtFormatArgument argument = EVqFdtFormatArgument::None;
        if (std::wcschr(L"diuxXo", conversion) != nullptr && conversion != L'\0')
            argument = EVqFdtFormatArgument::Integer;
        else if (std::wcschr(L"eEfgG", conversion) != nullptr && conversion != L'\0' && length != L'h')
            argument = EVqFdtFormatArgument::Float;
        else if (conversion == L's' && length != L'h')
            argument = EVqFdtFormatArgument::Text;
        if (argument == EVqFdtFormatArgument::None || ++placeholders > 1)
            return EVqFdtFormatArgument::None;
        found = argument;
    }
    return found;
}

// The system's decimal separator, or 0 when it is not a single character.
inline wchar_t VqFdtSystemDecimalSeparator()
{
    wchar_t separator[8] = {};
    return ::GetLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, 8) == 2 ? separator[0] : L'\0';
}

// The first of the given characters that the text holds becomes the system's decimal separator.
inline void VqFdtUseSystemDecimalSeparator(std::wstring& text, const wchar_t* replaced)
{
    const wchar_t separator = VqFdtSystemDecimalSeparator();
    const size_t position = text.find_first_of(replaced);
    if (separator != L'\0' && position != std::wstring::npos)
        text[position] = separator;
}

// The value's text as the value conversion gives it; empty when it has none.
inline std::wstring VqFdtPlainText(const VARIANT& value)
{
    CComVariant text;
    if (FAILED(ChangeFdtVariantType(&text, &value, VT_BSTR)) || text.vt != VT_BSTR || text.bstrVal == nullptr)
        return std::wstring();
    return std::wstring(text.bstrVal, SysStringLen(text.bstrVal));
}

// A floating-point number through the format when it takes one, else as the conversion shows it; the first
// point then becomes the system's decimal separator.
inline std::wstring VqFdtFloatText(const wchar_t* format, const VARIANT& number, double asDouble)
{
    std::wstring text = VqFdtFormatArgument(format) == EVqFdtFormatArgument::Float
                            ? FormatWideString(format, asDouble)
                            : VqFdtPlainText(number);
    VqFdtUseSystemDecimalSeparator(text, L".");
    return text;
}

// The whole text of a dialog item; empty without the item.
template <class T>
std::wstring VqFdtDialogItemText(T& control, int controlId)
{
    HWND item = VqFdtDialogItem(control, controlId);
    if (item == nullptr)
        return std::wstring();
    const int length = ::GetWindowTextLength(item);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    const int read = ::GetWindowText(item, text.data(), length + 1);
    return std::wstring(text.data(), read > 0 ? static_cast<size_t>(read) : 0);
}

template <class T>
void VqFdtSetDialogItemText(T& control, int controlId, const std::wstring& text)
{
    if (HWND dialog = control.DialogWindow())
        ::SetDlgItemText(dialog, controlId, text.c_str());
}

// Hexadecimal digit pairs (either case, first digit high) into bytes: the number of bytes, or -1 for no
// buffer, an odd length, a buffer too small or a character that is no hexadecimal digit. The text ends at
// its first null character.
inline int HexTextToBytes(BSTR text, BYTE* buffer, size_t size)
{
    if (buffer == nullptr)
        return -1;
    const std::wstring_view whole(text ? text : L"", SysStringLen(text));
    const size_t length = std::min(whole.find(L'\0'), whole.size());
    if (length == 0)
        return 0;
    if (length % 2 != 0 || size < length / 2)
        return -1;
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < length; ++i) {
        if (digit(text[i]) < 0)
            return -1;
    }
    for (size_t i = 0; i < length / 2; ++i)
        buffer[i] = static_cast<BYTE>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    return static_cast<int>(length / 2);
}

// The text of a value in a dialog item; false for a type that shows nothing.
inline bool VqFdtDialogValueText(const VARIANT& value, const wchar_t* format, std::wstring* text)
{
    const EVqFdtFormatArgument argument = VqFdtFormatArgument(format);
    // Integers keep the table's widening: signed for 8- and 16-bit signed values and booleans, unsigned
    // for the unsigned ones.
    auto integerText = [&](long long widened) {
        *text = argument == EVqFdtFormatArgument::Integer
                    ? FormatWideString(format, static_cast<int>(widened))
                    : FormatWideString(L"%lld", widened);
        return true;
    };
    switch (value.vt) {
    case VT_EMPTY:
        text->clear();
        return true;
    case VT_I2:
        return integerText(value.iVal);
    case VT_BOOL:
        return integerText(value.boolVal);
    case VT_I1:
        return integerText(static_cast<signed char>(value.cVal));
    case VT_UI1:
        return integerText(value.bVal);
    case VT_UI2:
        return integerText(value.uiVal);
    case VT_I4:
        return integerText(value.lVal);
    case VT_UI4:
        if (argument == EVqFdtFormatArgument::Integer)
            *text = FormatWideString(format, static_cast<unsigned int>(value.ulVal));
        else
            *text = FormatWideString(L"%u", static_cast<unsigned int>(value.ulVal));
        return true;
    case VT_R4:
        *text = VqFdtFloatText(format, value, value.fltVal);
        return true;
    case VT_R8:
        *text = VqFdtFloatText(format, value, value.dblVal);
        return true;
    case VT_BSTR: {
        const wchar_t* shown = value.bstrVal ? value.bstrVal : L"";
        CComBSTR formatted;
        if (argument == EVqFdtFormatArgument::Text && SUCCEEDED(FormatFdtBSTR(&formatted, format, shown)))
            *text = std::wstring(formatted.m_str ? formatted.m_str : L"", formatted.Length());
        else
            *text = std::wstring(shown, SysStringLen(value.bstrVal));
        return true;
    }
    case VT_ARRAY | VT_UI1: {
        // Each byte as two upper-case digits and a blank.
        text->clear();
        CComBSTR hex;
        if (FAILED(ByteArrayToHexBSTR(&value, &hex, false)))
            return true;
        std::vector<BYTE> bytes(hex.Length() / 2 + 1);
        const int count = HexTextToBytes(hex, bytes.data(), bytes.size());
        for (int i = 0; i < count; ++i)
            *text += FormatWideString(L"%02X ", static_cast<unsigned int>(bytes[static_cast<size_t>(i)]));
        return true;
    }
    default:
        return false;
    }
}

// ---- Filling a display from the DTM ---------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::InitDisplayFromDataSet(ULONG index)
{
    RETURN_HR_IF(E_INVALIDARG, !m_pParamMap || index >= m_nParamCount);
    // Copies: the operations below may put another table in place.
    const ULONG id = m_pParamMap[index].ulParamId;
    const ULONG classFlags = m_pParamMap[index].ulClass;

    CComPtr<IvqFdtParamInfo> info;
    if (!QueryDtm(info))
        return E_POINTER;
    CComVariant handling;
    RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_HANDLING), &handling));
    ULONG handlingFlags = 0;
    VariantTo32Bits(handling, &handlingFlags);

    const bool online = (m_lDialogType & VQFDT_DLG_ONLINE) != 0 ||
                        ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (classFlags & VQFDT_PC_ONLINE) != 0);
    CComVariant value;
    if (handlingFlags == 1 && online)
        RETURN_IF_FAILED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_ONLINE_VALUE), &value));
    else
        RETURN_IF_FAILED(GetParamValue(id, &value));

    RETURN_IF_FAILED(GetEnumInfoFromDataSet(index));
    ULONG status = 0;
    RETURN_IF_FAILED(GetParamStatus(id, &status));
    RETURN_IF_FAILED(InitParamDisplay(index));
    RETURN_IF_FAILED(DisplayParameterByID(id, value));

    if ((m_lDialogType & VQFDT_DLG_OFFLINE) != 0 ||
        ((m_lDialogType & VQFDT_DLG_MIXED) != 0 && (classFlags & VQFDT_PC_OFFLINE) != 0))
        status &= ~VQFDT_PS_CHANGED;
    RETURN_IF_FAILED(SetParameterStatusByID(id, status));
    return S_OK;
}

// ---- Showing a value ------------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::DisplayParameterByIndex(ULONG index, VARIANT value)
{
    if (!m_pParamMap || index >= m_nParamCount || m_pParamMap[index].nControlId == 0)
        return S_OK;
    const ULONG id = m_pParamMap[index].ulParamId;
    const int controlId = m_pParamMap[index].nControlId;
    const USHORT enumKind = m_pParamMap[index].usEnumKind;
    const std::wstring format = m_pParamMap[index].pszFormat ? m_pParamMap[index].pszFormat : L"";

    m_bDisplayGuard = 1;
    DisplayUnitByID(id);
    m_bDisplayGuard = 0;

    if (format.empty() && enumKind == VQFDT_ENUM_LIST)
        return DisplayEnumParameterByIndex(index, value);
    if (format.empty() && enumKind == VQFDT_ENUM_BITS)
        return DisplayBitEnumParameterByIndex(index, value);

    if (IsParamGroup(controlId)) {
        CComPtr<IvqFDTParamGroupDisplay> display;
        Control().GetDlgControl(controlId, __uuidof(IvqFDTParamGroupDisplay), reinterpret_cast<void**>(&display));
        RETURN_HR_IF(E_UNEXPECTED, !display);
        m_bDisplayGuard = 1;
        const HRESULT hr = display->SetValue(id, value);
        m_bDisplayGuard = 0;
        RETURN_IF_FAILED(hr);
        return S_OK;
    }

    HWND item = VqFdtDialogItem(Control(), controlId);
    if (GetControlType(item) == VQFDT_CONTROL_BUTTON && (::GetWindowLong(item, GWL_STYLE) & BS_CHECKBOX) != 0) {
        CComVariant flag;
        const bool checked = SUCCEEDED(ChangeFdtVariantType(&flag, &value, VT_BOOL)) && flag.vt == VT_BOOL &&
                             flag.boolVal != VARIANT_FALSE;
        m_bDisplayGuard = 1;
        ::SendMessage(item, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        m_bDisplayGuard = 0;
        return S_OK;
    }

    if (value.vt == VT_R4)
        return SetDlgItemFloat(controlId, format.c_str(), value.fltVal);
    if (value.vt == VT_R8)
        return SetDlgItemDouble(controlId, format.c_str(), value.dblVal);
    std::wstring text;
    if (VqFdtDialogValueText(value, format.c_str(), &text)) {
        m_bDisplayGuard = 1;
        VqFdtSetDialogItemText(Control(), controlId, text);
        m_bDisplayGuard = 0;
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::DisplayParameterByID(ULONG id, VARIANT value)
{
    // The count is checked too, in case a display puts a shorter table in place during the scan.
    for (ULONG i = 0; m_pParamMap && i < m_nParamCount && m_pParamMap[i].pszName != nullptr; ++i) {
        if (m_pParamMap[i].ulParamId == id)
            RETURN_IF_FAILED(DisplayParameterByIndex(i, value));
    }
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetDlgItemFloat(int controlId, const wchar_t* format, float number)
{
    const std::wstring text = VqFdtFloatText(format, CComVariant(number), number);
    m_bDisplayGuard = 1;
    VqFdtSetDialogItemText(Control(), controlId, text);
    m_bDisplayGuard = 0;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::SetDlgItemDouble(int controlId, const wchar_t* format, double number)
{
    const std::wstring text = VqFdtFloatText(format, CComVariant(number), number);
    m_bDisplayGuard = 1;
    VqFdtSetDialogItemText(Control(), controlId, text);
    m_bDisplayGuard = 0;
    return S_OK;
}

// ---- Reading a value back -------------------------------------------------------------------------------

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadParameterDisplayByIndex(ULONG index, VARIANT* value)
{
    if (!m_pParamMap || index >= m_nParamCount)
        return S_FALSE;
    RETURN_HR_IF(E_POINTER, value == nullptr);
    const ULONG id = m_pParamMap[index].ulParamId;
    const int controlId = m_pParamMap[index].nControlId;
    const USHORT enumKind = m_pParamMap[index].usEnumKind;
    const std::wstring format = m_pParamMap[index].pszFormat ? m_pParamMap[index].pszFormat : L"";
    if (controlId == 0)
        return S_OK;

    if (IsParamGroup(controlId)) {
        CComPtr<IvqFDTParamGroupDisplay> display;
        Control().GetDlgControl(controlId, __uuidof(IvqFDTParamGroupDisplay), reinterpret_cast<void**>(&display));
        RETURN_HR_IF(E_UNEXPECTED, !display);
        // A display that cannot give its value is unreadable, not broken.
        return FAILED(display->GetValue(id, value)) ? S_FALSE : S_OK;
    }
    if (enumKind == VQFDT_ENUM_LIST)
        return ReadEnumParameterDisplayByIndex(index, value);
    if (enumKind == VQFDT_ENUM_BITS)
        return ReadBitEnumParameterDisplayByIndex(index, value);

    std::wstring text = VqFdtDialogItemText(Control(), controlId);
    // Cleared, not overwritten: whatever the caller's VARIANT still held is freed.
    VariantClear(value);
    RETURN_HR_IF(E_FAIL, !m_spDataSet);
    CComVariant current, minimum, maximum, defaultValue, statusWord;
    CComBSTR name;
    VARTYPE type = VT_EMPTY;
    RETURN_IF_FAILED(m_spDataSet->DescribeParameter(CComVariant(id), &current, &name, &type, &minimum, &maximum,
                                                    &defaultValue, &statusWord));

    HWND item = VqFdtDialogItem(Control(), controlId);
    if (GetControlType(item) == VQFDT_CONTROL_BUTTON && (::GetWindowLong(item, GWL_STYLE) & BS_CHECKBOX) != 0) {
        const bool checked = ::SendMessage(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
        value->vt = VT_BOOL;
        value->boolVal = checked ? VARIANT_TRUE : VARIANT_FALSE;
        // When the boolean has no form of the parameter's type it is handed back as it is.
        VariantChangeType(value, value, 0, type);
        return S_OK;
    }

    if (type == VT_R4) {
        float number = 0;
        const HRESULT hr = GetDlgItemFloat(controlId, format.c_str(), &number);
        if (SUCCEEDED(hr)) {
            value->vt = VT_R4;
            value->fltVal = number;
        }
        return hr;
    }
    if (type == VT_R8) {
        const size_t point = text.find(L'.');
        VqFdtUseSystemDecimalSeparator(text, point != std::wstring::npos ? L"." : L",");
        const CComVariant shown(std::wstring_view{text});
        return ChangeFdtVariantType(value, &shown, VT_R8, LOCALE_SYSTEM_DEFAULT, 0);
    }
    if (type == (VT_ARRAY | VT_UI1)) {
        CComBSTR hex(text);
        RETURN_IF_FAILED(RemoveCharsFromBSTR(&hex, L" .,:;"));
        RETURN_IF_FAILED(hex.ToUpper());
        if (hex.Length() % 2 != 0)
            RETURN_IF_FAILED(hex.Append(L'0'));
        return HexBSTRToByteArray(value, hex, false);
    }
    const CComVariant shown(std::wstring_view{text});
    return ChangeFdtVariantType(value, &shown, type, 0, 0);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::ReadParameterDisplayByID(ULONG id, VARIANT* value)
{
    const LONG index = GetParamIndex(id);
    RETURN_HR_IF(E_INVALIDARG, index == -1);
    return ReadParameterDisplayByIndex(static_cast<ULONG>(index), value);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::GetDlgItemFloat(int controlId, const wchar_t* format, float* number)
{
    const std::wstring text = VqFdtDialogItemText(Control(), controlId);
    return TextToFloat(text.c_str(), format, number);
}

template <class T>
HRESULT CvqFDT_BaseActiveXImpl<T>::TextToFloat(const wchar_t* text, const wchar_t* format, float* number)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr || format == nullptr || number == nullptr);
    // A working copy, free to grow by the mantissa it may gain.
    std::wstring work(text);
    const size_t comma = work.find(L',');
    if (comma != std::wstring::npos)
        work[comma] = L'.';

    // A bare exponent reads with the mantissa 1: E3 is 1E3.
    const size_t exponent = work.find_first_of(L"Ee");
    const size_t firstDigit = work.find_first_of(L"0123456789");
    if (exponent != std::wstring::npos && firstDigit == exponent + 1 &&
        (exponent == 0 || work[exponent - 1] == L' '))
        work.insert(exponent, 1, L'1');

    for (wchar_t& c : work)
        c = static_cast<wchar_t>(std::towupper(c));
    if (work.starts_with(L"1.#INF")) {
        *number = std::numeric_limits<float>::infinity();
        return S_OK;
    }
    if (work.starts_with(L"-1.#INF")) {
        *number = -std::numeric_limits<float>::infinity();
        return S_OK;
    }

    float scanned = 0;
    if (std::swscanf(work.c_str(), L" %f", &scanned) != 1)
        return E_FAIL;
    // Printed again through the format and read back, the number carries only the precision the format
    // shows. A format that takes no number (the empty one of page entries included) keeps the first reading.
    if (VqFdtFormatArgument(format) == EVqFdtFormatArgument::Float) {
        const std::wstring printed = FormatWideString(format, static_cast<double>(scanned));
        float rescanned = 0;
        if (std::swscanf(printed.c_str(), L" %f", &rescanned) == 1)
            scanned = rescanned;
    }
    *number = scanned;
    return S_OK;
}
