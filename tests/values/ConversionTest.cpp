// The extended type change, its scalar table and element-wise arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "FDT_Toolkit/values/FdtValueRoom.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "ValueTestSupport.h"
#include "platform/com/OleAuto.h"

namespace {

// Signed and unsigned types of one width share a case because they share the same bytes in the
// VARIANT union, and zero has the same bits in both. A type not listed answers false, so a result
// left as text fails the check instead of passing unnoticed.
bool HoldsZero(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I1: case VT_UI1: return value.bVal == 0;
    case VT_I2: case VT_UI2: case VT_BOOL: return value.iVal == 0;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: return value.lVal == 0;
    case VT_R4: return value.fltVal == 0.0f;
    case VT_R8: case VT_DATE: return value.dblVal == 0.0;
    case VT_CY: case VT_I8: case VT_UI8: return value.llVal == 0;
    default: return false;
    }
}

// Brings a numeric result of whatever type to a double, so one table column can hold the expected
// value for all the target types. The check is an EXPECT because gtest's ASSERT macros return
// without a value and cannot be used in a function that returns double.
double AsDouble(const VARIANT& value)
{
    CComVariant number;
    EXPECT_EQ(VariantChangeTypeEx(&number, &value, LCID_ENGLISH_US, 0, VT_R8), S_OK);
    return number.dblVal;
}

// ---- Empty text ----

class EmptyText : public BothLocales {};
VALUES_IN_BOTH_LOCALES(EmptyText);

TEST_P(EmptyText, BecomesZeroForEveryNumericTypeAndFalseForBool)
{
    const VARTYPE types[] = {VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_I1, VT_UI1, VT_UI2, VT_UI4,
                             VT_I8, VT_UI8, VT_INT, VT_UINT, VT_BOOL};
    // By COM convention a null BSTR means the same as an empty one, but code that tests only the
    // pointer or only the length can treat them differently. Both forms therefore run through the
    // whole type list.
    for (const BSTR text : {SysAllocString(L""), BSTR{nullptr}}) {
        CComVariant source;
        source.vt = VT_BSTR;
        source.bstrVal = text;  // owned by source
        for (VARTYPE type : types) {
            SCOPED_TRACE(testing::Message() << "type " << type << (text ? " empty" : " missing") << " text");
            // The destination starts out owning a text, so the conversion has to replace an
            // existing value. Checking the type alone would not be enough, which is why HoldsZero
            // also reads the payload.
            CComVariant result(L"junk");
            ASSERT_EQ(ChangeFdtVariantType(&result, &source, type), S_OK);
            EXPECT_EQ(result.vt, type);
            EXPECT_TRUE(HoldsZero(result));
        }
    }
}

// For an array target an empty text means no elements, not one element made from an empty text.
// DECIMAL is left out of the rule that turns empty text into zero, so that conversion fails.
TEST_P(EmptyText, BecomesEmptyArraysAndNoDecimal)
{
    CComVariant source(L"");
    CComVariant variants;
    ASSERT_EQ(ChangeFdtVariantType(&variants, &source, VT_ARRAY | VT_VARIANT), S_OK);
    EXPECT_EQ(variants.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(ElementCount(variants), 0u);
    // Starting at -1 proves that the 0 read afterwards was written by the call and is the array's
    // real lower bound.
    LONG lower = -1;
    EXPECT_EQ(SafeArrayGetLBound(variants.parray, 1, &lower), S_OK);
    EXPECT_EQ(lower, 0);

    CComVariant bytes;
    ASSERT_EQ(ChangeFdtVariantType(&bytes, &source, VT_ARRAY | VT_UI1), S_OK);
    EXPECT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(ElementCount(bytes), 0u);

    CComVariant decimal;
    EXPECT_TRUE(FAILED(ChangeFdtVariantType(&decimal, &source, VT_DECIMAL)));
}

TEST_P(EmptyText, InPlaceReplacesTheText)
{
    // Source and destination are the same variant, so the text has to be read before it is
    // replaced by the number.
    CComVariant value(L"");
    ASSERT_EQ(ChangeFdtVariantType(&value, &value, VT_UI4), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 0u);
}

// ---- Texts into numbers and back, in each locale ----

struct TextCase {
    const wchar_t* text;  // '.' stands for the locale's decimal separator
    VARTYPE type;
    HRESULT hr;
    // Compared only when hr is a success, so the 0 in the failure rows is just a filler.
    double value;
};

class TextConversion : public BothLocales {};
VALUES_IN_BOTH_LOCALES(TextConversion);

TEST_P(TextConversion, ReadsNumbersWithTheLocaleSeparator)
{
    // Ties round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A value outside the target
    // range is an overflow and is not wrapped: 300 exceeds the 255 of UI1, and -1 has no unsigned
    // form. Text that is no number at all is a type mismatch instead.
    const TextCase cases[] = {
        {L"17", VT_UI4, S_OK, 17},
        {L"-17", VT_I4, S_OK, -17},
        {L"12.75", VT_R8, S_OK, 12.75},
        {L"0.5", VT_R4, S_OK, 0.5},
        {L"2.5", VT_I2, S_OK, 2},  // half to even
        {L"3.5", VT_I2, S_OK, 4},
        {L"1.25", VT_CY, S_OK, 1.25},
        {L"300", VT_UI1, DISP_E_OVERFLOW, 0},
        {L"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {L"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"abc", VT_R8, DISP_E_TYPEMISMATCH, 0},
    };
    for (const TextCase& c : cases) {
        const std::wstring text = Localized(c.text);
        SCOPED_TRACE(testing::Message() << WideToUtf8(text) << " as " << c.type);
        CComVariant source(text.c_str());
        CComVariant result;
        ASSERT_EQ(ChangeFdtVariantType(&result, &source, c.type), c.hr);
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(result.vt, c.type);
            EXPECT_DOUBLE_EQ(AsDouble(result), c.value);
        }
    }
}

TEST_P(TextConversion, WritesNumbersWithTheLocaleSeparator)
{
    CComVariant number(12.75);
    CComVariant text;
    ASSERT_EQ(ChangeFdtVariantType(&text, &number, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(text), Localized(L"12.75"));
}

TEST_P(TextConversion, DateFromATextThatOnlyReadsAsANumber)
{
    // The text is a plain day count with a fraction, not a written date. It still becomes a date
    // with that serial value: 45000 whole days and a quarter day, which is 06:00. The second call
    // repeats this in place, where the text must survive until it has been read as a number.
    const std::wstring text = Localized(L"45000.25");
    CComVariant source(text.c_str());
    CComVariant date;
    ASSERT_EQ(ChangeFdtVariantType(&date, &source, VT_DATE), S_OK);
    EXPECT_EQ(date.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(date.date, 45000.25);

    ASSERT_EQ(ChangeFdtVariantType(&source, &source, VT_DATE), S_OK);
    EXPECT_EQ(source.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(source.date, 45000.25);
}

TEST_P(TextConversion, DateFromNoNumberAnswersThePlatformFailure)
{
    CComVariant source(L"abc");
    CComVariant date;
    CComVariant platform;
    // The expected code is taken from the platform's own conversion of the same text, so the test
    // pins the rule that its failure is passed on, not one particular code. The in-place call must
    // also leave the text as it was.
    const HRESULT expected = VariantChangeTypeEx(&platform, &source, 0, 0, VT_DATE);
    ASSERT_TRUE(FAILED(expected));
    EXPECT_EQ(ChangeFdtVariantType(&source, &source, VT_DATE), expected);
    EXPECT_EQ(TextOf(source), L"abc");
}

TEST_P(TextConversion, BoolTexts)
{
    // Without VARIANT_ALPHABOOL a BOOL is written as the number it stands for.
    const struct {
        // VARIANT_TRUE is -1, not 1. The row with the value 1 shows that a BOOL holding something
        // other than the two defined values is written as "0", so a C++ true stored unconverted
        // would read as false here.
        VARIANT_BOOL value;
        ULONG flags;
        const wchar_t* text;
    } cases[] = {
        {VARIANT_TRUE, 0, L"-1"},
        {VARIANT_FALSE, 0, L"0"},
        {1, 0, L"0"},
        {VARIANT_TRUE, VARIANT_ALPHABOOL, L"True"},
        {VARIANT_FALSE, VARIANT_ALPHABOOL, L"False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " flags " << c.flags);
        // The room supplies raw storage for a value of the given type. Data() points at that
        // storage, so for VT_BSTR it is read back as a BSTR*.
        CFdtValueRoom text(VT_BSTR);
        ASSERT_EQ(ConvertFdtValue(&c.value, text.Data(), VT_BOOL, VT_BSTR, 0, c.flags), S_OK);
        EXPECT_EQ(std::wstring(*static_cast<BSTR*>(text.Data())), c.text);
    }

    // Reading accepts both the words and the numbers, whichever flags were used for writing. The
    // English words are expected in both locales, and the result must be exactly VARIANT_TRUE or
    // VARIANT_FALSE.
    for (const auto& [text, expected] : {std::pair{L"True", VARIANT_TRUE}, std::pair{L"False", VARIANT_FALSE},
                                         std::pair{L"-1", VARIANT_TRUE}, std::pair{L"0", VARIANT_FALSE}}) {
        SCOPED_TRACE(WideToUtf8(std::wstring_view(text)));
        CComVariant source(text);
        CComVariant result;
        ASSERT_EQ(ChangeFdtVariantType(&result, &source, VT_BOOL), S_OK);
        EXPECT_EQ(result.vt, VT_BOOL);
        EXPECT_EQ(result.boolVal, expected);
    }
}

TEST_P(TextConversion, LowFlagBitsNeverReachTheTextConversions)
{
    // The low three bits are change flags; as text flags they would choose a date's part alone.
    const DATE date = 45000.25;
    // Serial 45000 is 15 March 2023, counted from 30 December 1899, and .25 is six in the morning.
    // Having both a date and a time part makes the loss of either visible.
    const std::wstring whole = German() ? L"15.03.2023 06:00:00" : L"3/15/2023 6:00:00 AM";
    // The two flag families share bit values: VARIANT_NOVALUEPROP and VAR_TIMEVALUEONLY are both
    // 1, VARIANT_ALPHABOOL and VAR_DATEVALUEONLY are both 2. Passed through unmasked, the first
    // would leave only the time and the second only the date.
    const ULONG flagSets[] = {0, VARIANT_NOVALUEPROP, VARIANT_ALPHABOOL, VARIANT_NOUSEROVERRIDE,
                              VARIANT_NOVALUEPROP | VARIANT_ALPHABOOL | VARIANT_NOUSEROVERRIDE};
    for (ULONG flags : flagSets) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        CFdtValueRoom text(VT_BSTR);
        ASSERT_EQ(ConvertFdtValue(&date, text.Data(), VT_DATE, VT_BSTR, 0, flags), S_OK);
        EXPECT_EQ(std::wstring(*static_cast<BSTR*>(text.Data())), whole);
    }
}

// ---- Same type, bytes and hex ----

TEST(ChangeFdtVariantType, MissingVariantIsRefused)
{
    // A missing variant on either side gives E_INVALIDARG, even when the requested type equals the
    // one already held. VariantToULong differs here and answers E_POINTER for a missing result.
    CComVariant value(5);
    EXPECT_EQ(ChangeFdtVariantType(nullptr, &value, VT_I4), E_INVALIDARG);
    EXPECT_EQ(ChangeFdtVariantType(&value, nullptr, VT_I4), E_INVALIDARG);
}

TEST(ChangeFdtVariantType, SameTypeCopiesOrLeavesInPlace)
{
    CComVariant text(L"abc");
    // Comparing the pointer, not the characters, shows that an in-place change to the same type
    // does not reallocate the text.
    const BSTR original = text.bstrVal;
    ASSERT_EQ(ChangeFdtVariantType(&text, &text, VT_BSTR), S_OK);
    EXPECT_EQ(text.bstrVal, original);

    // With a separate destination the text is duplicated. The two pointers must differ, because
    // each variant frees its own string when it is destroyed.
    CComVariant copy(42);
    ASSERT_EQ(ChangeFdtVariantType(&copy, &text, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(copy), L"abc");
    EXPECT_NE(copy.bstrVal, text.bstrVal);
}

TEST(ChangeFdtVariantType, BytesAndHexTextBothWays)
{
    // Each byte becomes two upper-case digits with its leading zero kept, so 0x0A gives "0A" and
    // not "A". Reading back accepts lower case too. The last step converts in place, where the
    // array has to be read completely before the text replaces it.
    CComVariant bytes = VectorOf<BYTE>(VT_UI1, {0x0A, 0xFF});
    CComVariant text;
    ASSERT_EQ(ChangeFdtVariantType(&text, &bytes, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(text), L"0AFF");

    CComVariant lower(L"0aff");
    ASSERT_EQ(ChangeFdtVariantType(&lower, &lower, VT_ARRAY | VT_UI1), S_OK);
    ASSERT_EQ(lower.vt, VT_ARRAY | VT_UI1);
    EXPECT_TRUE(AreFdtVariantsEqual(lower, bytes));

    ASSERT_EQ(ChangeFdtVariantType(&bytes, &bytes, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(bytes), L"0AFF");
}

TEST(ChangeFdtVariantType, FailedHexConversionLeavesTheDestination)
{
    // Each pair is an element count followed by a lower bound, so this is a 2 by 2 grid of bytes.
    // Hex text is defined for a single dimension only, and the grid is refused although its
    // element type fits.
    CComVariant square = ArrayWithBounds(VT_UI1, {{2, 0}, {2, 0}});
    CComVariant dest(L"kept");
    EXPECT_EQ(ChangeFdtVariantType(&dest, &square, VT_BSTR), E_INVALIDARG);
    EXPECT_EQ(TextOf(dest), L"kept");
    EXPECT_EQ(ChangeFdtVariantType(&square, &square, VT_BSTR), E_INVALIDARG);
    EXPECT_EQ(square.vt, VT_ARRAY | VT_UI1);

    // "ABC" has an odd number of digits and so half a byte, while "0G" has the right length but a
    // character that is not a hex digit. Both must fail without touching the text already in the
    // destination.
    for (const wchar_t* bad : {L"ABC", L"0G"}) {
        CComVariant source(bad);
        EXPECT_EQ(ChangeFdtVariantType(&dest, &source, VT_ARRAY | VT_UI1), E_INVALIDARG) << WideToUtf8(std::wstring_view(bad));
        EXPECT_EQ(TextOf(dest), L"kept");
    }
}

// ---- Scalars into arrays ----

class ScalarToArray : public BothLocales {};
VALUES_IN_BOTH_LOCALES(ScalarToArray);

TEST_P(ScalarToArray, OneElementOfTheRequestedType)
{
    CComVariant number(ULONG{4711});
    CComVariant numbers;
    ASSERT_EQ(ChangeFdtVariantType(&numbers, &number, VT_ARRAY | VT_UI4), S_OK);
    ASSERT_EQ(numbers.vt, VT_ARRAY | VT_UI4);
    ASSERT_EQ(ElementCount(numbers), 1u);
    EXPECT_EQ(ElementAt<ULONG>(numbers, {0}), 4711u);

    CComVariant text(L"Pump 1");
    CComVariant texts;
    ASSERT_EQ(ChangeFdtVariantType(&texts, &text, VT_ARRAY | VT_BSTR), S_OK);
    ASSERT_EQ(texts.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(ElementCount(texts), 1u);
    EXPECT_EQ(TextAt(texts, {0}), L"Pump 1");

    // Here the element type differs from the source type, so the scalar is converted on its way
    // into the array. Running it in place also checks that the text is replaced only after the
    // number has been read.
    const std::wstring decimal = Localized(L"2.5");
    CComVariant converted(decimal.c_str());
    ASSERT_EQ(ChangeFdtVariantType(&converted, &converted, VT_ARRAY | VT_R8), S_OK);
    ASSERT_EQ(converted.vt, VT_ARRAY | VT_R8);
    EXPECT_DOUBLE_EQ(ElementAt<double>(converted, {0}), 2.5);

    // A VARIANT element can carry any scalar as it is, so the float stays VT_R4 inside the array
    // and is not widened to R8.
    CComVariant real(1.5f);
    CComVariant variants;
    ASSERT_EQ(ChangeFdtVariantType(&variants, &real, VT_ARRAY | VT_VARIANT), S_OK);
    ASSERT_EQ(variants.vt, VT_ARRAY | VT_VARIANT);
    const CComVariant element = VariantAt(variants, {0});
    EXPECT_EQ(element.vt, VT_R4);
    EXPECT_FLOAT_EQ(element.fltVal, 1.5f);
}

TEST_P(ScalarToArray, NumberIntoTextArrayUsesTheLocale)
{
    CComVariant number(0.25);
    CComVariant texts;
    ASSERT_EQ(ChangeFdtVariantType(&texts, &number, VT_ARRAY | VT_BSTR), S_OK);
    EXPECT_EQ(TextAt(texts, {0}), Localized(L"0.25"));
}

TEST(ScalarToArrayOwnership, InterfaceIsHeldOnceByTheArray)
{
    // The counts follow each owner: object holds one reference, source makes two, and the new
    // array makes three. The in-place change then keeps three, because the array takes the place
    // of the scalar's own reference. A leak or a double release would show in the final count of
    // one.
    CComPtr<NumberObject> object = MakeComObject<NumberObject>(7);
    {
        CComVariant source(static_cast<IDispatch*>(object));
        EXPECT_EQ(object->ReferenceCount(), 2u);
        CComVariant dispatches;
        ASSERT_EQ(ChangeFdtVariantType(&dispatches, &source, VT_ARRAY | VT_DISPATCH), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 3u);
        ASSERT_EQ(ChangeFdtVariantType(&source, &source, VT_ARRAY | VT_VARIANT), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 3u);
    }
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(ScalarToArrayFallbacks, EmptyNullAndOtherScalars)
{
    // Empty and null hold no value to store, so they give an array of zero elements. The VT_ERROR
    // scalar below does hold a value but has no conversion to I4, so it fails instead of giving an
    // empty array.
    for (VARTYPE emptyType : {VT_EMPTY, VT_NULL}) {
        CComVariant source;
        source.vt = emptyType;
        CComVariant result;
        ASSERT_EQ(ChangeFdtVariantType(&result, &source, VT_ARRAY | VT_I4), S_OK);
        EXPECT_EQ(result.vt, VT_ARRAY | VT_I4);
        EXPECT_EQ(ElementCount(result), 0u);
    }
    CComVariant error(5, VT_ERROR);
    CComVariant result;
    EXPECT_EQ(ChangeFdtVariantType(&result, &error, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);

    CComVariant text(L"abc");
    // The element conversion fails before anything is stored, so the in-place source still holds
    // its text.
    EXPECT_EQ(ChangeFdtVariantType(&text, &text, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(TextOf(text), L"abc");
}

// ---- Arrays into scalars ----

TEST(ArrayToScalar, FirstElementAtTheLowerBounds)
{
    // Two elements start at index 1 and three at index -2, so the first element is at (1, -2).
    // Reading at index 0 would miss it, since 0 lies outside the first dimension.
    CComVariant grid = ArrayWithBounds(VT_R8, {{2, 1}, {3, -2}});
    const double first = 6.5;
    // A second value next to the first shows that the result comes from the lower bounds and not
    // merely from some filled element.
    const double other = 9.0;
    const LONG firstIndex[] = {1, -2};
    const LONG otherIndex[] = {2, -2};
    ASSERT_EQ(SafeArrayPutElement(grid.parray, firstIndex, &first), S_OK);
    ASSERT_EQ(SafeArrayPutElement(grid.parray, otherIndex, &other), S_OK);
    CComVariant number;
    ASSERT_EQ(ChangeFdtVariantType(&number, &grid, VT_R8), S_OK);
    EXPECT_EQ(number.vt, VT_R8);
    EXPECT_DOUBLE_EQ(number.dblVal, 6.5);

    // The array is both source and destination: its first text has to be fetched and converted
    // before the array is released. The second element is ignored without an error.
    CComVariant texts = TextVector({L"12", L"13"});
    ASSERT_EQ(ChangeFdtVariantType(&texts, &texts, VT_I2), S_OK);
    EXPECT_EQ(texts.vt, VT_I2);
    EXPECT_EQ(texts.iVal, 12);

    CComVariant words = TextVector({L"first", L"second"});
    CComVariant word;
    ASSERT_EQ(ChangeFdtVariantType(&word, &words, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(word), L"first");
}

TEST(ArrayToScalar, FirstInterfaceIsHeldOnceByTheResult)
{
    CComPtr<NumberObject> object = MakeComObject<NumberObject>(9);
    {
        // SafeArrayPutElement adds a reference, so the array brings the count to two and single to
        // three. The change to I4 reads the object's value through a temporary reference and
        // leaves three. In place, the array's reference goes away and the result's own takes over,
        // so the count stays at three.
        CComVariant dispatches = ArrayWithBounds(VT_DISPATCH, {{1, 0}});
        const LONG first[] = {0};
        ASSERT_EQ(SafeArrayPutElement(dispatches.parray, first, static_cast<IDispatch*>(object)), S_OK);
        CComVariant single;
        ASSERT_EQ(ChangeFdtVariantType(&single, &dispatches, VT_DISPATCH), S_OK);
        EXPECT_EQ(single.vt, VT_DISPATCH);
        EXPECT_EQ(object->ReferenceCount(), 3u);
        CComVariant number;
        ASSERT_EQ(ChangeFdtVariantType(&number, &dispatches, VT_I4), S_OK);
        EXPECT_EQ(number.lVal, 9);
        EXPECT_EQ(object->ReferenceCount(), 3u);
        ASSERT_EQ(ChangeFdtVariantType(&dispatches, &dispatches, VT_DISPATCH), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 3u);
    }
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(ArrayToScalar, Failures)
{
    // The type says array but no array is attached, which is reported as E_POINTER and not as a
    // type mismatch.
    CComVariant missing;
    missing.vt = VT_ARRAY | VT_I4;
    CComVariant result;
    EXPECT_EQ(ChangeFdtVariantType(&result, &missing, VT_I4), E_POINTER);

    CComVariant numbers = VectorOf<LONG>(VT_I4, {1});
    // The platform knows 64-bit integers, but the element conversion does not take I4 to I8 and
    // refuses it, even for the value 1.
    EXPECT_EQ(ChangeFdtVariantType(&result, &numbers, VT_I8), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ChangeFdtVariantType(&result, &numbers, VT_ERROR), DISP_E_TYPEMISMATCH);

    // An array without elements has no first one to read, so the change fails. An empty text, by
    // contrast, becomes zero.
    CComVariant none = VectorOf<LONG>(VT_I4, {});
    EXPECT_TRUE(FAILED(ChangeFdtVariantType(&result, &none, VT_I4)));

    // A failed in-place change must leave the array usable, so both its type and its first text
    // are checked again.
    CComVariant words = TextVector({L"abc"});
    EXPECT_EQ(ChangeFdtVariantType(&words, &words, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(words.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(TextAt(words, {0}), L"abc");

    // A VARIANT element is not a table source; the fetched copy is released all the same.
    CComVariant variants = VariantVector({CComVariant(L"1")});
    EXPECT_EQ(ChangeFdtVariantType(&result, &variants, VT_I4), DISP_E_TYPEMISMATCH);
}

// ---- Arrays into arrays ----

class ArrayToArray : public BothLocales {};
VALUES_IN_BOTH_LOCALES(ArrayToArray);

TEST_P(ArrayToArray, SameBoundsWithDecimalTexts)
{
    // The dimensions differ in size and in lower bound, and neither starts at 0, so a result that
    // swaps them or resets the bounds to zero is caught.
    CComVariant grid = ArrayWithBounds(VT_I4, {{3, 1}, {2, 5}});
    for (LONG i = 1; i <= 3; ++i)
        for (LONG j = 5; j <= 6; ++j) {
            const LONG index[] = {i, j};
            // The value encodes its own position, for example 205 at (2, 5), so an element stored
            // at the wrong index shows up as the wrong text.
            const LONG value = i * 100 + j;
            ASSERT_EQ(SafeArrayPutElement(grid.parray, index, &value), S_OK);
        }
    CComVariant texts;
    ASSERT_EQ(ChangeFdtVariantType(&texts, &grid, VT_ARRAY | VT_BSTR), S_OK);
    ASSERT_EQ(texts.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(SafeArrayGetDim(texts.parray), 2u);
    // SafeArray functions count dimensions from 1, not from 0.
    for (UINT dimension = 1; dimension <= 2; ++dimension) {
        LONG lower = 0, upper = 0, sourceLower = 0, sourceUpper = 0;
        SafeArrayGetLBound(texts.parray, dimension, &lower);
        SafeArrayGetUBound(texts.parray, dimension, &upper);
        SafeArrayGetLBound(grid.parray, dimension, &sourceLower);
        SafeArrayGetUBound(grid.parray, dimension, &sourceUpper);
        EXPECT_EQ(lower, sourceLower);
        EXPECT_EQ(upper, sourceUpper);
    }
    for (LONG i = 1; i <= 3; ++i)
        for (LONG j = 5; j <= 6; ++j)
            EXPECT_EQ(TextAt(texts, {i, j}), std::to_wstring(i * 100 + j));
}

TEST_P(ArrayToArray, ElementsConvertWithTheLocale)
{
    // The same variant goes from R8 to text to R4. Reading the texts back only works if both
    // directions use the same decimal separator. 1.5 and -0.25 have exact binary forms, so the
    // narrowing to float loses nothing.
    CComVariant reals = VectorOf<double>(VT_R8, {1.5, -0.25});
    ASSERT_EQ(ChangeFdtVariantType(&reals, &reals, VT_ARRAY | VT_BSTR), S_OK);
    EXPECT_EQ(TextAt(reals, {0}), Localized(L"1.5"));
    EXPECT_EQ(TextAt(reals, {1}), Localized(L"-0.25"));

    ASSERT_EQ(ChangeFdtVariantType(&reals, &reals, VT_ARRAY | VT_R4), S_OK);
    ASSERT_EQ(reals.vt, VT_ARRAY | VT_R4);
    EXPECT_FLOAT_EQ(ElementAt<float>(reals, {1}), -0.25f);

    CComVariant variants;
    ASSERT_EQ(ChangeFdtVariantType(&variants, &reals, VT_ARRAY | VT_VARIANT), S_OK);
    const CComVariant element = VariantAt(variants, {0});
    EXPECT_EQ(element.vt, VT_R4);
    EXPECT_FLOAT_EQ(element.fltVal, 1.5f);
}

TEST(ArrayToArrayFailures, NoArrayIsProduced)
{
    // The second dimension has no elements. Such a grid makes the conversion fail; it does not
    // give an empty result.
    CComVariant hollow = ArrayWithBounds(VT_I4, {{2, 0}, {0, 0}});
    // The pointer starts as a non-null marker, so finding nullptr afterwards proves that the
    // failing call itself cleared it. A caller can then never destroy a stale pointer.
    SAFEARRAY* converted = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_TRUE(FAILED(ConvertFdtSafeArray(hollow.parray, &converted, VT_I4, VT_BSTR)));
    EXPECT_EQ(converted, nullptr);

    CComVariant dest(L"kept");
    // The bad text is in the middle, so one element has already been converted when the failure
    // comes. The result is all or nothing: no partly filled array is handed out.
    CComVariant words = TextVector({L"1", L"two", L"3"});
    EXPECT_EQ(ChangeFdtVariantType(&dest, &words, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    converted = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(ConvertFdtSafeArray(words.parray, &converted, VT_BSTR, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(converted, nullptr);

    EXPECT_EQ(ConvertFdtSafeArray(nullptr, &converted, VT_I4, VT_I4), E_INVALIDARG);
    EXPECT_EQ(ConvertFdtSafeArray(words.parray, nullptr, VT_BSTR, VT_I4), E_INVALIDARG);
    // The stated element type must be the one the array holds.
    EXPECT_EQ(ConvertFdtSafeArray(words.parray, &converted, VT_I2, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(ArrayToArrayOwnership, TextsAndInterfacesAreHeldOnce)
{
    CComPtr<NumberObject> object = MakeComObject<NumberObject>(3);
    {
        // The temporaries are gone once the array is built, so the count of two is object and the
        // array. The copy makes three and the directly converted array four, until
        // SafeArrayDestroy releases its element again.
        CComVariant variants = VariantVector({CComVariant(static_cast<IDispatch*>(object)), CComVariant(L"x")});
        EXPECT_EQ(object->ReferenceCount(), 2u);
        CComVariant copy;
        ASSERT_EQ(ChangeFdtVariantType(&copy, &variants, VT_ARRAY | VT_VARIANT), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 3u);

        SAFEARRAY* converted = nullptr;
        ASSERT_EQ(ConvertFdtSafeArray(variants.parray, &converted, VT_VARIANT, VT_VARIANT), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 4u);
        SafeArrayDestroy(converted);
        EXPECT_EQ(object->ReferenceCount(), 3u);

        // Only index 1 is filled, which raises the count to four, and the converted array makes
        // five. Slot 0 stays a null interface, yet its VARIANT element must still be tagged
        // VT_DISPATCH and not VT_EMPTY.
        CComVariant dispatches = ArrayWithBounds(VT_DISPATCH, {{2, 0}});
        const LONG index[] = {1};
        ASSERT_EQ(SafeArrayPutElement(dispatches.parray, index, static_cast<IDispatch*>(object)), S_OK);
        CComVariant numbers;
        ASSERT_EQ(ChangeFdtVariantType(&numbers, &dispatches, VT_ARRAY | VT_VARIANT), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 5u);
        EXPECT_EQ(VariantAt(numbers, {0}).vt, VT_DISPATCH);
    }
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

// ---- The scalar table ----

TEST(ConvertFdtValue, MissingPointersAndPairsOutsideTheTable)
{
    LONG value = 5;
    LONG out = 0;
    EXPECT_EQ(ConvertFdtValue(nullptr, &out, VT_I4, VT_I4), E_INVALIDARG);
    EXPECT_EQ(ConvertFdtValue(&value, nullptr, VT_I4, VT_I4), E_INVALIDARG);

    // The source is only eight zero bytes, less than a whole VARIANT, so these pairs have to be
    // refused by their types before the value is read. The table is not symmetric and INT is not
    // simply I4: INT into I4 is supported, while I4 into INT and INT into R8 are not.
    LONGLONG wide = 0;
    const std::pair<VARTYPE, VARTYPE> outside[] = {
        {VT_I8, VT_I4}, {VT_I4, VT_I8}, {VT_INT, VT_R8}, {VT_I4, VT_INT}, {VT_ERROR, VT_I4},
        {VT_VARIANT, VT_I4}, {VT_I4, VT_DISPATCH}, {VT_UNKNOWN, VT_BSTR},
    };
    for (const auto& [from, to] : outside)
        EXPECT_EQ(ConvertFdtValue(&wide, &out, from, to), DISP_E_TYPEMISMATCH) << from << " to " << to;
}

TEST(ConvertFdtValue, IntIntoI4CopiesTheValue)
{
    for (const INT value : {-7, 0, 2147483647}) {
        // The start value 1 is none of the inputs, so a call that succeeds without writing would
        // be noticed.
        LONG out = 1;
        EXPECT_EQ(ConvertFdtValue(&value, &out, VT_INT, VT_I4), S_OK);
        EXPECT_EQ(out, value);
    }
}

TEST(ConvertFdtValue, IntoVariantKeepsTheSourceType)
{
    const float real = 2.5f;
    // 4000000000 is above the largest LONG, 2147483647, so a detour through a signed type would
    // change the value.
    const ULONG number = 4000000000u;
    const DECIMAL decimal{};
    const INT integer = 3;
    CComVariant holder;
    ASSERT_EQ(ConvertFdtValue(&real, &holder, VT_R4, VT_VARIANT), S_OK);
    EXPECT_EQ(holder.vt, VT_R4);
    EXPECT_FLOAT_EQ(holder.fltVal, 2.5f);
    // The holder is emptied before it is used again, so each conversion starts from a variant that
    // owns nothing.
    holder.Clear();
    ASSERT_EQ(ConvertFdtValue(&number, &holder, VT_UI4, VT_VARIANT), S_OK);
    EXPECT_EQ(holder.vt, VT_UI4);
    EXPECT_EQ(holder.ulVal, number);
    holder.Clear();
    // DECIMAL and INT sources are special: the call succeeds but leaves an empty variant, so the
    // value is not carried over. Callers cannot take S_OK alone as proof that the variant holds
    // something.
    for (const auto& [value, type] : {std::pair<const void*, VARTYPE>{&decimal, VT_DECIMAL}, {&integer, VT_INT}}) {
        VARIANT plain;
        plain.vt = VT_I4;  // owns nothing, so it may be written over
        EXPECT_EQ(ConvertFdtValue(value, &plain, type, VT_VARIANT), S_OK);
        EXPECT_EQ(plain.vt, VT_EMPTY) << type;
    }

    // A text is duplicated into the variant, so the source string and the holder are freed
    // separately.
    CComBSTR text(L"copied");
    ASSERT_EQ(ConvertFdtValue(&text.m_str, &holder, VT_BSTR, VT_VARIANT), S_OK);
    EXPECT_EQ(TextOf(holder), L"copied");
    EXPECT_NE(holder.bstrVal, text.m_str);
}

TEST(ConvertFdtValue, CopiesWholeOwnTheirCopy)
{
    CComBSTR text(L"abc");
    {
        // The inner scope ends the room's life while the source text still exists. Different
        // pointers with the same characters show that the room holds a string of its own.
        CFdtValueRoom copy(VT_BSTR);
        ASSERT_EQ(ConvertFdtValue(&text.m_str, copy.Data(), VT_BSTR, VT_BSTR), S_OK);
        const BSTR copied = *static_cast<BSTR*>(copy.Data());
        EXPECT_NE(copied, text.m_str);
        EXPECT_EQ(std::wstring(copied), L"abc");
    }
    CComPtr<NumberObject> object = MakeComObject<NumberObject>(1);
    // The raw pointer takes no reference, so the count is still one before the conversions. The
    // copied pointer makes two and the VARIANT three, and both rooms release theirs at the end of
    // the scope.
    IDispatch* dispatch = object;
    {
        CFdtValueRoom copy(VT_DISPATCH);
        ASSERT_EQ(ConvertFdtValue(&dispatch, copy.Data(), VT_DISPATCH, VT_DISPATCH), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 2u);
        CFdtValueRoom held(VT_VARIANT);
        ASSERT_EQ(ConvertFdtValue(&dispatch, held.Data(), VT_DISPATCH, VT_VARIANT), S_OK);
        EXPECT_EQ(object->ReferenceCount(), 3u);
    }
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(ConvertFdtValue, DispatchSourceReadsTheDefaultValue)
{
    // An object as source is not converted itself; its default value is fetched and then
    // converted, so 42 arrives as a LONG or as the text "42". No reference may remain afterwards,
    // since neither result holds the object.
    CComPtr<NumberObject> object = MakeComObject<NumberObject>(42);
    IDispatch* dispatch = object;
    LONG number = 0;
    ASSERT_EQ(ConvertFdtValue(&dispatch, &number, VT_DISPATCH, VT_I4), S_OK);
    EXPECT_EQ(number, 42);
    CFdtValueRoom text(VT_BSTR);
    ASSERT_EQ(ConvertFdtValue(&dispatch, text.Data(), VT_DISPATCH, VT_BSTR), S_OK);
    EXPECT_EQ(std::wstring(*static_cast<BSTR*>(text.Data())), L"42");
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(ConvertFdtValue, EveryTableTypeReachesEveryOtherAsThePlatformConverts)
{
    const VARTYPE types[] = {VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR,
                             VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4};
    // The conversions get the locale as an argument, but AreFdtVariantsEqual takes none. Setting
    // the user locale as well keeps both sides on the same rules.
    UserLocaleScope english(LCID_ENGLISH_US);
    CComVariant seven(7);
    for (VARTYPE from : types) {
        CComVariant source;
        // Each source is made from 7 by the platform, so it is a valid value of its type. BOOL
        // cannot hold 7 and becomes VARIANT_TRUE.
        ASSERT_EQ(VariantChangeTypeEx(&source, &seven, LCID_ENGLISH_US, 0, from), S_OK) << from;
        for (VARTYPE to : types) {
            if (from == VT_BOOL && to == VT_BSTR)
                continue;  // the table's own rule, tested with the BOOL texts
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            CComVariant expected;
            // The platform's result is the reference for both outcomes: where it fails, the table
            // must return the same code, and there is then no value to compare.
            const HRESULT platform = VariantChangeTypeEx(&expected, &source, LCID_ENGLISH_US, 0, to);
            CFdtValueRoom room(to);
            // A DECIMAL covers the VARIANT from its first byte and shares space with the type tag,
            // while the other types listed here start at the common payload address. Passing
            // &llVal for a DECIMAL would point into the middle of it.
            const void* value = from == VT_DECIMAL ? static_cast<const void*>(&source.decVal) : &source.llVal;
            ASSERT_EQ(ConvertFdtValue(value, room.Data(), from, to, LCID_ENGLISH_US), platform);
            if (FAILED(platform))
                continue;
            CComVariant result;
            // Moving the raw value into a variant gives it a type tag, which the comparison needs,
            // and lets the variant free a text result.
            room.MoveInto(&result);
            EXPECT_EQ(result.vt, to);
            EXPECT_TRUE(AreFdtVariantsEqual(result, expected));
        }
    }
}

// ---- Unsigned reading ----

TEST(VariantToULong, TextsNumbersAndFailures)
{
    // The range is that of a 32-bit unsigned number, so 4000000000 passes unchanged. -1 is an
    // overflow here, although AreFdtVariantsEqual treats UI4 max and I4 -1 as equal, because
    // reading checks the value and comparing looks at the bits.
    ULONG value = 0;
    EXPECT_EQ(VariantToULong(CComVariant(L"17"), &value), S_OK);
    EXPECT_EQ(value, 17u);
    EXPECT_EQ(VariantToULong(CComVariant(ULONG{4000000000u}), &value), S_OK);
    EXPECT_EQ(value, 4000000000u);
    EXPECT_EQ(VariantToULong(CComVariant(short{12}), &value), S_OK);
    EXPECT_EQ(value, 12u);
    EXPECT_EQ(VariantToULong(CComVariant(L"abc"), &value), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantToULong(CComVariant(-1), &value), DISP_E_OVERFLOW);
    EXPECT_EQ(VariantToULong(CComVariant(1), nullptr), E_POINTER);
}

}  // namespace
