#include "SimVariant.h"

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>

#include "platform/com/SafeArray.h"

namespace dtmsim {

namespace {

struct TypeName {
    VARTYPE type;
    const wchar_t* name;
};

// Each name starts with the three characters "VT_", which VartypeFromName skips to match the short
// form; a new entry must start the same way.
constexpr TypeName kTypeNames[] = {
    {VT_EMPTY, L"VT_EMPTY"}, {VT_NULL, L"VT_NULL"}, {VT_I2, L"VT_I2"},     {VT_I4, L"VT_I4"},
    {VT_R4, L"VT_R4"},       {VT_R8, L"VT_R8"},     {VT_CY, L"VT_CY"},     {VT_DATE, L"VT_DATE"},
    {VT_BSTR, L"VT_BSTR"},   {VT_BOOL, L"VT_BOOL"}, {VT_VARIANT, L"VT_VARIANT"}, {VT_UNKNOWN, L"VT_UNKNOWN"},
    {VT_DISPATCH, L"VT_DISPATCH"}, {VT_ERROR, L"VT_ERROR"}, {VT_I1, L"VT_I1"}, {VT_UI1, L"VT_UI1"},
    {VT_UI2, L"VT_UI2"},     {VT_UI4, L"VT_UI4"},   {VT_I8, L"VT_I8"},     {VT_UI8, L"VT_UI8"},
    {VT_INT, L"VT_INT"},     {VT_UINT, L"VT_UINT"},
};

// The whole text must be one signed 64-bit number: "0x1F" gives 31 and "-7" gives -7, while "12a"
// and "12.0" give nullopt.
std::optional<LONGLONG> ParseInteger(const std::wstring& text)
{
    // An empty text would pass the end check below, with the end pointer on the terminator, and
    // read as 0.
    if (text.empty())
        return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    wchar_t* end = nullptr;
    // The parsing functions set errno on overflow but do not clear it, so an old error would
    // reject a good number.
    errno = 0;
    if (hex) {
        // wcstoull would take a sign or spaces after "0x", and a number above the signed range would
        // come back negative.
        if (!std::iswxdigit(text[2]))
            return std::nullopt;
        const unsigned long long value = std::wcstoull(text.c_str() + 2, &end, 16);
        if (errno != 0 || end == nullptr || *end != L'\0' ||
            value > static_cast<unsigned long long>(std::numeric_limits<LONGLONG>::max()))
            return std::nullopt;
        return static_cast<LONGLONG>(value);
    }
    const LONGLONG value = std::wcstoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != L'\0')
        return std::nullopt;
    return value;
}

// ParseInteger goes first, so that hexadecimal text reads the same in both functions. What it
// refuses, such as "2.5", "1e3" or a decimal number beyond 64 bits, is left to wcstod.
std::optional<double> ParseDouble(const std::wstring& text)
{
    if (auto integer = ParseInteger(text))
        return static_cast<double>(*integer);
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    // "inf", "nan" and numbers beyond the double range are no numbers of a device.
    if (end == nullptr || *end != L'\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsInteger(VARTYPE type)
{
    switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool InRange(LONGLONG value, VARTYPE type)
{
    switch (type) {
    case VT_I1: return value >= -128 && value <= 127;
    case VT_UI1: return value >= 0 && value <= 255;
    case VT_I2: return value >= -32768 && value <= 32767;
    case VT_UI2: return value >= 0 && value <= 65535;
    case VT_I4: case VT_INT: return value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max();
    case VT_UI4: case VT_UINT: return value >= 0 && value <= static_cast<LONGLONG>(std::numeric_limits<ULONG>::max());
    case VT_UI8: return value >= 0;
    default: return true;
    }
}

// The value must have passed InRange before, because the casts cut silently: 300 as VT_UI1 would
// become 44.
CComVariant MakeInteger(LONGLONG value, VARTYPE type)
{
    CComVariant out;
    out.vt = type;
    switch (type) {
    case VT_I1: out.cVal = static_cast<CHAR>(value); break;
    case VT_UI1: out.bVal = static_cast<BYTE>(value); break;
    case VT_I2: out.iVal = static_cast<SHORT>(value); break;
    case VT_UI2: out.uiVal = static_cast<USHORT>(value); break;
    case VT_I4: out.lVal = static_cast<LONG>(value); break;
    case VT_INT: out.intVal = static_cast<INT>(value); break;
    case VT_UI4: out.ulVal = static_cast<ULONG>(value); break;
    case VT_UINT: out.uintVal = static_cast<UINT>(value); break;
    case VT_I8: out.llVal = value; break;
    case VT_UI8: out.ullVal = static_cast<ULONGLONG>(value); break;
    default: break;
    }
    return out;
}

}  // namespace

std::optional<LONGLONG> ToInteger(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I1: return value.cVal;
    case VT_UI1: return value.bVal;
    case VT_I2: return value.iVal;
    case VT_UI2: return value.uiVal;
    case VT_I4: return value.lVal;
    case VT_INT: return value.intVal;
    case VT_UI4: return value.ulVal;
    case VT_UINT: return value.uintVal;
    case VT_I8: return value.llVal;
    case VT_UI8: return static_cast<LONGLONG>(value.ullVal);
    // True counts as -1, the value of VARIANT_TRUE, so ToULong and the unsigned targets of
    // ConvertTo refuse it.
    case VT_BOOL: return value.boolVal != 0 ? -1 : 0;
    case VT_R4:
    case VT_R8: {
        const double d = value.vt == VT_R4 ? value.fltVal : value.dblVal;
        // Only whole numbers pass: 3.0 gives 3, and 3.5 gives nullopt. The bound lies just under
        // 2^63, about 9.22e18, from where the cast would be undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return static_cast<LONGLONG>(d);
        return std::nullopt;
    }
    case VT_BSTR: return ParseInteger(std::wstring(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal)));
    default: return std::nullopt;
    }
}

std::optional<ULONG> ToULong(const VARIANT& value)
{
    auto integer = ToInteger(value);
    if (!integer || *integer < 0 || *integer > static_cast<LONGLONG>(std::numeric_limits<ULONG>::max()))
        return std::nullopt;
    return static_cast<ULONG>(*integer);
}

// Integers and booleans go through ToInteger, so true becomes -1.0. A float VARIANT may answer
// infinity or NaN; text cannot.
std::optional<double> ToDouble(const VARIANT& value)
{
    switch (value.vt) {
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    case VT_BSTR: return ParseDouble(std::wstring(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal)));
    default:
        if (auto integer = ToInteger(value))
            return static_cast<double>(*integer);
        return std::nullopt;
    }
}

// Wrapped as a VT_BSTR, the text follows the same rules as any other value: "0x10" as VT_I4 gives
// 16, and "300" as VT_UI1 gives nullopt.
std::optional<CComVariant> FromText(const std::wstring& text, VARTYPE type)
{
    CComVariant text_(text.c_str());
    return ConvertTo(text_, type);
}

std::optional<CComVariant> ConvertTo(const VARIANT& value, VARTYPE type)
{
    // A value already of the type is copied as it is, which also serves types that have no case
    // below, such as arrays.
    if (value.vt == type)
        return CComVariant(value);
    if (IsInteger(type)) {
        auto integer = ToInteger(value);
        // ParseInteger stops at the point in "12.0", so the text is read again as a double; 12.0
        // equals its floor, and 12 goes on to the range check. "12.5" still gives nullopt.
        if (!integer && value.vt == VT_BSTR) {
            // "12.0" is a whole number as well
            auto d = ToDouble(value);
            if (d && *d == std::floor(*d) && std::fabs(*d) < 9.2e18)
                integer = static_cast<LONGLONG>(*d);
        }
        if (!integer || !InRange(*integer, type))
            return std::nullopt;
        return MakeInteger(*integer, type);
    }
    switch (type) {
    case VT_R4:
    case VT_R8: {
        auto d = ToDouble(value);
        if (!d)
            return std::nullopt;
        if (type == VT_R4) {
            // A finite value beyond the float range, such as 1e39, is refused because the cast
            // would be undefined. Infinity and NaN have float forms and pass.
            if (std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max())
                return std::nullopt;
            return CComVariant(static_cast<float>(*d));
        }
        return CComVariant(*d);
    }
    case VT_BOOL: {
        // Other text has to be a whole number: "1" gives true, "0" gives false, and "yes" gives
        // nullopt.
        if (value.vt == VT_BSTR) {
            const std::wstring text = ValueText(value);
            if (text == L"true" || text == L"True" || text == L"TRUE")
                return CComVariant(true);
            if (text == L"false" || text == L"False" || text == L"FALSE")
                return CComVariant(false);
        }
        auto integer = ToInteger(value);
        if (!integer)
            return std::nullopt;
        return CComVariant(*integer != 0);
    }
    case VT_BSTR:
        return CComVariant(ValueText(value).c_str());
    case VT_EMPTY:
        return CComVariant();
    default:
        return std::nullopt;
    }
}

bool IsVector(const VARIANT& value, VARTYPE elementType)
{
    VARTYPE arrayType = VT_EMPTY;
    return value.vt == (VT_ARRAY | elementType) && value.parray != nullptr && SafeArrayGetDim(value.parray) == 1 &&
           SUCCEEDED(SafeArrayGetVartype(value.parray, &arrayType)) && arrayType == elementType;
}

bool ReadVariantArray(const VARIANT& value, std::vector<CComVariant>* elements)
{
    elements->clear();
    if (!IsVector(value, VT_VARIANT))
        return false;
    LONG lower = 0;
    // Both bounds are inclusive, so an upper bound below the lower one means no elements. The
    // array need not start at 0.
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        CComVariant element;
        if (FAILED(SafeArrayGetElement(value.parray, &i, &element))) {
            elements->clear();
            return false;
        }
        elements->push_back(std::move(element));
    }
    return true;
}

// SafeArrayPutElement copies each element, so the vector keeps its own. The returned variant owns
// the array; if none could be created, it is VT_EMPTY.
CComVariant MakeVariantArray(const std::vector<CComVariant>& elements)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    CComVariant value;
    if (array == nullptr)
        return value;
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i)
        SafeArrayPutElement(array, &i, &elements[static_cast<size_t>(i)]);
    value.vt = VT_ARRAY | VT_VARIANT;
    value.parray = array;
    return value;
}

// Nothing is converted: VT_I2 5 and VT_I4 5 differ. Types without a number form, such as arrays
// and object pointers, compare as different, and NaN differs from itself.
bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    if (a.vt == VT_BSTR)
        return ValueText(a) == ValueText(b);
    if (a.vt == VT_EMPTY || a.vt == VT_NULL)
        return true;
    if (auto x = ToDouble(a)) {
        auto y = ToDouble(b);
        return y && *x == *y;
    }
    return false;
}

std::wstring ValueText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY: return L"";
    case VT_NULL: return L"null";
    case VT_BSTR: return std::wstring(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal));
    case VT_BOOL: return value.boolVal != 0 ? L"true" : L"false";
    case VT_R4:
    case VT_R8: {
        wchar_t buffer[64];
        std::swprintf(buffer, 64, L"%.15g", value.vt == VT_R4 ? static_cast<double>(value.fltVal) : value.dblVal);
        return buffer;
    }
    case VT_UNKNOWN: return L"(unknown)";
    case VT_DISPATCH: return L"(dispatch)";
    default:
        if (auto integer = ToInteger(value)) {
            // The signed result of ToInteger cannot hold the upper half of the VT_UI8 range, so
            // the text comes from the unsigned member.
            if (value.vt == VT_UI8)
                return std::to_wstring(value.ullVal);
            return std::to_wstring(*integer);
        }
        if (IsVector(value, value.vt & VT_TYPEMASK)) {
            std::wstring text = L"[";
            LONG lower = 0;
            LONG upper = -1;
            SafeArrayGetLBound(value.parray, 1, &lower);
            SafeArrayGetUBound(value.parray, 1, &upper);
            for (LONG i = lower; i <= upper; ++i) {
                CComVariant element;
                const VARTYPE elementType = value.vt & VT_TYPEMASK;
                HRESULT hr = E_FAIL;
                if (elementType == VT_VARIANT) {
                    hr = SafeArrayGetElement(value.parray, &i, &element);
                } else if (elementType == VT_BSTR) {
                    // The array hands out a copy of the string. Once it is in element, that
                    // variant owns it and frees it at the end of the round.
                    BSTR text_ = nullptr;
                    hr = SafeArrayGetElement(value.parray, &i, &text_);
                    if (SUCCEEDED(hr)) {
                        element.vt = VT_BSTR;
                        element.bstrVal = text_;
                    }
                } else if (IsInteger(elementType) || elementType == VT_R4 || elementType == VT_R8 || elementType == VT_BOOL) {
                    CComVariant typed;
                    typed.vt = elementType;
                    // The call writes as many bytes as one array element has. The types let in
                    // here fit the eight bytes of llVal, and the union members share its address,
                    // so typed can then be read by its vt.
                    hr = SafeArrayGetElement(value.parray, &i, &typed.llVal);
                    if (SUCCEEDED(hr))
                        element = typed;
                    else
                        typed.vt = VT_EMPTY;
                }
                if (i != lower)
                    text += L", ";
                // An element may itself be an array, and Describe then leads back here. Two VT_I4
                // elements give "[VT_I4 1, VT_I4 2]"; element types without a branch above keep
                // E_FAIL and show as "?".
                text += SUCCEEDED(hr) ? Describe(element) : L"?";
            }
            return text + L"]";
        }
        return L"?";
    }
}

std::wstring Describe(const VARIANT& value)
{
    std::wstring text = VartypeName(value.vt);
    if (value.vt == VT_EMPTY)
        return text;
    if (value.vt == VT_BSTR)
        return text + L" \"" + ValueText(value) + L"\"";
    return text + L" " + ValueText(value);
}

// Matching is case-sensitive. Array names as VartypeName writes them are not read back, but
// numbers are: "0x2003" gives VT_ARRAY with VT_I4.
std::optional<VARTYPE> VartypeFromName(const std::wstring& name)
{
    for (const TypeName& entry : kTypeNames) {
        if (name == entry.name || name == entry.name + 3)
            return entry.type;
    }
    if (auto number = ParseInteger(name))
        return static_cast<VARTYPE>(*number);
    return std::nullopt;
}

// The flags are written first and the base type is looked up without them. A base type that is not
// in the table appears as its number.
std::wstring VartypeName(VARTYPE type)
{
    std::wstring prefix;
    if (type & VT_ARRAY)
        prefix = L"VT_ARRAY|";
    if (type & VT_BYREF)
        prefix += L"VT_BYREF|";
    const VARTYPE base = type & VT_TYPEMASK;
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == base)
            return prefix + entry.name;
    }
    return prefix + std::to_wstring(base);
}

}  // namespace dtmsim
