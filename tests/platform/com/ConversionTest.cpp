// The Var<To>From<From> family: rounding, range, text in both locales.
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestObjects.h"

namespace {
// Units are ten-thousandths, so 25000 stands for 2.5.
CY Currency(LONGLONG units)
{
    CY value;
    value.int64 = units;
    return value;
}

// The magnitude is high * 2^64 + low, divided by ten to the power of scale. Sign is a separate
// flag, so low and high carry no negative values.
DECIMAL Decimal(ULONGLONG low, BYTE scale, bool negative = false, ULONG high = 0)
{
    DECIMAL value{};
    value.Lo64 = low;
    value.Hi32 = high;
    value.scale = scale;
    value.sign = negative ? DECIMAL_NEG : 0;
    return value;
}
}  // namespace

TEST(Conversion, FloatToIntegerRoundsHalfToEven)
{
    struct Case {
        double in;
        LONG out;
    };
    // Exact halves go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4 and
    // -3.5 gives -4. The values close to a half show that the tie rule applies to true ties alone.
    const Case cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                          {1.5, 2},   {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {1e9, 1000000000}};
    for (const Case& c : cases) {
        // 99 is no expected result in the table, so a call that reports S_OK without writing its
        // output is noticed.
        LONG i4 = 99;
        EXPECT_EQ(VarI4FromR8(c.in, &i4), S_OK) << c.in;
        EXPECT_EQ(i4, c.out) << c.in;
        SHORT i2 = 99;
        // 1e9 does not fit a SHORT, so that row is left to the wider targets. The halves survive
        // the cast to float exactly.
        if (std::fabs(c.in) < 30000) {
            EXPECT_EQ(VarI2FromR4(static_cast<float>(c.in), &i2), S_OK) << c.in;
            EXPECT_EQ(i2, c.out) << c.in;
        }
        LONG64 i8 = 99;
        EXPECT_EQ(VarI8FromR8(c.in, &i8), S_OK);
        EXPECT_EQ(i8, c.out);
    }
}

TEST(Conversion, CurrencyAndDecimalToIntegerRoundHalfToEven)
{
    struct Case {
        LONGLONG units;
        LONG out;
    };
    // At four decimals these are 2.5, 3.5, -2.5, 2.5001 and 0.4999, the same ties and near ties as
    // for doubles.
    for (const Case& c : {Case{25000, 2}, Case{35000, 4}, Case{-25000, -2}, Case{25001, 3}, Case{4999, 0}}) {
        LONG value = 0;
        EXPECT_EQ(VarI4FromCy(Currency(c.units), &value), S_OK);
        EXPECT_EQ(value, c.out) << c.units;
        // A DECIMAL stores magnitude and sign apart, so -25000 units turn into 25000 with
        // DECIMAL_NEG set.
        const DECIMAL decimal = Decimal(static_cast<ULONGLONG>(c.units < 0 ? -c.units : c.units), 4, c.units < 0);
        EXPECT_EQ(VarI4FromDec(&decimal, &value), S_OK);
        EXPECT_EQ(value, c.out) << c.units;
    }
}

TEST(Conversion, OutOfRangeGivesOverflow)
{
    SHORT i2 = 0;
    BYTE ui1 = 0;
    CHAR i1 = 0;
    USHORT ui2 = 0;
    ULONG ui4 = 0;
    LONG i4 = 0;
    LONG64 i8 = 0;
    ULONG64 ui8 = 0;
    FLOAT r4 = 0;
    CY cy{};
    EXPECT_EQ(VarI2FromI4(32768, &i2), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI2FromI4(-32768, &i2), S_OK);
    // The range is judged after rounding: 32767.5 goes to 32768 and overflows, while 32767.4 goes
    // to 32767 and fits.
    EXPECT_EQ(VarI2FromR8(32767.5, &i2), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI2FromR8(32767.4, &i2), S_OK);
    EXPECT_EQ(VarUI1FromI4(256, &ui1), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI1FromI4(-1, &ui1), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI1FromR8(-0.5, &ui1), S_OK);  // rounds to 0
    EXPECT_EQ(ui1, 0);
    EXPECT_EQ(VarI1FromI2(128, &i1), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI1FromI2(-128, &i1), S_OK);
    EXPECT_EQ(i1, -128);
    EXPECT_EQ(VarUI2FromI1(-1, &ui2), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI4FromI4(-1, &ui4), DISP_E_OVERFLOW);
    // The largest ULONG, 2^32 - 1, is exact in a double, so the limit can be tested on both sides.
    EXPECT_EQ(VarUI4FromR8(4294967295.0, &ui4), S_OK);
    EXPECT_EQ(VarUI4FromR8(4294967296.0, &ui4), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI4FromUI4(0x80000000u, &i4), DISP_E_OVERFLOW);
    // Comparisons with NaN are false, so a check of the form "below minimum or above maximum"
    // would let it through; it has to be refused as an overflow too.
    EXPECT_EQ(VarI4FromR8(std::nan(""), &i4), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI4FromR8(INFINITY, &i4), DISP_E_OVERFLOW);
    EXPECT_EQ(VarI8FromUI8(0x8000000000000000ull, &i8), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI8FromI8(-1, &ui8), DISP_E_OVERFLOW);
    // 2^63 is about 9.22e18, just below this value.
    EXPECT_EQ(VarI8FromR8(9.3e18, &i8), DISP_E_OVERFLOW);
    EXPECT_EQ(VarR4FromR8(1e39, &r4), DISP_E_OVERFLOW);
    // Currency scales by 10000 before storing: 1e15 would need 1e19 units, more than the 9.22e18 a
    // signed 64-bit count can hold.
    EXPECT_EQ(VarCyFromR8(1e15, &cy), DISP_E_OVERFLOW);
    // Times 10000 this is 9223372036854770000, still under 2^63 - 1; the next whole number gives
    // 9223372036854780000 and is over it.
    EXPECT_EQ(VarCyFromI8(922337203685477, &cy), S_OK);
    EXPECT_EQ(VarCyFromI8(922337203685478, &cy), DISP_E_OVERFLOW);
    const DECIMAL huge = Decimal(0, 0, false, 1);  // 2^64
    EXPECT_EQ(VarUI8FromDec(&huge, &ui8), DISP_E_OVERFLOW);
}

TEST(Conversion, TextToNumberInBothLocales)
{
    struct Case {
        LCID lcid;
        const wchar_t* text;
        double value;
    };
    // White space around the number, tabs and line ends included, is skipped, and digits may be
    // missing on one side of the decimal sign. Thousands separators need not stand at every third
    // digit, which is why the last German row reads 15.
    const Case cases[] = {
        {LCID_ENGLISH_US, L"1234.5", 1234.5},     {LCID_ENGLISH_US, L"1,234.5", 1234.5},
        {LCID_ENGLISH_US, L"  -12.25  ", -12.25}, {LCID_ENGLISH_US, L"+7", 7},
        {LCID_ENGLISH_US, L"1.5e3", 1500},        {LCID_ENGLISH_US, L"2E-2", 0.02},
        {LCID_ENGLISH_US, L".5", 0.5},            {LCID_ENGLISH_US, L"5.", 5},
        {LCID_ENGLISH_US, L"\t0\n", 0},           {LCID_ENGLISH_US, L"0001", 1},
        {LCID_GERMAN, L"1.234,5", 1234.5},        {LCID_GERMAN, L"1234,5", 1234.5},
        {LCID_GERMAN, L"-0,25", -0.25},           {LCID_GERMAN, L"1,5E2", 150},
        {LCID_GERMAN, L"1.5", 15},  // the point groups thousands in German
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(VarR8FromStr(c.text, c.lcid, 0, &value), S_OK) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(Conversion, TextThatIsNoNumberGivesTypeMismatch)
{
    struct Case {
        LCID lcid;
        const wchar_t* text;
    };
    // Each row breaks one rule of the number syntax: an exponent needs digits, a thousands
    // separator may neither come first nor follow the decimal sign, and the decimal sign may
    // appear once. "1,234.5" fails in German because its point, a separator there, comes after the
    // decimal comma.
    const Case cases[] = {
        {LCID_ENGLISH_US, L""},      {LCID_ENGLISH_US, L"   "},  {LCID_ENGLISH_US, L"abc"},
        {LCID_ENGLISH_US, L"12abc"}, {LCID_ENGLISH_US, L"1.2.3"}, {LCID_ENGLISH_US, L"1e"},
        {LCID_ENGLISH_US, L"--1"},   {LCID_ENGLISH_US, L"1 2"},  {LCID_ENGLISH_US, L"1,5.0,0"},
        {LCID_ENGLISH_US, L",5"},    {LCID_ENGLISH_US, L"-"},    {LCID_GERMAN, L"1,234.5"},
        {LCID_GERMAN, L"1,2,3"},
    };
    // Four targets read the same text and must agree, since the refusal belongs to the syntax and
    // not to the target's range.
    for (const Case& c : cases) {
        double r8 = 0;
        LONG i4 = 0;
        DECIMAL dec{};
        CY cy{};
        EXPECT_EQ(VarR8FromStr(c.text, c.lcid, 0, &r8), DISP_E_TYPEMISMATCH) << c.text;
        EXPECT_EQ(VarI4FromStr(c.text, c.lcid, 0, &i4), DISP_E_TYPEMISMATCH) << c.text;
        EXPECT_EQ(VarDecFromStr(c.text, c.lcid, 0, &dec), DISP_E_TYPEMISMATCH) << c.text;
        EXPECT_EQ(VarCyFromStr(c.text, c.lcid, 0, &cy), DISP_E_TYPEMISMATCH) << c.text;
    }
}

TEST(Conversion, TextBeyondTheDoubleRange)
{
    double value = 1;
    EXPECT_EQ(VarR8FromStr(L"1e309", LCID_ENGLISH_US, 0, &value), DISP_E_OVERFLOW);
    EXPECT_EQ(VarR8FromStr(L"-1e400", LCID_ENGLISH_US, 0, &value), DISP_E_OVERFLOW);
    // Too small is not an error: the value underflows to 0 with S_OK, whereas too large is an
    // overflow.
    EXPECT_EQ(VarR8FromStr(L"1e-400", LCID_ENGLISH_US, 0, &value), S_OK);
    EXPECT_EQ(value, 0.0);
    // This is the largest finite double, so the overflow check must not reject the limit itself.
    EXPECT_EQ(VarR8FromStr(L"1.7976931348623157e308", LCID_ENGLISH_US, 0, &value), S_OK);
    EXPECT_EQ(value, std::numeric_limits<double>::max());
    FLOAT r4 = 0;
    // 1e39 is a valid double but exceeds the FLOAT maximum of about 3.4e38, so the target's own
    // range must be checked as well.
    EXPECT_EQ(VarR4FromStr(L"1e39", LCID_ENGLISH_US, 0, &r4), DISP_E_OVERFLOW);
    EXPECT_EQ(VarR4FromStr(L"0,5", LCID_GERMAN, 0, &r4), S_OK);
    EXPECT_EQ(r4, 0.5f);
}

TEST(Conversion, TextToIntegerRoundsAndChecksRange)
{
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        LONG value;
    };
    // The rows sit on the edges of LONG: 2147483647 fits and 2147483648 does not, while
    // -2147483648 still does. Well-formed text outside the range is an overflow, not a type
    // mismatch, and 1e-100 simply rounds to 0.
    const Case cases[] = {{L"2.5", S_OK, 2},
                          {L"3.5", S_OK, 4},
                          {L"-2.5", S_OK, -2},
                          {L"2147483647", S_OK, 2147483647},
                          {L"2147483648", DISP_E_OVERFLOW, 0},
                          {L"-2147483648", S_OK, std::numeric_limits<LONG>::min()},
                          {L"1e3", S_OK, 1000},
                          {L"1e100", DISP_E_OVERFLOW, 0},
                          {L"1e-100", S_OK, 0}};
    for (const Case& c : cases) {
        LONG value = 0;
        EXPECT_EQ(VarI4FromStr(c.text, LCID_ENGLISH_US, 0, &value), c.hr) << c.text;
        // The output is compared on success alone; the test makes no demand on its content after
        // an error.
        if (c.hr == S_OK) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    LONG64 i8 = 0;
    // 2^63 - 1 has no exact double; the nearest one is 2^63, which would overflow. Text to a
    // 64-bit integer must therefore keep all its digits.
    EXPECT_EQ(VarI8FromStr(L"9223372036854775807", LCID_ENGLISH_US, 0, &i8), S_OK);
    EXPECT_EQ(i8, std::numeric_limits<LONG64>::max());
    ULONG64 ui8 = 0;
    EXPECT_EQ(VarUI8FromStr(L"18446744073709551615", LCID_ENGLISH_US, 0, &ui8), S_OK);
    EXPECT_EQ(ui8, std::numeric_limits<ULONG64>::max());
    EXPECT_EQ(VarUI8FromStr(L"18446744073709551616", LCID_ENGLISH_US, 0, &ui8), DISP_E_OVERFLOW);
    BYTE ui1 = 0;
    // Unsigned targets also round before the range check: -1 stays negative and overflows, but
    // -0.4 becomes 0.
    EXPECT_EQ(VarUI1FromStr(L"-1", LCID_ENGLISH_US, 0, &ui1), DISP_E_OVERFLOW);
    EXPECT_EQ(VarUI1FromStr(L"-0.4", LCID_ENGLISH_US, 0, &ui1), S_OK);
    ULONG ui4 = 0;
    EXPECT_EQ(VarUI4FromStr(L"4.294.967.295", LCID_GERMAN, 0, &ui4), S_OK);
    EXPECT_EQ(ui4, 4294967295u);
}

TEST(Conversion, DefaultLocalesResolveForText)
{
    // With German as the scoped default, the three ids in the loop must all read the comma as the
    // decimal sign. An explicit LCID_ENGLISH_US is not affected by it and takes the same comma as
    // a separator, giving 15.
    ScopedLocale german(LCID_GERMAN);
    double value = 0;
    for (LCID lcid : {LCID(0), LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT}) {
        EXPECT_EQ(VarR8FromStr(L"1,5", lcid, 0, &value), S_OK) << lcid;
        EXPECT_EQ(value, 1.5);
    }
    EXPECT_EQ(VarR8FromStr(L"1,5", LCID_ENGLISH_US, 0, &value), S_OK);
    EXPECT_EQ(value, 15);
}

TEST(Conversion, TextToBool)
{
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        VARIANT_BOOL value;
    };
    // The words True and False match in any case and with spaces around them; other text must be a
    // number, where nonzero means true. The table serves both locales: in German "0.5" loses its
    // point and reads as 5, which is still true, and "0.0" is still zero.
    const Case cases[] = {{L"True", S_OK, VARIANT_TRUE},   {L"true", S_OK, VARIANT_TRUE},
                          {L"TRUE", S_OK, VARIANT_TRUE},   {L" False ", S_OK, VARIANT_FALSE},
                          {L"fAlSe", S_OK, VARIANT_FALSE}, {L"0", S_OK, VARIANT_FALSE},
                          {L"1", S_OK, VARIANT_TRUE},      {L"-1", S_OK, VARIANT_TRUE},
                          {L"0.0", S_OK, VARIANT_FALSE},   {L"0.5", S_OK, VARIANT_TRUE},
                          {L"yes", DISP_E_TYPEMISMATCH, 0}, {L"", DISP_E_TYPEMISMATCH, 0},
                          {L"Truex", DISP_E_TYPEMISMATCH, 0}};
    for (LCID lcid : {LCID_ENGLISH_US, LCID_GERMAN}) {
        for (const Case& c : cases) {
            // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an unwritten result shows
            // up.
            VARIANT_BOOL value = 7;
            EXPECT_EQ(VarBoolFromStr(c.text, lcid, 0, &value), c.hr) << c.text;
            if (c.hr == S_OK) {
                EXPECT_EQ(value, c.value) << c.text;
            }
        }
    }
}

TEST(Conversion, BoolToNumbersAndText)
{
    SHORT i2 = 0;
    LONG i4 = 0;
    double r8 = 0;
    BYTE ui1 = 0;
    ULONG ui4 = 0;
    EXPECT_EQ(VarI2FromBool(VARIANT_TRUE, &i2), S_OK);
    EXPECT_EQ(i2, -1);
    EXPECT_EQ(VarI4FromBool(VARIANT_FALSE, &i4), S_OK);
    EXPECT_EQ(i4, 0);
    EXPECT_EQ(VarR8FromBool(VARIANT_TRUE, &r8), S_OK);
    EXPECT_EQ(r8, -1.0);
    // True is -1, and for unsigned targets it becomes all bits set. This differs from
    // VarUI1FromI4, where -1 is an overflow.
    EXPECT_EQ(VarUI1FromBool(VARIANT_TRUE, &ui1), S_OK);
    EXPECT_EQ(ui1, 0xFF);
    EXPECT_EQ(VarUI4FromBool(VARIANT_TRUE, &ui4), S_OK);
    EXPECT_EQ(ui4, 0xFFFFFFFFu);
    VARIANT_BOOL b = 0;
    // Nonzero input is normalised: 5 becomes VARIANT_TRUE, that is -1, rather than being copied.
    EXPECT_EQ(VarBoolFromI4(5, &b), S_OK);
    EXPECT_EQ(b, VARIANT_TRUE);
    EXPECT_EQ(VarBoolFromR8(0.0, &b), S_OK);
    EXPECT_EQ(b, VARIANT_FALSE);
    EXPECT_EQ(VarBoolFromR8(0.1, &b), S_OK);
    EXPECT_EQ(b, VARIANT_TRUE);
    // This zero carries a scale of 3, so the answer must depend on the magnitude and not on the
    // other fields.
    const DECIMAL zero = Decimal(0, 3);
    EXPECT_EQ(VarBoolFromDec(&zero, &b), S_OK);
    EXPECT_EQ(b, VARIANT_FALSE);
    // The words are the same in both locales and are not translated for German.
    for (LCID lcid : {LCID_ENGLISH_US, LCID_GERMAN}) {
        CComBSTR text;
        EXPECT_EQ(VarBstrFromBool(VARIANT_TRUE, lcid, 0, &text), S_OK);
        EXPECT_EQ(text, L"True");
        // The call stores a new BSTR through the pointer, so the old one is released first;
        // otherwise it would leak.
        text.Empty();
        EXPECT_EQ(VarBstrFromBool(VARIANT_FALSE, lcid, 0, &text), S_OK);
        EXPECT_EQ(text, L"False");
    }
}

TEST(Conversion, CurrencyRoundsHalfToEvenAtTheFourthDecimal)
{
    struct Case {
        const wchar_t* text;
        LONGLONG units;
    };
    // 1.00005 is 10000.5 units and goes to the even 10000, 1.00015 is 10001.5 and goes to 10002,
    // and 1.000051 is past the tie and goes up to 10001. The last row is the largest currency
    // value.
    const Case cases[] = {{L"1.00005", 10000},  {L"1.00015", 10002}, {L"-1.00005", -10000},
                          {L"1.000051", 10001}, {L"0.0001", 1},      {L"922337203685477.5807", 0x7FFFFFFFFFFFFFFFll}};
    for (const Case& c : cases) {
        CY cy{};
        EXPECT_EQ(VarCyFromStr(c.text, LCID_ENGLISH_US, 0, &cy), S_OK) << c.text;
        EXPECT_EQ(cy.int64, c.units) << c.text;
    }
    CY cy{};
    EXPECT_EQ(VarCyFromStr(L"922337203685477.5808", LCID_ENGLISH_US, 0, &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromR8(2.5, &cy), S_OK);
    EXPECT_EQ(cy.int64, 25000);
    // 0.00025 is 2.5 units and 0.00035 is 3.5, so these ties end at 2 and 4.
    EXPECT_EQ(VarCyFromR8(0.00025, &cy), S_OK);
    EXPECT_EQ(cy.int64, 2);
    EXPECT_EQ(VarCyFromR8(0.00035, &cy), S_OK);
    EXPECT_EQ(cy.int64, 4);
    const DECIMAL half = Decimal(15, 5);  // 0.00015
    EXPECT_EQ(VarCyFromDec(&half, &cy), S_OK);
    EXPECT_EQ(cy.int64, 2);
}

TEST(Conversion, CurrencyAndDecimalRoundTripThroughText)
{
    // The last value is the smallest LONGLONG. It has no positive counterpart, so formatting it by
    // negating the number would overflow.
    const LONGLONG currencies[] = {0, 1, -1, 10000, 12345678, -987654321, 0x7FFFFFFFFFFFFFFFll,
                                   static_cast<LONGLONG>(0x8000000000000000ull)};
    for (LCID lcid : {LCID_ENGLISH_US, LCID_GERMAN}) {
        for (LONGLONG units : currencies) {
            CComBSTR text;
            ASSERT_EQ(VarBstrFromCy(Currency(units), lcid, 0, &text), S_OK);
            CY back{};
            ASSERT_EQ(VarCyFromStr(text, lcid, 0, &back), S_OK) << text.Str();
            EXPECT_EQ(back.int64, units) << text.Str();
        }
        // The range ends are covered: Decimal(1, 28) is the smallest step, 1e-28, and the two last
        // values use the full 96-bit magnitude 2^96 - 1, once unscaled and once negative at the
        // largest scale.
        const DECIMAL decimals[] = {Decimal(0, 0), Decimal(1, 28), Decimal(12345, 2, true),
                                    Decimal(0xFFFFFFFFFFFFFFFFull, 0, false, 0xFFFFFFFFu),
                                    Decimal(0xFFFFFFFFFFFFFFFFull, 28, true, 0xFFFFFFFFu)};
        for (const DECIMAL& decimal : decimals) {
            CComBSTR text;
            ASSERT_EQ(VarBstrFromDec(&decimal, lcid, 0, &text), S_OK);
            DECIMAL back{};
            ASSERT_EQ(VarDecFromStr(text, lcid, 0, &back), S_OK) << text.Str();
            // The fields may differ after the trip because the text drops trailing zeros, as in
            // 123.4500 written as 123.45. The two decimals are therefore compared by value.
            double a = 0;
            double b = 0;
            VarR8FromDec(&decimal, &a);
            VarR8FromDec(&back, &b);
            EXPECT_EQ(a, b) << text.Str();
            // Independently of the scale, zero must come back as zero and a nonzero magnitude as
            // nonzero.
            EXPECT_EQ(back.Lo64 == 0 && back.Hi32 == 0, decimal.Lo64 == 0 && decimal.Hi32 == 0);
        }
    }
}

TEST(Conversion, DecimalTextAndScale)
{
    DECIMAL value{};
    ASSERT_EQ(VarDecFromStr(L"-123.4500", LCID_ENGLISH_US, 0, &value), S_OK);
    EXPECT_EQ(value.sign, DECIMAL_NEG);
    // Parsing keeps the trailing zeros, hence 1234500 at scale 4; they disappear when the value is
    // written as text.
    EXPECT_EQ(value.scale, 4);
    EXPECT_EQ(value.Lo64, 1234500u);
    CComBSTR text;
    ASSERT_EQ(VarBstrFromDec(&value, LCID_GERMAN, 0, &text), S_OK);
    EXPECT_EQ(text, L"-123,45");
    // 2^96 - 1 is the largest magnitude, filling Hi32 and Lo64; one more does not fit.
    ASSERT_EQ(VarDecFromStr(L"79228162514264337593543950335", LCID_ENGLISH_US, 0, &value), S_OK);
    EXPECT_EQ(value.Hi32, 0xFFFFFFFFu);
    EXPECT_EQ(value.Lo64, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(VarDecFromStr(L"79228162514264337593543950336", LCID_ENGLISH_US, 0, &value), DISP_E_OVERFLOW);
    // Fraction digits beyond scale 28 round half to even.
    struct Case {
        const wchar_t* text;
        const wchar_t* rounded;
    };
    // The first tie stays at the even 8, the second goes from 7 up to 8, and the third is beyond
    // the tie. In the last row, rounding at 28 digits would give 79228162514264337593543950336,
    // which is 2^96 and too large, so one more digit is dropped and the result has scale 27.
    for (const Case& c : {Case{L"0.12345678901234567890123456785", L"0.1234567890123456789012345678"},
                          Case{L"0.12345678901234567890123456775", L"0.1234567890123456789012345678"},
                          Case{L"0.123456789012345678901234567751", L"0.1234567890123456789012345678"},
                          Case{L"7.92281625142643375935439503355", L"7.922816251426433759354395034"}}) {
        ASSERT_EQ(VarDecFromStr(c.text, LCID_ENGLISH_US, 0, &value), S_OK);
        CComBSTR rounded;
        VarBstrFromDec(&value, LCID_ENGLISH_US, 0, &rounded);
        EXPECT_EQ(rounded.Str(), c.rounded);
    }
    // Neither 0.1 nor 0.1f is exactly a tenth in binary. The conversion must settle on the short
    // decimal, 1 at scale 1, instead of spelling out the binary error.
    ASSERT_EQ(VarDecFromR8(0.1, &value), S_OK);
    EXPECT_EQ(value.Lo64, 1u);
    EXPECT_EQ(value.scale, 1);
    ASSERT_EQ(VarDecFromR4(0.1f, &value), S_OK);
    EXPECT_EQ(value.Lo64, 1u);
    ASSERT_EQ(VarDecFromCy(Currency(-15000), &value), S_OK);
    double r8 = 0;
    VarR8FromDec(&value, &r8);
    EXPECT_EQ(r8, -1.5);
    // The magnitude 2^63 is not a valid positive LONG64, so both directions must treat the sign
    // apart from the digits.
    ASSERT_EQ(VarDecFromI8(std::numeric_limits<LONG64>::min(), &value), S_OK);
    LONG64 i8 = 0;
    EXPECT_EQ(VarI8FromDec(&value, &i8), S_OK);
    EXPECT_EQ(i8, std::numeric_limits<LONG64>::min());
    // 1e30 exceeds the largest decimal, about 7.9e28.
    EXPECT_EQ(VarDecFromR8(1e30, &value), DISP_E_OVERFLOW);
}

TEST(Conversion, EverySourceReachesEveryTarget)
{
    // 12 from each source type into I4, R8 and text.
    LONG i4 = 0;
    double r8 = 0;
    const DECIMAL twelve = Decimal(12, 0);
    EXPECT_EQ(VarI4FromI2(12, &i4), S_OK);
    EXPECT_EQ(VarI4FromR4(12.0f, &i4), S_OK);
    // The sources differ in how they encode twelve: 120000 units as currency, and day number 12 as
    // a date.
    EXPECT_EQ(VarI4FromCy(Currency(120000), &i4), S_OK);
    EXPECT_EQ(VarI4FromDate(12.0, &i4), S_OK);
    EXPECT_EQ(VarI4FromDec(&twelve, &i4), S_OK);
    EXPECT_EQ(VarI4FromI1(12, &i4), S_OK);
    EXPECT_EQ(VarI4FromUI1(12, &i4), S_OK);
    EXPECT_EQ(VarI4FromUI2(12, &i4), S_OK);
    EXPECT_EQ(VarI4FromUI4(12, &i4), S_OK);
    EXPECT_EQ(VarI4FromI8(12, &i4), S_OK);
    EXPECT_EQ(VarI4FromUI8(12, &i4), S_OK);
    EXPECT_EQ(i4, 12);
    EXPECT_EQ(VarR8FromCy(Currency(125000), &r8), S_OK);
    EXPECT_EQ(r8, 12.5);
    EXPECT_EQ(VarR8FromDec(&twelve, &r8), S_OK);
    EXPECT_EQ(r8, 12.0);
    CHAR i1 = 0;
    EXPECT_EQ(VarI1FromStr(L"-12", LCID_ENGLISH_US, 0, &i1), S_OK);
    EXPECT_EQ(i1, -12);
    CComBSTR text;
    EXPECT_EQ(VarBstrFromI1(-12, LCID_ENGLISH_US, 0, &text), S_OK);
    EXPECT_EQ(text, L"-12");
    text.Empty();
    // The largest ULONG64 would print as -1 if it were formatted as a signed number.
    EXPECT_EQ(VarBstrFromUI8(18446744073709551615ull, LCID_GERMAN, 0, &text), S_OK);
    EXPECT_EQ(text, L"18446744073709551615");  // no thousands separators
    text.Empty();
    EXPECT_EQ(VarBstrFromI4(-1234567, LCID_GERMAN, 0, &text), S_OK);
    EXPECT_EQ(text, L"-1234567");
}

TEST(Conversion, FromDispReadsTheDefaultValue)
{
    CComPtr<ValueObject> object = MakeValueObject(CComVariant(L"41.5"));
    LONG i4 = 0;
    EXPECT_EQ(VarI4FromDisp(object, LCID_ENGLISH_US, &i4), S_OK);
    // The text 41.5 is a tie and goes to the even 42.
    EXPECT_EQ(i4, 42);
    double r8 = 0;
    EXPECT_EQ(VarR8FromDisp(object, LCID_GERMAN, &r8), S_OK);  // "41.5" in German is 415
    EXPECT_EQ(r8, 415.0);
    CComBSTR text;
    EXPECT_EQ(VarBstrFromDisp(object, LCID_ENGLISH_US, 0, &text), S_OK);
    EXPECT_EQ(text, L"41.5");
    VARIANT_BOOL b = 0;
    EXPECT_EQ(VarBoolFromDisp(object, LCID_ENGLISH_US, &b), S_OK);
    EXPECT_EQ(b, VARIANT_TRUE);
    // The four conversions above must have invoked the object once each; reading the default value
    // twice within one call would break this count.
    EXPECT_EQ(object->invokeCount, 4);
    // A null object is a value that cannot be converted, so it is a type mismatch and not
    // E_INVALIDARG.
    EXPECT_EQ(VarI4FromDisp(nullptr, LCID_ENGLISH_US, &i4), DISP_E_TYPEMISMATCH);
    // The default value is followed for one level. Here it is itself an object, and the conversion
    // must stop instead of invoking that one too.
    CComPtr<ValueObject> nested = MakeValueObject(CComVariant(static_cast<IDispatch*>(object.p)));
    EXPECT_EQ(VarI4FromDisp(nested, LCID_ENGLISH_US, &i4), DISP_E_TYPEMISMATCH);
}

TEST(Conversion, MissingArgumentsAreRefused)
{
    // A missing output pointer, text or decimal is refused with E_INVALIDARG before any
    // conversion.
    EXPECT_EQ(VarI4FromR8(1.0, nullptr), E_INVALIDARG);
    LONG i4 = 0;
    EXPECT_EQ(VarI4FromStr(nullptr, 0, 0, &i4), E_INVALIDARG);
    EXPECT_EQ(VarI4FromDec(nullptr, &i4), E_INVALIDARG);
    EXPECT_EQ(VarBstrFromI4(1, 0, 0, nullptr), E_INVALIDARG);
}

namespace {

// UTF-8 text straight into a BSTR decodes as the wide conversion does, ill-formed bytes included, and
// the wide text back to UTF-8 is the text it came from.
TEST(Utf8Text, StraightIntoABstrAsIntoWideText)
{
    // The last text passes its length of 12 because construction from a plain literal would stop
    // at the embedded NUL.
    const std::string cases[] = {
        "",
        "plain ascii <a b=\"c\"/>",
        "\xC3\x84pfel \xE2\x82\xAC \xF0\x9D\x84\x9E",            // two-, three- and four-byte sequences
        "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",  // mostly multi-byte: the block is trimmed
        "bad \xFF byte, cut \xC3",                                 // ill-formed and cut off at the end
        "lead \xE2\x28\xA1 broken",                                // a sequence with a wrong follower
        std::string("nul \0 inside", 12),
    };
    for (const std::string& utf8 : cases) {
        SCOPED_TRACE(utf8);
        const std::wstring wide = Utf8ToWide(utf8);
        // The returned BSTR belongs to the caller and is freed at the end of the loop. Empty input
        // must also give a real, zero-length BSTR and not null.
        BSTR direct = Utf8ToBstr(utf8);
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(SysStringLen(direct), wide.size());
        EXPECT_EQ(std::wstring_view(direct, SysStringLen(direct)), wide);
        // The terminator lies just past the counted length, so the text can also be passed on as a
        // plain wide string.
        EXPECT_EQ(direct[SysStringLen(direct)], L'\0');
        SysFreeString(direct);
    }
    // The rows with ill-formed bytes are left out, since those bytes cannot be recovered from the
    // wide text.
    for (const std::string& utf8 : {cases[1], cases[2], cases[3], cases[6]})
        EXPECT_EQ(WideToUtf8(Utf8ToWide(utf8)), utf8);
    // A lone surrogate and a value above the last code point, 0x10FFFF, have no UTF-8 form; each
    // becomes U+FFFD, the bytes EF BF BD. The x between them must survive.
    EXPECT_EQ(WideToUtf8(std::wstring(L"\xD800x") + wchar_t(0x110000)), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

}  // namespace
