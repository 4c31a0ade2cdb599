/*
 * Holds the installed clock, from which tick counts, sleeps and waits take their time, and
 * implements the shared wait. WaitForChange sleeps until the generation differs from the one its
 * caller saw or the deadline comes. Installing or moving a clock bumps the generation, so sleepers
 * return to their callers, which check their condition again.
 */
#include "ApartmentClock.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "ApartmentSignal.h"
#include "RealTimeClock.h"
#include "VirtualClock.h"

namespace {

std::mutex& ClockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ApartmentClock>& InstalledClock()
{
    static std::shared_ptr<ApartmentClock> clock = std::make_shared<RealTimeClock>();
    return clock;
}

// Clocks that were replaced. Another thread may still hold the reference GetApartmentClock gave it
// (a worker's sleep, a wait in progress), so a replaced clock is kept for the life of the process.
std::vector<std::shared_ptr<ApartmentClock>>& RetiredClocks()
{
    static std::vector<std::shared_ptr<ApartmentClock>> clocks;
    return clocks;
}

}  // namespace

ApartmentClock& GetApartmentClock()
{
    std::lock_guard lock(ClockMutex());
    return *InstalledClock();
}

void SetApartmentClock(std::shared_ptr<ApartmentClock> clock)
{
    {
        std::lock_guard lock(ClockMutex());
        RetiredClocks().push_back(std::move(InstalledClock()));
        InstalledClock() = clock ? std::move(clock) : std::make_shared<RealTimeClock>();
    }
    // Done after the clock's lock is released: timer code reads the clock while holding the
    // signal's mutex, so taking the two in the opposite order here could deadlock.
    ApartmentSignal::Instance().Bump();
}

// Cut to 32 bits, the count wraps to 0 after 4294967296 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(ApartmentNow()); }
ULONGLONG GetTickCount64() { return ApartmentNow(); }

void Sleep(DWORD milliseconds)
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    const ULONGLONG deadline = ApartmentNow() + milliseconds;
    // An unrelated change also ends a wait, hence the loop.
    while (ApartmentNow() < deadline)
        signal.WaitForChange(signal.Generation(), deadline);
}

void VirtualClock::AdvanceTo(ULONGLONG milliseconds)
{
    ULONGLONG now = m_now.load();
    // Time only moves forward; a failed exchange reloads now, so a further advance by another
    // thread stands.
    while (milliseconds > now && !m_now.compare_exchange_weak(now, milliseconds)) {
    }
    ApartmentSignal::Instance().Bump();
}

ApartmentSignal& ApartmentSignal::Instance()
{
    static ApartmentSignal signal;
    return signal;
}

void ApartmentSignal::WaitForChange(ULONGLONG seen, ULONGLONG deadline)
{
    ApartmentClock& clock = GetApartmentClock();
    if (deadline != 0 && clock.Now() >= deadline)
        return;
    if (clock.IsVirtual() && clock.AutoAdvance() && deadline != 0) {
        clock.AdvanceTo(deadline);
        return;
    }
    std::unique_lock lock(mutex);
    if (generation != seen)
        return;
    if (deadline == 0 || clock.IsVirtual()) {
        // A virtual clock does not run by itself, so only a bump, such as that of AdvanceTo, can
        // end this sleep.
        changed.wait(lock, [&] { return generation != seen; });
        return;
    }
    const auto wakeUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline - clock.Now());
    changed.wait_until(lock, wakeUp, [&] { return generation != seen; });
}
