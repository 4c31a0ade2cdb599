#pragma once
// The single-threaded apartment of one thread: its message queue, its timers, the pump, waits that
// pump, and calls queued to it from other threads. A thread gets its apartment on first use
// (Apartment::Current) and loses it at CoUninitialize or when the thread ends; a dead apartment takes
// nothing more, and calls still queued to it are abandoned (their callers see RPC_E_DISCONNECTED).
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "ApartmentMessage.h"
#include "platform/com/HResult.h"

class ApartmentEvent;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

class Apartment : public std::enable_shared_from_this<Apartment> {
public:
    Apartment();
    ~Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    // The calling thread's apartment, made on first use.
    static std::shared_ptr<Apartment> Current();
    // Ends the calling thread's apartment now (the thread's end does the same).
    static void EndCurrent();

    bool IsAlive() const;
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_thread; }

    // Posting works from any thread; false when the apartment is dead. (The names differ from the
    // platform's calls so that the window layer can define those over this class.)
    bool PostTargetMessage(void* target, UINT message, WPARAM wParam, LPARAM lParam);
    bool PostCall(std::function<void()> call, std::function<void()> abandon = {});
    void PostQuit(int exitCode);

    // Owner thread only. GetNextMessage waits for the next message and answers false for WM_QUIT;
    // PeekNextMessage answers at once. Posted messages come before timer ticks, as on the platform.
    bool GetNextMessage(ApartmentMessage* message);
    bool PeekNextMessage(ApartmentMessage* message, bool remove);
    // Runs a queued call, a timer callback, or hands the message to its target's dispatcher
    // (else to the default dispatcher); 0 when nobody answers it.
    LRESULT Dispatch(const ApartmentMessage& message);
    // Dispatches everything available now (posted messages, then due timers); answers how many.
    // A WM_QUIT met here is put back for the main loop and ends the pass.
    int PumpPending();

    void SetDispatcher(void* target, MessageDispatcher dispatcher);  // empty dispatcher removes it
    void SetDefaultDispatcher(MessageDispatcher dispatcher);

    // Timers tick through the queue: a due timer gives one WM_TIMER (ticks that fell due meanwhile
    // merge into one), then waits its interval again. Setting an existing (target, id) restarts it.
    UINT_PTR SetTimer(void* target, UINT_PTR timerId, DWORD intervalMs, TimerCallback callback = {});
    bool KillTimer(void* target, UINT_PTR timerId);
    // Clock time of the next timer tick; 0 when no timer runs.
    ULONGLONG NextTimerDue() const;

    // Waits, pumping this apartment's messages, until ready answers true or the clock passes the
    // timeout (INFINITE: none). Owner thread only.
    DWORD WaitPumping(const std::function<bool()>& ready, DWORD timeoutMs);
    DWORD WaitPumping(ApartmentEvent& event, DWORD timeoutMs);
    // Moves a virtual clock forward by milliseconds, stopping at each timer tick of this apartment on
    // the way and pumping there, so every tick and what it posts is handled in order. On the
    // real-time clock it pumps while that much time passes.
    void AdvanceAndPump(ULONGLONG milliseconds);

    // A worker thread that still polls for this apartment (and will post or call into it) holds it
    // busy from BeginWorker to EndWorker; any thread may call them.
    void BeginWorker();
    void EndWorker();
    // Idle: nothing queued, no timer due before the clock time quietUntil, no worker busy.
    bool IsIdle(ULONGLONG quietUntil) const;
    // Pumps until the apartment is idle for the next quietMs of clock time (WAIT_OBJECT_0) or the
    // clock passes the timeout (WAIT_TIMEOUT). Owner thread only.
    DWORD WaitIdle(DWORD quietMs, DWORD timeoutMs);

    // Runs call on this apartment's thread and waits for its answer, pumping the caller's own
    // apartment meanwhile. On the owner thread the call runs at once. RPC_E_DISCONNECTED when the
    // apartment is dead or dies before the call ran.
    HRESULT Call(const std::function<HRESULT()>& call);

private:
    struct Timer {
        void* target = nullptr;
        UINT_PTR id = 0;
        DWORD interval = 0;
        ULONGLONG due = 0;
        TimerCallback callback;
    };

    void Shutdown();
    bool TakeDueTimerLocked(ApartmentMessage* message, bool remove);

    const std::thread::id m_thread;
    bool m_alive = true;  // guarded by the apartment signal's mutex, like the queue and the timers
    std::deque<ApartmentMessage> m_queue;
    std::vector<Timer> m_timers;
    UINT_PTR m_nextTimerId = 1;
    int m_busyWorkers = 0;
    std::map<void*, MessageDispatcher> m_dispatchers;  // owner thread only
    MessageDispatcher m_defaultDispatcher;
};
