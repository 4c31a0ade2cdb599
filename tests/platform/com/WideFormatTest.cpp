/*
 * Checks printf-style formatting of wide text through three calls. FormatWide fills a caller's
 * buffer and returns the full length or -1, FormatWideString returns a string, and _snwprintf
 * follows the platform's own rules for truncation and the terminator.
 */
#include "platform/com/WideFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(WideFormat, PercentSTakesAWideString)
{
    wchar_t buffer[64];
    // The 18 counts the characters written, without the terminator.
    EXPECT_EQ(FormatWide(buffer, 64, L"[%s|%ls|%hs]", L"wide", L"also", "narrow"), 18);
    EXPECT_EQ(std::wstring(buffer), L"[wide|also|narrow]");
    EXPECT_EQ(FormatWideString(L"%s", L"\u00e4\u4e2d"), L"\u00e4\u4e2d");
    // The two bytes are one character in UTF-8, so narrow text is decoded and not widened byte by
    // byte.
    EXPECT_EQ(FormatWideString(L"%hs", "\xc3\xa4"), L"\u00e4");
    EXPECT_EQ(FormatWideString(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
}

TEST(WideFormat, WidthPrecisionAndFlags)
{
    struct Case {
        std::wstring actual;
        const wchar_t* expected;
    };
    // A negative width given through * aligns to the left, so -3 turns 5 into "5  ". The h size
    // keeps the low 16 bits: 70000 - 65536 = 4464.
    const Case cases[] = {
        {FormatWideString(L"%5s|%-5s|%.2s", L"ab", L"cd", L"efgh"), L"   ab|cd   |ef"},
        {FormatWideString(L"%*s|%-*d|%.*f", 4, L"x", 4, 7, 2, 3.14159), L"   x|7   |3.14"},
        {FormatWideString(L"%*d", -3, 5), L"5  "},
        {FormatWideString(L"%05d|%+d|% d|%x|%X|%#x|%o", 42, 42, 42, 255, 255, 255, 8), L"00042|+42| 42|ff|FF|0xff|10"},
        {FormatWideString(L"%u|%d", 4294967295u, -1), L"4294967295|-1"},
        {FormatWideString(L"%ld|%lu|%lx", -5, 4000000000u, 0xABCDu), L"-5|4000000000|abcd"},
        {FormatWideString(L"%lld|%I64d|%I64u", -9000000000ll, 9000000000ll, 18446744073709551615ull),
         L"-9000000000|9000000000|18446744073709551615"},
        {FormatWideString(L"%hd|%hu", 70000, 70000), L"4464|4464"},
        {FormatWideString(L"%zu", static_cast<size_t>(123)), L"123"},
        {FormatWideString(L"%e|%E|%g|%G|%.3f", 1234.5, 1234.5, 0.0001, 1e20, 2.0), L"1.234500e+03|1.234500E+03|0.0001|1E+20|2.000"},
        {FormatWideString(L"%c%c%hc|%3c", L'a', L'\u00e4', 'z', L'b'), L"a\u00e4z|  b"},
        {FormatWideString(L"100%%"), L"100%"},
        {FormatWideString(L"%u_Status", 7u), L"7_Status"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(WideFormat, PointerIsWrittenAsFullWidthHex)
{
    const std::wstring text = FormatWideString(L"%p", reinterpret_cast<void*>(0xABCD));
    // Two digits for each byte of a pointer: with eight bytes, 12 zeros come before ABCD.
    EXPECT_EQ(text, std::wstring(2 * sizeof(void*) - 4, L'0') + L"ABCD");
}

TEST(WideFormat, TruncationIsReportedByTheFullLength)
{
    wchar_t buffer[8];
    // The whole text needs 12 characters, but eight slots hold seven and the terminator. The null
    // buffer below only measures.
    EXPECT_EQ(FormatWide(buffer, 8, L"%s-%d", L"abcdef", 12345), 12);
    EXPECT_EQ(std::wstring(buffer), L"abcdef-");
    EXPECT_EQ(FormatWide(buffer, 8, L"%s", L"1234567"), 7);
    EXPECT_EQ(std::wstring(buffer), L"1234567");
    EXPECT_EQ(FormatWide(buffer, 1, L"%s", L"x"), 1);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(FormatWide(nullptr, 0, L"%d", 123456), 6);
}

TEST(WideFormat, UnknownPlaceholderIsABadFormat)
{
    // The fill makes it visible that a bad format empties the buffer.
    wchar_t buffer[8] = L"xxxxxxx";
    EXPECT_EQ(FormatWide(buffer, 8, L"%n", nullptr), -1);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(FormatWide(buffer, 8, L"abc%"), -1);
    EXPECT_EQ(FormatWide(buffer, 8, L"%q"), -1);
    EXPECT_EQ(FormatWideString(L"%y"), L"");
    // The smallest int cannot be negated into a left-aligned width, and an excessive width is
    // refused too.
    EXPECT_EQ(FormatWide(buffer, 8, L"%*d", std::numeric_limits<int>::min(), 5), -1);
    EXPECT_EQ(FormatWide(buffer, 8, L"%*d", 2000000, 5), -1);
}

TEST(WideFormat, SnwprintfFollowsThePlatform)
{
    wchar_t buffer[6];
    // The # fill shows which slots were written. Unlike FormatWide, a truncated _snwprintf returns
    // -1 and adds no terminator.
    std::wmemset(buffer, L'#', 6);
    EXPECT_EQ(_snwprintf(buffer, 6, L"%s", L"abc"), 3);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    std::wmemset(buffer, L'#', 6);
    EXPECT_EQ(_snwprintf(buffer, 5, L"%s", L"abcde"), 5);  // fits exactly: no terminator
    EXPECT_EQ(std::wstring(buffer, 6), L"abcde#");
    std::wmemset(buffer, L'#', 6);
    EXPECT_EQ(_snwprintf(buffer, 5, L"%s", L"abcdefg"), -1);
    EXPECT_EQ(std::wstring(buffer, 6), L"abcde#");
}
