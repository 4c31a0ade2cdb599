// Equality of values as the system compares old and new values.
#include <gtest/gtest.h>

#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "ValueTestSupport.h"

namespace {

// Writes the tag and the raw 64-bit payload straight into a fresh variant, which owns nothing yet
// and so needs no clearing first. This reaches tags such as VT_CY and VT_DECIMAL, and with
// VT_ARRAY and 0 bits an array type that has no array behind it. The destructor still clears by
// tag, so bits given with an owning type must be null or a pointer the variant may free.
CComVariant Typed(VARTYPE vt, LONGLONG bits)
{
    CComVariant value;
    value.vt = vt;
    value.llVal = bits;
    return value;
}

CComVariant Null()
{
    CComVariant value;
    value.vt = VT_NULL;
    return value;
}

// The order of a and b matters, because the comparison is not symmetric: UI4 5 against I4 5 is
// equal, while I4 5 against UI4 5 is not.
struct EqualityCase {
    const char* name;
    CComVariant a;
    CComVariant b;
    bool equal;
};

TEST(AreFdtVariantsEqual, IntegersOfOneWidthCompareTheirBitsWithIntegersAndBools)
{
    LONG byReference = 0;
    // The reference points at a LONG holding 0, so following it would find the same value as UI4
    // 0. The row expects inequality, which shows that references are not followed. A VT_BYREF
    // variant only borrows its pointer, so byReference has to outlive it.
    CComVariant reference;
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &byReference;
    // The left type sets how many bits count. I4 65537 is 0x10001, whose low 16 bits equal UI2 1,
    // and I4 256 has a zero low byte, equal to I1 0. VARIANT_TRUE is 0xFFFF and so matches UI2
    // max. In the unequal rows from R8 0.5 on, the right-hand payload has zero low bits, so only
    // its type can make the answer false.
    const EqualityCase cases[] = {
        {"UI4 5 and I4 5", CComVariant(ULONG{5}), CComVariant(5), true},
        {"I4 5 and UI4 5", CComVariant(5), CComVariant(ULONG{5}), false},
        {"UI4 max and I4 -1", CComVariant(ULONG{0xFFFFFFFF}), CComVariant(-1), true},
        {"UI4 5 and UI4 6", CComVariant(ULONG{5}), CComVariant(ULONG{6}), false},
        {"UI4 0 and BOOL false", CComVariant(ULONG{0}), CComVariant(false), true},
        {"UI2 7 and I2 7", Typed(VT_UI2, 7), CComVariant(SHORT{7}), true},
        {"UI2 max and BOOL true", Typed(VT_UI2, 0xFFFF), CComVariant(true), true},
        {"UI2 1 and I4 65537", Typed(VT_UI2, 1), CComVariant(65537), true},
        {"I1 -1 and UI1 255", CComVariant(char{-1}), CComVariant(BYTE{255}), true},
        {"I1 0 and I4 256", CComVariant(char{0}), CComVariant(256), true},
        {"I1 1 and I8 1", CComVariant(char{1}), CComVariant(LONGLONG{1}), true},
        {"UI4 0 and R8 0.5", CComVariant(ULONG{0}), CComVariant(0.5), false},
        {"UI4 0 and R4 0", CComVariant(ULONG{0}), CComVariant(0.0f), false},
        {"UI4 0 and CY 0", CComVariant(ULONG{0}), Typed(VT_CY, 0), false},
        {"UI4 0 and DATE 0", CComVariant(ULONG{0}), Typed(VT_DATE, 0), false},
        {"UI4 0 and DECIMAL 0", CComVariant(ULONG{0}), Typed(VT_DECIMAL, 0), false},
        {"UI4 0 and empty", CComVariant(ULONG{0}), CComVariant(), false},
        {"UI4 0 and null", CComVariant(ULONG{0}), Null(), false},
        {"UI4 0 and missing text", CComVariant(ULONG{0}), CComVariant(static_cast<const OLECHAR*>(nullptr)), false},
        {"UI2 0 and an array", Typed(VT_UI2, 0), VectorOf<USHORT>(VT_UI2, {}), false},
        {"I1 0 and no interface", CComVariant(char{0}), CComVariant(static_cast<IDispatch*>(nullptr)), false},
        {"UI4 0 and a reference", CComVariant(ULONG{0}), reference, false},
        {"UI4 0 and an error", CComVariant(ULONG{0}), Typed(VT_ERROR, 0), false},
    };
    for (const EqualityCase& c : cases)
        EXPECT_EQ(AreFdtVariantsEqual(c.a, c.b), c.equal) << c.name;
}

TEST(AreFdtVariantsEqual, EmptyNullBytesAndSameTypes)
{
    // Outside the integer rule no conversion takes place: I4 5 differs from R8 5.0, and the byte
    // 01 differs from the text "01", although bytes do convert to such hex text elsewhere. Two
    // empty byte arrays are equal, but an array type with a null pointer does not match a real
    // array.
    const EqualityCase cases[] = {
        {"empty and empty", CComVariant(), CComVariant(), true},
        {"empty and null", CComVariant(), Null(), false},
        {"null and null", Null(), Null(), true},
        {"null and I4", Null(), CComVariant(0), false},
        {"I4 and I4", CComVariant(5), CComVariant(5), true},
        {"I4 and I4 differ", CComVariant(5), CComVariant(6), false},
        {"I4 and R8", CComVariant(5), CComVariant(5.0), false},
        {"texts", CComVariant(L"abc"), CComVariant(L"abc"), true},
        {"texts in other case", CComVariant(L"abc"), CComVariant(L"ABC"), false},
        {"R8 and R8", CComVariant(2.5), CComVariant(2.5), true},
        {"bytes", VectorOf<BYTE>(VT_UI1, {1, 2}), VectorOf<BYTE>(VT_UI1, {1, 2}), true},
        {"bytes differ", VectorOf<BYTE>(VT_UI1, {1, 2}), VectorOf<BYTE>(VT_UI1, {1, 3}), false},
        {"bytes of other length", VectorOf<BYTE>(VT_UI1, {1, 2}), VectorOf<BYTE>(VT_UI1, {1, 2, 3}), false},
        {"no bytes", VectorOf<BYTE>(VT_UI1, {}), VectorOf<BYTE>(VT_UI1, {}), true},
        {"bytes and text", VectorOf<BYTE>(VT_UI1, {1}), CComVariant(L"01"), false},
        {"bytes and missing array", VectorOf<BYTE>(VT_UI1, {1}), Typed(VT_ARRAY | VT_UI1, 0), false},
    };
    for (const EqualityCase& c : cases)
        EXPECT_EQ(AreFdtVariantsEqual(c.a, c.b), c.equal) << c.name;
}

class DateEquality : public BothLocales {};
VALUES_IN_BOTH_LOCALES(DateEquality);

TEST_P(DateEquality, DatesAreEqualWhenTheirTextsAre)
{
    // An eighth of a second after noon still shows the same second, so the dates count as equal
    // though their doubles differ. The last offset is 1.5 seconds rather than one, which leaves
    // the shown second different however the fraction is rounded.
    const double noon = 45000.5;
    const double halfSecond = 0.5 / 86400;
    EXPECT_TRUE(AreFdtVariantsEqual(CComVariant(noon, VT_DATE), CComVariant(noon + halfSecond / 4, VT_DATE)));
    EXPECT_FALSE(AreFdtVariantsEqual(CComVariant(noon, VT_DATE), CComVariant(noon + 1, VT_DATE)));
    EXPECT_FALSE(AreFdtVariantsEqual(CComVariant(noon, VT_DATE), CComVariant(noon + 3 * halfSecond, VT_DATE)));

    // A date also equals a text when that text is what the platform writes for it. The text is
    // produced here instead of spelled out because its form changes with the locale.
    const CComVariant date(noon, VT_DATE);
    CComVariant shown;
    ASSERT_EQ(VariantChangeTypeEx(&shown, &date, 0, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(AreFdtVariantsEqual(CComVariant(noon, VT_DATE), shown));
    EXPECT_FALSE(AreFdtVariantsEqual(CComVariant(noon, VT_DATE), CComVariant(L"no date")));
}

}  // namespace
