/*
 * Checks how locale numbers resolve to a set of conventions and how single items are read from it.
 * Most tests go through a helper that fetches one item as a string; the last calls the query
 * directly to pin its size rules. The default locales are process-wide state, so the test that
 * changes them first creates a scoped guard.
 */
#include "platform/com/Locale.h"

#include <gtest/gtest.h>

#include <string>

#include "TestObjects.h"

namespace {
std::wstring Info(LCID lcid, LCTYPE type)
{
    // The zeroed buffer makes a failed query yield an empty string.
    wchar_t data[64] = {};
    const int written = GetLocaleInfo(lcid, type, data, 64);
    EXPECT_GT(written, 0);
    return data;
}
}  // namespace

TEST(Locale, EnglishAndGermanSeparators)
{
    EXPECT_EQ(Info(LCID_ENGLISH_US, LOCALE_SDECIMAL), L".");
    EXPECT_EQ(Info(LCID_ENGLISH_US, LOCALE_STHOUSAND), L",");
    EXPECT_EQ(Info(LCID_GERMAN, LOCALE_SDECIMAL), L",");
    EXPECT_EQ(Info(LCID_GERMAN, LOCALE_STHOUSAND), L".");
    // Bare language numbers work too: 9 is English, 7 German.
    EXPECT_EQ(Info(9, LOCALE_SDECIMAL), L".");
    EXPECT_EQ(Info(7, LOCALE_SDECIMAL), L",");
    EXPECT_EQ(Info(0x0C07, LOCALE_SDECIMAL), L",") << "German (Austria) takes German";
    EXPECT_EQ(Info(0x10407, LOCALE_SDECIMAL), L",") << "sort bits are ignored";
    EXPECT_EQ(Info(LCID_GERMAN, LOCALE_SSHORTDATE), L"dd.MM.yyyy");
    EXPECT_EQ(Info(LCID_ENGLISH_US, LOCALE_STIMEFORMAT), L"h:mm:ss tt");
    EXPECT_EQ(Info(LCID_ENGLISH_US, LOCALE_SABBREVLANGNAME), L"ENU");
    EXPECT_EQ(Info(LCID_GERMAN, LOCALE_ILANGUAGE), L"0407");
    EXPECT_EQ(Info(LCID_GERMAN, LOCALE_SDATE), L".");
    EXPECT_EQ(Info(LCID_ENGLISH_US, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), L".");
}

TEST(Locale, DefaultsResolveToTheSettableLocales)
{
    ScopedLocale restore(LCID_ENGLISH_US);
    SetUserDefaultLCID(LCID_GERMAN);
    // The two defaults differ, so each separator shows which one was consulted.
    SetSystemDefaultLCID(LCID_ENGLISH_US);
    EXPECT_EQ(GetUserDefaultLCID(), LCID_GERMAN);
    EXPECT_EQ(Info(0, LOCALE_SDECIMAL), L",");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), L",");
    EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), L".");
    EXPECT_EQ(ResolveLocale(0x1234).lcid, LCID_GERMAN) << "an unknown locale falls back to the user's";
    // When the user default is itself unknown, resolving 0 ends at English.
    SetUserDefaultLCID(0x1234);
    EXPECT_EQ(ResolveLocale(0).lcid, LCID_ENGLISH_US);
}

TEST(Locale, SizeQueryAndShortRoom)
{
    // Ten characters of dd.MM.yyyy plus the terminator make 11.
    EXPECT_EQ(GetLocaleInfo(LCID_GERMAN, LOCALE_SSHORTDATE, nullptr, 0), 11);
    wchar_t small[4] = {};
    EXPECT_EQ(GetLocaleInfo(LCID_GERMAN, LOCALE_SSHORTDATE, small, 4), 0);
    wchar_t exact[2] = {};
    EXPECT_EQ(GetLocaleInfo(LCID_GERMAN, LOCALE_SDECIMAL, exact, 2), 2);
    EXPECT_EQ(GetLocaleInfo(LCID_GERMAN, 0xFFFF, exact, 2), 0);
}
