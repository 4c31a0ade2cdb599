#pragma once
// A clock that moves only when told. With auto-advance (the default) a wait or sleep that has nothing
// left to do moves the clock to its deadline or to the next timer of its apartment, whichever is first,
// so a single-threaded test runs a 15-second wait at once. Switch it off when another thread must act
// before the deadline, and move the clock with Advance.
#include <atomic>

#include "ApartmentClock.h"

class VirtualClock : public ApartmentClock {
public:
    explicit VirtualClock(bool autoAdvance = true) : m_autoAdvance(autoAdvance) {}
    ULONGLONG Now() const override { return m_now.load(); }
    bool IsVirtual() const override { return true; }
    bool AutoAdvance() const override { return m_autoAdvance.load(); }
    void SetAutoAdvance(bool on) { m_autoAdvance = on; }
    // Moves forward only; wakes every wait so that it looks at the new time.
    void AdvanceTo(ULONGLONG milliseconds) override;
    void Advance(ULONGLONG milliseconds) { AdvanceTo(Now() + milliseconds); }

private:
    std::atomic<ULONGLONG> m_now{0};
    std::atomic<bool> m_autoAdvance;
};
