#pragma once
// The one clock behind timers, waits, sleeps and tick counts. The host runs a real-time clock; tests
// install a virtual clock and move it on, so long waits and cycles take no real time.
#include <memory>

#include "platform/com/ComTypes.h"

class ApartmentClock {
public:
    virtual ~ApartmentClock() = default;
    // Milliseconds since the clock started.
    virtual ULONGLONG Now() const = 0;
    // A virtual clock does not run by itself; waits then block until it is moved or, with auto-advance,
    // move it to their own deadline.
    virtual bool IsVirtual() const = 0;
    virtual bool AutoAdvance() const { return false; }
    // Only a virtual clock moves; the real-time clock ignores this.
    virtual void AdvanceTo(ULONGLONG) {}
};

// The clock every apartment uses; a real-time clock until another is installed.
ApartmentClock& GetApartmentClock();
void SetApartmentClock(std::shared_ptr<ApartmentClock> clock);
inline ULONGLONG ApartmentNow() { return GetApartmentClock().Now(); }

// Milliseconds of the apartment clock, as the platform's tick counts give them.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Sleeps on the apartment clock without pumping messages.
void Sleep(DWORD milliseconds);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
