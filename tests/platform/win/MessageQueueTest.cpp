/*
 * Exercises the Win32 message queue, the window timers and sends between threads, all of which the
 * current thread's apartment pumps. The fixture puts the apartment on a virtual clock and creates
 * a recording window, so a test moves time by hand and then reads from the recorder what reached
 * the window procedure. Some tests take messages out themselves with PeekMessage or GetMessage and
 * DispatchMessage, others let PumpPending or AdvanceAndPump do it. The queue belongs to the thread
 * and not to the window, so the fixture empties it before and after a test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RecordingWindow.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/win/WinUser.h"

namespace {

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_clock = std::make_shared<VirtualClock>();
        // The clock is installed before the window exists, so that whatever timer a test sets runs
        // on virtual time.
        SetApartmentClock(m_clock);
        m_window = recorder.Create(nullptr, WS_POPUP);
        // Draining takes messages out without dispatching them, and Clear then forgets what
        // creating the window sent. Both are needed for a test to start from an empty queue and an
        // empty record.
        Drain();
        recorder.Clear();
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves and leave the old handle in m_window.
        if (IsWindow(m_window))
            DestroyWindow(m_window);
        // A message left in the queue, a WM_QUIT included, would otherwise be met by the next test
        // on this thread.
        Drain();
        SetApartmentClock(nullptr);
    }
    static void Drain()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Keeps WM_USER and above plus WM_TIMER, in the order received, so that system messages sent
    // to the window do not disturb the comparisons.
    std::vector<UINT> UserMessages() const
    {
        std::vector<UINT> found;
        for (const RecordedMessage& entry : recorder.m_messages) {
            if (entry.message >= WM_USER || entry.message == WM_TIMER)
                found.push_back(entry.message);
        }
        return found;
    }

    RecordingWindows recorder;
    std::shared_ptr<VirtualClock> m_clock;
    HWND m_window = nullptr;
};

TEST_F(MessageQueueTest, SendRunsAtOncePostWaitsForThePumpInOrder)
{
    PostMessage(m_window, WM_USER + 1, 0, 0);
    // The send calls the window procedure directly and overtakes the message posted before it,
    // which gives the order 2, 1, 3.
    SendMessage(m_window, WM_USER + 2, 0, 0);
    PostMessage(m_window, WM_USER + 3, 0, 0);
    EXPECT_EQ(UserMessages(), (std::vector<UINT>{WM_USER + 2}));
    Apartment::Current()->PumpPending();
    EXPECT_EQ(UserMessages(), (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_USER + 3}));
}

TEST_F(MessageQueueTest, GetMessageHandsOutPostedMessagesAndDispatchRunsTheProcedure)
{
    PostMessage(m_window, WM_USER + 5, 11, 22);
    // WM_QUIT comes out after the message already posted. GetMessage then returns 0 and hands over
    // the exit code in wParam.
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, m_window);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 22);
    // Taking a message out does not call the window procedure; DispatchMessage does.
    EXPECT_TRUE(UserMessages().empty());
    DispatchMessage(&msg);
    EXPECT_EQ(UserMessages(), (std::vector<UINT>{WM_USER + 5}));
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueueTest, PeekWithoutRemoveLeavesTheMessage)
{
    PostMessage(m_window, WM_USER, 0, 0);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, MessagePostedToAWindowDestroyedMeanwhileIsDropped)
{
    PostMessage(m_window, WM_USER, 0, 0);
    DestroyWindow(m_window);
    // Forgets what the destruction itself sent, so that the empty record at the end speaks of the
    // dispatch alone.
    recorder.Clear();
    MSG msg;
    // The message still comes out of the queue after its window is gone; it is dispatching it that
    // has no effect.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessage(&msg), 0);
    EXPECT_TRUE(recorder.m_messages.empty());
}

TEST_F(MessageQueueTest, QueuedCallsRunInsideThePeekWithoutReachingTheCaller)
{
    bool ran = false;
    Apartment::Current()->PostCall([&] { ran = true; });
    PostMessage(m_window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(ran);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
}

TEST_F(MessageQueueTest, TimerTicksThroughTheQueueOnTheVirtualClock)
{
    ASSERT_EQ(SetTimer(m_window, 7, 5000, nullptr), 7u);
    Apartment::Current()->AdvanceAndPump(4999);
    EXPECT_TRUE(recorder.Messages(WM_TIMER).empty());
    Apartment::Current()->AdvanceAndPump(1);
    ASSERT_EQ(recorder.Messages(WM_TIMER).size(), 1u);
    EXPECT_EQ(recorder.Messages(WM_TIMER)[0].wParam, 7u);
    // 4999 + 1 ms gave the first tick at 5000; 15000 ms more bring those at 10000, 15000 and
    // 20000, four in all.
    Apartment::Current()->AdvanceAndPump(15000);
    EXPECT_EQ(recorder.Messages(WM_TIMER).size(), 4u);
    EXPECT_TRUE(KillTimer(m_window, 7));
    Apartment::Current()->AdvanceAndPump(20000);
    EXPECT_EQ(recorder.Messages(WM_TIMER).size(), 4u);
    EXPECT_FALSE(KillTimer(m_window, 7));
}

TEST_F(MessageQueueTest, AnIntervalBelowThePlatformFloorTicksEveryTenMilliseconds)
{
    // All three intervals act as 10 ms: nothing after 9, one tick at 10 and three by 30.
    for (UINT asked : {0u, 1u, 9u}) {
        recorder.Clear();
        SetTimer(m_window, 3, asked, nullptr);
        Apartment::Current()->AdvanceAndPump(9);
        EXPECT_TRUE(recorder.Messages(WM_TIMER).empty()) << asked;
        Apartment::Current()->AdvanceAndPump(1);
        EXPECT_EQ(recorder.Messages(WM_TIMER).size(), 1u) << asked;
        Apartment::Current()->AdvanceAndPump(20);
        EXPECT_EQ(recorder.Messages(WM_TIMER).size(), 3u) << asked;
        KillTimer(m_window, 3);
    }
}

TEST_F(MessageQueueTest, TicksThatFellDueWhileNobodyPumpedMergeIntoOne)
{
    SetTimer(m_window, 1, 100, nullptr);
    // Moves the clock without pumping. Ten intervals pass, yet the window gets a single WM_TIMER.
    m_clock->Advance(1000);
    Apartment::Current()->PumpPending();
    EXPECT_EQ(recorder.Messages(WM_TIMER).size(), 1u);
}

TEST_F(MessageQueueTest, TimerEndsWithItsWindow)
{
    SetTimer(m_window, 1, 100, nullptr);
    DestroyWindow(m_window);
    recorder.Clear();
    Apartment::Current()->AdvanceAndPump(1000);
    EXPECT_TRUE(recorder.m_messages.empty());
    EXPECT_EQ(Apartment::Current()->NextTimerDue(), 0u);
}

int g_timerCalls = 0;
void CountingTimerProc(HWND, UINT message, UINT_PTR, DWORD)
{
    if (message == WM_TIMER)
        ++g_timerCalls;
}

TEST_F(MessageQueueTest, TimerProcedureRunsInsteadOfTheWindowProcedure)
{
    // A timer procedure gets no pointer to the test, so it counts in a global that has to be reset
    // first.
    g_timerCalls = 0;
    SetTimer(m_window, 2, 50, CountingTimerProc);
    SetTimer(nullptr, 0, 50, CountingTimerProc);
    Apartment::Current()->AdvanceAndPump(50);
    EXPECT_EQ(g_timerCalls, 2);
    EXPECT_TRUE(recorder.Messages(WM_TIMER).empty());
    KillTimer(m_window, 2);
}

TEST_F(MessageQueueTest, PostedTimerMessageCannotNameAProcedure)
{
    g_timerCalls = 0;
    // WM_TIMER carries a procedure address in lParam. For a message posted by hand that address
    // must not be called, and the window procedure gets the message instead.
    PostMessage(m_window, WM_TIMER, 9, reinterpret_cast<LPARAM>(&CountingTimerProc));
    Apartment::Current()->PumpPending();
    EXPECT_EQ(g_timerCalls, 0);
    EXPECT_EQ(recorder.Messages(WM_TIMER).size(), 1u);
}

TEST_F(MessageQueueTest, TranslateTurnsKeysIntoCharactersWithShift)
{
    MSG key{m_window, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    SetKeyDown(static_cast<int>(VK_SHIFT), true);
    EXPECT_TRUE(TranslateMessage(&key));
    SetKeyDown(static_cast<int>(VK_SHIFT), false);
    key.wParam = VK_F1;
    EXPECT_FALSE(TranslateMessage(&key));
    // TranslateMessage posts WM_CHAR rather than sending it, so the characters are recorded only
    // once the queue is pumped.
    Apartment::Current()->PumpPending();
    const auto chars = recorder.Messages(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(L'a'));
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(L'A'));
}

TEST_F(MessageQueueTest, OtherThreadsPostIntoTheOwnersQueueAndSendRunsOnTheOwner)
{
    m_clock->SetAutoAdvance(false);
    // A default thread id names no thread and serves below as the sign that the message has not
    // been answered yet.
    std::thread::id handledOn;
    recorder.answer = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message == WM_USER + 9) {
            handledOn = std::this_thread::get_id();
            *result = 42;
            return true;
        }
        return false;
    };
    LRESULT sent = 0;
    BOOL posted = FALSE;
    std::thread worker([&] {
        posted = PostMessage(m_window, WM_USER + 8, 0, 0);
        // Blocks the worker until this thread pumps, so joining the worker before pumping would
        // hang both threads.
        sent = SendMessage(m_window, WM_USER + 9, 0, 0);
        Apartment::EndCurrent();
    });
    // Pump until the worker's sent message has been answered here.
    Apartment::Current()->WaitPumping([&] { return handledOn != std::thread::id(); }, INFINITE);
    // After the join the worker's writes to posted and sent can be read without a lock.
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_EQ(recorder.Messages(WM_USER + 8).size(), 1u);
}

}  // namespace
