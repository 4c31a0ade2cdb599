#pragma once
// The virtual clock of the fuzz runs: one for the whole process, started again at 0 for every input, with
// auto-advance (a wait with nothing left to do moves it to its deadline). A fresh clock per input would
// do the same, but the platform keeps every replaced clock for the life of the process (another thread
// may still read it), so every input would leave memory behind and the fuzzer would search the heap for
// a leak after each one. Starting again is safe between inputs: no timer, wait or worker is left then.
#include <atomic>

#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/ApartmentSignal.h"

class FuzzClock : public ApartmentClock {
public:
    ULONGLONG Now() const override { return m_now.load(); }
    bool IsVirtual() const override { return true; }
    bool AutoAdvance() const override { return true; }
    // Moves forward only; wakes every wait so that it looks at the new time.
    void AdvanceTo(ULONGLONG milliseconds) override
    {
        ULONGLONG now = m_now.load();
        while (milliseconds > now && !m_now.compare_exchange_weak(now, milliseconds)) {
        }
        ApartmentSignal::Instance().Bump();
    }
    void Advance(ULONGLONG milliseconds) { AdvanceTo(Now() + milliseconds); }
    // Back to 0, between two inputs only.
    void Restart()
    {
        m_now = 0;
        ApartmentSignal::Instance().Bump();
    }

private:
    std::atomic<ULONGLONG> m_now{0};
};
