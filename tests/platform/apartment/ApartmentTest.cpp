/*
 * Checks the per-thread message loop: its queue, timers, events, pumping waits, idle detection and
 * shutdown. Most tests share a fixture that puts a fresh virtual clock and a new apartment in
 * place, so times are exact and long waits cost nothing. Work is queued or timers are set, the
 * apartment is pumped or made to wait, and the test compares what ran, in what order and at what
 * clock time. The tests at the end do without the fixture, to swap clocks under a reading thread
 * or to run on real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentEvent.h"
#include "platform/apartment/RealTimeClock.h"
#include "platform/apartment/VirtualClock.h"

namespace {

// The clock goes in before the apartment is fetched and starts at 0, so expected times can be
// written as absolute numbers. Ending the apartment afterwards keeps queued messages and timers
// from reaching the next test, which gets a new one from Current().
class ApartmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<VirtualClock>();
        SetApartmentClock(clock);
        apartment = Apartment::Current();
    }
    void TearDown() override
    {
        apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<Apartment> apartment;
};

// Only the addresses matter, as distinct message targets.
int g_windowA = 0;
int g_windowB = 0;

// Records, as it goes, whether another thread could take the apartments' lock then: a thread of its own
// asks the apartment something that takes the lock, and is given a second to answer.
class LockProbe {
public:
    LockProbe(std::shared_ptr<Apartment> apartment, std::vector<bool>* lockFree)
        : m_apartment(std::move(apartment)), m_lockFree(lockFree)
    {
    }
    // The probing happens here, so it takes place exactly where the last owner of the probe,
    // usually a callback's capture, is let go.
    ~LockProbe()
    {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        // The thread is detached, since joining it would hang if this destructor ran under the
        // lock that the thread is waiting for. It may outlive the probe, so it shares ownership of
        // the apartment and the flag.
        std::thread([apartment = m_apartment, answered] {
            apartment->IsAlive();
            *answered = true;
        }).detach();
        // Uses the real clock, because the apartment's virtual one need not move while this loop
        // spins.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!*answered && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        m_lockFree->push_back(answered->load());
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

private:
    std::shared_ptr<Apartment> m_apartment;
    // Belongs to the test and must outlive each callback that holds the probe.
    std::vector<bool>* m_lockFree;
};

TEST_F(ApartmentTest, MessagesReachTheirTargetsDispatcherInPostingOrder)
{
    std::vector<std::string> seen;
    apartment->SetDispatcher(&g_windowA, [&](const ApartmentMessage& m) {
        seen.push_back("A" + std::to_string(m.message) + ":" + std::to_string(m.wParam) + ":" + std::to_string(m.lParam));
        return LRESULT{1};
    });
    apartment->SetDefaultDispatcher([&](const ApartmentMessage& m) {
        seen.push_back("default" + std::to_string(m.message));
        return LRESULT{2};
    });
    EXPECT_TRUE(apartment->PostTargetMessage(&g_windowA, 0x401, 7, -3));
    EXPECT_TRUE(apartment->PostCall([&] { seen.push_back("call"); }));
    EXPECT_TRUE(apartment->PostTargetMessage(&g_windowB, 0x402, 0, 0));
    EXPECT_TRUE(apartment->PostTargetMessage(nullptr, 0x403, 0, 0));

    EXPECT_EQ(apartment->PumpPending(), 4);
    // 0x401 is 1025 and goes to the first window's own dispatcher. The second window has none and
    // the last message has no target, so 1026 and 1027 go to the default. The call counts as one
    // of the four.
    EXPECT_EQ(seen, (std::vector<std::string>{"A1025:7:-3", "call", "default1026", "default1027"}));
    EXPECT_EQ(apartment->PumpPending(), 0);
}

TEST_F(ApartmentTest, PeekWithoutRemoveLeavesTheMessage)
{
    apartment->PostTargetMessage(&g_windowA, 0x401, 1, 2);
    ApartmentMessage message;
    ASSERT_TRUE(apartment->PeekNextMessage(&message, false));
    EXPECT_EQ(message.message, 0x401u);
    // The same message is still first in the queue; this time it is taken out, and the next look
    // finds nothing.
    ASSERT_TRUE(apartment->PeekNextMessage(&message, true));
    EXPECT_FALSE(apartment->PeekNextMessage(&message, true));
}

TEST_F(ApartmentTest, QuitEndsTheMainLoopAndStaysForItWhenPumpedElsewhere)
{
    int handled = 0;
    apartment->SetDefaultDispatcher([&](const ApartmentMessage&) { return LRESULT(++handled); });
    apartment->PostTargetMessage(nullptr, 0x401, 0, 0);
    apartment->PostQuit(5);
    apartment->PostTargetMessage(nullptr, 0x402, 0, 0);

    // Only 0x401 is handled. The quit stays in the queue and 0x402 stays behind it.
    EXPECT_EQ(apartment->PumpPending(), 1);  // a modal pump stops at the quit
    ApartmentMessage message;
    // False is the sign to leave the loop, with the exit code in wParam. Taking the quit out frees
    // the way for 0x402.
    EXPECT_FALSE(apartment->GetNextMessage(&message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 5u);
    ASSERT_TRUE(apartment->GetNextMessage(&message));
    EXPECT_EQ(message.message, 0x402u);
}

TEST_F(ApartmentTest, TimersTickThroughTheQueueOnTheVirtualClock)
{
    std::vector<ULONGLONG> ticks;
    apartment->SetDispatcher(&g_windowA, [&](const ApartmentMessage& m) {
        EXPECT_EQ(m.message, WM_TIMER);
        EXPECT_EQ(m.wParam, 42u);
        ticks.push_back(clock->Now());
        return LRESULT{0};
    });
    EXPECT_EQ(apartment->SetTimer(&g_windowA, 42, 100), 42u);
    EXPECT_EQ(apartment->PumpPending(), 0);

    apartment->AdvanceAndPump(350);
    // Each tick sees the time at which it fell due, not 350, so the clock must move from one due
    // time to the next and pump at each.
    EXPECT_EQ(ticks, (std::vector<ULONGLONG>{100, 200, 300}));
    EXPECT_EQ(clock->Now(), 350u);

    EXPECT_TRUE(apartment->KillTimer(&g_windowA, 42));
    // The result tells whether there was a timer to remove.
    EXPECT_FALSE(apartment->KillTimer(&g_windowA, 42));
    apartment->AdvanceAndPump(1000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(ApartmentTest, TicksThatFellDueMeanwhileMergeIntoOne)
{
    int ticks = 0;
    apartment->SetTimer(nullptr, 0, 100, [&](void*, UINT_PTR, DWORD) { ++ticks; });
    // Ten intervals pass without a pump, yet one tick comes. The next is due one interval after
    // that tick, at 1000 + 100.
    clock->Advance(1000);
    EXPECT_EQ(apartment->PumpPending(), 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(apartment->NextTimerDue(), 1100u);
}

TEST_F(ApartmentTest, PostedMessagesComeBeforeADueTimer)
{
    std::vector<UINT> order;
    apartment->SetDefaultDispatcher([&](const ApartmentMessage& m) {
        order.push_back(m.message);
        return LRESULT{0};
    });
    apartment->SetTimer(nullptr, 9, 10);
    clock->Advance(10);
    // Posted when the timer is already due, and still handled first: a due timer waits until the
    // queue has no posted message.
    apartment->PostTargetMessage(nullptr, 0x401, 0, 0);
    apartment->PumpPending();
    EXPECT_EQ(order, (std::vector<UINT>{0x401, WM_TIMER}));
}

TEST_F(ApartmentTest, ResettingATimerRestartsItsInterval)
{
    int ticks = 0;
    apartment->SetTimer(&g_windowA, 1, 100, [&](void*, UINT_PTR, DWORD) { ++ticks; });
    clock->Advance(90);
    // Setting the same target and id again at 90 moves the due time from 100 to 190. At 110
    // nothing is due, and at 190 there is a single tick.
    apartment->SetTimer(&g_windowA, 1, 100, [&](void*, UINT_PTR, DWORD) { ++ticks; });
    clock->Advance(20);
    EXPECT_EQ(apartment->PumpPending(), 0);
    clock->Advance(80);
    EXPECT_EQ(apartment->PumpPending(), 1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ApartmentTest, EventsResetManuallyOrForTheirOneWaiter)
{
    // The first argument chooses manual reset, the second the initial state. Taking a manual event
    // leaves it set until Reset, while taking an automatic one clears it.
    ApartmentEvent manual(true);
    ApartmentEvent automatic(false, true);
    EXPECT_FALSE(manual.TryTake());
    manual.Set();
    EXPECT_TRUE(manual.TryTake());
    EXPECT_TRUE(manual.TryTake());
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());

    EXPECT_TRUE(automatic.TryTake());
    EXPECT_FALSE(automatic.TryTake());
}

TEST_F(ApartmentTest, WaitPumpingRunsMessagesUntilTheEventIsSet)
{
    ApartmentEvent finished(true);
    // The event is set by a call that is queued only while the first one runs, so the wait must go
    // on pumping new work. As work is always at hand, the clock stays at 0.
    apartment->PostCall([&] { apartment->PostCall([&] { finished.Set(); }); });
    EXPECT_EQ(apartment->WaitPumping(finished, 15000), WAIT_OBJECT_0);
    EXPECT_EQ(clock->Now(), 0u);
}

TEST_F(ApartmentTest, AWaitThatTimesOutTakesNoRealTimeOnTheVirtualClock)
{
    ApartmentEvent never(true);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(apartment->WaitPumping(never, 15000), WAIT_TIMEOUT);
    // With nothing to run, the wait moves the virtual clock to its own deadline; the real clock
    // below shows that it did not sleep.
    EXPECT_EQ(clock->Now(), 15000u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(ApartmentTest, AWaitRunsTheTimersThatFallDueWhileItWaits)
{
    ApartmentEvent done(true);
    int ticks = 0;
    apartment->SetTimer(nullptr, 0, 1000, [&](void*, UINT_PTR, DWORD) {
        if (++ticks == 3)
            done.Set();
    });
    // Even without a deadline the clock has somewhere to go: it moves to the next timer at 1000,
    // 2000 and 3000, where the third tick sets the event.
    EXPECT_EQ(apartment->WaitPumping(done, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(clock->Now(), 3000u);
}

TEST_F(ApartmentTest, SleepAndTickCountFollowTheVirtualClock)
{
    Sleep(250);
    EXPECT_EQ(GetTickCount(), 250u);
    EXPECT_EQ(GetTickCount64(), 250u);
}

TEST_F(ApartmentTest, WithoutAutoAdvanceAWaitWaitsForAnotherThreadToMoveTheClock)
{
    // From here the wait no longer moves the clock itself, so only the other thread can bring it
    // to its deadline.
    clock->SetAutoAdvance(false);
    ApartmentEvent never(true);
    // The mover keeps going until the wait is over: a wait that began after the first step has its
    // deadline later than 500.
    std::atomic<bool> waited{false};
    std::thread mover([&] {
        while (!waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clock->Advance(100);
        }
    });
    EXPECT_EQ(apartment->WaitPumping(never, 500), WAIT_TIMEOUT);
    // Must come before the join, as the mover loops until it sees this flag.
    waited = true;
    mover.join();
    EXPECT_GE(clock->Now(), 500u);
}

TEST_F(ApartmentTest, AMessagePostedFromAnotherThreadWakesTheWait)
{
    ApartmentEvent done(true);
    std::thread poster([&] { apartment->PostCall([&] { done.Set(); }); });
    EXPECT_EQ(apartment->WaitPumping(done, INFINITE), WAIT_OBJECT_0);
    // The poster refers to locals of this test, so it has to finish before they go.
    poster.join();
}

// The limit passed to IsIdle is the current time plus 40. A timer due at 30 counts as pending
// work, one due exactly at 40 does not. A waiting quit does not count as work either.
TEST_F(ApartmentTest, IdleMeansNothingQueuedNoTimerDueWithinTheQuietTimeAndNoWorkerBusy)
{
    struct Case {
        const char* name;
        std::function<void(Apartment&)> arrange;
        bool idle;
    };
    const Case cases[] = {
        {"empty", [](Apartment&) {}, true},
        {"posted message", [](Apartment& a) { a.PostTargetMessage(&g_windowA, 0x401, 0, 0); }, false},
        {"queued call", [](Apartment& a) { a.PostCall([] {}); }, false},
        {"only a quit", [](Apartment& a) { a.PostQuit(0); }, true},
        {"timer due within", [](Apartment& a) { a.SetTimer(&g_windowA, 1, 30); }, false},
        {"timer due after", [](Apartment& a) { a.SetTimer(&g_windowA, 1, 40); }, true},
        {"worker busy", [](Apartment& a) { a.BeginWorker(); }, false},
        {"worker done", [](Apartment& a) { a.BeginWorker(); a.EndWorker(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an apartment of its own, so nothing arranged earlier can affect the
        // answer.
        auto fresh = std::make_shared<Apartment>();
        c.arrange(*fresh);
        EXPECT_EQ(fresh->IsIdle(clock->Now() + 40), c.idle);
    }
}

TEST_F(ApartmentTest, WaitIdleRunsWhatIsQueuedAndTheTimersDueMeanwhileButNotALaterCycle)
{
    std::vector<std::string> seen;
    apartment->PostCall([&] {
        seen.push_back("call");
        // What a call starts (a short answer and a long cycle) is part of the same burst of work.
        apartment->SetTimer(nullptr, 7, 25, [&](void*, UINT_PTR id, DWORD) {
            seen.push_back("answer at " + std::to_string(clock->Now()));
            apartment->KillTimer(nullptr, id);
            apartment->PostCall([&] { seen.push_back("follow-up"); });
        });
        apartment->SetTimer(nullptr, 8, 1000, [&](void*, UINT_PTR, DWORD) { seen.push_back("cycle"); });
    });
    // The timer due at 25 falls within the quiet time of 40 and is run, together with the call it
    // posts. The next one is due at 1000, beyond 25 + 40, so the wait ends there and the clock
    // stays at 25.
    EXPECT_EQ(apartment->WaitIdle(40, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(seen, (std::vector<std::string>{"call", "answer at 25", "follow-up"}));
    EXPECT_EQ(clock->Now(), 25u);
}

TEST_F(ApartmentTest, WaitIdleWaitsForABusyWorkerAndTimesOutOnAnEndlessBurst)
{
    // Marked busy before the thread starts; otherwise the wait could find the apartment idle
    // before the worker has begun.
    apartment->BeginWorker();
    std::thread worker([&] {
        apartment->PostCall([] {});
        apartment->EndWorker();
    });
    // The first wait has to end because the worker posts and finishes, not because time moves on.
    clock->SetAutoAdvance(false);
    EXPECT_EQ(apartment->WaitIdle(40, INFINITE), WAIT_OBJECT_0);
    worker.join();
    clock->SetAutoAdvance(true);

    // Ticking every 10 means that a timer is always due within the quiet time of 40, so only the
    // deadline can end the wait.
    apartment->SetTimer(nullptr, 3, 10, [](void*, UINT_PTR, DWORD) {});
    EXPECT_EQ(apartment->WaitIdle(40, 500), WAIT_TIMEOUT);
    EXPECT_GE(clock->Now(), 500u);
}

TEST_F(ApartmentTest, ADeadApartmentTakesNothingAndAbandonsWhatWasQueued)
{
    bool ran = false;
    bool abandoned = false;
    // The second function runs in place of the first when the apartment ends before the call had
    // its turn.
    apartment->PostCall([&] { ran = true; }, [&] { abandoned = true; });
    Apartment::EndCurrent();
    EXPECT_FALSE(apartment->IsAlive());
    EXPECT_TRUE(abandoned);
    EXPECT_FALSE(ran);
    // The test's own pointer keeps the object valid, but once ended it refuses work: posting gives
    // false and setting a timer gives 0.
    EXPECT_FALSE(apartment->PostTargetMessage(nullptr, 0x401, 0, 0));
    EXPECT_EQ(apartment->SetTimer(nullptr, 1, 10), 0u);
    EXPECT_NE(Apartment::Current(), apartment);
}

// Letting go of a queued call or a timer's callback may reach an apartment again (a worker that ends tells
// its owner, a released proxy posts its release), so it never happens under the apartments' lock.
TEST_F(ApartmentTest, CallsAndTimerCallbacksAreLetGoOutsideTheLock)
{
    const auto noTick = [](void*, UINT_PTR, DWORD) {};
    const struct {
        const char* what;
        std::function<void(std::shared_ptr<LockProbe>)> run;
    } cases[] = {
        {"a call that ran, with another message behind it",
         [&](std::shared_ptr<LockProbe> probe) {
             // The probe is moved into the callback, leaving no other owner, so its destructor
             // runs at the moment the apartment lets the callback go. The other cases rely on the
             // same move.
             apartment->PostCall([probe = std::move(probe)] {});
             // Makes the pump fetch once more after the call, which would show a finished call
             // being dropped during that fetch.
             apartment->PostTargetMessage(nullptr, 0x401, 0, 0);
             apartment->PumpPending();
         }},
        {"a call that ran, with a timer tick behind it",
         [&](std::shared_ptr<LockProbe> probe) {
             apartment->PostCall([probe = std::move(probe)] {});
             apartment->SetTimer(nullptr, 7, 10, noTick);
             clock->Advance(10);
             apartment->PumpPending();
             apartment->KillTimer(nullptr, 7);
         }},
        {"a killed timer's callback",
         [&](std::shared_ptr<LockProbe> probe) {
             apartment->SetTimer(nullptr, 7, 10, [probe = std::move(probe)](void*, UINT_PTR, DWORD) {});
             apartment->KillTimer(nullptr, 7);
         }},
        {"a timer's callback replaced by setting the timer again",
         [&](std::shared_ptr<LockProbe> probe) {
             apartment->SetTimer(nullptr, 7, 10, [probe = std::move(probe)](void*, UINT_PTR, DWORD) {});
             // Same target and id, so this replaces the timer and with it the callback that owns
             // the probe.
             apartment->SetTimer(nullptr, 7, 20, noTick);
             apartment->KillTimer(nullptr, 7);
         }},
        {"a timer's callback at the apartment's end",
         [&](std::shared_ptr<LockProbe> probe) {
             apartment->SetTimer(nullptr, 7, 10, [probe = std::move(probe)](void*, UINT_PTR, DWORD) {});
             Apartment::EndCurrent();
             // The old apartment has ended; the cases that follow and TearDown need a live one.
             apartment = Apartment::Current();
         }},
        {"a call abandoned at the apartment's end",
         [&](std::shared_ptr<LockProbe> probe) {
             apartment->PostCall([probe = std::move(probe)] {});
             Apartment::EndCurrent();
             apartment = Apartment::Current();
         }},
    };
    for (const auto& c : cases) {
        std::vector<bool> lockFree;
        c.run(std::make_shared<LockProbe>(apartment, &lockFree));
        // Exactly one true is expected: the probe was let go once during the case, with the lock
        // free. An empty list would mean that something still holds it.
        EXPECT_EQ(lockFree, std::vector<bool>{true}) << c.what;
    }
}

// Each swap may drop the last outside reference to a clock that the reader is using at that
// moment. There is nothing to compare; the test passes if both threads get through without a
// crash.
TEST(ApartmentClockSwap, AClockReplacedWhileAnotherThreadReadsItStaysUsable)
{
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load())
            (void)GetTickCount64();
    });
    for (int i = 0; i < 20000; ++i)
        SetApartmentClock(std::make_shared<VirtualClock>());
    stop = true;
    reader.join();
    SetApartmentClock(nullptr);
}

TEST(RealTimeApartment, WaitsTimeOutOnTheRealClock)
{
    // Passing null goes back to real time, so the waits below really take their 20 and 5
    // milliseconds.
    SetApartmentClock(nullptr);
    ApartmentEvent never(false);
    const ULONGLONG before = ApartmentNow();
    EXPECT_EQ(Apartment::Current()->WaitPumping(never, 20), WAIT_TIMEOUT);
    EXPECT_GE(ApartmentNow() - before, 20u);
    // Waits on the event directly, without an apartment pumping, and must time out just the same.
    EXPECT_EQ(never.Wait(5), WAIT_TIMEOUT);
    never.Set();
    EXPECT_EQ(never.Wait(INFINITE), WAIT_OBJECT_0);
    Apartment::EndCurrent();
}

}  // namespace

namespace {

TEST(RealTimeApartment, AdvanceAndPumpLetsRealTimePassWhilePumping)
{
    SetApartmentClock(nullptr);
    std::shared_ptr<Apartment> apartment = Apartment::Current();
    int ticks = 0;
    apartment->SetTimer(nullptr, 0, 5, [&](void*, UINT_PTR, DWORD) { ++ticks; });
    const ULONGLONG before = ApartmentNow();
    apartment->AdvanceAndPump(30);
    EXPECT_GE(ApartmentNow() - before, 30u);
    // Only one tick is certain in 30 ms, although the interval is 5: ticks that fall due while the
    // thread is held up merge into one.
    EXPECT_GE(ticks, 1);
    // Without the fixture, the test has to end its apartment itself, or its timer would still be
    // there for a later test on this thread.
    Apartment::EndCurrent();
}

}  // namespace
