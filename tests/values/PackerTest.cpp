// Records packed into VARIANT arrays and back, alone, in lists and as pairs.
#include <gtest/gtest.h>

#include "FDT_Toolkit/values/ParamUpdateInfo.h"
#include "FDT_Toolkit/values/ProgressEvent.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "ValueTestSupport.h"

namespace {

// A record whose packing fails after its first field.
struct BrokenRecord final : public CvqVAPacker {
    // The first field goes through before the method reports failure, so a half-finished result
    // exists that must not reach the caller.
    bool SerializeMembers() override
    {
        ULONG first = 1;
        if (!Serialize(first))
            return false;
        return m_bUnpackable;
    }
    // This is the method's return value: true would let packing succeed. The tests leave it false.
    bool m_bUnpackable = false;
};

TEST(SParamUpdateInfo, PacksTwoUnsignedNumbersAndReadsThemBack)
{
    SParamUpdateInfo info(1042, 5000);
    CComVariant packed;
    ASSERT_TRUE(info.ToVariant(&packed));
    ASSERT_EQ(packed.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(ElementCount(packed), 2u);
    // Elements follow the order of the fields, parameter first and cycle time second. Both must be
    // VT_UI4, as reading back accepts no other number type.
    const CComVariant id = VariantAt(packed, {0});
    const CComVariant cycle = VariantAt(packed, {1});
    EXPECT_EQ(id.vt, VT_UI4);
    EXPECT_EQ(id.ulVal, 1042u);
    EXPECT_EQ(cycle.vt, VT_UI4);
    EXPECT_EQ(cycle.ulVal, 5000u);

    SParamUpdateInfo back;
    ASSERT_TRUE(back.FromVariant(packed));
    EXPECT_EQ(back.m_nParamId, 1042u);
    EXPECT_EQ(back.m_nCycleTime, 5000u);
}

TEST(SParamUpdateInfo, RefusesWhatIsNotItsPackedForm)
{
    CComVariant twoDimensions = ArrayWithBounds(VT_VARIANT, {{2, 0}, {2, 0}});
    CComVariant missing;
    missing.vt = VT_ARRAY | VT_VARIANT;
    CComVariant mislabelled = VectorOf<ULONG>(VT_UI4, {1042, 5000});
    mislabelled.vt = VT_ARRAY | VT_VARIANT;
    // Types are compared, not converted: 1042 as VT_I4 is refused although the number would fit.
    // The rest are too short, are no array of variants, or have no array or one dimension too
    // many.
    const struct {
        const char* name;
        CComVariant packed;
    } cases[] = {
        {"first element I4", VariantVector({CComVariant(1042), CComVariant(ULONG{5000})})},
        {"second element text", VariantVector({CComVariant(ULONG{1042}), CComVariant(L"5000")})},
        {"one element", VariantVector({CComVariant(ULONG{1042})})},
        {"no elements", VariantVector({})},
        {"array of numbers", VectorOf<ULONG>(VT_UI4, {1042, 5000})},
        {"a number", CComVariant(ULONG{1042})},
        {"empty", CComVariant()},
        {"missing array", missing},
        {"two dimensions", twoDimensions},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps fields read in an earlier case out of the next one.
        SParamUpdateInfo info;
        EXPECT_FALSE(info.FromVariant(c.packed)) << c.name;
    }
    SParamUpdateInfo info;
    // Too few elements are refused, but surplus ones are not: the two fields are read and the
    // third element is left alone.
    ASSERT_TRUE(info.FromVariant(
        VariantVector({CComVariant(ULONG{7}), CComVariant(ULONG{100}), CComVariant(L"extra is ignored")})));
    EXPECT_EQ(info.m_nParamId, 7u);
    EXPECT_EQ(info.m_nCycleTime, 100u);
}

TEST(SProgressEvent, PacksTextSignedValueAndFlag)
{
    SProgressEvent progress(L"Writing", -1, true);
    CComVariant packed;
    ASSERT_TRUE(progress.ToVariant(&packed));
    ASSERT_EQ(ElementCount(packed), 3u);
    const CComVariant text = VariantAt(packed, {0});
    const CComVariant value = VariantAt(packed, {1});
    const CComVariant flag = VariantAt(packed, {2});
    EXPECT_EQ(TextOf(text), L"Writing");
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, -1);
    EXPECT_EQ(flag.vt, VT_BOOL);
    // VARIANT_TRUE is -1, so storing a C++ true as 1 would fail here.
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);

    SProgressEvent back;
    ASSERT_TRUE(back.FromVariant(packed));
    EXPECT_EQ(back.m_bstrText.Str(), L"Writing");
    EXPECT_EQ(back.m_nValue, -1);
    EXPECT_TRUE(back.m_bFlag);
}

TEST(SProgressEvent, AnyNonZeroBoolIsTrueAndTypesMustMatch)
{
    CComVariant one(true);
    // The value 1 is neither VARIANT_TRUE nor VARIANT_FALSE. A reader that compared with
    // VARIANT_TRUE would take it for false.
    one.boolVal = 1;
    SProgressEvent progress(L"old", 5, false);
    ASSERT_TRUE(progress.FromVariant(VariantVector({CComVariant(L"Reading"), CComVariant(3), one})));
    EXPECT_EQ(progress.m_bstrText.Str(), L"Reading");
    EXPECT_EQ(progress.m_nValue, 3);
    EXPECT_TRUE(progress.m_bFlag);

    // Each of these three calls has one field of a wrong type: the flag as VT_I4, then the value
    // as VT_UI4, then the text as a number.
    EXPECT_FALSE(progress.FromVariant(VariantVector({CComVariant(L"x"), CComVariant(3), CComVariant(1)})));
    EXPECT_FALSE(progress.FromVariant(VariantVector({CComVariant(L"x"), CComVariant(ULONG{3}), CComVariant(true)})));
    EXPECT_FALSE(progress.FromVariant(VariantVector({CComVariant(7), CComVariant(3), CComVariant(true)})));
}

TEST(CvqVAPacker, FailedPackingLeavesTheOutVariant)
{
    BrokenRecord broken;
    CComVariant out(L"kept");
    // One field has been packed when the failure comes. The destination must keep its old content
    // until the whole record is packed.
    EXPECT_FALSE(broken.ToVariant(&out));
    EXPECT_EQ(TextOf(out), L"kept");
    EXPECT_FALSE(broken.ToVariant(nullptr));
}

TEST(PackVector, ListsRoundTrip)
{
    // The last id is the largest ULONG. It would come back wrong if the numbers were limited to
    // the signed range on the way.
    const std::vector<SParamUpdateInfo> records = {{1042, 5000}, {7, 250}, {0xFFFFFFFF, 0}};
    CComVariant packed;
    ASSERT_EQ(PackVector(records, &packed), S_OK);
    ASSERT_EQ(packed.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(ElementCount(packed), 3u);
    // The list is nested: the outer array has one element per record, and each element is itself
    // an array of that record's fields.
    EXPECT_EQ(VariantAt(packed, {1}).vt, VT_ARRAY | VT_VARIANT);

    std::vector<SParamUpdateInfo> back;
    ASSERT_EQ(UnpackVector(back, packed), S_OK);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].m_nParamId, records[i].m_nParamId);
        EXPECT_EQ(back[i].m_nCycleTime, records[i].m_nCycleTime);
    }

    std::vector<SProgressEvent> events = {{L"Start", 0, false}, {L"End", 100, true}};
    // The variant still holds the three records from above. Packing replaces them, which the size
    // of 2 below confirms.
    ASSERT_EQ(PackVector(events, &packed), S_OK);
    std::vector<SProgressEvent> eventsBack;
    ASSERT_EQ(UnpackVector(eventsBack, packed), S_OK);
    ASSERT_EQ(eventsBack.size(), 2u);
    EXPECT_EQ(eventsBack[1].m_bstrText.Str(), L"End");
    EXPECT_EQ(eventsBack[1].m_nValue, 100);
}

TEST(PackVector, EmptyListsAndFailures)
{
    CComVariant packed;
    ASSERT_EQ(PackVector(std::vector<SParamUpdateInfo>{}, &packed), S_OK);
    // An empty list is packed as an array of no elements, not as an empty variant. The unpacker
    // accepts both forms.
    EXPECT_EQ(packed.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(ElementCount(packed), 0u);
    EXPECT_EQ(PackVector(std::vector<SParamUpdateInfo>{{1, 2}}, nullptr), E_POINTER);

    CComVariant kept(L"kept");
    // One record that cannot be packed fails the whole list, and the destination is left as it
    // was.
    EXPECT_EQ(PackVector(std::vector<BrokenRecord>(2), &kept), E_FAIL);
    EXPECT_EQ(TextOf(kept), L"kept");
}

TEST(UnpackVector, EmptyListsAndRefusals)
{
    // The vector starts with a record, to show that unpacking an empty list removes what was there
    // instead of adding to it.
    std::vector<SParamUpdateInfo> records = {{1, 1}};
    EXPECT_EQ(UnpackVector(records, CComVariant()), S_OK);
    EXPECT_TRUE(records.empty());
    records = {{1, 1}};
    EXPECT_EQ(UnpackVector(records, VariantVector({})), S_OK);
    EXPECT_TRUE(records.empty());

    CComVariant missing;
    missing.vt = VT_ARRAY | VT_VARIANT;
    // The variant's type says variants, but the array holds two ULONGs, eight bytes in all.
    // Reading them as VARIANTs would run past the data, so the array's own element type has to be
    // checked as well.
    CComVariant mislabelled = VectorOf<ULONG>(VT_UI4, {1042, 5000});
    mislabelled.vt = VT_ARRAY | VT_VARIANT;
    // The two-dimensional case has a single element in dimension 1, so the number of dimensions
    // must be checked, not just the length of the first.
    const struct {
        const char* name;
        CComVariant packed;
    } refused[] = {
        {"array of numbers", VectorOf<ULONG>(VT_UI4, {1, 2})},
        {"a number", CComVariant(5)},
        {"missing array", missing},
        {"two dimensions", ArrayWithBounds(VT_VARIANT, {{1, 0}, {3, 0}})},
        {"numbers said to be variants", mislabelled},
    };
    for (const auto& c : refused)
        EXPECT_EQ(UnpackVector(records, c.packed), E_INVALIDARG) << c.name;
    SParamUpdateInfo record;
    // The single record needs the same check, as it can be unpacked without going through a list.
    EXPECT_FALSE(record.FromVariant(mislabelled));
}

TEST(UnpackVector, KeepsTheRecordsReadBeforeABadElement)
{
    SParamUpdateInfo good(5, 10);
    CComVariant first;
    ASSERT_TRUE(good.ToVariant(&first));
    // The bad element stands between two good ones. Reading must stop there: one record remains,
    // and the third element is never added.
    const CComVariant packed = VariantVector({first, CComVariant(L"not a record"), first});
    std::vector<SParamUpdateInfo> records;
    // A bad element gives E_FAIL, while a variant that is no list at all gives E_INVALIDARG. Only
    // the first case leaves records to use.
    EXPECT_EQ(UnpackVector(records, packed), E_FAIL);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_nParamId, 5u);
}

TEST(PackAddressedMsgDoc, CopiesBothValues)
{
    const CComVariant invokeId(L"{invoke-17}");
    const CComVariant item(3014);
    CComVariant pair(L"old");
    // The address becomes element 0 and the item element 1, each with its own type. The old text
    // in the destination is replaced.
    ASSERT_TRUE(PackAddressedMsgDoc(invokeId, item, &pair));
    ASSERT_EQ(pair.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(ElementCount(pair), 2u);
    const CComVariant address = VariantAt(pair, {0});
    EXPECT_EQ(TextOf(address), L"{invoke-17}");
    EXPECT_EQ(VariantAt(pair, {1}).lVal, 3014);
    EXPECT_EQ(VariantAt(pair, {1}).vt, VT_I4);
    EXPECT_FALSE(PackAddressedMsgDoc(invokeId, item, nullptr));

    // The pair holds copies of its own.
    CComVariant nested;
    ASSERT_TRUE(PackAddressedMsgDoc(CComVariant(1u), pair, &nested));
    // Destroys the array that was packed. If the outer pair had taken over the pointer instead of
    // a copy, the next line would read freed memory.
    pair.Clear();
    EXPECT_EQ(VariantAt(nested, {1}).vt, VT_ARRAY | VT_VARIANT);
}

}  // namespace
