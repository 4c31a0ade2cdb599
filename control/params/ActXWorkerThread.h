#pragma once
// The worker thread of the control's deferred calls: it enters an apartment of its own, unmarshals the
// control's interface and runs one work item with it.
#include <atomic>
#include <memory>

#include "CActXWorker.h"
#include "platform/apartment/ApartmentThread.h"
#include "platform/apartment/Marshal.h"

// What the control hands to a worker thread. The thread owns it from the start on.
struct SActXWorkerHandOver {
    // The marshalled interface; CoGetInterfaceAndReleaseStream frees it on the thread.
    IStream* stream = nullptr;
    std::unique_ptr<CActXWorker> work;
    // The control's count of live workers; the thread's last act lowers it.
    std::shared_ptr<std::atomic<LONG>> liveWorkers;
    // The control's apartment, which the worker holds busy until it ends.
    std::shared_ptr<Apartment> owner;
};

DWORD ActXWorkerThreadProc(LPVOID handOver);
