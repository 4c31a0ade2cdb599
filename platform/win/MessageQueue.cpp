// Sent and posted messages, the thread's queue, timers. The queue is the apartment's: a posted window
// message is an apartment message whose target is the window handle.
#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "WindowInternals.h"

namespace {

// Timer procedures of the calling thread's timers by (window, id); a window timer without procedure is
// kept too, so that the window's timers can be killed with it.
thread_local std::map<std::pair<HWND, UINT_PTR>, TIMERPROC> t_timers;

// Maps the thread ids given out here to apartments. The weak pointers let an apartment die while
// its id stays in the map, and the mutex guards both the map and nextId. Ids start at 1, so 0 can
// mean "not numbered yet" in t_threadId.
struct ThreadRegistry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::weak_ptr<Apartment>> apartments;
    DWORD nextId = 1;
};

ThreadRegistry& Threads()
{
    static ThreadRegistry registry;
    return registry;
}

thread_local DWORD t_threadId = 0;

// Null has two meanings: the timer is unknown on this thread, or it was set without a procedure.
// Callers treat both alike.
TIMERPROC TimerProcedureOf(HWND hwnd, UINT_PTR id)
{
    auto found = t_timers.find({hwnd, id});
    return found == t_timers.end() ? nullptr : found->second;
}

}  // namespace

MSG MessageFromApartment(const ApartmentMessage& message)
{
    MSG msg{};
    msg.hwnd = static_cast<HWND>(message.target);
    msg.message = message.message;
    msg.wParam = message.wParam;
    msg.lParam = message.lParam;
    msg.time = message.time;
    // A window timer's lParam is filled in from this thread's timer table at conversion. It is 0
    // when there is no procedure, and DispatchMessage then hands WM_TIMER to the window procedure.
    if (message.message == WM_TIMER && msg.hwnd != nullptr)
        msg.lParam = reinterpret_cast<LPARAM>(TimerProcedureOf(msg.hwnd, message.wParam));
    return msg;
}

// Routes apartment messages targeted at the window through DispatchMessage, so they get the same
// timer and window procedure handling as in a message loop. Called from any thread but the
// apartment's own, it does nothing.
void BridgeWindowToApartment(Apartment& apartment, HWND hwnd, bool install)
{
    if (!apartment.IsCurrentThread())
        return;
    if (!install) {
        apartment.SetDispatcher(hwnd, {});
        return;
    }
    apartment.SetDispatcher(hwnd, [](const ApartmentMessage& message) {
        const MSG msg = MessageFromApartment(message);
        return DispatchMessage(&msg);
    });
}

void KillWindowTimers(HWND hwnd)
{
    // The ids are collected first because KillTimer erases from t_timers, which would invalidate
    // the iterator of a loop still walking it.
    std::vector<UINT_PTR> ids;
    for (const auto& [key, procedure] : t_timers) {
        if (key.first == hwnd)
            ids.push_back(key.second);
    }
    for (UINT_PTR id : ids)
        KillTimer(hwnd, id);
}

// A window of the calling thread has its procedure called directly, without touching the queue. A
// result of 0 is ambiguous: the procedure may have returned it, or the window or its apartment is
// gone.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto window = FindWindowObject(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->thread == std::this_thread::get_id())
        return CallWindowProc(window->procedure, hwnd, message, wParam, lParam);
    // Another thread's window: the call runs on its thread while this one pumps.
    auto apartment = window->apartment.lock();
    if (!apartment) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT result = 0;
    const HRESULT hr = apartment->Call([&] {
        // Looked up again on the window's own thread, since the window can be destroyed before the
        // call gets there; result then stays 0.
        auto target = FindWindowObject(hwnd);
        if (target)
            result = CallWindowProc(target->procedure, hwnd, message, wParam, lParam);
        return S_OK;
    });
    if (FAILED(hr))
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window the message goes to the calling thread's own queue with a null target.
    if (hwnd == nullptr)
        return Apartment::Current()->PostTargetMessage(nullptr, message, wParam, lParam) ? TRUE : FALSE;
    auto window = FindWindowObject(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto apartment = window->apartment.lock();
    return apartment && apartment->PostTargetMessage(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId()
{
    // The number is assigned on a thread's first call, which also registers its apartment. Until
    // then PostThreadMessage cannot reach the thread.
    if (t_threadId == 0) {
        ThreadRegistry& registry = Threads();
        std::lock_guard lock(registry.mutex);
        t_threadId = registry.nextId++;
        registry.apartments[t_threadId] = Apartment::Current();
    }
    return t_threadId;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Apartment> apartment;
    {
        // The lock covers only the lookup. The shared pointer taken here keeps the apartment alive
        // for the post, which happens after the mutex is released.
        ThreadRegistry& registry = Threads();
        std::lock_guard lock(registry.mutex);
        auto found = registry.apartments.find(threadId);
        if (found != registry.apartments.end())
            apartment = found->second.lock();
    }
    if (!apartment) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return apartment->PostTargetMessage(nullptr, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) { Apartment::Current()->PostQuit(exitCode); }

// The window and range filters are ignored: the caller gets whatever message comes next. A null
// msg gives -1, which a plain while (GetMessage(...)) loop takes for true.
BOOL GetMessage(LPMSG msg, HWND, UINT, UINT)
{
    if (msg == nullptr)
        return -1;
    auto apartment = Apartment::Current();
    for (;;) {
        ApartmentMessage next;
        if (!apartment->GetNextMessage(&next)) {
            *msg = MessageFromApartment(next);
            msg->message = WM_QUIT;
            return FALSE;
        }
        // The apartment's own messages are run here and never reach the caller, so one call may
        // dispatch several before it returns.
        if (IsApartmentOwnMessage(next)) {
            apartment->Dispatch(next);
            continue;
        }
        *msg = MessageFromApartment(next);
        return TRUE;
    }
}

BOOL PeekMessage(LPMSG msg, HWND, UINT, UINT, UINT removeFlags)
{
    if (msg == nullptr)
        return FALSE;
    auto apartment = Apartment::Current();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (;;) {
        ApartmentMessage next;
        if (!apartment->PeekNextMessage(&next, remove))
            return FALSE;
        if (IsApartmentOwnMessage(next)) {
            // Calls from other apartments run inside the peek, as sent messages do on the platform.
            if (!remove)
                apartment->PeekNextMessage(&next, true);
            // The message has left the queue in both modes by now. Without the extra removing
            // peek, a call without PM_REMOVE would find the same message again on each pass.
            apartment->Dispatch(next);
            continue;
        }
        *msg = MessageFromApartment(next);
        return TRUE;
    }
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only the procedure the timer was set with runs, never an address from a posted message.
        const TIMERPROC procedure = TimerProcedureOf(msg->hwnd, msg->wParam);
        // On a mismatch, such as a posted WM_TIMER with a made-up lParam or a timer killed
        // meanwhile, the message falls through to the window procedure as an ordinary message.
        if (procedure != nullptr && reinterpret_cast<LPARAM>(procedure) == msg->lParam) {
            procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    if (msg->hwnd == nullptr)
        return 0;
    auto window = OwnedWindowObject(msg->hwnd);
    if (!window)
        return 0;
    return CallWindowProc(window->procedure, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const WPARAM key = msg->wParam;
    const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
    wchar_t character = 0;
    // Letter key codes equal the capital letters, so 'A' (65) without Shift becomes 65 - 65 + 97 =
    // 97, 'a'. Digits ignore Shift, and a key outside these groups yields no character and FALSE.
    if (key >= 'A' && key <= 'Z')
        character = static_cast<wchar_t>(shift ? key : key - 'A' + 'a');
    else if (key >= '0' && key <= '9')
        character = static_cast<wchar_t>(key);
    else if (key == VK_SPACE || key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
        character = static_cast<wchar_t>(key);
    if (character == 0)
        return FALSE;
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Posted, not sent, so the character arrives through the queue after the key message has been
    // returned to the loop.
    return PostMessage(msg->hwnd, charMessage, static_cast<WPARAM>(character), msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC procedure)
{
    // Shorter periods, 0 included, are raised to the minimum.
    elapseMs = std::max(elapseMs, USER_TIMER_MINIMUM);
    auto apartment = Apartment::Current();
    if (hwnd != nullptr) {
        if (!OwnedWindowObject(hwnd))
            return 0;
        // The table is keyed by the id the apartment returns, not the one asked for. Setting the
        // same timer again replaces its procedure.
        const UINT_PTR set = apartment->SetTimer(hwnd, id, elapseMs);
        if (set != 0)
            t_timers[{hwnd, set}] = procedure;
        return set;
    }
    // A timer without a window has no window procedure to fall back on, so its procedure is
    // wrapped in a callback that the apartment receives with the timer.
    TimerCallback callback;
    if (procedure != nullptr) {
        callback = [procedure](void*, UINT_PTR timerId, DWORD tickTime) {
            procedure(nullptr, WM_TIMER, timerId, tickTime);
        };
    }
    const UINT_PTR set = apartment->SetTimer(nullptr, id, elapseMs, std::move(callback));
    if (set != 0)
        t_timers[{nullptr, set}] = procedure;
    return set;
}

// Works on the calling thread's table and apartment, so a timer must be killed on the thread that
// set it. With the entry erased, a WM_TIMER converted afterwards carries lParam 0.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    t_timers.erase({hwnd, id});
    return Apartment::Current()->KillTimer(hwnd, id) ? TRUE : FALSE;
}
