/*
 * Carries one deferred call of the control through a thread of its own, from taking ownership of
 * the hand-over record to reporting the worker's end. That end is reported even when unmarshalling
 * fails and no work runs.
 */
#include "ActXWorkerThread.h"

DWORD ActXWorkerThreadProc(LPVOID handOver)
{
    std::unique_ptr<SActXWorkerHandOver> record(static_cast<SActXWorkerHandOver*>(handOver));
    // Both pointers leave the record because it is destroyed before the count is lowered and
    // EndWorker is called.
    const std::shared_ptr<std::atomic<LONG>> liveWorkers = std::move(record->liveWorkers);
    const std::shared_ptr<Apartment> owner = std::move(record->owner);
    CoInitialize(nullptr);
    {
        CComPtr<IvqFdtActiveX> control;
        IStream* stream = record->stream;
        record->stream = nullptr;
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, __uuidof(IvqFdtActiveX),
                                                     reinterpret_cast<void**>(&control))) &&
            control && record->work)
            record->work->Run(control);
        // The proxy, the work item and the record go before the apartment is left.
        control.Release();
        record.reset();
    }
    CoUninitialize();
    if (liveWorkers)
        --*liveWorkers;
    if (owner)
        owner->EndWorker();
    return 0;
}
