#pragma once
// One entry of a thread's message queue: a message for a target (a window handle, or null for the
// thread itself) or a call queued from another apartment.
#include <functional>

#include "platform/com/ComTypes.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
// The message id of a queued call; it never reaches a dispatcher.
constexpr UINT LUMIVEX_WM_QUEUED_CALL = 0x0400 + 0x3F00;

// Runs at a timer's tick when given; otherwise the tick goes to the target's dispatcher as WM_TIMER.
using TimerCallback = std::function<void(void* target, UINT_PTR timerId, DWORD tickTime)>;

struct ApartmentMessage {
    void* target = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;  // tick of the apartment clock when it was posted or fell due
    std::function<void()> call;  // a queued call (message LUMIVEX_WM_QUEUED_CALL)
    std::function<void()> abandon;  // runs instead of call when the apartment dies first
    TimerCallback timerCallback;  // a timer tick with its own callback
};

// Answers one message for a target; the window layer installs one that runs window procedures.
using MessageDispatcher = std::function<LRESULT(const ApartmentMessage&)>;
