// Equality of two values as the system compares old and new values, and reading a value as unsigned.
#include <cstring>
#include <optional>

#include "FdtVariantConversion.h"
#include "SafeArrayDataAccess.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Locale.h"
#include "platform/com/OleAuto.h"

namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

// The value of an integer or BOOL VARIANT, widened with its own sign; nothing for any other content.
std::optional<ULONGLONG> IntegerBits(const VARIANT& value)
{
    // Signed types are widened through LONGLONG to repeat their sign: a VT_I1 of -1 sets all 64
    // bits, while a VT_UI1 of 255 gives 0xFF.
    switch (value.vt) {
    case VT_I1: return static_cast<ULONGLONG>(static_cast<LONGLONG>(value.cVal));
    case VT_UI1: return value.bVal;
    case VT_I2: return static_cast<ULONGLONG>(static_cast<LONGLONG>(value.iVal));
    case VT_BOOL: return static_cast<ULONGLONG>(static_cast<LONGLONG>(value.boolVal));
    case VT_UI2: return value.uiVal;
    case VT_I4: return static_cast<ULONGLONG>(static_cast<LONGLONG>(value.lVal));
    case VT_INT: return static_cast<ULONGLONG>(static_cast<LONGLONG>(value.intVal));
    case VT_UI4: return value.ulVal;
    case VT_UINT: return value.uintVal;
    case VT_I8: return static_cast<ULONGLONG>(value.llVal);
    case VT_UI8: return value.ullVal;
    default: return std::nullopt;
    }
}

// a holds an integer of the given width; only the low bits of b's value take part, as for equal widths.
bool SameLowBits(ULONGLONG aBits, const VARIANT& b, unsigned bits)
{
    const std::optional<ULONGLONG> bBits = IntegerBits(b);
    if (!bBits)
        return false;
    // Eight bits give the mask 0xFF, so a VT_I1 of -1 equals a VT_I4 of -1 and also one of 255.
    // bits must stay below 64, the width of the shifted value.
    const ULONGLONG mask = (ULONGLONG{1} << bits) - 1;
    return (aBits & mask) == (*bBits & mask);
}

// Dates are equal when their texts in the user's locale are, so differences the text does not show
// do not count. b may be any type that converts to text.
bool SameDateText(const VARIANT& a, const VARIANT& b)
{
    CComVariant aText;
    CComVariant bText;
    if (FAILED(VariantChangeTypeEx(&aText, &a, LOCALE_USER_DEFAULT, 0, VT_BSTR)) ||
        FAILED(VariantChangeTypeEx(&bText, &b, LOCALE_USER_DEFAULT, 0, VT_BSTR)))
        return false;
    return CompareString(LOCALE_USER_DEFAULT, 0, aText.bstrVal, static_cast<int>(SysStringLen(aText.bstrVal)),
                         bText.bstrVal, static_cast<int>(SysStringLen(bText.bstrVal))) == CSTR_EQUAL;
}

ULONGLONG ElementCount(SAFEARRAY* array)
{
    const UINT dimensions = SafeArrayGetDim(array);
    if (dimensions == 0)
        return 0;
    // Counted in 64 bits over all dimensions: 2 by 3 elements give 6.
    ULONGLONG count = 1;
    for (UINT i = 0; i < dimensions; ++i)
        count *= array->rgsabound[i].cElements;
    return count;
}

bool SameBytes(const VARIANT& a, const VARIANT& b)
{
    if (b.vt != kByteArray || a.parray == nullptr || b.parray == nullptr)
        return false;
    // Only the total count is compared, not the shape or the lower bounds.
    const ULONGLONG count = ElementCount(a.parray);
    if (count != ElementCount(b.parray))
        return false;
    // Empty arrays are equal without their data being opened.
    if (count == 0)
        return true;
    const SafeArrayDataAccess aData(a.parray);
    const SafeArrayDataAccess bData(b.parray);
    return SUCCEEDED(aData.Result()) && SUCCEEDED(bData.Result()) && std::memcmp(aData.Bytes(), bData.Bytes(), count) == 0;
}

}  // namespace

// The type of a picks the rule, so the order of the arguments matters: a VT_UI2 of 5 as a equals a
// VT_I4 of 5 as b, but not the other way round, because the default case wants equal types.
bool AreFdtVariantsEqual(const VARIANT& a, const VARIANT& b)
{
    switch (a.vt) {
    case VT_EMPTY:
        return b.vt == VT_EMPTY;
    case VT_NULL:
        return b.vt == VT_NULL;
    case VT_I1:
        // The cast to BYTE keeps the sign out of the upper bits; the mask would drop them anyway.
        return SameLowBits(static_cast<BYTE>(a.cVal), b, 8);
    case VT_UI2:
        return SameLowBits(a.uiVal, b, 16);
    case VT_UI4:
        return SameLowBits(a.ulVal, b, 32);
    case VT_DATE:
        return SameDateText(a, b);
    case kByteArray:
        return SameBytes(a, b);
    default:
        // The type test comes first because VarCmp would otherwise convert between types.
        return a.vt == b.vt && VarCmp(&a, &b, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
    }
}

HRESULT VariantToULong(const VARIANT& source, ULONG* value)
{
    RETURN_HR_IF(E_POINTER, value == nullptr);
    if (source.vt == VT_UI4) {
        *value = source.ulVal;
        return S_OK;
    }
    CComVariant converted;
    // A value outside the unsigned range fails here instead of wrapping, a VT_I4 of -1 for
    // example, and *value is then not written.
    RETURN_IF_FAILED(VariantChangeType(&converted, &source, 0, VT_UI4));
    RETURN_HR_IF(E_FAIL, converted.vt != VT_UI4);
    *value = converted.ulVal;
    return S_OK;
}
