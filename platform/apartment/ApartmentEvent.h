#pragma once
// An event with manual or automatic reset. A wait on it either pumps the waiter's apartment
// (Apartment::WaitPumping) or blocks plainly (Wait).
#include "platform/com/ComTypes.h"

class ApartmentEvent {
public:
    explicit ApartmentEvent(bool manualReset, bool initiallySet = false);
    ApartmentEvent(const ApartmentEvent&) = delete;
    ApartmentEvent& operator=(const ApartmentEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is set; an auto-reset event is reset by the one waiter that takes it.
    bool TryTake();
    // Blocks without pumping; WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Wait(DWORD timeoutMs);

private:
    const bool m_manualReset;
    bool m_set;  // guarded by the apartment signal's mutex
};
