#include "Apartment.h"

#include <algorithm>
#include <utility>

#include "ApartmentClock.h"
#include "ApartmentEvent.h"
#include "ApartmentSignal.h"

namespace {

// Ends the thread's apartment when the thread ends.
struct ThreadApartment {
    std::shared_ptr<Apartment> apartment;
    ~ThreadApartment() { Apartment::EndCurrent(); }
};

thread_local ThreadApartment t_apartment;

// Shared by a waiting caller and the queued call; both fields are read and written under the
// signal's mutex.
struct CallState {
    bool done = false;
    HRESULT result = S_OK;
};

}  // namespace

Apartment::Apartment() : m_thread(std::this_thread::get_id()) {}

Apartment::~Apartment() = default;

std::shared_ptr<Apartment> Apartment::Current()
{
    if (!t_apartment.apartment)
        t_apartment.apartment = std::make_shared<Apartment>();
    return t_apartment.apartment;
}

void Apartment::EndCurrent()
{
    // The slot is emptied before the shutdown, so code run by an abandon handler that asks for
    // Current() does not get the dying apartment. The local reference keeps the object alive until
    // Shutdown returns.
    std::shared_ptr<Apartment> apartment = std::move(t_apartment.apartment);
    if (apartment)
        apartment->Shutdown();
}

bool Apartment::IsAlive() const
{
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    return m_alive;
}

void Apartment::Shutdown()
{
    // What the queue and the timers held goes after the lock (see PeekNextMessage).
    std::deque<ApartmentMessage> left;
    std::vector<Timer> timers;
    {
        ApartmentSignal& signal = ApartmentSignal::Instance();
        std::lock_guard lock(signal.mutex);
        m_alive = false;
        left.swap(m_queue);
        timers.swap(m_timers);
        signal.BumpLocked();
    }
    m_dispatchers.clear();
    m_defaultDispatcher = nullptr;
    for (ApartmentMessage& message : left) {
        if (message.abandon)
            message.abandon();
    }
}

bool Apartment::PostTargetMessage(void* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    ApartmentMessage entry;
    entry.target = target;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.time = static_cast<DWORD>(ApartmentNow());
    ApartmentSignal& signal = ApartmentSignal::Instance();
    std::lock_guard lock(signal.mutex);
    if (!m_alive)
        return false;
    m_queue.push_back(std::move(entry));
    signal.BumpLocked();
    return true;
}

// When this answers false, neither function has run or will run, so the poster must do its own
// clean-up.
bool Apartment::PostCall(std::function<void()> call, std::function<void()> abandon)
{
    ApartmentMessage entry;
    entry.message = LUMIVEX_WM_QUEUED_CALL;
    entry.time = static_cast<DWORD>(ApartmentNow());
    entry.call = std::move(call);
    entry.abandon = std::move(abandon);
    ApartmentSignal& signal = ApartmentSignal::Instance();
    std::unique_lock lock(signal.mutex);
    if (!m_alive)
        return false;
    m_queue.push_back(std::move(entry));
    signal.BumpLocked();
    return true;
}

// The quit takes its place at the end of the queue, so messages posted earlier are still handled
// before it. The exit code travels in wParam.
void Apartment::PostQuit(int exitCode)
{
    PostTargetMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// The caller holds the signal's mutex. Picks the timer with the earliest due time, and answers
// false when that time is still ahead.
bool Apartment::TakeDueTimerLocked(ApartmentMessage* message, bool remove)
{
    const ULONGLONG now = ApartmentNow();
    auto due = std::min_element(m_timers.begin(), m_timers.end(),
                                [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due == m_timers.end() || due->due > now)
        return false;
    message->target = due->target;
    message->message = WM_TIMER;
    message->wParam = due->id;
    message->lParam = 0;
    message->time = static_cast<DWORD>(now);
    message->call = nullptr;
    message->abandon = nullptr;
    // The tick carries its own copy of the callback, which may therefore kill or reset its timer
    // while it runs.
    message->timerCallback = due->callback;
    // Counted from now, not from the missed due time, which merges late ticks: with interval 100
    // and due 1000, a tick taken at 1350 sets the next to 1450. The minimum of 1 keeps an interval
    // of 0 from being due again at once and holding PumpPending in its loop.
    if (remove)
        due->due = now + std::max<DWORD>(due->interval, 1);
    return true;
}

bool Apartment::PeekNextMessage(ApartmentMessage* message, bool remove)
{
    // The message is read into a fresh entry under the lock and swapped into place after it: what the
    // caller's entry held before (a call that ran, with its captures) is let go outside the lock, since
    // letting go of it may reach an apartment again (a worker that ends, a proxy that is released), and
    // the lock is every apartment's.
    ApartmentMessage next;
    {
        std::lock_guard lock(ApartmentSignal::Instance().mutex);
        if (!m_queue.empty()) {
            if (remove) {
                next = std::move(m_queue.front());
                m_queue.pop_front();
            } else {
                next = m_queue.front();
            }
        } else if (!m_alive || !TakeDueTimerLocked(&next, remove)) {
            return false;
        }
    }
    std::swap(*message, next);
    return true;
}

bool Apartment::GetNextMessage(ApartmentMessage* message)
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    for (;;) {
        // Must be read before the queue is looked at; read afterwards, a message posted in between
        // would count as seen and the thread could sleep on it.
        const ULONGLONG seen = signal.Generation();
        if (PeekNextMessage(message, true))
            return message->message != WM_QUIT;
        // A dead apartment ends its message loop with a made-up WM_QUIT whose exit code is 0.
        if (!IsAlive()) {
            *message = ApartmentMessage{};
            message->message = WM_QUIT;
            return false;
        }
        signal.WaitForChange(seen, NextTimerDue());
    }
}

LRESULT Apartment::Dispatch(const ApartmentMessage& message)
{
    // Queued calls and timer callbacks are run here directly, so a dispatcher sees neither; a
    // timer without a callback goes on to the dispatchers as WM_TIMER.
    if (message.message == LUMIVEX_WM_QUEUED_CALL) {
        if (message.call)
            message.call();
        return 0;
    }
    if (message.message == WM_TIMER && message.timerCallback) {
        message.timerCallback(message.target, message.wParam, message.time);
        return 0;
    }
    auto found = m_dispatchers.find(message.target);
    if (found != m_dispatchers.end())
        return found->second(message);
    if (m_defaultDispatcher)
        return m_defaultDispatcher(message);
    return 0;
}

int Apartment::PumpPending()
{
    int handled = 0;
    ApartmentMessage message;
    while (PeekNextMessage(&message, true)) {
        if (message.message == WM_QUIT) {
            // The main loop owns the quit; give it back and stop here.
            ApartmentSignal& signal = ApartmentSignal::Instance();
            std::lock_guard lock(signal.mutex);
            m_queue.push_front(std::move(message));
            signal.BumpLocked();
            break;
        }
        Dispatch(message);
        ++handled;
    }
    return handled;
}

void Apartment::SetDispatcher(void* target, MessageDispatcher dispatcher)
{
    if (dispatcher)
        m_dispatchers[target] = std::move(dispatcher);
    else
        m_dispatchers.erase(target);
}

void Apartment::SetDefaultDispatcher(MessageDispatcher dispatcher) { m_defaultDispatcher = std::move(dispatcher); }

UINT_PTR Apartment::SetTimer(void* target, UINT_PTR timerId, DWORD intervalMs, TimerCallback callback)
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    std::lock_guard lock(signal.mutex);
    if (!m_alive)
        return 0;
    // A thread timer (no target) asked for with id 0 gets an id of its own, as on the platform.
    if (timerId == 0)
        timerId = m_nextTimerId++;
    const ULONGLONG due = ApartmentNow() + std::max<DWORD>(intervalMs, 1);
    auto existing = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& t) { return t.target == target && t.id == timerId; });
    if (existing != m_timers.end()) {
        existing->interval = intervalMs;
        existing->due = due;
        // The replaced callback goes with the argument, after the lock (see PeekNextMessage).
        existing->callback.swap(callback);
    } else {
        m_timers.push_back(Timer{target, timerId, intervalMs, due, std::move(callback)});
    }
    signal.BumpLocked();
    return timerId;
}

bool Apartment::KillTimer(void* target, UINT_PTR timerId)
{
    // The killed timers' callbacks go after the lock (see PeekNextMessage).
    std::vector<TimerCallback> killed;
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    for (auto timer = m_timers.begin(); timer != m_timers.end();) {
        if (timer->target == target && timer->id == timerId) {
            killed.emplace_back().swap(timer->callback);
            timer = m_timers.erase(timer);
        } else {
            ++timer;
        }
    }
    return !killed.empty();
}

ULONGLONG Apartment::NextTimerDue() const
{
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    // 0 can mean "no timer" because SetTimer adds at least 1 to the clock, so a real due time is
    // never 0.
    ULONGLONG next = 0;
    for (const Timer& timer : m_timers) {
        if (next == 0 || timer.due < next)
            next = timer.due;
    }
    return next;
}

DWORD Apartment::WaitPumping(const std::function<bool()>& ready, DWORD timeoutMs)
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    const ULONGLONG deadline = timeoutMs == INFINITE ? 0 : ApartmentNow() + timeoutMs;
    for (;;) {
        const ULONGLONG seen = signal.Generation();
        PumpPending();
        // Asked after the pump, whose messages may have made it true, and before the time check,
        // so success on the last pass wins over the timeout. It is called without the mutex and
        // may lock it.
        if (ready())
            return WAIT_OBJECT_0;
        if (deadline != 0 && ApartmentNow() >= deadline)
            return WAIT_TIMEOUT;
        ULONGLONG wakeUp = NextTimerDue();
        // Sleeps to the earlier of the two times: with deadline 2500 and a timer due at 2200 it
        // wakes at 2200, pumps the tick, then waits on. With neither, 0 means sleeping until
        // something changes.
        if (wakeUp == 0 || (deadline != 0 && deadline < wakeUp))
            wakeUp = deadline;
        signal.WaitForChange(seen, wakeUp);
    }
}

void Apartment::BeginWorker()
{
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    ++m_busyWorkers;
}

void Apartment::EndWorker()
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    std::lock_guard lock(signal.mutex);
    if (m_busyWorkers > 0)
        --m_busyWorkers;
    signal.BumpLocked();
}

bool Apartment::IsIdle(ULONGLONG quietUntil) const
{
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    // A quit left at the front ends every pass there: nothing more can be done before the main loop.
    if ((!m_queue.empty() && m_queue.front().message != WM_QUIT) || m_busyWorkers > 0)
        return false;
    return std::none_of(m_timers.begin(), m_timers.end(), [&](const Timer& timer) { return timer.due < quietUntil; });
}

DWORD Apartment::WaitIdle(DWORD quietMs, DWORD timeoutMs)
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    const ULONGLONG deadline = timeoutMs == INFINITE ? 0 : ApartmentNow() + timeoutMs;
    for (;;) {
        const ULONGLONG seen = signal.Generation();
        PumpPending();
        const ULONGLONG now = ApartmentNow();
        if (IsIdle(now + quietMs) || !IsAlive())
            return WAIT_OBJECT_0;
        if (deadline != 0 && now >= deadline)
            return WAIT_TIMEOUT;
        // Something is queued, a timer falls due within the quiet time, or a worker is busy: wake for
        // the first of a change, that timer, or the deadline.
        ULONGLONG wakeUp = NextTimerDue();
        if (wakeUp == 0 || (deadline != 0 && deadline < wakeUp))
            wakeUp = deadline;
        signal.WaitForChange(seen, wakeUp);
    }
}

DWORD Apartment::WaitPumping(ApartmentEvent& event, DWORD timeoutMs)
{
    // Success takes the event, so an auto-reset event is already reset when this returns.
    return WaitPumping([&] { return event.TryTake(); }, timeoutMs);
}

void Apartment::AdvanceAndPump(ULONGLONG milliseconds)
{
    ApartmentClock& clock = GetApartmentClock();
    if (!clock.IsVirtual()) {
        // Real time cannot be moved: pump while it passes.
        WaitPumping([] { return false; }, static_cast<DWORD>(milliseconds));
        return;
    }
    const ULONGLONG target = clock.Now() + milliseconds;
    PumpPending();
    for (;;) {
        const ULONGLONG next = NextTimerDue();
        // From 1000 with 250 to go and a 100 ms timer due at 1100, the steps are 1100, 1200 and
        // 1250, with ticks at the first two.
        const ULONGLONG step = (next != 0 && next < target) ? next : target;
        clock.AdvanceTo(step);
        PumpPending();
        if (step >= target)
            break;
    }
}

HRESULT Apartment::Call(const std::function<HRESULT()>& call)
{
    if (!IsAlive())
        return RPC_E_DISCONNECTED;
    // Run directly, the call does not have to wait behind messages already in the queue.
    if (IsCurrentThread())
        return call();

    // Held by shared pointer, since the queued functions keep their own copies of it.
    auto state = std::make_shared<CallState>();
    auto finish = [state](HRESULT hr) {
        ApartmentSignal& signal = ApartmentSignal::Instance();
        std::lock_guard lock(signal.mutex);
        state->result = hr;
        state->done = true;
        signal.BumpLocked();
    };
    // The caller waits below, so the call may use the caller's arguments as they stand.
    const bool posted = PostCall([call, finish] { finish(call()); }, [finish] { finish(RPC_E_DISCONNECTED); });
    if (!posted)
        return RPC_E_DISCONNECTED;

    auto isDone = [state] {
        std::lock_guard lock(ApartmentSignal::Instance().mutex);
        return state->done;
    };
    // The caller's own apartment keeps pumping, so the owner may call back into it meanwhile.
    Current()->WaitPumping(isDone, INFINITE);
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    return state->result;
}
