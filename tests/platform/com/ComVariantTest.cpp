/*
 * Checks CComVariant as an owner of VARIANT content: which type a constructor picks, and when
 * text, arrays and interface references are copied, moved or released. Text ownership is observed
 * by comparing BSTR addresses, interface ownership by the reference count of a Counted object. The
 * raw VARIANT, BSTR and SAFEARRAY values used alongside belong to the test, which has to free them
 * or hand them over.
 */
#include "platform/com/ComVariant.h"

#include <gtest/gtest.h>

#include "TestObjects.h"
#include "platform/com/SafeArray.h"

namespace {
// Has no behaviour of its own; the tests need just its reference count.
class Counted : public ComObject<IUnknown> {};
}  // namespace

// Several variant types share one C++ type, so an optional second argument selects among them: 5
// alone gives VT_I4, 5 with VT_INT gives VT_INT, and 1.5 with VT_DATE gives a date.
TEST(ComVariant, ConstructorsGiveThePlatformTypes)
{
    struct Case {
        CComVariant value;
        VARTYPE vt;
    };
    const Case cases[] = {
        {CComVariant(), VT_EMPTY},
        {CComVariant(true), VT_BOOL},
        {CComVariant(5), VT_I4},
        {CComVariant(5, VT_INT), VT_INT},
        {CComVariant(5, VT_ERROR), VT_ERROR},
        {CComVariant(static_cast<BYTE>(1)), VT_UI1},
        {CComVariant(static_cast<SHORT>(1)), VT_I2},
        {CComVariant(static_cast<USHORT>(1)), VT_UI2},
        {CComVariant(static_cast<ULONG>(1)), VT_UI4},
        {CComVariant(static_cast<ULONG>(1), VT_UINT), VT_UINT},
        {CComVariant('a'), VT_I1},
        {CComVariant(static_cast<LONGLONG>(1)), VT_I8},
        {CComVariant(static_cast<ULONGLONG>(1)), VT_UI8},
        {CComVariant(1.5f), VT_R4},
        {CComVariant(1.5), VT_R8},
        {CComVariant(1.5, VT_DATE), VT_DATE},
        {CComVariant(CY{}), VT_CY},
        {CComVariant(L"text"), VT_BSTR},
        {CComVariant(std::wstring_view(L"text")), VT_BSTR},
        {CComVariant(CComBSTR(L"text")), VT_BSTR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.vt, c.vt);
    // VARIANT_TRUE is -1, so storing a C++ true as plain 1 would fail here.
    EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(CComVariant(false).boolVal, VARIANT_FALSE);
}

TEST(ComVariant, NullTextGivesTextTypeWithoutText)
{
    // The cast selects the text constructor, since a bare nullptr does not say which pointer type
    // is meant.
    CComVariant value(static_cast<const OLECHAR*>(nullptr));
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(value.bstrVal, nullptr);
}

TEST(ComVariant, CopyAndAssignmentAreDeepAndMoveTakesOver)
{
    CComVariant original(L"text");
    CComVariant copy(original);
    // Different addresses with equal text show a deep copy, so either side can be cleared without
    // harming the other.
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    EXPECT_TRUE(copy == original);
    CComVariant assigned;
    assigned = original;
    EXPECT_NE(assigned.bstrVal, original.bstrVal);
    BSTR owned = original.bstrVal;
    CComVariant moved(std::move(original));
    // A move keeps the same BSTR address and leaves the source VT_EMPTY, so the text has one owner
    // and is freed once.
    EXPECT_EQ(moved.bstrVal, owned);
    EXPECT_EQ(original.vt, VT_EMPTY);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.bstrVal, owned);
    // Assigning to itself must leave the BSTR alone; clearing the target first would free the very
    // text to be copied.
    assigned = assigned;
    EXPECT_EQ(assigned.bstrVal, owned);
}

TEST(ComVariant, AssigningOwnTextIsSafe)
{
    CComVariant value(L"self");
    // The source text lies inside the variant being assigned, so it has to be copied before the
    // old content is freed.
    value = value.bstrVal;
    EXPECT_TRUE(value == CComVariant(L"self"));
}

TEST(ComVariant, InterfacesAreCounted)
{
    CComPtr<Counted> object = MakeComObject<Counted>();
    {
        CComVariant value(static_cast<IUnknown*>(object.p));
        EXPECT_EQ(object->ReferenceCount(), 2u);
        CComVariant copy(value);
        EXPECT_EQ(object->ReferenceCount(), 3u);
        // Overwriting with a number must release the interface held until then, taking the count
        // from 3 back to 2.
        copy = 4;
        EXPECT_EQ(object->ReferenceCount(), 2u);
    }
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(ComVariant, ArrayConstructorCopiesTheArray)
{
    // Two LONG elements with lower bound 1. The variant makes its own copy, so the test still owns
    // this array and destroys it.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 2);
    CComVariant value(array);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);
    EXPECT_NE(value.parray, array);
    SafeArrayDestroy(array);
}

TEST(ComVariant, EqualityComparesTypeAndValue)
{
    EXPECT_TRUE(CComVariant(5) == CComVariant(5));
    // Equality is strict about type: VT_I4 and VT_UI4 differ even when both hold 5. VarCmp is the
    // function that compares across types.
    EXPECT_FALSE(CComVariant(5) == CComVariant(static_cast<ULONG>(5)));
    EXPECT_FALSE(CComVariant(L"a") == CComVariant(L"A"));
    // A null BSTR counts as empty text, the usual rule for BSTR.
    EXPECT_TRUE(CComVariant(static_cast<const OLECHAR*>(nullptr)) == CComVariant(L""));
    EXPECT_TRUE(CComVariant() == CComVariant());
    EXPECT_TRUE(CComVariant(1.5) != CComVariant(2.5));
}

TEST(ComVariant, AttachAndDetachMoveTheContent)
{
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString(L"moved");
    CComVariant value;
    ASSERT_EQ(value.Attach(&raw), S_OK);
    // Attach takes the text over and empties the source, so raw needs no clearing.
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(value.vt, VT_BSTR);
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(value.Detach(&out), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(out.vt, VT_BSTR);
    // After Detach the text belongs to out, and the test has to free it.
    VariantClear(&out);
}

TEST(ComVariant, ChangeTypeAndCopyTo)
{
    CComVariant value(L"17");
    ASSERT_EQ(value.ChangeType(VT_UI4), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 17u);
    BSTR text = nullptr;
    // CopyTo hands out text only from a text variant; it does not convert the VT_UI4 held here.
    EXPECT_EQ(value.CopyTo(&text), DISP_E_TYPEMISMATCH);
    CComVariant source(42);
    CComVariant target;
    ASSERT_EQ(target.ChangeType(VT_BSTR, &source), S_OK);
    ASSERT_EQ(target.CopyTo(&text), S_OK);
    CComBSTR owned;
    // CopyTo returned a new BSTR that the caller owns; attaching it makes sure that it is freed.
    owned.Attach(text);
    EXPECT_EQ(owned, L"42");
}
