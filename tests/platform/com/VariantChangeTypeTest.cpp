/*
 * Pins how VariantChangeType and VariantChangeTypeEx turn one VARIANT type into another: which
 * pairs are refused, with which HRESULT, and what value or text a success leaves. The tests build
 * a source, change it into a second variant or into itself, and look at the result code together
 * with the tag and value, because a refused change has to leave the destination as it was. Text
 * depends on a locale, which comes either from the defaults set through ScopedLocale or from the
 * LCID given to the Ex form. Objects from MakeValueObject supply their value through Invoke. The
 * tables run the same checks over many types.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "platform/com/OleAuto.h"
#include "platform/com/SafeArray.h"

namespace {
// Builds a variant that owns a new one-dimensional array with lower bound 0. The tag and the
// array's real element type have to agree, so both are taken from vt. The destructor of the
// returned variant frees the array.
CComVariant ArrayOf(VARTYPE vt, ULONG count)
{
    CComVariant value;
    value.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    value.parray = SafeArrayCreateVector(vt, 0, count);
    return value;
}

// Targets shared by three loops: from Null, from Empty and from the text "12". A type added here
// must refuse Null, accept Empty as zero and survive a round trip through text, or be skipped in
// the loop as VT_DATE and VT_BOOL are.
const VARTYPE kScalarTypes[] = {VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_DECIMAL,
                                VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT};
}  // namespace

TEST(VariantChangeType, NullChangesIntoNothingElse)
{
    CComVariant null;
    null.vt = VT_NULL;
    for (VARTYPE vt : kScalarTypes) {
        // Starting from 5 instead of Empty makes it visible if a failed change clears or half
        // writes the destination.
        CComVariant dest(5);
        EXPECT_EQ(VariantChangeType(&dest, &null, 0, vt), DISP_E_TYPEMISMATCH) << vt;
        EXPECT_EQ(dest.vt, VT_I4) << "a failed change leaves the destination";
        EXPECT_EQ(dest.lVal, 5);
    }
    // Null to Null is the same type, so it succeeds as a plain copy.
    CComVariant dest;
    EXPECT_EQ(VariantChangeType(&dest, &null, 0, VT_NULL), S_OK);
    EXPECT_EQ(dest.vt, VT_NULL);
}

TEST(VariantChangeType, ScalarsAndArraysDoNotChangeIntoEachOther)
{
    CComVariant number(5);
    CComVariant dest;
    EXPECT_EQ(VariantChangeType(&dest, &number, 0, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&dest, &number, 0, VT_ARRAY | VT_VARIANT), DISP_E_TYPEMISMATCH);
    CComVariant text(L"");
    EXPECT_EQ(VariantChangeType(&dest, &text, 0, VT_ARRAY | VT_UI1), DISP_E_TYPEMISMATCH);
    CComVariant array = ArrayOf(VT_I4, 1);
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    // An array does not change into an array of another element type either; the elements are not
    // converted one by one.
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_ARRAY | VT_BSTR), DISP_E_TYPEMISMATCH);
    CComVariant bytes = ArrayOf(VT_UI1, 2);
    EXPECT_EQ(VariantChangeType(&dest, &bytes, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    // The refusals above all shared dest, so the tag being still Empty shows that none of them
    // left a type behind.
    EXPECT_EQ(dest.vt, VT_EMPTY);
    ASSERT_EQ(VariantChangeType(&dest, &array, 0, VT_ARRAY | VT_I4), S_OK);
    EXPECT_EQ(dest.vt, VT_ARRAY | VT_I4);
    // The same array type gives a copy. The pointers must differ because each variant frees its
    // own array when it is destroyed.
    EXPECT_NE(dest.parray, array.parray);
}

TEST(VariantChangeType, EmptyBecomesZeroEmptyTextOrFalse)
{
    CComVariant empty;
    for (VARTYPE vt : kScalarTypes) {
        CComVariant dest;
        ASSERT_EQ(VariantChangeType(&dest, &empty, 0, vt), S_OK) << vt;
        EXPECT_EQ(dest.vt, vt);
        if (vt == VT_BSTR) {
            // The BSTR made from Empty is an allocated string of length zero, not a null pointer.
            ASSERT_NE(dest.bstrVal, nullptr);
            EXPECT_EQ(SysStringLen(dest.bstrVal), 0u);
        } else if (vt == VT_DECIMAL) {
            EXPECT_EQ(dest.decVal.Lo64, 0u);
        } else {
            // llVal overlaps the smaller members of the union, so one expression serves types of
            // different widths; for VT_I2 or VT_BOOL the mask covers exactly the value.
            EXPECT_EQ(dest.llVal & 0xFFFF, 0) << vt;
        }
    }
}

TEST(VariantChangeType, EmptyTextIsNoNumber)
{
    CComVariant text(L"");
    for (VARTYPE vt : {VT_I4, VT_R8, VT_DECIMAL, VT_BOOL, VT_DATE, VT_CY}) {
        CComVariant dest;
        EXPECT_EQ(VariantChangeType(&dest, &text, 0, vt), DISP_E_TYPEMISMATCH) << vt;
    }
}

TEST(VariantChangeType, EveryScalarTypeIsReachableFromText)
{
    // The changes below pass no LCID and so depend on the default locale, which is fixed here to
    // keep the result the same on every machine.
    ScopedLocale english(LCID_ENGLISH_US);
    CComVariant text(L"12");
    for (VARTYPE vt : kScalarTypes) {
        if (vt == VT_DATE || vt == VT_BOOL)
            continue;  // "12" is no date, and as BOOL it reads back as "-1"
        CComVariant dest;
        ASSERT_EQ(VariantChangeType(&dest, &text, 0, vt), S_OK) << vt;
        EXPECT_EQ(dest.vt, vt);
        // Changing back to text checks the value and not just the tag. Integers, reals, currency
        // and DECIMAL all write 12 without decimals, so one comparison fits them.
        CComVariant back;
        ASSERT_EQ(VariantChangeType(&back, &dest, 0, VT_BSTR), S_OK) << vt;
        EXPECT_TRUE(back == text) << vt;
    }
}

// Source and destination may be the same variant, so the old value has to be read before it is
// released: the BSTR "1,5" is parsed to 1.5 first, and only then may the string be freed and the
// number stored.
TEST(VariantChangeType, InPlaceChangeReplacesTheValue)
{
    ScopedLocale german(LCID_GERMAN);
    CComVariant value(L"1,5");
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_R8), S_OK);
    EXPECT_EQ(value.vt, VT_R8);
    EXPECT_EQ(value.dblVal, 1.5);
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(value == CComVariant(L"1,5"));
    ASSERT_EQ(VariantChangeTypeEx(&value, &value, LCID_ENGLISH_US, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(value == CComVariant(L"1,5")) << "same type: nothing changes";
    // Releasing the text before the parse has succeeded would lose "abc" here.
    CComVariant failing(L"abc");
    EXPECT_EQ(VariantChangeType(&failing, &failing, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(failing == CComVariant(L"abc"));
}

// The default locales are not touched, so the LCID argument alone explains why the same 2.5 is
// written in two ways.
TEST(VariantChangeType, LocaleOfTheExFormDecidesTheSeparators)
{
    CComVariant value(2.5);
    CComVariant english;
    CComVariant german;
    ASSERT_EQ(VariantChangeTypeEx(&english, &value, LCID_ENGLISH_US, 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeTypeEx(&german, &value, LCID_GERMAN, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(english == CComVariant(L"2.5"));
    EXPECT_TRUE(german == CComVariant(L"2,5"));
}

TEST(VariantChangeType, BoolTextFollowsTheAlphaFlag)
{
    // VARIANT_TRUE is -1, so without a flag a BOOL is written as its number. VARIANT_ALPHABOOL
    // selects the words instead.
    CComVariant yes(true);
    CComVariant no(false);
    CComVariant text;
    ASSERT_EQ(VariantChangeType(&text, &yes, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(text == CComVariant(L"-1"));
    ASSERT_EQ(VariantChangeType(&text, &no, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(text == CComVariant(L"0"));
    ASSERT_EQ(VariantChangeType(&text, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_TRUE(text == CComVariant(L"True"));
    ASSERT_EQ(VariantChangeType(&text, &no, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_TRUE(text == CComVariant(L"False"));
    // Reading a word needs no flag, and its case does not have to match the "True" that is
    // written.
    CComVariant word(L"true");
    CComVariant flag;
    ASSERT_EQ(VariantChangeType(&flag, &word, 0, VT_BOOL), S_OK);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
}

// A by-reference source is followed first, and the result holds the plain value: VT_BYREF | VT_I4
// changed to VT_I4 loses the by-reference bit. The range check applies to the value behind the
// pointer, so 300 fits VT_I2 (at most 32767) but overflows VT_UI1 (at most 255).
TEST(VariantChangeType, ReferencesAreReadThrough)
{
    LONG number = 300;
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &number;
    CComVariant dest;
    ASSERT_EQ(VariantChangeType(&dest, &reference, 0, VT_I2), S_OK);
    EXPECT_EQ(dest.vt, VT_I2);
    EXPECT_EQ(dest.iVal, 300);
    ASSERT_EQ(VariantChangeType(&dest, &reference, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.vt, VT_I4);
    EXPECT_EQ(VariantChangeType(&dest, &reference, 0, VT_UI1), DISP_E_OVERFLOW);
    // This is still the result of the change before: an overflow leaves the destination alone,
    // just as a type mismatch does.
    EXPECT_EQ(dest.vt, VT_I4);
    CComVariant inner(L"7");
    // Two steps are needed here: the pointer leads to another variant, whose text "7" is then
    // parsed as a number.
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&dest, &reference, 0, VT_UI4), S_OK);
    EXPECT_EQ(dest.ulVal, 7u);
}

// An object is changed by reading its DISPID_VALUE through Invoke and then converting what comes
// back, so the text "17" becomes the number 17.
TEST(VariantChangeType, DispatchSourceGivesItsDefaultValue)
{
    CComPtr<ValueObject> object = MakeValueObject(CComVariant(L"17"));
    CComVariant source(static_cast<IDispatch*>(object.p));
    CComVariant dest;
    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_UI4), S_OK);
    EXPECT_EQ(dest.ulVal, 17u);
    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(dest == CComVariant(L"17"));
    // VARIANT_NOVALUEPROP forbids reading the default value, which leaves no way from an object to
    // a number.
    EXPECT_EQ(VariantChangeType(&dest, &source, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    // An IUnknown source has to be asked for IDispatch before its default value can be read.
    CComVariant unknown(static_cast<IUnknown*>(static_cast<IDispatch*>(object.p)));
    ASSERT_EQ(VariantChangeType(&dest, &unknown, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.lVal, 17);
    // When the target is VT_DISPATCH, the object itself is the result and not its default value.
    ASSERT_EQ(VariantChangeType(&dest, &unknown, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(dest.vt, VT_DISPATCH);
    EXPECT_EQ(dest.pdispVal, static_cast<IDispatch*>(object.p));
}

TEST(VariantChangeType, WideIntegerTypesAreReachable)
{
    // 5000000000 is above the largest VT_I4, 2147483647, but fits eight bytes. It is also far
    // below 2^53, so the VT_R8 result is exact and can be compared with ==.
    CComVariant big(static_cast<LONGLONG>(5000000000ll));
    CComVariant dest;
    EXPECT_EQ(VariantChangeType(&dest, &big, 0, VT_I4), DISP_E_OVERFLOW);
    ASSERT_EQ(VariantChangeType(&dest, &big, 0, VT_UI8), S_OK);
    EXPECT_EQ(dest.ullVal, 5000000000ull);
    ASSERT_EQ(VariantChangeType(&dest, &big, 0, VT_R8), S_OK);
    EXPECT_EQ(dest.dblVal, 5e9);
    // A negative number has no unsigned form: -3 must overflow and not wrap to 4294967293.
    CComVariant integer(-3, VT_INT);
    ASSERT_EQ(VariantChangeType(&dest, &integer, 0, VT_UINT), DISP_E_OVERFLOW);
    ASSERT_EQ(VariantChangeType(&dest, &integer, 0, VT_I8), S_OK);
    EXPECT_EQ(dest.llVal, -3);
    // VT_INT keeps its own tag in the result and is not replaced by VT_I4, which has the same
    // width.
    CComVariant unsignedInteger(7u, VT_UINT);
    ASSERT_EQ(VariantChangeType(&dest, &unsignedInteger, 0, VT_INT), S_OK);
    EXPECT_EQ(dest.vt, VT_INT);
    EXPECT_EQ(dest.intVal, 7);
}

// The codes tell the cases apart: a null variant pointer gives E_INVALIDARG, a target type that
// cannot be asked for gives DISP_E_BADVARTYPE, and a valid target that the source cannot become
// gives DISP_E_TYPEMISMATCH.
TEST(VariantChangeType, BadArgumentsAreRefused)
{
    CComVariant value(1);
    EXPECT_EQ(VariantChangeType(nullptr, &value, 0, VT_I4), E_INVALIDARG);
    EXPECT_EQ(VariantChangeType(&value, nullptr, 0, VT_I4), E_INVALIDARG);
    CComVariant dest;
    EXPECT_EQ(VariantChangeType(&dest, &value, 0, VT_BYREF | VT_I4), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(&dest, &value, 0, 15), DISP_E_BADVARTYPE);
    CComVariant error(5, VT_ERROR);
    EXPECT_EQ(VariantChangeType(&dest, &error, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeType, DateFromTextAndNumbers)
{
    ScopedLocale english(LCID_ENGLISH_US);
    CComVariant text(L"3/15/2023 6:00:00 AM");
    CComVariant dest;
    ASSERT_EQ(VariantChangeType(&dest, &text, 0, VT_DATE), S_OK);
    // A DATE counts days from 30 December 1899 with the time as the fraction: 15 March 2023 is day
    // 45000, and 6:00 is 6/24 = 0.25.
    EXPECT_DOUBLE_EQ(dest.date, 45000.25);
    // Text has to look like a date and is not read as a day count, while the same number as VT_R8
    // is accepted.
    CComVariant number(L"45000.25");
    EXPECT_EQ(VariantChangeType(&dest, &number, 0, VT_DATE), DISP_E_TYPEMISMATCH);
    CComVariant real(45000.25);
    ASSERT_EQ(VariantChangeType(&dest, &real, 0, VT_DATE), S_OK);
    EXPECT_EQ(dest.vt, VT_DATE);
    ASSERT_EQ(VariantChangeType(&dest, &dest, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(dest == CComVariant(L"3/15/2023 6:00:00 AM"));
}

TEST(VariantChangeType, ChangeFlagsAreNoDateTextFlags)
{
    // VARIANT_NOVALUEPROP and VARIANT_ALPHABOOL share their bits with VAR_TIMEVALUEONLY and
    // VAR_DATEVALUEONLY; a date changed to text keeps both its parts under every change flag.
    ScopedLocale english(LCID_ENGLISH_US);
    // Passed on unfiltered, VARIANT_NOVALUEPROP would leave only "6:00:00 AM" and
    // VARIANT_ALPHABOOL only "3/15/2023".
    const USHORT flagSets[] = {0, VARIANT_NOVALUEPROP, VARIANT_ALPHABOOL, VARIANT_NOVALUEPROP | VARIANT_ALPHABOOL,
                               VARIANT_NOUSEROVERRIDE, VARIANT_LOCALBOOL};
    const CComVariant date(45000.25, VT_DATE);
    for (USHORT flags : flagSets) {
        CComVariant text;
        ASSERT_EQ(VariantChangeType(&text, &date, flags, VT_BSTR), S_OK) << flags;
        EXPECT_TRUE(text == CComVariant(L"3/15/2023 6:00:00 AM")) << flags;
    }

    // Filtering must not go too far: VARIANT_ALPHABOOL still has to reach the BOOL that an object
    // returns as its default value.
    CComPtr<ValueObject> object = MakeValueObject(CComVariant(true));
    CComVariant source(static_cast<IDispatch*>(object.p));
    CComVariant text;
    ASSERT_EQ(VariantChangeType(&text, &source, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_TRUE(text == CComVariant(L"True"));
    ASSERT_EQ(VariantChangeType(&text, &source, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(text == CComVariant(L"-1"));
    // In a direct call the same bit is a date flag, so it must not turn the BOOL into a word; the
    // text stays "-1".
    CComBSTR direct;
    ASSERT_EQ(VarBstrFromDisp(object, LCID_ENGLISH_US, VAR_DATEVALUEONLY, &direct), S_OK);
    EXPECT_EQ(direct.Str(), L"-1");
}

TEST(VariantChangeType, EveryNumericFamilyReadsTextInBothLocales)
{
    // The two locales swap the decimal and thousands signs, so a mixed-up locale shows in the
    // value: "1.000" is 1000 in German but 1 in English.
    struct Locale {
        LCID lcid;
        const wchar_t* twelveAndAHalf;
        const wchar_t* thousand;
    };
    const Locale locales[] = {{LCID_ENGLISH_US, L"12.5", L"1,000"}, {LCID_GERMAN, L"12,5", L"1.000"}};
    struct Target {
        VARTYPE vt;
        double fromHalf;  // what "12.5" becomes
        bool small;  // cannot hold 1000
        bool isUnsigned;
    };
    // Integer targets get 12 from 12.5, which rules out rounding halves upward. The real types, CY
    // and DECIMAL keep the fraction.
    const Target targets[] = {{VT_I1, 12, true, false},    {VT_UI1, 12, true, true},   {VT_I2, 12, false, false},
                              {VT_UI2, 12, false, true},   {VT_I4, 12, false, false},  {VT_UI4, 12, false, true},
                              {VT_I8, 12, false, false},   {VT_UI8, 12, false, true},  {VT_INT, 12, false, false},
                              {VT_UINT, 12, false, true},  {VT_R4, 12.5, false, false}, {VT_R8, 12.5, false, false},
                              {VT_CY, 12.5, false, false}, {VT_DECIMAL, 12.5, false, false}};
    for (const Locale& locale : locales) {
        for (const Target& target : targets) {
            CComVariant text(locale.twelveAndAHalf);
            CComVariant value;
            ASSERT_EQ(VariantChangeTypeEx(&value, &text, locale.lcid, 0, target.vt), S_OK) << target.vt;
            // Reading the value back as VT_R8 lets one comparison serve all targets. Both 12 and
            // 12.5 are exact in binary, even as VT_R4.
            CComVariant real;
            ASSERT_EQ(VariantChangeTypeEx(&real, &value, locale.lcid, 0, VT_R8), S_OK);
            EXPECT_EQ(real.dblVal, target.fromHalf) << target.vt << " " << locale.lcid;

            // 1000 is a proper number that VT_I1 (at most 127) and VT_UI1 (at most 255) cannot
            // hold, so the answer is an overflow and not a type mismatch.
            CComVariant thousand(locale.thousand);
            EXPECT_EQ(VariantChangeTypeEx(&value, &thousand, locale.lcid, 0, target.vt),
                      target.small ? DISP_E_OVERFLOW : S_OK)
                << target.vt;
            // Likewise, -1 is out of range for the unsigned targets, unlike the word below, which
            // is no number at all.
            CComVariant minus(L"-1");
            EXPECT_EQ(VariantChangeTypeEx(&value, &minus, locale.lcid, 0, target.vt),
                      target.isUnsigned ? DISP_E_OVERFLOW : S_OK)
                << target.vt;
            CComVariant word(L"twelve");
            EXPECT_EQ(VariantChangeTypeEx(&value, &word, locale.lcid, 0, target.vt), DISP_E_TYPEMISMATCH);
        }
    }
}

TEST(VariantChangeType, EveryFamilyWritesTextInBothLocales)
{
    CY currency;
    // CY counts ten-thousandths, so 12500 stands for 1.25.
    currency.int64 = 12500;
    CComVariant decimal;
    ASSERT_EQ(VarDecFromStr(L"1.25", LCID_ENGLISH_US, 0, &decimal.decVal), S_OK);
    // The tag is set after the parse because the first word of a DECIMAL shares its memory with
    // vt, and writing the number may overwrite it.
    decimal.vt = VT_DECIMAL;
    struct Case {
        CComVariant value;
        const wchar_t* english;
        const wchar_t* german;
    };
    // 1.25 is exact in binary, so the float row gives the same digits as the double. Integers get
    // no thousands separator in either locale.
    const Case cases[] = {
        {CComVariant(1.25), L"1.25", L"1,25"},
        {CComVariant(1.25f), L"1.25", L"1,25"},
        {CComVariant(currency), L"1.25", L"1,25"},
        {decimal, L"1.25", L"1,25"},
        {CComVariant(45000.25, VT_DATE), L"3/15/2023 6:00:00 AM", L"15.03.2023 06:00:00"},
        {CComVariant(-1234567), L"-1234567", L"-1234567"},
        {CComVariant(static_cast<ULONGLONG>(1234567)), L"1234567", L"1234567"},
        {CComVariant(true), L"-1", L"-1"},
    };
    for (const Case& c : cases) {
        CComVariant english;
        CComVariant german;
        ASSERT_EQ(VariantChangeTypeEx(&english, &c.value, LCID_ENGLISH_US, 0, VT_BSTR), S_OK);
        ASSERT_EQ(VariantChangeTypeEx(&german, &c.value, LCID_GERMAN, 0, VT_BSTR), S_OK);
        EXPECT_TRUE(english == CComVariant(c.english)) << WideToUtf8(english.bstrVal);
        EXPECT_TRUE(german == CComVariant(c.german)) << WideToUtf8(german.bstrVal);
    }
}
