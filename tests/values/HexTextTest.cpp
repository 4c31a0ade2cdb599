// Byte arrays as hexadecimal text and back.
#include <gtest/gtest.h>

#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "ValueTestSupport.h"

namespace {

// Returns the text and passes the result code out through hr, so that one call can be checked for
// both. A refused source is expected to give an empty text.
std::wstring HexOf(const VARIANT& source, bool lenient, HRESULT* hr)
{
    CComBSTR text;
    *hr = ByteArrayToHexBSTR(&source, &text, lenient);
    return text.Str();
}

TEST(ByteArrayToHexBSTR, TwoUpperCaseDigitsPerByte)
{
    HRESULT hr = E_FAIL;
    EXPECT_EQ(HexOf(VectorOf<BYTE>(VT_UI1, {0x0A, 0xFF}), false, &hr), L"0AFF");
    EXPECT_EQ(hr, S_OK);
    // The bytes 00 and 10 show that zeros are kept in either digit, so five bytes give ten digits.
    // 80 and C3 have the top bit set and must not be widened as negative numbers.
    EXPECT_EQ(HexOf(VectorOf<BYTE>(VT_UI1, {0x00, 0x10, 0x7F, 0x80, 0xC3}), false, &hr), L"00107F80C3");
    CComBSTR text;
    const CComVariant none = VectorOf<BYTE>(VT_UI1, {});
    EXPECT_EQ(ByteArrayToHexBSTR(&none, &text, false), S_OK);
    // An array without bytes gives an allocated empty text, not a null one.
    ASSERT_NE(text.m_str, nullptr);
    EXPECT_EQ(text.Length(), 0u);
}

TEST(ByteArrayToHexBSTR, RefusedSources)
{
    CComVariant missing;
    missing.vt = VT_ARRAY | VT_UI1;
    // Lenient turns a wrong type into S_OK with an empty text. It does not excuse a missing array
    // or a second dimension, which fail in both modes or even when lenient.
    const struct {
        CComVariant source;
        bool lenient;
        HRESULT hr;
    } cases[] = {
        {CComVariant(L"0A"), false, E_INVALIDARG},
        {CComVariant(L"0A"), true, S_OK},
        {VectorOf<USHORT>(VT_UI2, {1}), false, E_INVALIDARG},
        {VectorOf<USHORT>(VT_UI2, {1}), true, S_OK},
        {missing, false, E_UNEXPECTED},
        {missing, true, E_UNEXPECTED},
        {ArrayWithBounds(VT_UI1, {{2, 0}, {2, 0}}), true, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.source.vt << (c.lenient ? " lenient" : " strict"));
        HRESULT hr = E_FAIL;
        EXPECT_EQ(HexOf(c.source, c.lenient, &hr), L"");
        EXPECT_EQ(hr, c.hr);
    }
    CComBSTR text;
    // Null pointers are refused in lenient mode too.
    EXPECT_EQ(ByteArrayToHexBSTR(nullptr, &text, true), E_POINTER);
    EXPECT_EQ(ByteArrayToHexBSTR(&cases[0].source, nullptr, true), E_POINTER);
}

// Hexadecimal text is the same in every locale.
class HexRoundTrip : public BothLocales {};
VALUES_IN_BOTH_LOCALES(HexRoundTrip);

TEST_P(HexRoundTrip, EveryByteInEitherCase)
{
    CComVariant bytes;
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 256);
    // The index doubles as the byte, so each of the 256 values occurs once and a misplaced byte
    // shows in the comparison.
    for (LONG i = 0; i < 256; ++i) {
        const BYTE value = static_cast<BYTE>(i);
        ASSERT_EQ(SafeArrayPutElement(bytes.parray, &i, &value), S_OK);
    }
    CComBSTR upper;
    ASSERT_EQ(ByteArrayToHexBSTR(&bytes, &upper, false), S_OK);
    ASSERT_EQ(upper.Length(), 512u);
    // The lower case form is made from the upper case one, so both texts must lead back to the
    // same bytes.
    CComBSTR lower(upper);
    lower.ToLower();
    for (const BSTR text : {upper.m_str, lower.m_str}) {
        CComVariant back;
        ASSERT_EQ(HexBSTRToByteArray(&back, text, false), S_OK);
        EXPECT_TRUE(AreFdtVariantsEqual(back, bytes));
        // The comparison above may not tell where the array starts, so the lower bound is checked
        // by itself.
        LONG lowerBound = -1;
        SafeArrayGetLBound(back.parray, 1, &lowerBound);
        EXPECT_EQ(lowerBound, 0);
    }
}

TEST(HexBSTRToByteArray, EmptyTextClearsOrGivesAnEmptyArray)
{
    // A BSTR can be empty in two ways: a null pointer, or an allocated text of length 0. Both must
    // be treated alike.
    for (BSTR empty : {BSTR{nullptr}, CComBSTR(L"").Detach()}) {
        CComBSTR owner;
        // Detach left the allocated text without an owner, so it is attached here to be freed at
        // the end of the pass.
        owner.Attach(empty);
        CComVariant dest(L"old");
        // With false, empty text clears the destination, whatever it held. With true, below, it
        // gives a byte array of no elements.
        ASSERT_EQ(HexBSTRToByteArray(&dest, empty, false), S_OK);
        EXPECT_EQ(dest.vt, VT_EMPTY);
        ASSERT_EQ(HexBSTRToByteArray(&dest, empty, true), S_OK);
        EXPECT_EQ(dest.vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(ElementCount(dest), 0u);
    }
}

TEST(HexBSTRToByteArray, BadTextLeavesTheDestination)
{
    // ABC has an odd length. The others are even but hold a wrong character in the first or second
    // place of a pair, among them a blank, a sign and the x of a prefix.
    for (const wchar_t* bad : {L"ABC", L"0G", L"G0", L"0A 1B", L"-1", L"0x"}) {
        SCOPED_TRACE(WideToUtf8(std::wstring_view(bad)));
        CComBSTR text(bad);
        CComVariant dest(7);
        EXPECT_EQ(HexBSTRToByteArray(&dest, text, true), E_INVALIDARG);
        EXPECT_EQ(dest.vt, VT_I4);
        EXPECT_EQ(dest.lVal, 7);
    }
    // The BSTR has length 2, so its null is a character to be refused, not the end of the text.
    CComBSTR embeddedNull(2, L"0\0");
    CComVariant dest;
    EXPECT_EQ(HexBSTRToByteArray(&dest, embeddedNull, true), E_INVALIDARG);
    CComBSTR text(L"00");
    EXPECT_EQ(HexBSTRToByteArray(nullptr, text, true), E_POINTER);
}

}  // namespace
