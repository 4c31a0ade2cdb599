#pragma once
// Internal: one lock and one wake-up signal for all apartments, events and the clock. Every change that
// a wait could be waiting for (a posted message, a set event, a moved clock, a dead apartment) bumps the
// generation, so a wait that saw generation g sleeps only while nothing changed since.
#include <condition_variable>
#include <mutex>

#include "platform/com/ComTypes.h"

struct ApartmentSignal {
    std::mutex mutex;
    std::condition_variable changed;
    ULONGLONG generation = 0;

    static ApartmentSignal& Instance();
    ULONGLONG Generation()
    {
        std::lock_guard lock(mutex);
        return generation;
    }
    // Call with the mutex held.
    void BumpLocked()
    {
        ++generation;
        changed.notify_all();
    }
    void Bump()
    {
        std::lock_guard lock(mutex);
        BumpLocked();
    }
    // Sleeps until the generation moves past seen, or the clock reaches deadline (0: none). On a
    // virtual clock with auto-advance the clock itself is moved to the deadline instead of sleeping.
    void WaitForChange(ULONGLONG seen, ULONGLONG deadline);
};
