// Dates: days since 1899-12-30 with the time of day as fraction, text in the locale's format.
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include "TestObjects.h"

namespace {
// Uses EXPECT_EQ because the fatal ASSERT_ macros return without a value and so cannot stand in a
// function that returns text.
std::wstring DateText(DATE date, LCID lcid, ULONG flags = 0)
{
    CComBSTR text;
    EXPECT_EQ(VarBstrFromDate(date, lcid, flags, &text), S_OK) << date;
    return text.Str();
}

constexpr double kSixHours = 0.25;
constexpr double kNoon = 0.5;
}  // namespace

TEST(DateConversion, DateToTextInBothLocales)
{
    struct Case {
        DATE date;
        const wchar_t* english;
        const wchar_t* german;
    };
    // For negative dates the whole part counts days backwards while the fraction still runs
    // forward from midnight: -1.25 is 12/29 at 6:00, not 12/28 at 18:00. Times round to the whole
    // second, and that may carry into the next day. Days 60 and 61 are 2/28 and 3/1 because 1900
    // was no leap year.
    const Case cases[] = {
        {0.0, L"12:00:00 AM", L"00:00:00"},  // day 0 shows only the time, midnight too
        {1.0, L"12/31/1899", L"31.12.1899"},
        {2.0, L"1/1/1900", L"01.01.1900"},
        {25569.0, L"1/1/1970", L"01.01.1970"},
        {36526.0 + kNoon, L"1/1/2000 12:00:00 PM", L"01.01.2000 12:00:00"},
        {45000.0 + kSixHours, L"3/15/2023 6:00:00 AM", L"15.03.2023 06:00:00"},
        {45000.0 + 0.75 + 1.0 / 86400, L"3/15/2023 6:00:01 PM", L"15.03.2023 18:00:01"},
        {kSixHours, L"6:00:00 AM", L"06:00:00"},  // day 0 with a time shows only the time
        {-1.0, L"12/29/1899", L"29.12.1899"},
        {-1.0 - kSixHours, L"12/29/1899 6:00:00 AM", L"29.12.1899 06:00:00"},
        {-kNoon, L"12:00:00 PM", L"12:00:00"},  // -0.5 is day 0 at noon
        {-657434.0, L"1/1/0100", L"01.01.0100"},
        {2958465.0, L"12/31/9999", L"31.12.9999"},
        {1.0 - 0.1 / 86400, L"12/31/1899", L"31.12.1899"},  // rounds up to the next midnight
        {-1.0 - (1.0 - 0.1 / 86400), L"12:00:00 AM", L"00:00:00"},  // 12/29 23:59:59.9 is day 0's midnight
        {-(1.0 - 0.1 / 86400), L"12/31/1899", L"31.12.1899"},  // 12/30 23:59:59.9 is 12/31
        {60.0, L"2/28/1900", L"28.02.1900"},
        {61.0, L"3/1/1900", L"01.03.1900"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateText(c.date, LCID_ENGLISH_US), c.english) << c.date;
        EXPECT_EQ(DateText(c.date, LCID_GERMAN), c.german) << c.date;
    }
}

TEST(DateConversion, TextToDateInBothLocales)
{
    struct Case {
        LCID lcid;
        const wchar_t* text;
        DATE date;
    };
    // Each locale has its own order of day and month, while the form with the year first is read
    // in both. 12 AM is hour 0 and 12 PM is noon, the two-digit year 23 means 2023, and a time
    // alone falls on day 0.
    const Case cases[] = {
        {LCID_ENGLISH_US, L"3/15/2023", 45000.0},
        {LCID_ENGLISH_US, L" 03/15/2023 6:00:00 AM ", 45000.0 + kSixHours},
        {LCID_ENGLISH_US, L"3/15/2023 6:00 pm", 45000.75},
        {LCID_ENGLISH_US, L"3/15/2023 18:00:00", 45000.75},
        {LCID_ENGLISH_US, L"12:00:00 AM", 0.0},
        {LCID_ENGLISH_US, L"12:00:00 PM", kNoon},
        {LCID_ENGLISH_US, L"12/29/1899 6:00:00 AM", -1.0 - kSixHours},
        {LCID_ENGLISH_US, L"2023-03-15", 45000.0},
        {LCID_ENGLISH_US, L"2023-03-15 06:00", 45000.0 + kSixHours},
        {LCID_ENGLISH_US, L"2023-03-15T06:00:00", 45000.0 + kSixHours},
        {LCID_ENGLISH_US, L"3/15/23", 45000.0},
        {LCID_GERMAN, L"15.03.2023", 45000.0},
        {LCID_GERMAN, L"15.3.2023 18:00:00", 45000.75},
        {LCID_GERMAN, L"06:00:00", kSixHours},
        {LCID_GERMAN, L"2023-03-15 18:00:00", 45000.75},
    };
    for (const Case& c : cases) {
        // -999 is none of the expected dates, so an unwritten output fails the comparison.
        DATE date = -999;
        EXPECT_EQ(VarDateFromStr(c.text, c.lcid, 0, &date), S_OK) << c.text;
        // The tolerance of 1e-9 days is under a tenth of a millisecond, enough for the error of
        // adding up day fractions.
        EXPECT_NEAR(date, c.date, 1e-9) << c.text;
    }
}

TEST(DateConversion, TextThatIsNoDateIsRefused)
{
    struct Case {
        LCID lcid;
        const wchar_t* text;
    };
    // A bare number is no date as text, although VarDateFromR8 accepts it as a number. Day and
    // month are not swapped to rescue a date: month 13 fails in English, and 3/15/2023 fails in
    // German. Calendar and clock are checked too, so 29.02.2023, 25:00 and 13:00 PM are refused.
    const Case cases[] = {
        {LCID_ENGLISH_US, L""},          {LCID_ENGLISH_US, L"45000"},      {LCID_ENGLISH_US, L"1.5"},
        {LCID_ENGLISH_US, L"2/30/2023"}, {LCID_ENGLISH_US, L"13/1/2023"},  {LCID_ENGLISH_US, L"15.03.2023"},
        {LCID_ENGLISH_US, L"1/1/2023 25:00"}, {LCID_ENGLISH_US, L"1/1/2023 13:00 PM"},
        {LCID_ENGLISH_US, L"1/1/2023 x"}, {LCID_ENGLISH_US, L"1/1/10000"}, {LCID_GERMAN, L"1,5"},
        {LCID_GERMAN, L"3/15/2023"},     {LCID_GERMAN, L"29.02.2023"},
    };
    for (const Case& c : cases) {
        DATE date = 0;
        EXPECT_EQ(VarDateFromStr(c.text, c.lcid, 0, &date), DISP_E_TYPEMISMATCH) << c.text;
    }
}

TEST(DateConversion, TextRoundTripsToTheSecond)
{
    const DATE dates[] = {45000.0, 45000.123456, -700.75, 0.5, 2958465.5, 1.0 / 86400};
    for (LCID lcid : {LCID_ENGLISH_US, LCID_GERMAN}) {
        for (DATE date : dates) {
            const std::wstring text = DateText(date, lcid);
            DATE back = 0;
            ASSERT_EQ(VarDateFromStr(text.c_str(), lcid, 0, &back), S_OK) << text;
            // The text holds whole seconds, so the date may move by up to half a second, which is
            // 0.5 / 86400 of a day. 45000.123456 is 2:57:46.6 and comes back as 2:57:47.
            EXPECT_NEAR(back, date, 0.5 / 86400) << text;
        }
    }
}

TEST(DateConversion, NumbersToDateCheckTheRange)
{
    DATE date = 0;
    EXPECT_EQ(VarDateFromR8(45000.25, &date), S_OK);
    EXPECT_EQ(date, 45000.25);
    // -657434 is 1/1/0100 and 2958465 is 12/31/9999; one day beyond either end overflows.
    EXPECT_EQ(VarDateFromI4(-657434, &date), S_OK);
    EXPECT_EQ(VarDateFromI4(-657435, &date), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDateFromI4(2958466, &date), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDateFromBool(VARIANT_TRUE, &date), S_OK);
    // True converts through its number -1 and so becomes the day before day 0, 12/29/1899.
    EXPECT_EQ(date, -1.0);
    double r8 = 0;
    EXPECT_EQ(VarR8FromDate(45000.5, &r8), S_OK);
    EXPECT_EQ(r8, 45000.5);
    LONG i4 = 0;
    EXPECT_EQ(VarI4FromDate(45000.5, &i4), S_OK);
    EXPECT_EQ(i4, 45000);  // half to even
}

TEST(DateConversion, ValueOnlyFlagsChooseThePart)
{
    const DATE date = 45000.0 + kSixHours;
    EXPECT_EQ(DateText(date, LCID_ENGLISH_US, VAR_DATEVALUEONLY), L"3/15/2023");
    EXPECT_EQ(DateText(date, LCID_ENGLISH_US, VAR_TIMEVALUEONLY), L"6:00:00 AM");
    // Asked for the time alone, midnight is written out; without the flag a whole day such as
    // 45000.0 shows just its date.
    EXPECT_EQ(DateText(45000.0, LCID_GERMAN, VAR_TIMEVALUEONLY), L"00:00:00");
}

TEST(DateConversion, DatesOutsideTheRangeHaveNoText)
{
    CComBSTR text;
    // To text, a date outside the range is an invalid argument, whereas converting a number to
    // such a date is an overflow. The output stays null, so there is nothing to free.
    EXPECT_EQ(VarBstrFromDate(3e6, LCID_ENGLISH_US, 0, &text), E_INVALIDARG);
    EXPECT_EQ(text.m_str, nullptr);
}
