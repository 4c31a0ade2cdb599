// Numbers to text: significant digits, exponent form, the locale's decimal separator.
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestObjects.h"

namespace {
// Only the status is checked here; the callers compare the text.
std::wstring R8Text(double value, LCID lcid)
{
    CComBSTR text;
    EXPECT_EQ(VarBstrFromR8(value, lcid, 0, &text), S_OK);
    return text.Str();
}
}  // namespace

TEST(NumberText, DoubleShowsFifteenSignificantDigits)
{
    struct Case {
        double value;
        const wchar_t* english;
        const wchar_t* german;
    };
    // Rounding to 15 digits hides binary noise: 0.1 + 0.2 is stored slightly above 0.3 and shows
    // as 0.3. A value with 16 digits before the point switches to exponent form, as does 0.000001,
    // while 0.00001 stays fixed. The exponent has a sign and at least two digits. Negative zero
    // loses its sign, and the infinity and NaN texts keep their point in German.
    const Case cases[] = {
        {0.0, L"0", L"0"},
        {-0.0, L"0", L"0"},
        {0.1, L"0.1", L"0,1"},
        {1.5, L"1.5", L"1,5"},
        {-2.25, L"-2.25", L"-2,25"},
        {100.0, L"100", L"100"},
        {1234567.125, L"1234567.125", L"1234567,125"},
        {1.0 / 3.0, L"0.333333333333333", L"0,333333333333333"},
        {2.0 / 3.0, L"0.666666666666667", L"0,666666666666667"},
        {0.1 + 0.2, L"0.3", L"0,3"},
        {1e20, L"1E+20", L"1E+20"},
        {1.5e20, L"1.5E+20", L"1,5E+20"},
        {123456789012345.0, L"123456789012345", L"123456789012345"},
        {1234567890123456.0, L"1.23456789012346E+15", L"1,23456789012346E+15"},
        {0.00001, L"0.00001", L"0,00001"},
        {0.000001, L"1E-06", L"1E-06"},
        {-1.25e-7, L"-1.25E-07", L"-1,25E-07"},
        {1e100, L"1E+100", L"1E+100"},
        {std::numeric_limits<double>::max(), L"1.79769313486232E+308", L"1,79769313486232E+308"},
        {INFINITY, L"1.#INF", L"1.#INF"},
        {-INFINITY, L"-1.#INF", L"-1.#INF"},
        {std::nan(""), L"1.#QNAN", L"1.#QNAN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R8Text(c.value, LCID_ENGLISH_US), c.english);
        EXPECT_EQ(R8Text(c.value, LCID_GERMAN), c.german);
    }
}

TEST(NumberText, FloatShowsSevenSignificantDigits)
{
    struct Case {
        float value;
        const wchar_t* text;
    };
    // The same rule applies with seven digits: 1677721.6 rounds to 1677722, while 16777216 has
    // eight digits before the point and needs an exponent.
    for (const Case& c : {Case{0.1f, L"0.1"}, Case{1.0f / 3.0f, L"0.3333333"}, Case{1677721.6f, L"1677722"}, Case{16777216.0f, L"1.677722E+07"},
                          Case{123456789.0f, L"1.234568E+08"}, Case{3.4e38f, L"3.4E+38"}}) {
        CComBSTR text;
        EXPECT_EQ(VarBstrFromR4(c.value, LCID_ENGLISH_US, 0, &text), S_OK);
        EXPECT_EQ(text.Str(), c.text);
    }
    CComBSTR german;
    EXPECT_EQ(VarBstrFromR4(2.5f, LCID_GERMAN, 0, &german), S_OK);
    EXPECT_EQ(german, L"2,5");
}

TEST(NumberText, DoubleTextRoundTrips)
{
    // Each value has at most 15 significant digits, so the text loses nothing and reading it back
    // can be compared at double precision.
    const double values[] = {0.1, -7.75, 1e-5, 3.14159265358979, 1e20, 123456.789, -1e-300};
    for (LCID lcid : {LCID_ENGLISH_US, LCID_GERMAN}) {
        for (double value : values) {
            const std::wstring text = R8Text(value, lcid);
            double back = 0;
            // The test stops here on failure, since the value read back would mean nothing.
            ASSERT_EQ(VarR8FromStr(text.c_str(), lcid, 0, &back), S_OK) << text;
            EXPECT_DOUBLE_EQ(back, value) << text;
        }
    }
}

TEST(NumberText, CurrencyShowsUpToFourDecimals)
{
    struct Case {
        LONGLONG units;
        const wchar_t* english;
        const wchar_t* german;
    };
    // Currency is an integer count of ten-thousandths: 15000 units are 1.5, and trailing zeros are
    // dropped. The two extremes have 19 digits, more than a double could carry, so they need exact
    // integer handling. The smallest one also has no positive counterpart in 64 bits, so its sign
    // cannot be removed by plain negation.
    const Case cases[] = {{0, L"0", L"0"},
                          {15000, L"1.5", L"1,5"},
                          {-1, L"-0.0001", L"-0,0001"},
                          {123450000, L"12345", L"12345"},
                          {0x7FFFFFFFFFFFFFFFll, L"922337203685477.5807", L"922337203685477,5807"},
                          {static_cast<LONGLONG>(0x8000000000000000ull), L"-922337203685477.5808",
                           L"-922337203685477,5808"}};
    for (const Case& c : cases) {
        CY value;
        value.int64 = c.units;
        CComBSTR english;
        CComBSTR german;
        EXPECT_EQ(VarBstrFromCy(value, LCID_ENGLISH_US, 0, &english), S_OK);
        EXPECT_EQ(VarBstrFromCy(value, LCID_GERMAN, 0, &german), S_OK);
        EXPECT_EQ(english.Str(), c.english);
        EXPECT_EQ(german.Str(), c.german);
    }
}

TEST(NumberText, IntegersHaveNoSeparators)
{
    CComBSTR text;
    EXPECT_EQ(VarBstrFromI2(-32768, LCID_ENGLISH_US, 0, &text), S_OK);
    EXPECT_EQ(text, L"-32768");
    // The string is emptied before each reuse, because an output parameter is overwritten without
    // freeing what it held.
    text.Empty();
    EXPECT_EQ(VarBstrFromUI4(4294967295u, LCID_GERMAN, 0, &text), S_OK);
    EXPECT_EQ(text, L"4294967295");
    text.Empty();
    // The minimum has no positive counterpart in the type, so its digits cannot come from simply
    // negating it.
    EXPECT_EQ(VarBstrFromI8(std::numeric_limits<LONG64>::min(), LCID_ENGLISH_US, 0, &text), S_OK);
    EXPECT_EQ(text, L"-9223372036854775808");
    text.Empty();
    EXPECT_EQ(VarBstrFromUI1(255, LCID_ENGLISH_US, 0, &text), S_OK);
    EXPECT_EQ(text, L"255");
    text.Empty();
    EXPECT_EQ(VarBstrFromUI2(65535, LCID_ENGLISH_US, 0, &text), S_OK);
    EXPECT_EQ(text, L"65535");
}
