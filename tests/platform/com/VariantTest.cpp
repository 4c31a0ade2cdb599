/*
 * Checks who owns what in the basic VARIANT calls: what VariantInit, VariantClear, VariantCopy and
 * VariantCopyInd release, duplicate or merely point at. Bare VARIANTs are used where a test clears
 * by hand or holds a by-reference pointer, while CComVariant frees its content at the end of the
 * scope. Ownership shows in the reference count of a Counted object, and for text and arrays in
 * whether the pointers differ. By-reference variants do not own their target, so the targets live
 * in locals of the test.
 */
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include "TestObjects.h"
#include "platform/com/SafeArray.h"

namespace {
// Adds nothing to its base, as only the reference count matters. The CComPtr holds one reference,
// so a variant that shares the object brings the count to 2.
class Counted : public ComObject<IUnknown> {};
}  // namespace

// VariantInit is meant for uninitialised memory, so it resets the tag without releasing anything.
TEST(Variant, InitGivesEmpty)
{
    VARIANT v;
    v.vt = VT_I4;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearReleasesTextArrayAndInterface)
{
    CComPtr<Counted> object = MakeComObject<Counted>();
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"owned");
    EXPECT_EQ(VariantClear(&text), S_OK);
    EXPECT_EQ(text.vt, VT_EMPTY);

    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_BSTR;
    array.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    const LONG index = 1;
    // The array stores its own copy of the string, so the temporary may die at the end of this
    // statement. Clearing the variant then has to free that copy along with the array.
    SafeArrayPutElement(array.parray, &index, CComBSTR(L"element").m_str);
    EXPECT_EQ(VariantClear(&array), S_OK);

    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = object;
    // punkVal was set as a raw pointer, so the reference that VariantClear gives back is added by
    // hand. Without it the clear would take the one that the CComPtr holds.
    object->AddRef();
    EXPECT_EQ(object->ReferenceCount(), 2u);
    EXPECT_EQ(VariantClear(&unknown), S_OK);
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(Variant, ClearLeavesReferencesAlone)
{
    LONG target = 7;
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &target;
    // Clearing a reference only drops the pointer; the variable behind it keeps its value.
    EXPECT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(reference.vt, VT_EMPTY);
    EXPECT_EQ(target, 7);
}

// While an array is locked, its data may be in use, so the clear must fail and leave both tag and
// array intact. After the unlock, the same variant clears normally.
TEST(Variant, ClearOfLockedArrayFailsAndKeepsIt)
{
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_I4;
    array.parray = SafeArrayCreateVector(VT_I4, 0, 1);
    SafeArrayLock(array.parray);
    EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(array.vt, VT_ARRAY | VT_I4);
    SafeArrayUnlock(array.parray);
    EXPECT_EQ(VariantClear(&array), S_OK);
}

TEST(Variant, BadTypesAreRefused)
{
    // Refused tags include VT_VARIANT on its own, which is valid only by reference or as an array
    // element, a reference to VT_EMPTY and an array of VT_NULL.
    for (VARTYPE vt : {VARTYPE(15), VARTYPE(VT_VARIANT), VARTYPE(VT_BYREF | VT_EMPTY), VARTYPE(VT_ARRAY | VT_NULL),
                       VARTYPE(0x1000 | VT_I4), VARTYPE(99)}) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
        CComVariant copy;
        EXPECT_EQ(VariantCopy(&copy, &v), DISP_E_BADVARTYPE) << vt;
    }
}

TEST(Variant, CopyDuplicatesTextKeepingEmbeddedNuls)
{
    // The length is given explicitly because a plain literal would end at the first NUL. The copy
    // has to go by the stored length of 3; counting up to the NUL would give 1.
    CComVariant source(std::wstring_view(L"a\0b", 3));
    CComVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
    EXPECT_TRUE(copy == source);
}

// A null BSTR is a valid empty text. The copy keeps the null pointer and does not allocate an
// empty string in its place.
TEST(Variant, CopyOfNullTextStaysNull)
{
    CComVariant source(static_cast<const OLECHAR*>(nullptr));
    EXPECT_EQ(source.vt, VT_BSTR);
    CComVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_EQ(copy.bstrVal, nullptr);
}

TEST(Variant, CopyClearsTheDestinationFirst)
{
    CComPtr<Counted> object = MakeComObject<Counted>();
    // The variant adds a second reference, which the copy has to release before 42 takes the place
    // of the pointer.
    CComVariant dest(static_cast<IUnknown*>(object.p));
    EXPECT_EQ(object->ReferenceCount(), 2u);
    CComVariant source(42);
    ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
    EXPECT_EQ(object->ReferenceCount(), 1u);
    EXPECT_EQ(dest.vt, VT_I4);
    EXPECT_EQ(dest.lVal, 42);
}

TEST(Variant, CopyOfArrayIsDeep)
{
    CComVariant source;
    source.vt = VT_ARRAY | VT_BSTR;
    source.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    const LONG index = 0;
    SafeArrayPutElement(source.parray, &index, CComBSTR(L"x").m_str);
    CComVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
    // Separate arrays let each variant destroy its own. The element read back below shows that the
    // content was copied too.
    EXPECT_NE(copy.parray, source.parray);
    CComBSTR element;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &element), S_OK);
    EXPECT_EQ(element, L"x");
}

// VariantCopy duplicates only the pointer, so the copy still refers to the local string.
// VariantCopyInd follows it and allocates a new string, which stays valid after the local one is
// freed.
TEST(Variant, CopyOfReferenceCopiesThePointerAndCopyIndTheValue)
{
    BSTR text = SysAllocString(L"target");
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &text;
    CComVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &reference), S_OK);
    EXPECT_EQ(copy.vt, VT_BYREF | VT_BSTR);
    EXPECT_EQ(copy.pbstrVal, &text);
    CComVariant value;
    ASSERT_EQ(VariantCopyInd(&value, &reference), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_NE(value.bstrVal, text);
    EXPECT_TRUE(value == CComVariant(L"target"));
    SysFreeString(text);
}

TEST(Variant, CopyIndReadsEveryReferenceType)
{
    LONG number = -5;
    double real = 2.5;
    DECIMAL decimal{};
    decimal.Lo64 = 12345;
    decimal.scale = 2;
    CComVariant inner(L"inner");
    struct Case {
        VARTYPE vt;
        void* target;
        VARTYPE expected;
    };
    // The last row is followed twice: the expected tag is that of the inner variant, VT_BSTR, and
    // not VT_VARIANT.
    const Case cases[] = {{VT_BYREF | VT_I4, &number, VT_I4},
                          {VT_BYREF | VT_R8, &real, VT_R8},
                          {VT_BYREF | VT_DECIMAL, &decimal, VT_DECIMAL},
                          {VT_BYREF | VT_VARIANT, static_cast<VARIANT*>(&inner), VT_BSTR}};
    for (const Case& c : cases) {
        VARIANT reference;
        VariantInit(&reference);
        reference.vt = c.vt;
        reference.byref = c.target;
        CComVariant value;
        ASSERT_EQ(VariantCopyInd(&value, &reference), S_OK) << c.vt;
        EXPECT_EQ(value.vt, c.expected);
    }
    // The loop compares tags only; this part checks that both the digits and the scale of the
    // DECIMAL arrive, 12345 with scale 2 being 123.45.
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_DECIMAL;
    reference.pdecVal = &decimal;
    CComVariant value;
    VariantCopyInd(&value, &reference);
    EXPECT_EQ(value.decVal.Lo64, 12345u);
    EXPECT_EQ(value.decVal.scale, 2);
}

// plVal and lVal share the same memory, so the 9 has to be read through the pointer before it is
// stored over it.
TEST(Variant, CopyIndInPlaceReplacesTheReference)
{
    LONG number = 9;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_I4;
    v.plVal = &number;
    ASSERT_EQ(VariantCopyInd(&v, &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 9);
}
