#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentEvent.h"
#include "platform/apartment/ApartmentThread.h"
#include "platform/apartment/Marshal.h"
#include "platform/apartment/VirtualClock.h"

namespace {

struct ThreadRecord {
    ApartmentEvent release{true};
    std::shared_ptr<Apartment> apartment;
    std::shared_ptr<Apartment> starter;
    bool sameApartment = true;
    LPVOID seenParameter = nullptr;
};

// Enters an apartment, remembers it, waits to be let go and leaves without CoUninitialize.
DWORD RecordingThread(LPVOID parameter)
{
    auto* record = static_cast<ThreadRecord*>(parameter);
    record->seenParameter = parameter;
    CoInitialize(nullptr);
    record->apartment = Apartment::Current();
    record->sameApartment = record->apartment == record->starter;
    record->release.Wait(INFINITE);
    return 0;
}

class ApartmentThreadTest : public ::testing::Test {
protected:
    void SetUp() override { SetApartmentClock(std::make_shared<VirtualClock>()); }
    void TearDown() override
    {
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }
    // Pumps this thread until no started thread runs any more.
    static DWORD WaitForNoLiveThreads()
    {
        return Apartment::Current()->WaitPumping([] { return GetLiveThreadCount() == 0; }, INFINITE);
    }
};

TEST_F(ApartmentThreadTest, AStartedThreadRunsInAnApartmentOfItsOwnAndCountsUntilItEnds)
{
    ASSERT_EQ(GetLiveThreadCount(), 0);
    ThreadRecord record;
    record.starter = Apartment::Current();
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, RecordingThread, &record, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(threadId, 0u);
    // Nobody waits for the thread; its handle can go at once.
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(GetLiveThreadCount(), 1);

    record.release.Set();
    EXPECT_EQ(WaitForNoLiveThreads(), WAIT_OBJECT_0);
    EXPECT_EQ(record.seenParameter, &record);
    ASSERT_TRUE(record.apartment);
    EXPECT_FALSE(record.sameApartment);
    // Counted as ended only once its apartment was left, even without CoUninitialize.
    EXPECT_FALSE(record.apartment->IsAlive());
}

TEST_F(ApartmentThreadTest, OnlyAThreadThatRunsAtOnceWithARoutineIsStarted)
{
    ThreadRecord record;
    const struct {
        LPTHREAD_START_ROUTINE routine;
        DWORD flags;
    } cases[] = {{nullptr, 0}, {RecordingThread, 0x4 /* suspended */}};
    for (const auto& c : cases) {
        DWORD threadId = 7;
        EXPECT_EQ(CreateThread(nullptr, 0, c.routine, &record, c.flags, &threadId), nullptr);
        EXPECT_EQ(threadId, 7u);
    }
    EXPECT_EQ(GetLiveThreadCount(), 0);
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(ApartmentThreadTest, SeveralThreadsAreCountedTogether)
{
    ThreadRecord records[3];
    for (ThreadRecord& record : records) {
        record.starter = Apartment::Current();
        CloseHandle(CreateThread(nullptr, 0, RecordingThread, &record, 0, nullptr));
    }
    EXPECT_EQ(GetLiveThreadCount(), 3);
    records[1].release.Set();
    Apartment::Current()->WaitPumping([] { return GetLiveThreadCount() == 2; }, INFINITE);
    EXPECT_EQ(GetLiveThreadCount(), 2);
    records[0].release.Set();
    records[2].release.Set();
    EXPECT_EQ(WaitForNoLiveThreads(), WAIT_OBJECT_0);
}

}  // namespace

namespace {

TEST_F(ApartmentThreadTest, ARefusedStartStartsNothingAndTheNextOneRuns)
{
    ThreadRecord record;
    record.starter = Apartment::Current();
    record.release.Set();
    RefuseThreadStarts(1);
    EXPECT_EQ(CreateThread(nullptr, 0, RecordingThread, &record, 0, nullptr), nullptr);
    EXPECT_EQ(GetLiveThreadCount(), 0);
    HANDLE thread = CreateThread(nullptr, 0, RecordingThread, &record, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    CloseHandle(thread);
    EXPECT_EQ(WaitForNoLiveThreads(), WAIT_OBJECT_0);
    EXPECT_EQ(record.seenParameter, &record);
}

}  // namespace
