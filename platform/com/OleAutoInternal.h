#pragma once
// Number and date arithmetic shared by the OLE Automation conversions inside this library.
#include <string>

#include "Locale.h"
#include "Variant.h"

using UInt128 = unsigned __int128;

// An exact decimal: value = (negative ? -1 : 1) * mantissa / 10^scale. A negative scale multiplies.
struct ExactNumber {
    bool negative = false;
    UInt128 mantissa = 0;
    int scale = 0;
};

// A number as text spelt it: value = (negative ? -1 : 1) * digits * 10^exponent, digits without leading zeros.
struct ParsedNumber {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// Reads a number in the locale's form: white space around it, a sign, the thousands separator in the
// integer part, the decimal separator and an exponent. DISP_E_TYPEMISMATCH when the text is no number.
HRESULT ParseNumberText(const OLECHAR* text, const LocaleInfo& locale, ParsedNumber* number);
// The parsed number exactly, rounded half to even to 38 significant digits.
ExactNumber ExactFromParsed(const ParsedNumber& number);
// DISP_E_OVERFLOW when the number is beyond the double range; tiny numbers become 0.
HRESULT DoubleFromParsed(const ParsedNumber& number, double* value);
double DoubleFromExact(const ExactNumber& number);
// The double shown with the given count of significant digits, as an exact decimal.
ExactNumber ExactFromDouble(double value, int significantDigits);

// Rounds half to even into an integer magnitude; false when it is too large for 128 bits.
bool RoundExactToInteger(const ExactNumber& number, UInt128* magnitude);
// Changes the scale, rounding half to even when digits are dropped; false on overflow.
bool RescaleExact(const ExactNumber& number, int scale, UInt128* mantissa);
UInt128 Pow10(int exponent);  // exponent 0..38
constexpr int kMaxPow10 = 38;

// Text of numbers in the locale: significant digits for R4/R8, "1E+20" above the digits shown.
std::wstring TextFromDouble(double value, int significantDigits, const LocaleInfo& locale);
// Digits with the decimal separator, trailing zeros of the fraction removed.
std::wstring TextFromExact(const ExactNumber& number, const LocaleInfo& locale);
std::wstring DigitsOf(UInt128 value);

// Dates: days since 1899-12-30, the fraction the time of day counted away from day 0.
constexpr double kMinDate = -657434.0;  // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;  // 9999-12-31 23:59:59
struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
bool IsDateInRange(double date);
// Whole seconds: the time rounds to the nearest second.
bool DatePartsFromDate(double date, DateParts* parts);
HRESULT DateFromParts(const DateParts& parts, double* date);
std::wstring TextFromDate(double date, const LocaleInfo& locale, ULONG flags);
HRESULT ParseDateText(const OLECHAR* text, const LocaleInfo& locale, double* date);

// VariantChangeTypeEx for a scalar (or VT_EMPTY) value that is already dereferenced; out is uninitialised.
HRESULT ChangeScalarType(const VARIANT& value, VARTYPE vt, LCID lcid, USHORT flags, VARIANT* out);
