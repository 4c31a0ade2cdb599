/*
 * Converts scalar automation values between types and compares VARIANTs. The Var...From...
 * functions and ChangeScalarType wrap the input in a Source, and ConvertTo or ToText then picks
 * the routine for the target, so a source kind is described once and not per pair of types.
 * Integers, currency, decimals and texts travel as an exact decimal mantissa with a scale, while
 * targets of floating type go through double. An object is first replaced by its default value,
 * which is converted by VariantChangeTypeEx. VarCmp follows references, unwraps objects once, and
 * then compares as text or as numbers.
 */
#include "OleAuto.h"

#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>
#include <type_traits>

#include "Bstr.h"
#include "ComPtr.h"
#include "ComVariant.h"
#include "Locale.h"
#include "OleAutoInternal.h"
#include "VariantInternal.h"

namespace {
// A CY is an integer count of ten-thousandths: 1.5 is stored as 15000. Factor and scale state the
// same fact and must change together.
constexpr LONGLONG kCurrencyFactor = 10000;
constexpr int kCurrencyScale = 4;
constexpr int kMaxDecimalScale = 28;
// Significant digits kept when a double or a float becomes decimal; more would show binary noise,
// as in 0.100000001490116 for the float 0.1.
constexpr int kR8Digits = 15;
constexpr int kR4Digits = 7;
constexpr UInt128 kDecimalLimit = static_cast<UInt128>(1) << 96;
// 2^63 is one more than the largest signed 64-bit value and exactly the magnitude of the smallest,
// so the two signs need different comparisons against it.
constexpr UInt128 kInt64Limit = static_cast<UInt128>(1) << 63;

// One source value of any of the conversion types.
struct Source {
    enum class Kind { Signed, Unsigned, Real, Real4, Date, Currency, Decimal, Bool, Text, Dispatch };
    // kind tells which field holds the value: signedValue for Signed, Bool and Currency,
    // unsignedValue for Unsigned, real for the floating kinds and Date, and decimal, text or
    // dispatch for the rest. The pointers are borrowed, so a Source must not outlive the argument
    // it was made from.
    Kind kind = Kind::Signed;
    LONG64 signedValue = 0;
    ULONG64 unsignedValue = 0;
    double real = 0.0;
    DECIMAL decimal{};
    const OLECHAR* text = nullptr;
    IDispatch* dispatch = nullptr;
    LCID lcid = 0;
    ULONG flags = 0;

    static Source Signed(LONG64 value)
    {
        Source s;
        s.signedValue = value;
        return s;
    }
    static Source Unsigned(ULONG64 value)
    {
        Source s;
        s.kind = Kind::Unsigned;
        s.unsignedValue = value;
        return s;
    }
    static Source Real(double value, Kind kind = Kind::Real)
    {
        Source s;
        s.kind = kind;
        s.real = value;
        return s;
    }
    static Source Currency(CY value)
    {
        Source s;
        s.kind = Kind::Currency;
        s.signedValue = value.int64;
        return s;
    }
    static Source Decimal(const DECIMAL& value)
    {
        Source s;
        s.kind = Kind::Decimal;
        s.decimal = value;
        return s;
    }
    static Source Bool(VARIANT_BOOL value)
    {
        Source s;
        s.kind = Kind::Bool;
        s.signedValue = value;
        return s;
    }
    static Source Text(const OLECHAR* value, LCID lcid, ULONG flags)
    {
        Source s;
        s.kind = Kind::Text;
        // A null BSTR counts as the empty text, so later steps can read text without a null test.
        s.text = value ? value : L"";
        s.lcid = lcid;
        s.flags = flags;
        return s;
    }
    static Source Dispatch(IDispatch* value, LCID lcid)
    {
        Source s;
        s.kind = Kind::Dispatch;
        s.dispatch = value;
        s.lcid = lcid;
        return s;
    }
};

// The value is mantissa / 10^scale, with Hi32 above the 64 low bits: 1.25 has mantissa 125 and
// scale 2. A zero loses its sign here, so -0 and 0 come out alike.
ExactNumber ExactFromDecimal(const DECIMAL& value)
{
    ExactNumber exact;
    exact.mantissa = (static_cast<UInt128>(value.Hi32) << 64) | value.Lo64;
    exact.scale = value.scale;
    exact.negative = (value.sign & DECIMAL_NEG) != 0 && exact.mantissa != 0;
    return exact;
}

ExactNumber ExactFromSigned(LONG64 value, int scale = 0)
{
    ExactNumber exact;
    exact.negative = value < 0;
    // Widened to 128 bits before the negation, because the smallest LONG64 has no positive
    // counterpart in 64 bits.
    exact.mantissa = value < 0 ? static_cast<UInt128>(-(static_cast<__int128>(value))) : static_cast<UInt128>(value);
    exact.scale = scale;
    return exact;
}

ExactNumber ExactFromUnsigned(ULONG64 value)
{
    ExactNumber exact;
    exact.mantissa = value;
    return exact;
}

// The default value of an object: its DISPID_VALUE property.
HRESULT ReadDefaultValue(IDispatch* dispatch, LCID lcid, VARIANT* value)
{
    // Overwrites value without releasing it, so the caller must pass an empty one; from here on it
    // can be cleared whatever the result, and the caller owns what Invoke puts in.
    VariantInit(value);
    RETURN_HR_IF_NULL(DISP_E_TYPEMISMATCH, dispatch);
    DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
    RETURN_IF_FAILED(dispatch->Invoke(DISPID_VALUE, GUID_NULL, lcid, DISPATCH_PROPERTYGET, &noArguments, value,
                                      nullptr, nullptr));
    // An object whose value is again an object gives no value, so a chain of objects cannot loop.
    const VARTYPE vt = value->vt & ~VT_BYREF;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        VariantClear(value);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Reads the object's value and converts it to vt, then copies the scalar out (size bytes).
HRESULT ConvertDispatch(IDispatch* dispatch, LCID lcid, VARTYPE vt, void* out, size_t size)
{
    // Only plain scalars may be copied out this way; a BSTR would dangle once converted is
    // destroyed, so ToText handles objects in a branch of its own.
    CComVariant value;
    RETURN_IF_FAILED(ReadDefaultValue(dispatch, lcid, &value));
    CComVariant converted;
    RETURN_IF_FAILED(VariantChangeTypeEx(&converted, &value, lcid, 0, vt));
    // A DECIMAL covers the whole VARIANT from its first byte, while the other scalars share the
    // union that llVal belongs to, so the two copies start at different addresses.
    if (vt == VT_DECIMAL)
        std::memcpy(out, &converted.decVal, size);
    else
        std::memcpy(out, &converted.llVal, size);
    return S_OK;
}

const LocaleInfo& LocaleOf(const Source& source) { return ResolveLocale(source.lcid); }

// The exact value of any numeric source; text is parsed in its locale.
HRESULT ExactOf(const Source& source, ExactNumber* exact, int realDigits)
{
    // realDigits applies to doubles and dates only; a float is cut to 7 digits, so 0.1f becomes
    // 0.1. Objects fall to the default branch, since ConvertTo has replaced them by then.
    switch (source.kind) {
    case Source::Kind::Signed:
    case Source::Kind::Bool:
        *exact = ExactFromSigned(source.signedValue);
        return S_OK;
    case Source::Kind::Unsigned:
        *exact = ExactFromUnsigned(source.unsignedValue);
        return S_OK;
    case Source::Kind::Currency:
        *exact = ExactFromSigned(source.signedValue, kCurrencyScale);
        return S_OK;
    case Source::Kind::Decimal:
        *exact = ExactFromDecimal(source.decimal);
        return S_OK;
    case Source::Kind::Real:
    case Source::Kind::Date:
    case Source::Kind::Real4:
        RETURN_HR_IF(DISP_E_OVERFLOW, !std::isfinite(source.real));
        *exact = ExactFromDouble(source.real, source.kind == Source::Kind::Real4 ? kR4Digits : realDigits);
        return S_OK;
    case Source::Kind::Text: {
        ParsedNumber parsed;
        RETURN_IF_FAILED(ParseNumberText(source.text, LocaleOf(source), &parsed));
        *exact = ExactFromParsed(parsed);
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// A source that is a number already, as a binary floating value of type F (double, or long double for
// comparisons); false for texts and objects, which need more than a conversion.
template <class F>
bool FloatOf(const Source& source, F* value)
{
    switch (source.kind) {
    case Source::Kind::Signed:
    case Source::Kind::Bool:
        *value = static_cast<F>(source.signedValue);
        return true;
    case Source::Kind::Unsigned:
        *value = static_cast<F>(source.unsignedValue);
        return true;
    case Source::Kind::Real:
    case Source::Kind::Real4:
    case Source::Kind::Date:
        *value = source.real;
        return true;
    case Source::Kind::Currency:
        *value = static_cast<F>(source.signedValue) / kCurrencyFactor;
        return true;
    case Source::Kind::Decimal:
        *value = DoubleFromExact(ExactFromDecimal(source.decimal));
        return true;
    default:
        return false;
    }
}

HRESULT DoubleOf(const Source& source, double* value)
{
    if (FloatOf(source, value))
        return S_OK;
    // FloatOf has refused, so only a text can still be read as a number; an object ends as a type
    // mismatch.
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, source.kind != Source::Kind::Text);
    ParsedNumber parsed;
    RETURN_IF_FAILED(ParseNumberText(source.text, LocaleOf(source), &parsed));
    return DoubleFromParsed(parsed, value);
}

template <class T>
HRESULT ToInteger(const Source& source, T* out)
{
    // CHAR is the platform's signed 8-bit type whatever the signedness of char here.
    using Limits = std::numeric_limits<std::conditional_t<std::is_same_v<T, CHAR>, signed char, T>>;
    // The stored -1 would fail the range check of an unsigned target, so it is cast by width
    // instead: a BYTE gets 255 and a USHORT 65535. Signed targets get -1 through the exact path
    // below.
    if (source.kind == Source::Kind::Bool && !Limits::is_signed) {
        // VARIANT_TRUE is all bits set in every width.
        *out = static_cast<T>(static_cast<std::make_signed_t<T>>(source.signedValue));
        return S_OK;
    }
    // Floating sources skip ExactOf because its 15 digits would change large whole numbers:
    // 9007199254740992 would come out as 9007199254740990.
    if (source.kind == Source::Kind::Real || source.kind == Source::Kind::Real4 || source.kind == Source::Kind::Date) {
        // NaN must be caught first: its ordered comparisons are false, so the range test below
        // would let it pass. The infinities fail that test by themselves.
        RETURN_HR_IF(DISP_E_OVERFLOW, std::isnan(source.real));
        // Rounds in the current floating-point mode, by default half to even: 2.5 gives 2 and 3.5
        // gives 4. Rounding comes before the range test, so 32767.4 still fits a SHORT while
        // 32767.5 becomes 32768 and overflows.
        const long double rounded = std::nearbyint(static_cast<long double>(source.real));
        RETURN_HR_IF(DISP_E_OVERFLOW, rounded < static_cast<long double>(Limits::min()) ||
                                          rounded > static_cast<long double>(Limits::max()));
        *out = rounded == 0 ? T{0} : static_cast<T>(rounded);
        return S_OK;
    }
    ExactNumber exact;
    RETURN_IF_FAILED(ExactOf(source, &exact, kR8Digits));
    UInt128 magnitude = 0;
    RETURN_HR_IF(DISP_E_OVERFLOW, !RoundExactToInteger(exact, &magnitude));
    // A negative that rounds to zero, such as the decimal -0.4, skips this branch and is a valid 0
    // for an unsigned target too.
    if (exact.negative && magnitude != 0) {
        RETURN_HR_IF(DISP_E_OVERFLOW, !Limits::is_signed);
        // The lower bound reaches one further than the upper: for a SHORT the magnitude 32768
        // passes here, but 32767 is the most for a positive value. The 128-bit negation lets the
        // smallest LONG64 through as well.
        RETURN_HR_IF(DISP_E_OVERFLOW, magnitude > static_cast<UInt128>(-(static_cast<__int128>(Limits::min()))));
        *out = static_cast<T>(-static_cast<__int128>(magnitude));
        return S_OK;
    }
    RETURN_HR_IF(DISP_E_OVERFLOW, magnitude > static_cast<UInt128>(Limits::max()));
    *out = static_cast<T>(magnitude);
    return S_OK;
}

HRESULT ToR4(const Source& source, float* out)
{
    double value = 0.0;
    RETURN_IF_FAILED(DoubleOf(source, &value));
    // Only finite values are range-checked: 1e39 overflows, while infinity and NaN in the source
    // go over to the float as they are.
    RETURN_HR_IF(DISP_E_OVERFLOW, std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max());
    *out = static_cast<float>(value);
    return S_OK;
}

HRESULT ToDate(const Source& source, DATE* out)
{
    if (source.kind == Source::Kind::Text)
        return ParseDateText(source.text, LocaleOf(source), out);
    double value = 0.0;
    RETURN_IF_FAILED(DoubleOf(source, &value));
    RETURN_HR_IF(DISP_E_OVERFLOW, !IsDateInRange(value));
    *out = value;
    return S_OK;
}

HRESULT ToCy(const Source& source, CY* out)
{
    ExactNumber exact;
    RETURN_IF_FAILED(ExactOf(source, &exact, kR8Digits));
    UInt128 mantissa = 0;
    // Brings the mantissa to ten-thousandths, so 1.23456, held as 123456 with scale 5, becomes
    // 12346. A value too large to rescale and one beyond 64 bits both count as overflow.
    RETURN_HR_IF(DISP_E_OVERFLOW, !RescaleExact(exact, kCurrencyScale, &mantissa));
    if (exact.negative) {
        // -2^63 is a valid amount, so the negative side admits the limit itself; the positive side
        // must stay below it, with 922337203685477.5807 as its largest value.
        RETURN_HR_IF(DISP_E_OVERFLOW, mantissa > kInt64Limit);
        out->int64 = static_cast<LONGLONG>(-static_cast<__int128>(mantissa));
    } else {
        RETURN_HR_IF(DISP_E_OVERFLOW, mantissa >= kInt64Limit);
        out->int64 = static_cast<LONGLONG>(mantissa);
    }
    return S_OK;
}

HRESULT DecimalFromExact(ExactNumber exact, DECIMAL* out)
{
    // A negative scale stands for trailing zeros, 12 with scale -3 being 12000. DECIMAL has no
    // such scale, so the zeros are multiplied into the mantissa.
    if (exact.scale < 0) {
        UInt128 mantissa = 0;
        RETURN_HR_IF(DISP_E_OVERFLOW, !RescaleExact(exact, 0, &mantissa));
        exact.mantissa = mantissa;
        exact.scale = 0;
    }
    // Lowering the scale divides the mantissa, so it cannot outgrow 128 bits and the result of
    // RescaleExact is not tested here or in the loop below.
    if (exact.scale > kMaxDecimalScale) {
        UInt128 mantissa = 0;
        RescaleExact(exact, kMaxDecimalScale, &mantissa);
        exact.mantissa = mantissa;
        exact.scale = kMaxDecimalScale;
    }
    // Digits beyond 96 bits are dropped from the fraction, rounding half to even.
    while (exact.mantissa >= kDecimalLimit && exact.scale > 0) {
        UInt128 mantissa = 0;
        RescaleExact(exact, exact.scale - 1, &mantissa);
        exact.mantissa = mantissa;
        --exact.scale;
    }
    // With the scale down to 0 only whole digits are left; if they still need more than 96 bits,
    // the number is too large for a DECIMAL.
    RETURN_HR_IF(DISP_E_OVERFLOW, exact.mantissa >= kDecimalLimit);
    DECIMAL result{};
    result.scale = static_cast<BYTE>(exact.scale);
    result.sign = exact.negative && exact.mantissa != 0 ? DECIMAL_NEG : 0;
    result.Hi32 = static_cast<ULONG>(exact.mantissa >> 64);
    result.Lo64 = static_cast<ULONGLONG>(exact.mantissa);
    *out = result;
    return S_OK;
}

HRESULT ToDec(const Source& source, DECIMAL* out)
{
    ExactNumber exact;
    RETURN_IF_FAILED(ExactOf(source, &exact, kR8Digits));
    return DecimalFromExact(exact, out);
}

bool EqualsIgnoringCase(const OLECHAR* text, const wchar_t* word)
{
    // A text shorter than word stops at its terminator, which differs from the next letter, so
    // nothing is read past its end. The final test refuses a longer text such as "Trueish".
    for (; *word; ++word, ++text) {
        if (std::towlower(*text) != std::towlower(*word))
            return false;
    }
    return *text == L'\0';
}

HRESULT ToBool(const Source& source, VARIANT_BOOL* out)
{
    // Any non-zero number is true without rounding, so 0.4 becomes True although it would convert
    // to the integer 0.
    switch (source.kind) {
    case Source::Kind::Signed:
    case Source::Kind::Bool:
    case Source::Kind::Currency:
        *out = source.signedValue != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case Source::Kind::Unsigned:
        *out = source.unsignedValue != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case Source::Kind::Real:
    case Source::Kind::Real4:
    case Source::Kind::Date:
        *out = source.real != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case Source::Kind::Decimal:
        *out = ExactFromDecimal(source.decimal).mantissa != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case Source::Kind::Text: {
        std::wstring trimmed(source.text);
        // The tail is trimmed before start is taken, because start points into trimmed and a later
        // change could invalidate it. A text of blanks only ends up empty and falls through to the
        // number parser.
        while (!trimmed.empty() && std::iswspace(trimmed.back()))
            trimmed.pop_back();
        const OLECHAR* start = trimmed.c_str();
        while (std::iswspace(*start))
            ++start;
        // The English words are accepted under every locale; other texts must parse as a number in
        // the source's locale.
        if (EqualsIgnoringCase(start, L"True")) {
            *out = VARIANT_TRUE;
            return S_OK;
        }
        if (EqualsIgnoringCase(start, L"False")) {
            *out = VARIANT_FALSE;
            return S_OK;
        }
        ParsedNumber parsed;
        RETURN_IF_FAILED(ParseNumberText(source.text, LocaleOf(source), &parsed));
        *out = parsed.digits.empty() ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    case Source::Kind::Dispatch:
        break;  // ConvertTo reads an object's value before it comes here
    }
    return DISP_E_TYPEMISMATCH;
}

// VariantChangeType's flags and the text flags of the Var<To>From<From> family are different sets: only
// the user-override choice and the BOOL words carry over between them.
ULONG TextFlagsOf(USHORT changeFlags)
{
    return (changeFlags & VARIANT_NOUSEROVERRIDE) != 0 ? LOCALE_NOUSEROVERRIDE : 0;
}

USHORT ChangeFlagsOf(ULONG textFlags, bool alphaBool)
{
    // The way back from TextFlagsOf, needed when ToText sends an object's value through
    // VariantChangeTypeEx. alphaBool travels beside the text flags as its own argument.
    USHORT flags = (textFlags & LOCALE_NOUSEROVERRIDE) != 0 ? VARIANT_NOUSEROVERRIDE : 0;
    if (alphaBool)
        flags |= VARIANT_ALPHABOOL;
    return flags;
}

// Text of a value. alphaBool chooses "True"/"False" over "-1"/"0".
HRESULT ToText(const Source& source, LCID lcid, ULONG flags, bool alphaBool, BSTR* out)
{
    // out is set to null before any work, so a failed conversion leaves null and not an old
    // pointer; a string it held before is not freed.
    RETURN_HR_IF_NULL(E_INVALIDARG, out);
    *out = nullptr;
    const LocaleInfo& locale = ResolveLocale(lcid);
    std::wstring text;
    switch (source.kind) {
    case Source::Kind::Signed:
        text = std::to_wstring(source.signedValue);
        break;
    case Source::Kind::Unsigned:
        text = std::to_wstring(source.unsignedValue);
        break;
    case Source::Kind::Real:
        text = TextFromDouble(source.real, kR8Digits, locale);
        break;
    case Source::Kind::Real4:
        text = TextFromDouble(source.real, kR4Digits, locale);
        break;
    case Source::Kind::Date:
        RETURN_HR_IF(E_INVALIDARG, !IsDateInRange(source.real));
        text = TextFromDate(source.real, locale, flags);
        break;
    case Source::Kind::Currency:
        text = TextFromExact(ExactFromSigned(source.signedValue, kCurrencyScale), locale);
        break;
    case Source::Kind::Decimal:
        RETURN_HR_IF(E_INVALIDARG, source.decimal.scale > kMaxDecimalScale);
        text = TextFromExact(ExactFromDecimal(source.decimal), locale);
        break;
    case Source::Kind::Bool:
        if (alphaBool)
            text = source.signedValue != 0 ? L"True" : L"False";
        else
            text = source.signedValue != 0 ? L"-1" : L"0";
        break;
    case Source::Kind::Text:
        text = source.text;
        break;
    case Source::Kind::Dispatch: {
        CComVariant value;
        RETURN_IF_FAILED(ReadDefaultValue(source.dispatch, lcid, &value));
        CComVariant converted;
        RETURN_IF_FAILED(VariantChangeTypeEx(&converted, &value, lcid, ChangeFlagsOf(flags, alphaBool), VT_BSTR));
        *out = converted.bstrVal;
        // The string now belongs to the caller; marking converted empty keeps its destructor from
        // freeing it.
        converted.vt = VT_EMPTY;
        return S_OK;
    }
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, *out);
    return S_OK;
}

template <VARTYPE To, class T>
HRESULT ConvertTo(const Source& source, T* out)
{
    // The one null test of out for this path; the routines chosen below write through it
    // unchecked.
    RETURN_HR_IF_NULL(E_INVALIDARG, out);
    // An object converts through its value, whatever the target.
    if (source.kind == Source::Kind::Dispatch)
        return ConvertDispatch(source.dispatch, source.lcid, To, out, sizeof(T));
    // The target is chosen by VARTYPE because the C++ type is not enough: DATE is a double like
    // VT_R8, and VARIANT_BOOL is a short like VT_I2. The caller must pair To with the matching T.
    if constexpr (To == VT_R8)
        return DoubleOf(source, out);
    else if constexpr (To == VT_R4)
        return ToR4(source, out);
    else if constexpr (To == VT_DATE)
        return ToDate(source, out);
    else if constexpr (To == VT_CY)
        return ToCy(source, out);
    else if constexpr (To == VT_DECIMAL)
        return ToDec(source, out);
    else if constexpr (To == VT_BOOL)
        return ToBool(source, out);
    else
        return ToInteger(source, out);
}
}  // namespace

// Each expansion defines the functions of one target type, one per source type, and they differ
// only in the Source they build. Texts and DECIMALs are tested for null here, because Source::Text
// would take a null text as empty and a null DECIMAL would be read through. CHAR goes through
// signed char, so that 0xFF is -1 even where char is unsigned.
#define LUMIVEX_DEFINE_VAR_FROM(To, ToType, ToVt)                                                             \
    HRESULT Var##To##FromI2(SHORT in, ToType* out) { return ConvertTo<ToVt>(Source::Signed(in), out); }       \
    HRESULT Var##To##FromI4(LONG in, ToType* out) { return ConvertTo<ToVt>(Source::Signed(in), out); }        \
    HRESULT Var##To##FromR4(FLOAT in, ToType* out)                                                            \
    {                                                                                                         \
        return ConvertTo<ToVt>(Source::Real(in, Source::Kind::Real4), out);                                   \
    }                                                                                                         \
    HRESULT Var##To##FromR8(DOUBLE in, ToType* out) { return ConvertTo<ToVt>(Source::Real(in), out); }        \
    HRESULT Var##To##FromCy(CY in, ToType* out) { return ConvertTo<ToVt>(Source::Currency(in), out); }        \
    HRESULT Var##To##FromDate(DATE in, ToType* out)                                                           \
    {                                                                                                         \
        return ConvertTo<ToVt>(Source::Real(in, Source::Kind::Date), out);                                    \
    }                                                                                                         \
    HRESULT Var##To##FromStr(const OLECHAR* in, LCID lcid, ULONG flags, ToType* out)                          \
    {                                                                                                         \
        RETURN_HR_IF_NULL(E_INVALIDARG, in);                                                                  \
        return ConvertTo<ToVt>(Source::Text(in, lcid, flags), out);                                           \
    }                                                                                                         \
    HRESULT Var##To##FromDisp(IDispatch* in, LCID lcid, ToType* out)                                          \
    {                                                                                                         \
        return ConvertTo<ToVt>(Source::Dispatch(in, lcid), out);                                              \
    }                                                                                                         \
    HRESULT Var##To##FromBool(VARIANT_BOOL in, ToType* out) { return ConvertTo<ToVt>(Source::Bool(in), out); } \
    HRESULT Var##To##FromDec(const DECIMAL* in, ToType* out)                                                  \
    {                                                                                                         \
        RETURN_HR_IF_NULL(E_INVALIDARG, in);                                                                  \
        return ConvertTo<ToVt>(Source::Decimal(*in), out);                                                    \
    }                                                                                                         \
    HRESULT Var##To##FromI1(CHAR in, ToType* out)                                                             \
    {                                                                                                         \
        return ConvertTo<ToVt>(Source::Signed(static_cast<signed char>(in)), out);                            \
    }                                                                                                         \
    HRESULT Var##To##FromUI1(BYTE in, ToType* out) { return ConvertTo<ToVt>(Source::Unsigned(in), out); }     \
    HRESULT Var##To##FromUI2(USHORT in, ToType* out) { return ConvertTo<ToVt>(Source::Unsigned(in), out); }   \
    HRESULT Var##To##FromUI4(ULONG in, ToType* out) { return ConvertTo<ToVt>(Source::Unsigned(in), out); }    \
    HRESULT Var##To##FromI8(LONG64 in, ToType* out) { return ConvertTo<ToVt>(Source::Signed(in), out); }      \
    HRESULT Var##To##FromUI8(ULONG64 in, ToType* out) { return ConvertTo<ToVt>(Source::Unsigned(in), out); }

LUMIVEX_DEFINE_VAR_FROM(I2, SHORT, VT_I2)
LUMIVEX_DEFINE_VAR_FROM(I4, LONG, VT_I4)
LUMIVEX_DEFINE_VAR_FROM(R4, FLOAT, VT_R4)
LUMIVEX_DEFINE_VAR_FROM(R8, DOUBLE, VT_R8)
LUMIVEX_DEFINE_VAR_FROM(Cy, CY, VT_CY)
LUMIVEX_DEFINE_VAR_FROM(Date, DATE, VT_DATE)
LUMIVEX_DEFINE_VAR_FROM(Bool, VARIANT_BOOL, VT_BOOL)
LUMIVEX_DEFINE_VAR_FROM(Dec, DECIMAL, VT_DECIMAL)
LUMIVEX_DEFINE_VAR_FROM(I1, CHAR, VT_I1)
LUMIVEX_DEFINE_VAR_FROM(UI1, BYTE, VT_UI1)
LUMIVEX_DEFINE_VAR_FROM(UI2, USHORT, VT_UI2)
LUMIVEX_DEFINE_VAR_FROM(UI4, ULONG, VT_UI4)
LUMIVEX_DEFINE_VAR_FROM(I8, LONG64, VT_I8)
LUMIVEX_DEFINE_VAR_FROM(UI8, ULONG64, VT_UI8)
#undef LUMIVEX_DEFINE_VAR_FROM

HRESULT VarBstrFromI2(SHORT in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Signed(in), lcid, flags, false, out);
}
HRESULT VarBstrFromI4(LONG in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Signed(in), lcid, flags, false, out);
}
HRESULT VarBstrFromR4(FLOAT in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Real(in, Source::Kind::Real4), lcid, flags, false, out);
}
HRESULT VarBstrFromR8(DOUBLE in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Real(in), lcid, flags, false, out);
}
HRESULT VarBstrFromCy(CY in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Currency(in), lcid, flags, false, out);
}
HRESULT VarBstrFromDate(DATE in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Real(in, Source::Kind::Date), lcid, flags, false, out);
}
HRESULT VarBstrFromDisp(IDispatch* in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Dispatch(in, lcid), lcid, flags, false, out);
}
HRESULT VarBstrFromBool(VARIANT_BOOL in, LCID lcid, ULONG flags, BSTR* out)
{
    // The direct function gives "True" or "False"; the same value through ChangeScalarType gives
    // "-1" or "0" unless VARIANT_ALPHABOOL is set.
    return ToText(Source::Bool(in), lcid, flags, true, out);
}
HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, ULONG flags, BSTR* out)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, in);
    return ToText(Source::Decimal(*in), lcid, flags, false, out);
}
HRESULT VarBstrFromI1(CHAR in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Signed(static_cast<signed char>(in)), lcid, flags, false, out);
}
HRESULT VarBstrFromUI1(BYTE in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Unsigned(in), lcid, flags, false, out);
}
HRESULT VarBstrFromUI2(USHORT in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Unsigned(in), lcid, flags, false, out);
}
HRESULT VarBstrFromUI4(ULONG in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Unsigned(in), lcid, flags, false, out);
}
HRESULT VarBstrFromI8(LONG64 in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Signed(in), lcid, flags, false, out);
}
HRESULT VarBstrFromUI8(ULONG64 in, LCID lcid, ULONG flags, BSTR* out)
{
    return ToText(Source::Unsigned(in), lcid, flags, false, out);
}

namespace {
// The value of a scalar VARIANT as a conversion source; VT_EMPTY reads as 0.
HRESULT SourceOf(const VARIANT& value, LCID lcid, USHORT flags, Source* source)
{
    // Expects a value with no VT_BYREF or VT_ARRAY bit: such types, and VT_NULL, match no case and
    // end as a type mismatch. The pointers of a text or object stay owned by value.
    switch (value.vt) {
    case VT_EMPTY:
        *source = Source::Signed(0);
        return S_OK;
    case VT_I1:
        *source = Source::Signed(static_cast<signed char>(value.cVal));
        return S_OK;
    case VT_I2:
        *source = Source::Signed(value.iVal);
        return S_OK;
    case VT_I4:
    case VT_INT:
        *source = Source::Signed(value.lVal);
        return S_OK;
    case VT_I8:
        *source = Source::Signed(value.llVal);
        return S_OK;
    case VT_UI1:
        *source = Source::Unsigned(value.bVal);
        return S_OK;
    case VT_UI2:
        *source = Source::Unsigned(value.uiVal);
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        *source = Source::Unsigned(value.ulVal);
        return S_OK;
    case VT_UI8:
        *source = Source::Unsigned(value.ullVal);
        return S_OK;
    case VT_R4:
        *source = Source::Real(value.fltVal, Source::Kind::Real4);
        return S_OK;
    case VT_R8:
        *source = Source::Real(value.dblVal);
        return S_OK;
    case VT_DATE:
        *source = Source::Real(value.date, Source::Kind::Date);
        return S_OK;
    case VT_CY:
        *source = Source::Currency(value.cyVal);
        return S_OK;
    case VT_DECIMAL:
        *source = Source::Decimal(value.decVal);
        return S_OK;
    case VT_BOOL:
        *source = Source::Bool(value.boolVal);
        return S_OK;
    case VT_BSTR:
        *source = Source::Text(value.bstrVal, lcid, flags);
        return S_OK;
    case VT_DISPATCH:
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, (flags & VARIANT_NOVALUEPROP) != 0);
        *source = Source::Dispatch(value.pdispVal, lcid);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ChangeInterfaceType(const VARIANT& value, VARTYPE vt, VARIANT* out)
{
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN);
    VariantInit(out);
    if (value.punkVal == nullptr) {
        out->vt = vt;
        return S_OK;
    }
    void* interface = nullptr;
    RETURN_IF_FAILED(value.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &interface));
    out->vt = vt;
    // QueryInterface added a reference, which passes to out; the caller releases it by clearing
    // out.
    out->punkVal = static_cast<IUnknown*>(interface);
    return S_OK;
}
}  // namespace

HRESULT ChangeScalarType(const VARIANT& value, VARTYPE vt, LCID lcid, USHORT flags, VARIANT* out)
{
    // out is overwritten, not cleared, so it must not own anything; on failure it stays VT_EMPTY.
    // It must not be value itself, which would be wiped before it is read.
    VariantInit(out);
    if (vt == VT_EMPTY)
        return S_OK;
    if (vt == VT_NULL) {
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, value.vt != VT_EMPTY);
        out->vt = VT_NULL;
        return S_OK;
    }
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
        return ChangeInterfaceType(value, vt, out);
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, vt == VT_ERROR || value.vt == VT_ERROR);
    if (value.vt == VT_UNKNOWN) {
        // An object that answers IDispatch gives its default value.
        CComQIPtr<IDispatch> dispatch(value.punkVal);
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, !dispatch);
        // asDispatch only borrows the pointer: it is never cleared, and dispatch holds the
        // reference until the inner call returns. The recursion goes one level deep, because the
        // type is now VT_DISPATCH.
        VARIANT asDispatch;
        VariantInit(&asDispatch);
        asDispatch.vt = VT_DISPATCH;
        asDispatch.pdispVal = dispatch;
        return ChangeScalarType(asDispatch, vt, lcid, flags, out);
    }
    // SourceOf would read VT_EMPTY as the number 0 and give the text "0"; as a text it has to be
    // empty.
    if (value.vt == VT_EMPTY && vt == VT_BSTR) {
        out->bstrVal = SysAllocStringLen(L"", 0);
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, out->bstrVal);
        out->vt = VT_BSTR;
        return S_OK;
    }
    Source source;
    RETURN_IF_FAILED(SourceOf(value, lcid, flags, &source));
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = DISP_E_TYPEMISMATCH;
    switch (vt) {
    case VT_I1: hr = ConvertTo<VT_I1>(source, &result.cVal); break;
    case VT_I2: hr = ConvertTo<VT_I2>(source, &result.iVal); break;
    case VT_I4:
    case VT_INT: hr = ConvertTo<VT_I4>(source, &result.lVal); break;
    case VT_I8: hr = ConvertTo<VT_I8>(source, &result.llVal); break;
    case VT_UI1: hr = ConvertTo<VT_UI1>(source, &result.bVal); break;
    case VT_UI2: hr = ConvertTo<VT_UI2>(source, &result.uiVal); break;
    case VT_UI4:
    case VT_UINT: hr = ConvertTo<VT_UI4>(source, &result.ulVal); break;
    case VT_UI8: hr = ConvertTo<VT_UI8>(source, &result.ullVal); break;
    case VT_R4: hr = ConvertTo<VT_R4>(source, &result.fltVal); break;
    case VT_R8: hr = ConvertTo<VT_R8>(source, &result.dblVal); break;
    case VT_DATE: hr = ConvertTo<VT_DATE>(source, &result.date); break;
    case VT_CY: hr = ConvertTo<VT_CY>(source, &result.cyVal); break;
    case VT_BOOL: hr = ConvertTo<VT_BOOL>(source, &result.boolVal); break;
    case VT_DECIMAL: {
        DECIMAL decimal{};
        hr = ConvertTo<VT_DECIMAL>(source, &decimal);
        result.decVal = decimal;
        break;
    }
    case VT_BSTR:
        hr = ToText(source, lcid, TextFlagsOf(flags), (flags & VARIANT_ALPHABOOL) != 0, &result.bstrVal);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    RETURN_IF_FAILED(hr);
    std::memcpy(out, &result, sizeof(VARIANT));
    // Set after the copy, because a DECIMAL lies over the vt field and would overwrite it. Copying
    // only after success keeps a failed conversion out of out.
    out->vt = vt;
    return S_OK;
}

namespace {
int CompareMagnitudes(const ExactNumber& a, const ExactNumber& b)
{
    // Both are brought to the larger scale: 1.5 and 1.25 become 150 and 125, so no digit is lost.
    const int scale = a.scale > b.scale ? a.scale : b.scale;
    UInt128 left = 0;
    UInt128 right = 0;
    // Raising the scale never rounds; a value that overflows there is the larger one.
    const bool leftFits = RescaleExact(a, scale, &left);
    const bool rightFits = RescaleExact(b, scale, &right);
    // Only the operand with the smaller scale is raised, so at most one of the two can fail to
    // fit.
    if (!leftFits || !rightFits)
        return leftFits ? -1 : 1;
    return left < right ? -1 : (left > right ? 1 : 0);
}

int CompareExact(const ExactNumber& a, const ExactNumber& b)
{
    const bool aNegative = a.negative && a.mantissa != 0;
    const bool bNegative = b.negative && b.mantissa != 0;
    if (aNegative != bNegative)
        return aNegative ? -1 : 1;
    const int magnitude = CompareMagnitudes(a, b);
    // Between negatives the larger magnitude is the smaller number: for -3 and -2 the magnitudes
    // give 1, and the result is -1.
    return aNegative ? -magnitude : magnitude;
}

bool IsRealKind(Source::Kind kind)
{
    return kind == Source::Kind::Real || kind == Source::Kind::Real4 || kind == Source::Kind::Date;
}

// Only numbers reach the comparison: texts and objects are taken apart before it.
long double LongDoubleOf(const Source& source)
{
    long double value = source.real;
    FloatOf(source, &value);
    return value;
}

HRESULT CompareNumbers(const Source& left, const Source& right)
{
    int order = 0;
    // One floating operand is enough to compare in binary. Two exact operands are compared as
    // decimals, so large 64-bit integers and decimals keep their last digits.
    if (IsRealKind(left.kind) || IsRealKind(right.kind)) {
        const long double a = LongDoubleOf(left);
        const long double b = LongDoubleOf(right);
        // NaN has no order, and without this test it would come out as equal.
        if (std::isnan(a) || std::isnan(b))
            return VARCMP_NULL;
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        ExactNumber a;
        ExactNumber b;
        RETURN_IF_FAILED(ExactOf(left, &a, kR8Digits));
        RETURN_IF_FAILED(ExactOf(right, &b, kR8Digits));
        order = CompareExact(a, b);
    }
    // The VARCMP codes are success values, from 0 for less to 3 for null, so callers test FAILED
    // first and must not take S_OK for equal.
    return order < 0 ? VARCMP_LT : (order > 0 ? VARCMP_GT : VARCMP_EQ);
}

HRESULT ObjectValue(const VARIANT& object, LCID lcid, VARIANT* value)
{
    CComQIPtr<IDispatch> dispatch(object.punkVal);
    // An object without IDispatch arrives as a null pointer and is answered as a type mismatch by
    // ReadDefaultValue.
    return ReadDefaultValue(dispatch, lcid, value);
}

HRESULT CompareValues(const VARIANT& left, const VARIANT& right, LCID lcid, ULONG flags, bool readObjects)
{
    // Tested before anything else, so null against an array or an object gives VARCMP_NULL and no
    // object is called.
    if (left.vt == VT_NULL || right.vt == VT_NULL)
        return VARCMP_NULL;
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, V_ISARRAY(&left) || V_ISARRAY(&right));
    const bool leftObject = left.vt == VT_DISPATCH || left.vt == VT_UNKNOWN;
    const bool rightObject = right.vt == VT_DISPATCH || right.vt == VT_UNKNOWN;
    if (leftObject || rightObject) {
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, !readObjects);
        CComVariant leftValue;
        CComVariant rightValue;
        // The plain side is copied, so that both variants own their content and free it alike. The
        // inner call gets readObjects as false, which limits the unwrapping to one level.
        RETURN_IF_FAILED(leftObject ? ObjectValue(left, lcid, &leftValue) : VariantCopy(&leftValue, &left));
        RETURN_IF_FAILED(rightObject ? ObjectValue(right, lcid, &rightValue) : VariantCopy(&rightValue, &right));
        return CompareValues(leftValue, rightValue, lcid, flags, false);
    }
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, left.vt == VT_ERROR || right.vt == VT_ERROR);
    const bool leftText = left.vt == VT_BSTR;
    const bool rightText = right.vt == VT_BSTR;
    if (leftText && rightText)
        return VarBstrCmp(left.bstrVal, right.bstrVal, lcid, flags);
    if (leftText || rightText) {
        // VT_EMPTY stands for the empty text; a number sorts before every text.
        if (left.vt == VT_EMPTY)
            return VarBstrCmp(nullptr, right.bstrVal, lcid, flags);
        if (right.vt == VT_EMPTY)
            return VarBstrCmp(left.bstrVal, nullptr, lcid, flags);
        // The text is not parsed, so 9 sorts before "10" and also before "1".
        return leftText ? VARCMP_GT : VARCMP_LT;
    }
    Source a;
    Source b;
    // The caller's flags steer text comparison, not conversion, so 0 is passed; VT_EMPTY counts as
    // 0 here and equals a zero.
    RETURN_IF_FAILED(SourceOf(left, lcid, 0, &a));
    RETURN_IF_FAILED(SourceOf(right, lcid, 0, &b));
    return CompareNumbers(a, b);
}
}  // namespace

HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID lcid, ULONG flags)
{
    RETURN_HR_IF(E_INVALIDARG, left == nullptr || right == nullptr);
    RETURN_HR_IF(DISP_E_BADVARTYPE, !IsValidVariantType(left->vt) || !IsValidVariantType(right->vt));
    VARIANT a;
    VARIANT b;
    RETURN_IF_FAILED(DereferenceVariant(left, &a));
    RETURN_IF_FAILED(DereferenceVariant(right, &b));
    return CompareValues(a, b, lcid, flags, true);
}

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags)
{
    // Lengths are passed explicitly, so a zero character inside a BSTR counts; a null BSTR has
    // length 0 and equals an empty one.
    const int result = CompareStringW(lcid, flags, left ? left : L"", static_cast<int>(SysStringLen(left)),
                                      right ? right : L"", static_cast<int>(SysStringLen(right)));
    RETURN_HR_IF(E_INVALIDARG, result == 0);
    // CompareStringW answers 1, 2 or 3 for less, equal and greater, and 0 for failure; taking one
    // away gives VARCMP_LT, VARCMP_EQ and VARCMP_GT as 0, 1 and 2.
    return result - 1;
}
