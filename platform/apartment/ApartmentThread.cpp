#include "ApartmentThread.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "Apartment.h"
#include "ApartmentSignal.h"

namespace {

std::atomic<LONG> g_liveThreads{0};
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<LONG> g_refusedStarts{0};

bool TakeRefusal()
{
    LONG left = g_refusedStarts.load();
    while (left > 0 && !g_refusedStarts.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

// What a handle stands for; the thread itself is never joined.
struct ThreadHandle {
    DWORD id = 0;
};

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId)
{
    if (start == nullptr || flags != 0 || TakeRefusal())
        return nullptr;
    auto* handle = new (std::nothrow) ThreadHandle{g_nextThreadId++};
    if (handle == nullptr)
        return nullptr;
    ++g_liveThreads;
    try {
        std::thread([start, parameter] {
            start(parameter);
            // A thread that forgot to leave its apartment leaves it now, before it counts as ended.
            Apartment::EndCurrent();
            --g_liveThreads;
            // Waits that look at the count see the change.
            ApartmentSignal::Instance().Bump();
        }).detach();
    } catch (const std::system_error&) {
        --g_liveThreads;
        delete handle;
        return nullptr;
    }
    if (threadId)
        *threadId = handle->id;
    return handle;
}

BOOL CloseHandle(HANDLE handle)
{
    if (handle == nullptr)
        return FALSE;
    delete static_cast<ThreadHandle*>(handle);
    return TRUE;
}

LONG GetLiveThreadCount() { return g_liveThreads.load(); }

void RefuseThreadStarts(LONG count) { g_refusedStarts = count > 0 ? count : 0; }
