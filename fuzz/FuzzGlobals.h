#pragma once
// What every fuzz input starts from: the registry as the process set it up, English as the user's and
// the system's locale, the virtual clock at 0, a fresh apartment and thread starts allowed; and what it
// leaves: an ended apartment and no worker thread left, so nothing one input queued or started reaches
// the next.
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "FuzzClock.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentThread.h"
#include "platform/com/Locale.h"
#include "platform/registry/RegistryStore.h"

class FuzzGlobals {
public:
    // LUMIVEX_FUZZ_TRACE=1: a target shows what an input reached.
    static bool Tracing()
    {
        static const bool trace = std::getenv("LUMIVEX_FUZZ_TRACE") != nullptr;
        return trace;
    }

    // Runs setup once per process, then keeps the registry it left as every input's starting point.
    static void SetUpOnce(const std::function<void()>& setup)
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        SetApartmentClock(Clock());
        setup();
        std::ostringstream saved;
        RegistryStore::Global().Save(saved);
        Snapshot() = saved.str();
    }

    // The clock every input runs on.
    static const std::shared_ptr<FuzzClock>& Clock()
    {
        static const std::shared_ptr<FuzzClock> clock = std::make_shared<FuzzClock>();
        return clock;
    }

    static std::string& Snapshot()
    {
        static std::string registry;
        return registry;
    }
};

// One input's run: the globals reset on entry; on leaving the apartment is ended (a worker's next call
// into it is refused, so it ends) and the run waits until every worker thread has ended.
class FuzzRun {
public:
    FuzzRun()
    {
        std::istringstream saved(FuzzGlobals::Snapshot());
        RegistryStore::Global().Load(saved);
        SetUserDefaultLCID(kEnglish);
        SetSystemDefaultLCID(kEnglish);
        RefuseThreadStarts(0);
        m_clock = FuzzGlobals::Clock();
        m_clock->Restart();
        m_apartment = Apartment::Current();
    }
    ~FuzzRun()
    {
        Drain();
        m_apartment.reset();
        Apartment::EndCurrent();
        RefuseThreadStarts(0);
        // A worker still running here would carry this input into the next one.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kWorkerEndSeconds);
        while (GetLiveThreadCount() != 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                std::fprintf(stderr, "a worker thread did not end within %d s of its input's end\n", kWorkerEndSeconds);
                __builtin_trap();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;

    FuzzClock& Clock() { return *m_clock; }
    // Whether the control's deferred work may start threads; without, it runs on the control's own
    // thread between its messages, the same way each time (a thread's timing is the scheduler's).
    void AllowWorkerThreads(bool allow) { RefuseThreadStarts(allow ? 0 : std::numeric_limits<LONG>::max()); }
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

    static constexpr int kWorkerEndSeconds = 10;
    static constexpr LCID kEnglish = 0x409;
    static constexpr LCID kGerman = 0x407;

private:
    std::shared_ptr<FuzzClock> m_clock;
    std::shared_ptr<Apartment> m_apartment;
};
