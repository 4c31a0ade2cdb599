#pragma once
// What every fuzz input starts from: the registry as the process set it up, English as the user's and
// the system's locale, a fresh virtual clock and a fresh apartment; and what it leaves: an ended
// apartment, so nothing one input queued reaches the next.
#include <functional>
#include <memory>
#include <sstream>

#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/com/Locale.h"
#include "platform/registry/RegistryStore.h"

class FuzzGlobals {
public:
    // Runs setup once per process, then keeps the registry it left as every input's starting point.
    static void SetUpOnce(const std::function<void()>& setup)
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        SetApartmentClock(std::make_shared<VirtualClock>());
        setup();
        std::ostringstream saved;
        RegistryStore::Global().Save(saved);
        Snapshot() = saved.str();
    }

    static std::string& Snapshot()
    {
        static std::string registry;
        return registry;
    }
};

// One input's run: the globals reset on entry, the apartment ended on leaving.
class FuzzRun {
public:
    FuzzRun()
    {
        std::istringstream saved(FuzzGlobals::Snapshot());
        RegistryStore::Global().Load(saved);
        SetUserDefaultLCID(kEnglish);
        SetSystemDefaultLCID(kEnglish);
        m_clock = std::make_shared<VirtualClock>();
        SetApartmentClock(m_clock);
        m_apartment = Apartment::Current();
    }
    ~FuzzRun()
    {
        Drain();
        m_apartment.reset();
        Apartment::EndCurrent();
    }
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;

    VirtualClock& Clock() { return *m_clock; }
    // Runs what is queued now, a bounded number of messages (a page that keeps posting must not hang
    // the fuzzer).
    int Drain(int limit = 10000)
    {
        int ran = 0;
        while (ran < limit) {
            const int now = m_apartment->PumpPending();
            if (now == 0)
                break;
            ran += now;
        }
        return ran;
    }
    // Drains, then lets the clock move on in steps so that timers and delayed answers come, a bounded
    // number of times.
    void Settle(int steps = 4, ULONGLONG stepMs = 250)
    {
        Drain();
        for (int i = 0; i < steps; ++i) {
            m_clock->Advance(stepMs);
            Drain();
        }
    }

    static constexpr LCID kEnglish = 0x409;
    static constexpr LCID kGerman = 0x407;

private:
    std::shared_ptr<VirtualClock> m_clock;
    std::shared_ptr<Apartment> m_apartment;
};
