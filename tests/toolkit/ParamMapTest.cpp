// The Parameter Map: entries, the fixed table, lookups and the status-mask rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FDT_Toolkit/include/SParamEntry.h"
#include "TestToolkitControl.h"
#include "platform/atl/Window.h"
#include "platform/win/WindowResources.h"

namespace {

// A nonzero nameResourceId makes the entry own a copy of its name, while 0 keeps the caller's
// pointer, which must then outlive the entry. A null name makes an entry that ends a lookup.
SParamEntry NamedEntry(ULONG id, const wchar_t* name, INT nameResourceId = 0)
{
    return SParamEntry(id, name, nameResourceId, 0, L"%s", VQFDT_PS_NEW_ENTRY, VQFDT_PC_NEW_ENTRY, nullptr,
                       nullptr, 0, VQFDT_PS_MASK_ALL, 0, 0);
}

// Arrays of entries rely on these defaults: a slot left unfilled has no name and so closes the
// table.
TEST(ParamEntryTest, DefaultEntryIsATerminator)
{
    const SParamEntry entry;
    EXPECT_EQ(entry.ulParamId, 0xFFFFFFFFu);
    EXPECT_EQ(entry.pszName, nullptr);
    EXPECT_EQ(entry.ulStatus, 0x71u);
    EXPECT_EQ(entry.ulClass, 0x80000000u);
    EXPECT_EQ(entry.ulStatusMask, 0xFFFFFFFFu);
    EXPECT_EQ(entry.nControlId, 0);
    EXPECT_EQ(entry.ulCycleTime, 0u);
    EXPECT_EQ(entry.usEnumKind, 0);
    EXPECT_EQ(entry.varEnumList.vt, VT_EMPTY);
    EXPECT_FALSE(entry.OwnsName());
}

TEST(ParamEntryTest, FixedTableHoldsTheSixIdentificationEntries)
{
    struct Row {
        ULONG id;
        const wchar_t* name;
        INT controlId;
    };
    const Row expected[] = {{1, L"DeviceType", 0},      {990, L"DeviceType", 3014}, {991, L"Description", 3014},
                            {996, L"Tag", 3014},        {980, L"DevicePicture", 0}, {981, L"Manufacturer", 0}};
    ULONG count = 0;
    // With false the caller gets the shared table itself and must neither change nor free it.
    SParamEntry* table = GetDefaultParameterMap(&count, false);
    ASSERT_EQ(count, 6u);
    for (ULONG i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].ulParamId, expected[i].id);
        EXPECT_STREQ(table[i].pszName, expected[i].name);
        EXPECT_EQ(table[i].nControlId, expected[i].controlId);
        EXPECT_STREQ(table[i].pszFormat, L"%s");
        EXPECT_EQ(table[i].ulStatus, 0x71u);
        EXPECT_EQ(table[i].ulClass, 0x80000000u);
        EXPECT_EQ(table[i].ulStatusMask, 0xFFFFFFFFu);
        EXPECT_FALSE(table[i].OwnsName());
    }
    // The count leaves out the terminator, so index 6 can still be read although count is 6.
    EXPECT_EQ(table[6].ulParamId, 0xFFFFFFFFu);
    EXPECT_EQ(table[6].pszName, nullptr);
    // Not a copy: the same table every time.
    EXPECT_EQ(GetDefaultParameterMap(nullptr, false), table);
}

TEST(ParamEntryTest, CopiedTableHasSevenEntriesOfItsOwn)
{
    ULONG count = 0;
    // Held by a unique_ptr so that a failed ASSERT, which returns from the test at once, still
    // frees the array.
    std::unique_ptr<SParamEntry[]> copy(GetDefaultParameterMap(&count, true));
    ASSERT_EQ(count, 6u);
    EXPECT_NE(copy.get(), GetDefaultParameterMap(nullptr, false));
    EXPECT_EQ(copy[3].ulParamId, 996u);
    EXPECT_EQ(copy[6].pszName, nullptr);
    // The pointer is released first, because DeleteArray frees the array and the unique_ptr would
    // otherwise free it a second time.
    SParamEntry::DeleteArray(copy.release());
}

TEST(ParamEntryTest, CopyOfAnOwnedNameIsTheTargetsOwn)
{
    auto source = std::make_unique<SParamEntry>(NamedEntry(42, L"Level", 1));
    ASSERT_TRUE(source->OwnsName());
    SParamEntry target;
    target = *source;
    EXPECT_STREQ(target.pszName, L"Level");
    EXPECT_NE(target.pszName, source->pszName);
    // With the source gone, a name that was merely shared would now point at freed memory.
    source.reset();
    EXPECT_STREQ(target.pszName, L"Level");

    // An owned empty name must be copied as an empty string. If it became null, the copy would end
    // the table at that entry.
    const SParamEntry emptyOwned = NamedEntry(43, L"", 1);
    const SParamEntry emptyCopy(emptyOwned);
    ASSERT_NE(emptyCopy.pszName, nullptr);
    EXPECT_NE(emptyCopy.pszName, emptyOwned.pszName);
    EXPECT_STREQ(emptyCopy.pszName, L"");
}

TEST(ParamEntryTest, CopyOfANameNotOwnedSharesIt)
{
    static const wchar_t kName[] = L"Shared";
    const SParamEntry source = NamedEntry(7, kName);
    const SParamEntry target(source);
    // Compares addresses, not text: without a resource id the copy points at the same characters.
    EXPECT_EQ(target.pszName, kName);
}

TEST(ParamEntryTest, NameResourceReplacesTheGivenNameOnlyWhenNotEmpty)
{
    // The texts are registered for the module that ATL loads resources from. Id 5007 is left out
    // on purpose of the cases: it stands for a resource that cannot be found.
    const HINSTANCE module = AtlGetResourceInstance();
    RegisterStringResource(module, 5005, L"FromResource");
    RegisterStringResource(module, 5006, L"");
    RegisterStringResource(module, 5008, std::wstring(300, L'n'));
    // The temporary entry lives until the end of the whole statement, so its owned name is still
    // valid while it is compared.
    EXPECT_STREQ(NamedEntry(1, L"Given", 5005).pszName, L"FromResource");
    EXPECT_STREQ(NamedEntry(1, L"Given", 5006).pszName, L"Given");
    EXPECT_STREQ(NamedEntry(1, L"Given", 5007).pszName, L"Given");
    EXPECT_STREQ(NamedEntry(1, L"Given", 0).pszName, L"Given");
    // A resource text is cut at 255 characters, so the 300 registered here come back as 255.
    EXPECT_EQ(std::wstring(NamedEntry(1, L"Given", 5008).pszName), std::wstring(255, L'n'));
}

TEST(ParamEntryTest, StatusUpdateKeepsTheBitsOutsideTheMask)
{
    struct Case {
        ULONG old;
        ULONG mask;
        ULONG update;
        ULONG expected;
    };
    // Each expected value is (old & ~mask) | (update & mask). For old 0x10000071, mask ~0x10000000
    // and update 0x04, the old part keeps 0x10000000 and the update adds 0x04, giving 0x10000004.
    // A protected bit that was clear stays clear too: update 0x1F over old 0 gives 0x1E.
    const Case cases[] = {
        {0x71, 0xFFFFFFFF, 0x05, 0x05},
        {0x71, 0x0, 0x05, 0x71},
        {0x10000071, ~0x10000000u, 0x04, 0x10000004},
        {0x401, ~0x400u, 0x0, 0x400},
        {0x0, ~0x1u, 0x1F, 0x1E},
        {0x1, ~0x1u, 0x0, 0x1},
    };
    for (const Case& c : cases) {
        SParamEntry entry;
        entry.ulStatus = c.old;
        entry.ulStatusMask = c.mask;
        EXPECT_EQ(entry.MaskedStatus(c.update), c.expected) << std::hex << c.old << " " << c.mask << " " << c.update;
    }
}

// GoogleTest builds a new fixture for each test, so a table set by one test does not reach the
// next. Until SetParamMap is called, the control answers from the fixed table.
class ParamIndexTest : public ::testing::Test {
protected:
    CComPtr<CTestToolkitControl> m_control = CTestToolkitControl::Create();
};

TEST_F(ParamIndexTest, FixedTableLookups)
{
    struct Case {
        ULONG id;
        LONG index;
    };
    // 0xFFFFFFFF is the id of the terminator. It must give -1 and not index 6, since the search
    // ends before comparing that entry.
    const Case cases[] = {{996, 3}, {1, 0}, {990, 1}, {981, 5}, {12345, -1}, {0xFFFFFFFF, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(m_control->GetParamIndex(c.id), c.index) << c.id;
}

TEST_F(ParamIndexTest, FirstOfTwoEntriesWithTheSameIdAnswers)
{
    // Four slots for three entries: the last one keeps its defaults and closes the table.
    auto table = std::make_unique<SParamEntry[]>(4);
    table[0] = NamedEntry(10, L"A");
    table[1] = NamedEntry(20, L"B");
    table[2] = NamedEntry(20, L"C");
    m_control->SetParamMap(std::move(table), 3);
    EXPECT_EQ(m_control->GetParamIndex(20), 1);
}

TEST_F(ParamIndexTest, AnEmptyNameDoesNotEndTheTableButNoNameDoes)
{
    auto table = std::make_unique<SParamEntry[]>(5);
    table[0] = NamedEntry(10, L"A");
    table[1] = NamedEntry(11, L"");
    table[2] = NamedEntry(12, L"C");
    table[3] = NamedEntry(13, nullptr);
    table[4] = NamedEntry(14, L"E");
    // The count of 5 does not carry the search past the null name at index 3, so id 14 at index 4
    // is not found, whereas the empty name at index 1 is passed over.
    m_control->SetParamMap(std::move(table), 5);
    EXPECT_EQ(m_control->GetParamIndex(12), 2);
    EXPECT_EQ(m_control->GetParamIndex(14), -1);
}

TEST_F(ParamIndexTest, NoTableAnswersMinusOne)
{
    // Taking the table away must leave lookups working, with the same answer as for an unknown id.
    m_control->SetParamMap(nullptr, 0);
    EXPECT_EQ(m_control->GetParamIndex(996), -1);
}

}  // namespace
