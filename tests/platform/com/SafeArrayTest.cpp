/*
 * Exercises arrays that carry their own bounds, element type and lock count, from creation through
 * element access, resizing and copying to destruction. Most tests hold the array in an owning
 * pointer that destroys it at scope end. Elements go in and out through index lists, and tests
 * look at the raw memory where layout or copying matters. Reference counts on a small COM object
 * show when interface elements are taken and released. A locked array refuses destruction and
 * resizing, so each data access must be paired with its release.
 */
#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestObjects.h"

namespace {
// The result of the destroy call is dropped. A locked array refuses to be destroyed, so locks must
// be released before the owning pointer goes out of scope.
struct ArrayDeleter {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// Each bound is written as element count, then lower bound, so {3, -1} covers -1 to 1. The pointer
// is null when creation fails.
ArrayPtr Create(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds)
{
    return ArrayPtr(SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data()));
}

// A counted object that only answers IUnknown.
class Counted : public ComObject<IUnknown> {};
}  // namespace

TEST(SafeArray, BoundsOfEveryDimensionAreNumberedFromOne)
{
    ArrayPtr array = Create(VT_I4, {{2, 1}, {3, -1}, {4, 10}});
    ASSERT_TRUE(array);
    EXPECT_EQ(SafeArrayGetDim(array.get()), 3u);
    struct Case {
        UINT dim;
        LONG lower;
        LONG upper;
    };
    // The upper bound is lower + count - 1; for {4, 10} that is 13.
    for (const Case& c : {Case{1, 1, 2}, Case{2, -1, 1}, Case{3, 10, 13}}) {
        LONG lower = 0;
        LONG upper = 0;
        EXPECT_EQ(SafeArrayGetLBound(array.get(), c.dim, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(array.get(), c.dim, &upper), S_OK);
        EXPECT_EQ(lower, c.lower) << "dimension " << c.dim;
        EXPECT_EQ(upper, c.upper) << "dimension " << c.dim;
    }
    LONG bound = 0;
    // Valid dimension numbers here are 1 to 3, so 0 and 4 are the nearest wrong ones.
    EXPECT_EQ(SafeArrayGetLBound(array.get(), 0, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 4, &bound), DISP_E_BADINDEX);
}

TEST(SafeArray, BoundsAreStoredLastDimensionFirst)
{
    ArrayPtr array = Create(VT_UI1, {{2, 1}, {5, 7}});
    ASSERT_TRUE(array);
    // The descriptor holds the bounds in reverse of the order given at creation. Code that reads
    // the field directly must turn the dimension number around, unlike callers of the bound
    // functions.
    EXPECT_EQ(array->rgsabound[0].cElements, 5u);
    EXPECT_EQ(array->rgsabound[0].lLbound, 7);
    EXPECT_EQ(array->rgsabound[1].cElements, 2u);
    EXPECT_EQ(array->rgsabound[1].lLbound, 1);
}

TEST(SafeArray, FirstDimensionVariesFastestInMemory)
{
    ArrayPtr array = Create(VT_I2, {{2, 0}, {3, 0}});
    for (LONG j = 0; j < 3; ++j) {
        for (LONG i = 0; i < 2; ++i) {
            const LONG indices[] = {i, j};
            // The value encodes its own indices, so the memory order can be read off below. With
            // two elements in the first dimension, element (i, j) sits at offset i + 2 * j: (1, 2)
            // is at offset 5 and holds 21.
            const SHORT value = static_cast<SHORT>(10 * j + i);
            ASSERT_EQ(SafeArrayPutElement(array.get(), indices, &value), S_OK);
        }
    }
    SHORT* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ((std::vector<SHORT>(data, data + 6)), (std::vector<SHORT>{0, 1, 10, 11, 20, 21}));
    // Without this release the array would still be locked when its owner tries to destroy it.
    EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
}

TEST(SafeArray, IndicesOutsideTheBoundsAreRefused)
{
    ArrayPtr array = Create(VT_R8, {{2, 1}, {3, -1}});
    const double value = 1.5;
    // The valid ranges are 1 to 2 and -1 to 1. Each pair has exactly one index a single step
    // outside, so all four limits are tested separately.
    for (const std::vector<LONG>& indices : std::vector<std::vector<LONG>>{{0, 0}, {3, 0}, {1, -2}, {1, 2}}) {
        double read = 0;
        EXPECT_EQ(SafeArrayPutElement(array.get(), indices.data(), &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(array.get(), indices.data(), &read), DISP_E_BADINDEX);
        void* element = nullptr;
        EXPECT_EQ(SafeArrayPtrOfIndex(array.get(), indices.data(), &element), DISP_E_BADINDEX);
    }
    const LONG inside[] = {2, 1};
    double read = 0;
    EXPECT_EQ(SafeArrayPutElement(array.get(), inside, &value), S_OK);
    EXPECT_EQ(SafeArrayGetElement(array.get(), inside, &read), S_OK);
    EXPECT_EQ(read, 1.5);
}

TEST(SafeArray, FetchFromAnEmptyDimensionFails)
{
    // A dimension may have no elements. Creation still succeeds, and the upper bound becomes 0 + 0
    // - 1 = -1, one below the lower bound.
    ArrayPtr array = Create(VT_I4, {{3, 0}, {0, 0}});
    ASSERT_TRUE(array);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    const LONG indices[] = {0, 0};
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(array.get(), indices, &value), DISP_E_BADINDEX);

    ArrayPtr vector(SafeArrayCreateVector(VT_VARIANT, 0, 0));
    ASSERT_TRUE(vector);
    CComVariant element;
    const LONG first = 0;
    EXPECT_EQ(SafeArrayGetElement(vector.get(), &first, &element), DISP_E_BADINDEX);
}

TEST(SafeArray, TextElementsAreDeepCopiedBothWays)
{
    ArrayPtr array(SafeArrayCreateVector(VT_BSTR, 5, 2));
    // The length is passed explicitly because the text contains a null character; all seven
    // characters must survive the copies.
    CComBSTR text(7, L"one\0two");
    const LONG index = 6;
    // Writing takes the string pointer itself, while reading below takes the address of a pointer.
    // The same holds for interface elements.
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, text.m_str), S_OK);
    // Changing the source after the write shows that the array holds its own copy.
    text = L"changed";
    BSTR read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &read), S_OK);
    CComBSTR owned;
    // The caller owns the text it read, so it is attached here to be freed with the wrapper.
    owned.Attach(read);
    EXPECT_EQ(owned.Length(), 7u);
    EXPECT_EQ(owned.View(), std::wstring_view(L"one\0two", 7));
    BSTR* slot = nullptr;
    ASSERT_EQ(SafeArrayPtrOfIndex(array.get(), &index, reinterpret_cast<void**>(&slot)), S_OK);
    EXPECT_NE(*slot, read);
    // Replacing an element frees the old text (the leak check of the sanitizer build watches this).
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, CComBSTR(L"x").m_str), S_OK);
    const LONG empty = 5;
    // The junk start value proves that reading an element never set writes a null pointer; it must
    // not be freed.
    BSTR none = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(SafeArrayGetElement(array.get(), &empty, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST(SafeArray, VariantElementsAreDeepCopiedAndInterfacesCounted)
{
    CComPtr<Counted> object = MakeComObject<Counted>();
    ArrayPtr array(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    const LONG zero = 0;
    const LONG one = 1;
    CComVariant text(L"value");
    CComVariant unknown(static_cast<IUnknown*>(object.p));
    // One reference belongs to the smart pointer and one to the variant. Storing the variant adds
    // a third and reading it back a fourth.
    EXPECT_EQ(object->ReferenceCount(), 2u);
    ASSERT_EQ(SafeArrayPutElement(array.get(), &zero, &text), S_OK);
    ASSERT_EQ(SafeArrayPutElement(array.get(), &one, &unknown), S_OK);
    EXPECT_EQ(object->ReferenceCount(), 3u);
    CComVariant read;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &zero, &read), S_OK);
    EXPECT_EQ(read.vt, VT_BSTR);
    // Different pointers with equal content show that the text was duplicated, not shared.
    EXPECT_NE(read.bstrVal, text.bstrVal);
    EXPECT_TRUE(read == text);
    CComVariant readObject;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &one, &readObject), S_OK);
    EXPECT_EQ(object->ReferenceCount(), 4u);
    readObject.Clear();
    array.reset();
    // Clearing the variant that was read and destroying the array gave back one reference each,
    // leaving the two from the start.
    EXPECT_EQ(object->ReferenceCount(), 2u);
}

TEST(SafeArray, InterfaceElementsAreAddRefedAndReleased)
{
    CComPtr<Counted> object = MakeComObject<Counted>();
    ArrayPtr array(SafeArrayCreateVector(VT_UNKNOWN, 0, 1));
    const LONG zero = 0;
    ASSERT_EQ(SafeArrayPutElement(array.get(), &zero, static_cast<IUnknown*>(object.p)), S_OK);
    EXPECT_EQ(object->ReferenceCount(), 2u);
    IUnknown* read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &zero, &read), S_OK);
    EXPECT_EQ(read, static_cast<IUnknown*>(object.p));
    EXPECT_EQ(object->ReferenceCount(), 3u);
    read->Release();
    // Storing null releases the interface held before. The count goes from 1 to 2 on storing, 3 on
    // reading, 2 after the caller's release and back to 1 here.
    ASSERT_EQ(SafeArrayPutElement(array.get(), &zero, nullptr), S_OK);
    EXPECT_EQ(object->ReferenceCount(), 1u);
}

TEST(SafeArray, LockedArrayCannotBeDestroyedOrResized)
{
    // A raw pointer is used because the test checks the result of destruction itself, including
    // the refused attempt.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(data, array->pvData);
    EXPECT_EQ(array->cLocks, 1u);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    const SAFEARRAYBOUND bound{5, 0};
    EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // The lock count is already zero, so a second release is an error and the array stays
    // destroyable.
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, RedimChangesTheLastDimensionAndKeepsElements)
{
    // Only the last dimension can be resized, and it varies slowest in memory, so kept elements
    // retain their offsets. With two elements per step, (1, 1) stays at offset 1 through both
    // resizes, while (1, 2) at offset 3 falls away once one step remains.
    ArrayPtr array = Create(VT_BSTR, {{2, 0}, {2, 1}});
    const LONG first[] = {1, 1};
    const LONG last[] = {1, 2};
    ASSERT_EQ(SafeArrayPutElement(array.get(), first, CComBSTR(L"kept").m_str), S_OK);
    ASSERT_EQ(SafeArrayPutElement(array.get(), last, CComBSTR(L"dropped").m_str), S_OK);
    const SAFEARRAYBOUND grown{4, 1};
    ASSERT_EQ(SafeArrayRedim(array.get(), &grown), S_OK);
    LONG upper = 0;
    SafeArrayGetUBound(array.get(), 2, &upper);
    EXPECT_EQ(upper, 4);
    const LONG added[] = {0, 4};
    BSTR text = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array.get(), added, &text), S_OK);
    // Elements added by growing start out empty.
    EXPECT_EQ(text, nullptr);
    const SAFEARRAYBOUND shrunk{1, 1};
    ASSERT_EQ(SafeArrayRedim(array.get(), &shrunk), S_OK);
    CComBSTR kept;
    ASSERT_EQ(SafeArrayGetElement(array.get(), first, &kept), S_OK);
    EXPECT_EQ(kept, L"kept");
    EXPECT_EQ(SafeArrayGetElement(array.get(), last, &text), DISP_E_BADINDEX);
}

TEST(SafeArray, CopyIsDeepAndKeepsBoundsAndType)
{
    ArrayPtr array = Create(VT_VARIANT, {{2, 3}, {2, -4}});
    // The ranges are 3 to 4 and -4 to -3, so this is the last element; ignoring a lower bound
    // would miss it.
    const LONG indices[] = {4, -3};
    CComVariant text(L"deep");
    ASSERT_EQ(SafeArrayPutElement(array.get(), indices, &text), S_OK);
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(array.get(), &raw), S_OK);
    // The copy needs an owner of its own, which also lets the raw pointer be reused further down
    // without a leak.
    ArrayPtr copy(raw);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(copy.get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_VARIANT);
    EXPECT_EQ(SafeArrayGetDim(copy.get()), 2u);
    LONG lower = 0;
    SafeArrayGetLBound(copy.get(), 2, &lower);
    EXPECT_EQ(lower, -4);
    VARIANT* original = nullptr;
    VARIANT* copied = nullptr;
    SafeArrayPtrOfIndex(array.get(), indices, reinterpret_cast<void**>(&original));
    SafeArrayPtrOfIndex(copy.get(), indices, reinterpret_cast<void**>(&copied));
    EXPECT_NE(original->bstrVal, copied->bstrVal);
    EXPECT_TRUE(CComVariant(*copied) == text);
    // Copying a null array succeeds and yields null, overwriting the pointer left from the copy
    // above.
    EXPECT_EQ(SafeArrayCopy(nullptr, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
}

TEST(SafeArray, ElementSizesAndTypesFollowThePlatform)
{
    struct Case {
        VARTYPE vt;
        UINT size;
    };
    const Case cases[] = {{VT_I1, 1},  {VT_UI1, 1},     {VT_I2, 2},   {VT_UI2, 2},       {VT_BOOL, 2},
                          {VT_I4, 4},  {VT_UI4, 4},     {VT_INT, 4},  {VT_UINT, 4},      {VT_R4, 4},
                          {VT_ERROR, 4}, {VT_I8, 8},    {VT_UI8, 8},  {VT_R8, 8},        {VT_CY, 8},
                          {VT_DATE, 8}, {VT_DECIMAL, 16}, {VT_VARIANT, sizeof(VARIANT)},
                          {VT_BSTR, sizeof(BSTR)}, {VT_UNKNOWN, sizeof(void*)}, {VT_DISPATCH, sizeof(void*)}};
    // A single element is enough, since size and type belong to the whole array.
    for (const Case& c : cases) {
        ArrayPtr array(SafeArrayCreateVector(c.vt, 0, 1));
        ASSERT_TRUE(array) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(array.get()), c.size) << c.vt;
        VARTYPE vt = VT_EMPTY;
        SafeArrayGetVartype(array.get(), &vt);
        EXPECT_EQ(vt, c.vt);
    }
    // Types that carry no value cannot be element types, and an array needs at least one
    // dimension. Creation reports both by returning null.
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    const SAFEARRAYBOUND bound{1, 0};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
}

TEST(SafeArray, DestroyReleasesEveryKindOfElement)
{
    CComPtr<Counted> object = MakeComObject<Counted>();
    {
        ArrayPtr texts(SafeArrayCreateVector(VT_BSTR, 0, 3));
        ArrayPtr variants(SafeArrayCreateVector(VT_VARIANT, 0, 3));
        ArrayPtr unknowns(SafeArrayCreateVector(VT_UNKNOWN, 0, 3));
        for (LONG i = 0; i < 3; ++i) {
            SafeArrayPutElement(texts.get(), &i, CComBSTR(L"text").m_str);
            // The variant holds a whole array, so destroying the outer array has to clear nested
            // arrays and their texts as well.
            CComVariant nested(texts.get());
            SafeArrayPutElement(variants.get(), &i, &nested);
            SafeArrayPutElement(unknowns.get(), &i, static_cast<IUnknown*>(object.p));
        }
        // One reference from the smart pointer plus three array elements. Leaving the block
        // destroys the arrays and returns the count to 1; the texts have no count, so their
        // release does not show in these checks.
        EXPECT_EQ(object->ReferenceCount(), 4u);
    }
    EXPECT_EQ(object->ReferenceCount(), 1u);
}
