/*
 * Keeps a flag under the mutex that the apartments share. Set bumps the common generation, which
 * wakes the waits, and TryTake then decides under the lock who gets the event.
 */
#include "ApartmentEvent.h"

#include "Apartment.h"
#include "ApartmentClock.h"
#include "ApartmentSignal.h"

ApartmentEvent::ApartmentEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet)
{
}

void ApartmentEvent::Set()
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    std::lock_guard lock(signal.mutex);
    m_set = true;
    signal.BumpLocked();
}

void ApartmentEvent::Reset()
{
    // No bump, as no wait here is for an event to become clear.
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    m_set = false;
}

bool ApartmentEvent::IsSet() const
{
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    return m_set;
}

bool ApartmentEvent::TryTake()
{
    std::lock_guard lock(ApartmentSignal::Instance().mutex);
    if (!m_set)
        return false;
    if (!m_manualReset)
        m_set = false;
    return true;
}

DWORD ApartmentEvent::Wait(DWORD timeoutMs)
{
    ApartmentSignal& signal = ApartmentSignal::Instance();
    const ULONGLONG deadline = timeoutMs == INFINITE ? 0 : ApartmentNow() + timeoutMs;
    for (;;) {
        // Read before the try, so a Set that comes right after it still ends the wait below.
        const ULONGLONG seen = signal.Generation();
        if (TryTake())
            return WAIT_OBJECT_0;
        if (deadline != 0 && ApartmentNow() >= deadline)
            return WAIT_TIMEOUT;
        signal.WaitForChange(seen, deadline);
    }
}
