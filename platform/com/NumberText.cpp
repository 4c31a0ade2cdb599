// Numbers to and from text, and the exact decimal arithmetic the integer, currency and decimal
// conversions round with.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <limits>

#include "OleAutoInternal.h"

namespace {
// 38 decimal digits fit a 128-bit mantissa, and so does 10^38, the result of rounding 38 nines up.
constexpr size_t kMaxExactDigits = 38;
constexpr long kExponentLimit = 100000;
constexpr int kMinDecimalExponent = -400;  // below every double, even the subnormal ones
constexpr int kMaxDecimalExponent = 400;  // above every double

// An empty prefix never matches; otherwise a locale without a thousands separator would match
// without moving the parser on, and its loop would not end.
bool StartsWith(const OLECHAR* text, const wchar_t* prefix)
{
    if (prefix == nullptr || *prefix == L'\0')
        return false;
    for (; *prefix; ++prefix, ++text) {
        if (*text != *prefix)
            return false;
    }
    return true;
}

// Divides by 10^exponent and rounds ties to the even neighbour: 25 with exponent 1 gives 2, and 35
// gives 4.
UInt128 DivideRoundingHalfEven(UInt128 value, int exponent)
{
    if (exponent <= 0)
        return value;
    if (exponent > kMaxPow10)
        return 0;  // every 128-bit value is below half of 10^39
    const UInt128 divisor = Pow10(exponent);
    UInt128 quotient = value / divisor;
    const UInt128 remainder = value % divisor;
    const UInt128 twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

bool MultiplyByPow10(UInt128 value, int exponent, UInt128* result)
{
    if (value == 0) {
        *result = 0;
        return true;
    }
    if (exponent > kMaxPow10)
        return false;
    const UInt128 factor = Pow10(exponent);
    if (value > std::numeric_limits<UInt128>::max() / factor)
        return false;
    *result = value * factor;
    return true;
}

// The nearest double; beyond the range an infinity, below it zero.
double DoubleFromDigits(bool negative, const std::string& digits, long exponent)
{
    if (digits.empty())
        return 0.0;
    std::string text = digits + "e" + std::to_string(exponent);
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow with the same code and leaves value alone, so
        // the position of the decimal point tells them apart: "1e400" has magnitude 401, above
        // zero, and gives infinity.
        const long magnitude = static_cast<long>(digits.size()) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

// Significant digits and decimal exponent of a finite, non-zero double, rounded to `count` digits.
void SplitDouble(double value, int count, std::string* digits, int* exponent)
{
    char buffer[64];
    // 1234.5 with count 15 prints as 1.23450000000000e+03, which becomes digits "12345" and
    // exponent 3.
    std::snprintf(buffer, sizeof(buffer), "%.*e", count - 1, std::fabs(value));
    digits->clear();
    const char* c = buffer;
    for (; *c && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9')
            digits->push_back(*c);
    }
    *exponent = (*c == 'e') ? std::atoi(c + 1) : 0;
    while (digits->size() > 1 && digits->back() == '0')
        digits->pop_back();
}

std::wstring Widen(const std::string& narrow) { return std::wstring(narrow.begin(), narrow.end()); }
}  // namespace

// The exponent must not exceed 38, since 10^39 no longer fits 128 bits. Zero or less gives 1.
UInt128 Pow10(int exponent)
{
    UInt128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Reads a sign, digits with the locale's separators and an optional exponent, with white space
// allowed around the number. The digits are kept without a decimal separator, and the exponent
// records where it stood: "-12.50" in an English locale gives digits "1250" and exponent -2.
HRESULT ParseNumberText(const OLECHAR* text, const LocaleInfo& locale, ParsedNumber* number)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr || number == nullptr);
    *number = ParsedNumber{};
    const OLECHAR* c = text;
    while (std::iswspace(*c))
        ++c;
    if (*c == L'+' || *c == L'-')
        number->negative = (*c++ == L'-');
    bool sawDigit = false;
    bool inFraction = false;
    const size_t decimalLength = std::wcslen(locale.decimal);
    const size_t thousandLength = std::wcslen(locale.thousand);
    for (;;) {
        if (*c >= L'0' && *c <= L'9') {
            sawDigit = true;
            // Leading zeros are dropped but still count in the fraction: "0.05" gives digits "5"
            // and exponent -2. Having no digits at the end therefore means zero.
            if (!(number->digits.empty() && *c == L'0'))
                number->digits.push_back(static_cast<char>(*c));
            if (inFraction)
                --number->exponent;
            ++c;
        } else if (!inFraction && StartsWith(c, locale.decimal)) {
            inFraction = true;
            c += decimalLength;
        } else if (!inFraction && sawDigit && StartsWith(c, locale.thousand)) {
            // Separators are skipped wherever they follow a digit, without counting group sizes;
            // after the decimal separator they end the number.
            c += thousandLength;
        } else {
            break;
        }
    }
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, !sawDigit);
    if (*c == L'e' || *c == L'E') {
        ++c;
        bool negativeExponent = false;
        if (*c == L'+' || *c == L'-')
            negativeExponent = (*c++ == L'-');
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, !(*c >= L'0' && *c <= L'9'));
        long exponent = 0;
        for (; *c >= L'0' && *c <= L'9'; ++c) {
            // Further digits are consumed but ignored once the limit is reached, so the exponent
            // stays below one million.
            if (exponent < kExponentLimit)
                exponent = exponent * 10 + (*c - L'0');
        }
        number->exponent += negativeExponent ? -exponent : exponent;
    }
    while (std::iswspace(*c))
        ++c;
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, *c != L'\0');
    // Zero has one form, so "-0e5" ends up without sign or exponent.
    if (number->digits.empty()) {
        number->exponent = 0;
        number->negative = false;
    }
    return S_OK;
}

ExactNumber ExactFromParsed(const ParsedNumber& number)
{
    ExactNumber exact;
    if (number.digits.empty())
        return exact;
    exact.negative = number.negative;
    const std::string& digits = number.digits;
    const size_t kept = digits.size() < kMaxExactDigits ? digits.size() : kMaxExactDigits;
    for (size_t i = 0; i < kept; ++i)
        exact.mantissa = exact.mantissa * 10 + static_cast<unsigned>(digits[i] - '0');
    // Each dropped digit raises the exponent by one: 40 digits with exponent 0 leave 38 digits and
    // exponent 2.
    long exponent = number.exponent + static_cast<long>(digits.size() - kept);
    if (kept < digits.size()) {
        const int next = digits[kept] - '0';
        bool restNonZero = false;
        for (size_t i = kept + 1; i < digits.size() && !restNonZero; ++i)
            restNonZero = digits[i] != '0';
        // A 5 is a true tie only when no later digit is non-zero; then an odd mantissa goes up and
        // an even one stays.
        if (next > 5 || (next == 5 && (restNonZero || (exact.mantissa & 1) != 0)))
            ++exact.mantissa;
    }
    if (exponent > kExponentLimit)
        exponent = kExponentLimit;
    if (exponent < -kExponentLimit)
        exponent = -kExponentLimit;
    // Scale counts digits after the decimal point, so it has the opposite sign of the exponent:
    // "1e3" has scale -3.
    exact.scale = static_cast<int>(-exponent);
    return exact;
}

// The magnitude is the place of the decimal point ("1.5" has 1), so values far outside the double
// range are settled before the conversion. Too small gives 0, too large gives DISP_E_OVERFLOW.
HRESULT DoubleFromParsed(const ParsedNumber& number, double* value)
{
    const long magnitude = static_cast<long>(number.digits.size()) + number.exponent;
    if (number.digits.empty() || magnitude < kMinDecimalExponent) {
        *value = 0.0;
        return S_OK;
    }
    RETURN_HR_IF(DISP_E_OVERFLOW, magnitude > kMaxDecimalExponent);
    const double result = DoubleFromDigits(number.negative, number.digits, number.exponent);
    RETURN_HR_IF(DISP_E_OVERFLOW, std::isinf(result));
    *value = result;
    return S_OK;
}

double DoubleFromExact(const ExactNumber& number)
{
    if (number.mantissa == 0)
        return 0.0;
    const std::wstring digits = DigitsOf(number.mantissa);
    return DoubleFromDigits(number.negative, std::string(digits.begin(), digits.end()), -number.scale);
}

// Rounding to a given number of decimal digits removes binary noise: 0.1 with 15 digits becomes
// mantissa 1 at scale 1. Zero, infinities and NaN give the default ExactNumber, so callers must
// sort out non-finite values beforehand.
ExactNumber ExactFromDouble(double value, int significantDigits)
{
    if (value == 0.0 || !std::isfinite(value))
        return ExactNumber{};
    ParsedNumber parsed;
    int exponent = 0;
    SplitDouble(value, significantDigits, &parsed.digits, &exponent);
    parsed.negative = value < 0;
    // Moves the decimal point from after the first digit to after the last: "12345" with exponent
    // 3 gets 3 - 5 + 1 = -1.
    parsed.exponent = exponent - static_cast<long>(parsed.digits.size()) + 1;
    return ExactFromParsed(parsed);
}

bool RoundExactToInteger(const ExactNumber& number, UInt128* magnitude)
{
    return RescaleExact(number, 0, magnitude);
}

// Restates the number at another scale. Raising the scale multiplies and fails when the result
// leaves 128 bits; lowering it divides, rounds and always succeeds: 12345 at scale 3 becomes 1234
// at scale 2.
bool RescaleExact(const ExactNumber& number, int scale, UInt128* mantissa)
{
    if (scale >= number.scale)
        return MultiplyByPow10(number.mantissa, scale - number.scale, mantissa);
    *mantissa = DivideRoundingHalfEven(number.mantissa, number.scale - scale);
    return true;
}

std::wstring DigitsOf(UInt128 value)
{
    if (value == 0)
        return L"0";
    std::wstring digits;
    while (value != 0) {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return digits;
}

// The digit count also sets the limit for plain notation: with 15 digits, 1E+15 takes the exponent
// form, while 0.00001 is still written out.
std::wstring TextFromDouble(double value, int significantDigits, const LocaleInfo& locale)
{
    if (std::isnan(value))
        return L"1.#QNAN";
    if (std::isinf(value))
        return value < 0 ? L"-1.#INF" : L"1.#INF";
    if (value == 0.0)
        return L"0";
    std::string digits;
    int exponent = 0;
    SplitDouble(value, significantDigits, &digits, &exponent);
    const std::wstring wide = Widen(digits);
    std::wstring text = value < 0 ? L"-" : L"";
    constexpr int kSmallestFixedExponent = -5;
    if (exponent < kSmallestFixedExponent || exponent >= significantDigits) {
        text += wide.substr(0, 1);
        if (wide.size() > 1)
            text += locale.decimal + wide.substr(1);
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L"E%c%02d", exponent < 0 ? L'-' : L'+', exponent < 0 ? -exponent : exponent);
        return text + suffix;
    }
    if (exponent < 0)
        return text + L"0" + locale.decimal + std::wstring(static_cast<size_t>(-exponent - 1), L'0') + wide;
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    if (wide.size() <= integerDigits)
        return text + wide + std::wstring(integerDigits - wide.size(), L'0');
    return text + wide.substr(0, integerDigits) + locale.decimal + wide.substr(integerDigits);
}

std::wstring TextFromExact(const ExactNumber& number, const LocaleInfo& locale)
{
    if (number.mantissa == 0)
        return L"0";
    std::wstring digits = DigitsOf(number.mantissa);
    std::wstring text = number.negative ? L"-" : L"";
    if (number.scale <= 0)
        return text + digits + std::wstring(static_cast<size_t>(-number.scale), L'0');
    const size_t scale = static_cast<size_t>(number.scale);
    // Pads so that one digit is left before the separator: 5 at scale 4 becomes "00005" and then
    // 0.0005.
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), L'0');
    std::wstring fraction = digits.substr(digits.size() - scale);
    // 15000 at scale 4 prints as 1.5, and 20000 as 2 without a separator.
    while (!fraction.empty() && fraction.back() == L'0')
        fraction.pop_back();
    text += digits.substr(0, digits.size() - scale);
    if (!fraction.empty())
        text += locale.decimal + fraction;
    return text;
}
