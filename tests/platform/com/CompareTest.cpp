/*
 * Exercises the variant and text comparison calls of the COM layer: VarCmp, VarBstrCmp and
 * CompareString. The helpers build variants of types that are set through the union and vt by
 * hand, and the table tests walk them pair by pair. The two result families must not be mixed:
 * VarCmp and VarBstrCmp answer with VARCMP_ codes, where VARCMP_LT is 0 and also a success, while
 * CompareString answers with CSTR_ codes from 1 to 3 and keeps 0 for failure.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "platform/com/OleAuto.h"

namespace {
// The number is low divided by ten to the power of scale, with the sign held apart: Decimal(15, 1,
// true) is -1.5 and Decimal(0, 5, true) is a negative zero.
CComVariant Decimal(ULONGLONG low, BYTE scale, bool negative = false)
{
    CComVariant value;
    DECIMAL decimal{};
    decimal.Lo64 = low;
    decimal.scale = scale;
    decimal.sign = negative ? DECIMAL_NEG : 0;
    value.decVal = decimal;
    // In the OLE layout decVal overlays the whole VARIANT, its reserved first word falling on vt.
    // The type is therefore set last; set earlier, it would be overwritten by the zeroed decimal
    // and read as VT_EMPTY.
    value.vt = VT_DECIMAL;
    return value;
}

// A CY counts ten-thousandths, so 15000 units are 1.5.
CComVariant Currency(LONGLONG units)
{
    CY value;
    value.int64 = units;
    return CComVariant(value);
}

// A default CComVariant is VT_EMPTY, which compares like 0 or an empty text; VT_NULL has to be set
// explicitly.
CComVariant Null()
{
    CComVariant value;
    value.vt = VT_NULL;
    return value;
}
}  // namespace

TEST(VarCmp, NumbersCompareByValueAcrossTypes)
{
    struct Case {
        CComVariant left;
        CComVariant right;
        HRESULT result;
    };
    // The 64-bit rows catch shortcuts. -1 and 0xFFFFFFFFFFFFFFFF share their bits but not their
    // value, so the signed side must be less. 9007199254740993 is 2^53 + 1, which a double rounds
    // to 2^53, so comparing through doubles would wrongly answer equal. True counts as -1, and an
    // empty variant as 0.
    const Case cases[] = {
        {CComVariant(5), CComVariant(static_cast<ULONG>(5)), VARCMP_EQ},
        {CComVariant(5), CComVariant(5.0), VARCMP_EQ},
        {CComVariant(-1), CComVariant(static_cast<ULONGLONG>(0xFFFFFFFFFFFFFFFFull)), VARCMP_LT},
        {CComVariant(static_cast<ULONGLONG>(0xFFFFFFFFFFFFFFFFull)), CComVariant(static_cast<LONGLONG>(-1)),
         VARCMP_GT},
        {CComVariant(1.5), CComVariant(static_cast<SHORT>(1)), VARCMP_GT},
        {CComVariant(1.5f), CComVariant(1.5), VARCMP_EQ},
        {Currency(15000), CComVariant(1.5), VARCMP_EQ},
        {Currency(15000), Decimal(150, 2), VARCMP_EQ},
        {Decimal(15, 1, true), CComVariant(-1), VARCMP_LT},
        {Decimal(0, 5, true), CComVariant(0), VARCMP_EQ},
        {CComVariant(true), CComVariant(-1), VARCMP_EQ},
        {CComVariant(false), CComVariant(0), VARCMP_EQ},
        {CComVariant(), CComVariant(0), VARCMP_EQ},
        {CComVariant(), CComVariant(0.5), VARCMP_LT},
        {CComVariant(45000.5, VT_DATE), CComVariant(45000.5), VARCMP_EQ},
        {CComVariant(static_cast<LONGLONG>(9007199254740993ll)), CComVariant(static_cast<LONGLONG>(9007199254740992ll)),
         VARCMP_GT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarCmp(&c.left, &c.right, LCID_ENGLISH_US, 0), c.result) << c.left.vt << " " << c.right.vt;
}

// VT_NULL on either side decides the result before values matter; two nulls are not equal either.
TEST(VarCmp, NullAnswersNull)
{
    const CComVariant null = Null();
    const CComVariant five(5);
    EXPECT_EQ(VarCmp(&null, &five, 0, 0), VARCMP_NULL);
    EXPECT_EQ(VarCmp(&five, &null, 0, 0), VARCMP_NULL);
    EXPECT_EQ(VarCmp(&null, &null, 0, 0), VARCMP_NULL);
}

TEST(VarCmp, TextsUseTheLocaleComparison)
{
    const CComVariant lower(L"abc");
    const CComVariant upper(L"ABC");
    const CComVariant later(L"abd");
    EXPECT_EQ(VarCmp(&lower, &upper, LCID_ENGLISH_US, 0), VARCMP_LT);
    EXPECT_EQ(VarCmp(&lower, &upper, LCID_ENGLISH_US, NORM_IGNORECASE), VARCMP_EQ);
    EXPECT_EQ(VarCmp(&upper, &later, LCID_ENGLISH_US, 0), VARCMP_LT);
    // Beside a text, an empty variant acts as the empty text, whereas beside a number it acts as
    // 0.
    const CComVariant empty;
    const CComVariant emptyText(L"");
    EXPECT_EQ(VarCmp(&empty, &emptyText, LCID_ENGLISH_US, 0), VARCMP_EQ);
    EXPECT_EQ(VarCmp(&empty, &lower, LCID_ENGLISH_US, 0), VARCMP_LT);
    // A number sorts before a text whatever their contents; both argument orders are checked so
    // that the answer mirrors.
    const CComVariant number(5);
    EXPECT_EQ(VarCmp(&number, &lower, LCID_ENGLISH_US, 0), VARCMP_LT);
    EXPECT_EQ(VarCmp(&lower, &number, LCID_ENGLISH_US, 0), VARCMP_GT);
}

TEST(VarCmp, ObjectsCompareByTheirDefaultValue)
{
    CComPtr<ValueObject> object = MakeValueObject(CComVariant(7));
    const CComVariant left(static_cast<IDispatch*>(object.p));
    const CComVariant seven(7.0);
    EXPECT_EQ(VarCmp(&left, &seven, 0, 0), VARCMP_EQ);
    // Just the type tag is set and no array is created, so the refusal has to follow from vt.
    const CComVariant array = [] {
        CComVariant value;
        value.vt = VT_ARRAY | VT_I4;
        return value;
    }();
    EXPECT_EQ(VarCmp(&array, &seven, 0, 0), DISP_E_TYPEMISMATCH);
    // A missing argument is an error, unlike a VT_NULL variant, which gives VARCMP_NULL.
    EXPECT_EQ(VarCmp(nullptr, &seven, 0, 0), E_INVALIDARG);
}

TEST(VarBstrCmp, NullEqualsEmptyAndEmbeddedNulsCount)
{
    CComBSTR empty(L"");
    EXPECT_EQ(VarBstrCmp(nullptr, empty, 0, 0), VARCMP_EQ);
    EXPECT_EQ(VarBstrCmp(nullptr, nullptr, 0, 0), VARCMP_EQ);
    CComBSTR a(L"a");
    EXPECT_EQ(VarBstrCmp(nullptr, a, 0, 0), VARCMP_LT);
    // The length 3 is passed because the literal would otherwise end at its embedded NUL. A
    // comparison that stopped there would find this text equal to "a".
    CComBSTR withNul(3, L"a\0b");
    EXPECT_EQ(VarBstrCmp(a, withNul, 0, 0), VARCMP_LT);
    EXPECT_EQ(VarBstrCmp(withNul, withNul, 0, 0), VARCMP_EQ);
    CComBSTR upper(L"On");
    CComBSTR lower(L"on");
    // The order of upper and lower case is left open here; the test asks just that case makes a
    // difference without the flag.
    EXPECT_NE(VarBstrCmp(upper, lower, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
    EXPECT_EQ(VarBstrCmp(upper, lower, LOCALE_USER_DEFAULT, NORM_IGNORECASE), VARCMP_EQ);
}

TEST(CompareString, LinguisticOrder)
{
    struct Case {
        const wchar_t* left;
        const wchar_t* right;
        DWORD flags;
        int result;
    };
    // Differences are weighed in levels. Letters come first, so "a" is before "B"; then length, so
    // "Ab" is before "abc" although A follows a; case comes last. With symbols ignored, "ab-c" is
    // read as "abc" and is therefore greater than "ab".
    const Case cases[] = {
        {L"abc", L"abc", 0, CSTR_EQUAL},
        {L"a", L"B", 0, CSTR_LESS_THAN},  // letters before case
        {L"a", L"A", 0, CSTR_LESS_THAN},  // lower case first
        {L"A", L"a", NORM_IGNORECASE, CSTR_EQUAL},
        {L"ab", L"abc", 0, CSTR_LESS_THAN},
        {L"Ab", L"abc", 0, CSTR_LESS_THAN},  // length decides before case
        {L"9", L"a", 0, CSTR_LESS_THAN},     // digits before letters
        {L"-", L"0", 0, CSTR_LESS_THAN},     // symbols before digits
        {L"_x", L"a", 0, CSTR_LESS_THAN},
        {L"\u00e4", L"b", 0, CSTR_LESS_THAN},  // a with diaeresis sorts with a
        {L"a", L"\u00e4", 0, CSTR_LESS_THAN},
        {L"a", L"\u00e4", NORM_IGNORENONSPACE, CSTR_EQUAL},
        {L"\u00c4", L"\u00e4", NORM_IGNORECASE, CSTR_EQUAL},
        {L"a-b", L"ab", NORM_IGNORESYMBOLS, CSTR_EQUAL},
        {L"", L"", 0, CSTR_EQUAL},
        {L"", L"a", 0, CSTR_LESS_THAN},
        {L"z", L"a", 0, CSTR_GREATER_THAN},
        {L"ab-", L"ab", NORM_IGNORESYMBOLS, CSTR_EQUAL},  // nothing but ignored symbols left over
        {L"ab-c", L"ab", NORM_IGNORESYMBOLS, CSTR_GREATER_THAN},
        {L"aB", L"Ab", 0, CSTR_LESS_THAN},                   // the first case difference decides
        {L"xx\u00e4B", L"xxab", 0, CSTR_GREATER_THAN},       // accent before case, after a common start
        {L"xxAb", L"xxab", NORM_IGNORECASE, CSTR_EQUAL},
        {L"value=\"1.5\" rest", L"value=\"2.5\" rest", 0, CSTR_LESS_THAN},
    };
    for (const Case& c : cases) {
        // A length of -1 means that the text ends at its terminator.
        EXPECT_EQ(CompareString(LCID_ENGLISH_US, c.flags, c.left, -1, c.right, -1), c.result)
            << WideToUtf8(c.left) << " / " << WideToUtf8(c.right);
        EXPECT_EQ(CompareString(LCID_GERMAN, c.flags, c.left, -1, c.right, -1), c.result);
    }
}

TEST(CompareString, LengthsAndBadArguments)
{
    // Explicit lengths cut the texts: "abc" equals "abc" after three characters, and below "abc"
    // is longer than the "ab" left of "abd".
    EXPECT_EQ(CompareString(0, 0, L"abcdef", 3, L"abcxyz", 3), CSTR_EQUAL);
    EXPECT_EQ(CompareString(0, 0, L"abc", -1, L"abd", 2), CSTR_GREATER_THAN);
    EXPECT_EQ(CompareString(0, 0, nullptr, -1, L"a", -1), 0);
    EXPECT_EQ(CompareString(0, 0, L"a", -2, L"a", -1), 0);
}
