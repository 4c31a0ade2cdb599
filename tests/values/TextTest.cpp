// Formatting into new texts and stripping characters.
#include <gtest/gtest.h>

#include <cwchar>

#include "FDT_Toolkit/values/FdtText.h"
#include "ValueTestSupport.h"

namespace {

TEST(FormatFdtBSTR, RoomGrowsByDoublingTheAdditionUpToTheCap)
{
    // The room is the format's length plus 512 doubled once per attempt: 10 + 512 = 522, then 10 +
    // 1024 = 1034, then 10 + 2048 = 2058.
    EXPECT_EQ(FormatFdtBSTRRoom(10, 0), 522u);
    EXPECT_EQ(FormatFdtBSTRRoom(10, 1), 1034u);
    EXPECT_EQ(FormatFdtBSTRRoom(10, 2), 2058u);
    // 512 << 17 is 67108864 and is still given in full. One more doubling reaches the cap.
    EXPECT_EQ(FormatFdtBSTRRoom(0, 17), 512u << 17);
    EXPECT_EQ(FormatFdtBSTRRoom(10, 18), kFdtFormatRoomCap);
    // Shifting a 32-bit number by 40 is undefined in C++, so a high attempt number has to be
    // caught before the shift.
    EXPECT_EQ(FormatFdtBSTRRoom(10, 40), kFdtFormatRoomCap);
    // The cap also holds when the format alone is longer than it.
    EXPECT_EQ(FormatFdtBSTRRoom(kFdtFormatRoomCap + 5, 0), kFdtFormatRoomCap);
}

TEST(FormatFdtBSTR, TextsLongerThanTheFirstRoom)
{
    // A 10-character format giving 600 characters needs the second room.
    const std::wstring name(590, L'n');
    CComBSTR argument(name);
    CComBSTR text;
    const wchar_t* format = L"[%s] %06u;";
    ASSERT_EQ(std::wcslen(format), 10u);
    // The length is 1 + 590 + 2 + 6 + 1 = 600, above the first room of 522 and below the second of
    // 1034.
    ASSERT_EQ(FormatFdtBSTR(&text, format, argument.m_str, 42u), S_OK);
    EXPECT_EQ(text.Length(), 600u);
    EXPECT_EQ(text.Str(), L"[" + name + L"] 000042;");

    // This format has 3 characters, so the rooms are 515, 1027, 2051, 4099 and 8195. The two
    // shorter texts need the second room, and 5000 characters need the fifth.
    for (const size_t length : {size_t{521}, size_t{522}, size_t{5000}}) {
        CComBSTR exact;
        ASSERT_EQ(FormatFdtBSTR(&exact, L"%ls", std::wstring(length, L'x').c_str()), S_OK);
        EXPECT_EQ(exact.Length(), length);
    }
}

TEST(FormatFdtBSTR, PlatformRulesForWideText)
{
    CComBSTR status;
    ASSERT_EQ(FormatFdtBSTR(&status, L"%u_Status", 1042u), S_OK);
    EXPECT_EQ(status.Str(), L"1042_Status");

    CComBSTR name(L"Pump");
    CComBSTR query;
    // In a wide format, %s takes wide text here, as on Windows. Standard C would read the argument
    // as narrow text and need %ls.
    ASSERT_EQ(FormatFdtBSTR(&query, L"//Parameter[@id='%s' and @index=%d]/x%X", name.m_str, -3, 255u), S_OK);
    EXPECT_EQ(query.Str(), L"//Parameter[@id='Pump' and @index=-3]/xFF");

    CComBSTR empty;
    ASSERT_EQ(FormatFdtBSTR(&empty, L""), S_OK);
    // An empty format succeeds with an allocated empty text, which callers can tell from the null
    // left by a failure.
    ASSERT_NE(empty.m_str, nullptr);
    EXPECT_EQ(empty.Length(), 0u);
}

// Queries and keys are built with these texts, so numbers never take the user's separator.
class FormatInLocale : public BothLocales {};
VALUES_IN_BOTH_LOCALES(FormatInLocale);

TEST_P(FormatInLocale, NumbersIgnoreTheUserLocale)
{
    CComBSTR text;
    ASSERT_EQ(FormatFdtBSTR(&text, L"%.2f|%g|%d", 1.5, 0.25, 12345), S_OK);
    EXPECT_EQ(text.Str(), L"1.50|0.25|12345");
}

TEST(FormatFdtBSTR, MissingHolderOrBadFormat)
{
    EXPECT_EQ(FormatFdtBSTR(nullptr, L"%d", 1), E_POINTER);
    CComBSTR text;
    EXPECT_EQ(FormatFdtBSTR(&text, nullptr), E_INVALIDARG);
    EXPECT_EQ(text.m_str, nullptr);
    // A format the formatter refuses never yields a text.
    EXPECT_EQ(FormatFdtBSTR(&text, L"50%"), E_INVALIDARG);
    EXPECT_EQ(text.m_str, nullptr);
}

TEST(RemoveCharsFromBSTR, StripsEveryCharacterOfTheSet)
{
    const wchar_t* separators = L" .,:;";
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"0A 1B:2C", L"0A1B2C"},
        {L"   ", L""},
        {L"0A.1B,2C;3D", L"0A1B2C3D"},
        {L"ABCD", L"ABCD"},
    };
    for (const auto& c : cases) {
        CComBSTR text(c.text);
        ASSERT_EQ(RemoveCharsFromBSTR(&text, separators), S_OK);
        // A text made up of separators alone, such as the three blanks, becomes an allocated empty
        // text and not a null one.
        ASSERT_NE(text.m_str, nullptr);
        EXPECT_EQ(text.Str(), c.expected) << WideToUtf8(std::wstring_view(c.text));
    }
}

TEST(RemoveCharsFromBSTR, StopsAtTheFirstNullAndLeavesNothingToDoAlone)
{
    // The length of 5 takes in the null and the C behind it. The result ends at the null, so the C
    // is lost as well as the blank.
    CComBSTR embedded(5, L"A B\0C");
    ASSERT_EQ(RemoveCharsFromBSTR(&embedded, L" "), S_OK);
    EXPECT_EQ(embedded.Str(), L"AB");

    CComBSTR text(L"A B");
    const BSTR before = text.m_str;
    EXPECT_EQ(RemoveCharsFromBSTR(&text, nullptr), S_OK);
    // Without a set the text is not even reallocated: the same pointer stays valid.
    EXPECT_EQ(text.m_str, before);

    CComBSTR missing;
    // A null text is no error and stays null, unlike a null holder below.
    EXPECT_EQ(RemoveCharsFromBSTR(&missing, L" "), S_OK);
    EXPECT_EQ(missing.m_str, nullptr);

    EXPECT_EQ(RemoveCharsFromBSTR(nullptr, L" "), E_POINTER);
}

}  // namespace
