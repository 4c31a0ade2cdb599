// The change cache: which dialog type reaches which map, what storing, reading and removing answer, and the
// order in which Apply gets the cached ids.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/params/ParamCacheHandler.h"
#include "platform/com/Bstr.h"

namespace {

// Exercises a store of pending parameter values that is split into two maps by dialog type: 2
// reaches one, 4 and 8 share the other. An entry holds a value, flags and a stamp under its
// parameter id; storing the id again replaces the entry, and a sweep removes entries by stamp
// alone. A dialog type without a map answers E_INVALIDARG, while an id that is not cached answers
// E_POINTER. Each test builds its own cache, so nothing carries over from one to the next.
constexpr LONG kOffline = 2;
constexpr LONG kOnline = 4;
constexpr LONG kWriteOnFocusLoss = 8;

std::vector<ULONG> CachedIds(CParamCacheHandler& cache, LONG kind)
{
    ULONG* ids = nullptr;
    ULONG count = 0;
    EXPECT_EQ(cache.GetCachedParamIDs(kind, &ids, &count), S_OK);
    // The array belongs to the caller and is freed with delete[]. An empty map still hands out an
    // array, with a count of 0, which is why the pointer is expected to be non-null.
    std::unique_ptr<ULONG[]> owned(ids);
    EXPECT_NE(ids, nullptr);
    return std::vector<ULONG>(ids, ids + count);
}

TEST(ParamCacheHandlerTest, KindsWithoutAMapAreRefusedByEveryOperationAndStoreNothing)
{
    CParamCacheHandler cache;
    // The type is matched as a whole number and not bit by bit: 6 is 2 and 4 together and 12 is 4
    // and 8, yet both are refused.
    for (LONG kind : {0, 1, 3, 6, 12, 16, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(cache.SetParamToCache(kind, 1100, CComVariant(5), 0x2, LUMIVEX_CACHE_STAMP_CHECK), E_INVALIDARG);
        CComVariant value;
        ULONG flags = 0;
        EXPECT_EQ(cache.GetParamFromCache(kind, 1100, &value, &flags), E_INVALIDARG);
        EXPECT_EQ(cache.RemoveParamFromCache(kind, 1100), E_INVALIDARG);
        EXPECT_EQ(cache.RemoveOutdatedParams(kind, LUMIVEX_CACHE_STAMP_CHECK), E_INVALIDARG);
        ULONG* ids = nullptr;
        // Starts at 7 so that the 0 expected below proves the refused call cleared it.
        ULONG count = 7;
        EXPECT_EQ(cache.GetCachedParamIDs(kind, &ids, &count), E_INVALIDARG);
        EXPECT_EQ(ids, nullptr);
        EXPECT_EQ(count, 0u);
    }
    for (LONG kind : {kOffline, kOnline})
        EXPECT_TRUE(CachedIds(cache, kind).empty());
}

TEST(ParamCacheHandlerTest, OnlineAndWriteOnFocusLossShareAMapApartFromTheOfflineOne)
{
    struct Case {
        LONG storedUnder;
        LONG readUnder;
        bool found;
    };
    const Case cases[] = {
        {kOnline, kWriteOnFocusLoss, true}, {kOnline, kOnline, true},           {kOnline, kOffline, false},
        {kWriteOnFocusLoss, kOnline, true}, {kOffline, kOffline, true},         {kOffline, kOnline, false},
        {kOffline, kWriteOnFocusLoss, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedUnder << " read as " << c.readUnder);
        CParamCacheHandler cache;
        ASSERT_EQ(cache.SetParamToCache(c.storedUnder, 1205, CComVariant(1.5), 0x3, LUMIVEX_CACHE_STAMP_CHECK), S_OK);
        CComVariant value;
        ULONG flags = 0;
        const HRESULT hr = cache.GetParamFromCache(c.readUnder, 1205, &value, &flags);
        if (c.found) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(value.vt, VT_R8);
            EXPECT_DOUBLE_EQ(value.dblVal, 1.5);
            EXPECT_EQ(flags, 0x3u);
        } else {
            EXPECT_EQ(hr, E_POINTER);
            EXPECT_EQ(value.vt, VT_EMPTY);
        }
    }
}

TEST(ParamCacheHandlerTest, StoringAnIdAgainKeepsOneEntryWithTheSecondValueFlagsAndStamp)
{
    CParamCacheHandler cache;
    ASSERT_EQ(cache.SetParamToCache(kOffline, 1100, CComVariant(L"first text"), 0x2, LUMIVEX_CACHE_STAMP_REPORTED),
              S_OK);
    ASSERT_EQ(cache.SetParamToCache(kOffline, 1100, CComVariant(42), 0x6, LUMIVEX_CACHE_STAMP_CHECK), S_OK);
    EXPECT_EQ(CachedIds(cache, kOffline), std::vector<ULONG>{1100});
    CComVariant value;
    ULONG flags = 0;
    ASSERT_EQ(cache.GetParamFromCache(kOffline, 1100, &value, &flags), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 42);
    EXPECT_EQ(flags, 0x6u);
    // The second stamp holds: removing the reported values keeps the entry.
    ASSERT_EQ(cache.RemoveOutdatedParams(kOffline, LUMIVEX_CACHE_STAMP_REPORTED), S_OK);
    EXPECT_EQ(CachedIds(cache, kOffline), std::vector<ULONG>{1100});
}

TEST(ParamCacheHandlerTest, TheCacheKeepsItsOwnCopyOfAValue)
{
    CParamCacheHandler cache;
    {
        CComVariant text(L"Pump 7");
        ASSERT_EQ(cache.SetParamToCache(kOnline, 1300, text, 0x2, LUMIVEX_CACHE_STAMP_CHECK), S_OK);
    }
    CComVariant first;
    ASSERT_EQ(cache.GetParamFromCache(kOnline, 1300, &first, nullptr), S_OK);
    // The copy handed out is the caller's; changing it leaves the cached value alone.
    ASSERT_EQ(first.vt, VT_BSTR);
    // Writes into the string's own buffer, so a buffer shared with the cache would show up below
    // as Xump 7.
    first.bstrVal[0] = L'X';
    CComVariant second;
    ASSERT_EQ(cache.GetParamFromCache(kOnline, 1300, &second, nullptr), S_OK);
    EXPECT_EQ(std::wstring(second.bstrVal), L"Pump 7");
}

TEST(ParamCacheHandlerTest, RemovingOutdatedEntriesGoesByStamp)
{
    struct Case {
        ULONG bound;
        std::vector<ULONG> left;
    };
    // 1101 was reported by the DTM, 1102 carries a stamp between the two, 1103 is an edit of the page.
    const Case cases[] = {
        {0, {1101, 1102, 1103}},
        {LUMIVEX_CACHE_STAMP_REPORTED, {1102, 1103}},
        {0x10, {1103}},
        {LUMIVEX_CACHE_STAMP_CHECK, {}},
    };
    // An entry goes when its stamp is at or below the bound. Bound 0x10 takes the reported entry
    // and the one stamped 0x8 but leaves the page's edit, whose stamp is higher; bound 0 takes
    // none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        CParamCacheHandler cache;
        cache.SetParamToCache(kOnline, 1101, CComVariant(1), 0x4, LUMIVEX_CACHE_STAMP_REPORTED);
        cache.SetParamToCache(kOnline, 1102, CComVariant(2), 0x2, 0x8);
        cache.SetParamToCache(kOnline, 1103, CComVariant(3), 0x2, LUMIVEX_CACHE_STAMP_CHECK);
        // Same id and stamp as the first online entry, so only the dialog type can keep it from
        // being removed.
        cache.SetParamToCache(kOffline, 1101, CComVariant(4), 0x4, LUMIVEX_CACHE_STAMP_REPORTED);
        EXPECT_EQ(cache.RemoveOutdatedParams(kOnline, c.bound), S_OK);
        EXPECT_EQ(CachedIds(cache, kOnline), c.left);
        // The other map is not touched.
        EXPECT_EQ(CachedIds(cache, kOffline), std::vector<ULONG>{1101});
    }
}

TEST(ParamCacheHandlerTest, ReadingAnIdThatWasNeverCachedEmptiesTheOutValue)
{
    CParamCacheHandler cache;
    cache.SetParamToCache(kOffline, 1100, CComVariant(7), 0x2, LUMIVEX_CACHE_STAMP_CHECK);
    // Filled beforehand to show what a miss does to each out argument: the value is cleared, so no
    // old text can pass for a cached one, while the flags stay at 0x55.
    CComVariant value(L"left over");
    ULONG flags = 0x55;
    EXPECT_EQ(cache.GetParamFromCache(kOffline, 1999, &value, &flags), E_POINTER);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(flags, 0x55u);
    EXPECT_EQ(cache.GetParamFromCache(kOffline, 1100, nullptr, &flags), E_INVALIDARG);
}

TEST(ParamCacheHandlerTest, RemovingAnEntryOnce)
{
    CParamCacheHandler cache;
    // Stored under 8 and removed under 4, which is the same map. The failed attempt under the
    // offline type before that must leave the entry in place.
    cache.SetParamToCache(kWriteOnFocusLoss, 1100, CComVariant(L"edit"), 0x2, LUMIVEX_CACHE_STAMP_CHECK);
    EXPECT_EQ(cache.RemoveParamFromCache(kOffline, 1100), E_POINTER);
    EXPECT_EQ(cache.RemoveParamFromCache(kOnline, 1100), S_OK);
    EXPECT_EQ(cache.RemoveParamFromCache(kOnline, 1100), E_POINTER);
    CComVariant value;
    EXPECT_EQ(cache.GetParamFromCache(kWriteOnFocusLoss, 1100, &value, nullptr), E_POINTER);
}

TEST(ParamCacheHandlerTest, CachedIdsComeInAscendingOrderWhateverTheOrderOfStoring)
{
    CParamCacheHandler cache;
    // The cast picks a signed integer variant for the value; only the ids matter for the order.
    for (ULONG id : {1400u, 1007u, 1250u, 1001u, 1399u})
        cache.SetParamToCache(kOffline, id, CComVariant(static_cast<int>(id)), 0x2, LUMIVEX_CACHE_STAMP_CHECK);
    EXPECT_EQ(CachedIds(cache, kOffline), (std::vector<ULONG>{1001, 1007, 1250, 1399, 1400}));
    EXPECT_TRUE(CachedIds(cache, kOnline).empty());
    ULONG count = 0;
    EXPECT_EQ(cache.GetCachedParamIDs(kOffline, nullptr, &count), E_INVALIDARG);
}

}  // namespace
