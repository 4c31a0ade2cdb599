// Readers of enumeration lists.
#include <gtest/gtest.h>

#include "FDT_Toolkit/values/FdtEnumList.h"
#include "ValueTestSupport.h"

namespace {

struct EntryCase {
    const wchar_t* entry;
    LONG value;
    const wchar_t* text;
};

TEST(GetEnumListEntry, ReadsValueAndDisplayText)
{
    // The first semicolon ends the number, so 3;A;B keeps A;B as its text. The prefixes 0x, x and
    // X all mean hexadecimal. Without a semicolon the text is empty, and the number depends on its
    // form: 7 gives 0, but x1F still gives 31. Numbers keep their low 32 bits: 4294967297 is 2^32
    // + 1 and gives 1, and xFFFFFFFF gives -1.
    const EntryCase cases[] = {
        {L"0;Off", 0, L"Off"},
        {L"1;On", 1, L"On"},
        {L"0x1F;Mode F", 31, L"Mode F"},
        {L"x1F;Mode F", 31, L"Mode F"},
        {L"xff;Low", 255, L"Low"},
        {L"X10;Sixteen", 16, L"Sixteen"},
        {L"-12;Cold", -12, L"Cold"},
        {L"3;A;B", 3, L"A;B"},
        {L"7", 0, L""},
        {L"5;", 5, L""},
        {L";Nothing", 0, L"Nothing"},
        {L"x-10;Minus sixteen", -16, L"Minus sixteen"},
        {L"xFFFFFFFF;All", -1, L"All"},
        {L"x80000000;Lowest", static_cast<LONG>(0x80000000u), L"Lowest"},
        {L"4294967297;Wrapped", 1, L"Wrapped"},
        {L"x1F", 31, L""},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring_view(c.entry)));
        // The entry under test sits at position 1, so a reader that took the first element for
        // every position would fail.
        const CComVariant list = TextVector({L"first;entry", c.entry});
        // No case expects 99, so a call that leaves the value unset is noticed.
        LONG value = 99;
        CComBSTR text;
        ASSERT_EQ(GetEnumListEntry(list, 1, &value, &text), S_OK);
        EXPECT_EQ(value, c.value);
        // An entry without display text must give an allocated empty text, not a null one.
        ASSERT_NE(text.m_str, nullptr);
        EXPECT_EQ(text.Str(), c.text);
    }
}

TEST(GetEnumListEntry, PositionsCountFromZeroWhateverTheLowerBound)
{
    // The bound is {count, lower bound}: two elements, at the indices 5 and 6. Position 0 must
    // therefore read index 5.
    CComVariant list = ArrayWithBounds(VT_BSTR, {{2, 5}});
    const LONG first = 5;
    const LONG second = 6;
    ASSERT_EQ(SafeArrayPutElement(list.parray, &first, CComBSTR(L"0;Off").m_str), S_OK);
    ASSERT_EQ(SafeArrayPutElement(list.parray, &second, CComBSTR(L"1;On").m_str), S_OK);
    LONG value = 99;
    CComBSTR text;
    ASSERT_EQ(GetEnumListEntry(list, 0, &value, &text), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(text.Str(), L"Off");
}

TEST(GetEnumListCount, CountsAndRefusals)
{
    // The type announces an array, but no array is behind it. This gets its own code,
    // E_UNEXPECTED, unlike the wrong types below.
    CComVariant missing;
    missing.vt = VT_ARRAY | VT_BSTR;
    const struct {
        const char* name;
        CComVariant list;
        HRESULT hr;
        ULONG count;
    } cases[] = {
        {"two entries", TextVector({L"0;Off", L"1;On"}), S_OK, 2},
        {"no entries", TextVector({}), S_OK, 0},
        {"no choices", CComVariant(), E_INVALIDARG, 0},
        {"VARIANT array", VariantVector({CComVariant(L"0;Off")}), E_INVALIDARG, 0},
        {"two dimensions", ArrayWithBounds(VT_BSTR, {{2, 0}, {2, 0}}), E_INVALIDARG, 0},
        {"missing array", missing, E_UNEXPECTED, 0},
    };
    for (const auto& c : cases) {
        // Starts away from 0 to prove that a refused list also sets the count to 0.
        ULONG count = 77;
        EXPECT_EQ(GetEnumListCount(c.list, &count), c.hr) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        LONG value = 0;
        CComBSTR text;
        if (FAILED(c.hr)) {
            // The entry reader must refuse a bad list with the same code as the counter.
            EXPECT_EQ(GetEnumListEntry(c.list, 0, &value, &text), c.hr) << c.name;
        }
    }
    const CComVariant list = TextVector({L"0;Off", L"1;On"});
    LONG value = 0;
    CComBSTR text;
    EXPECT_EQ(GetEnumListEntry(list, 2, &value, &text), E_UNEXPECTED);
    // Read as a signed number this position is -1, which would slip past a check against the upper
    // bound alone.
    EXPECT_EQ(GetEnumListEntry(list, 0xFFFFFFFFu, &value, &text), E_UNEXPECTED);
    EXPECT_EQ(GetEnumListCount(list, nullptr), E_POINTER);
}

class EnumListFind : public BothLocales {};
VALUES_IN_BOTH_LOCALES(EnumListFind);

TEST_P(EnumListFind, ByValueAndByExactText)
{
    // The entries x10 and 16 both have the value 16. The search by value must return the first of
    // them, position 2.
    const CComVariant list = TextVector({L"0;Off", L"1;On", L"x10;Auto", L"16;Duplicate"});
    ULONG position = 99;
    CComBSTR text;
    ASSERT_TRUE(FindEnumListEntryByValue(list, 16, &position, &text));
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(text.Str(), L"Auto");
    text.Empty();
    EXPECT_FALSE(FindEnumListEntryByValue(list, 2, &position, &text));

    LONG value = 99;
    ASSERT_TRUE(FindEnumListEntryByText(list, CComBSTR(L"On"), &position, &value));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(value, 1);
    // Case counts, and so does the trailing blank in the next check, whichever locale is set.
    EXPECT_FALSE(FindEnumListEntryByText(list, CComBSTR(L"on"), &position, &value));
    EXPECT_FALSE(FindEnumListEntryByText(list, CComBSTR(L"Off "), &position, &value));

    const CComVariant none;
    // A list that is no array is simply a list without matches: the searches return false.
    EXPECT_FALSE(FindEnumListEntryByValue(none, 0, &position, &text));
    EXPECT_FALSE(FindEnumListEntryByText(none, CComBSTR(L"Off"), &position, &value));
}

}  // namespace
