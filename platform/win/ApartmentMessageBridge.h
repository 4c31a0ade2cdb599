#pragma once
// Where the window layer meets the apartment's queue: window messages are apartment messages whose
// target is the window handle; each window has a dispatcher that runs its window procedure.
#include "platform/apartment/Apartment.h"
#include "WinTypes.h"

// The MSG of an apartment message (a window timer gets its timer procedure as lParam, as on the platform).
MSG MessageFromApartment(const ApartmentMessage& message);
// Installs (or with install false removes) the dispatcher that runs the window's procedure.
void BridgeWindowToApartment(Apartment& apartment, HWND hwnd, bool install);
// Calls that the apartment answers itself (queued calls, timers with callbacks) never reach a MSG.
inline bool IsApartmentOwnMessage(const ApartmentMessage& message)
{
    return message.message == LUMIVEX_WM_QUEUED_CALL || (message.message == WM_TIMER && message.timerCallback);
}
