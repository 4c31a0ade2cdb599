#pragma once
// Threads started the platform's way. Each thread enters an apartment of its own on first use (its
// CoInitialize) and leaves it when it ends. The count of threads that were started here and have not
// yet ended lets a program wait until none of its threads runs any more (a module must not be left
// while one of its threads still executes its code).
#include "platform/com/ComTypes.h"

using HANDLE = void*;
using SIZE_T = std::size_t;
using LPVOID = void*;
using LPDWORD = DWORD*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Only a thread that runs at once is offered: flags other than 0 give null, as does a failed start.
// The stack size and the security attributes are the platform's defaults whatever is asked.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Lets go of the handle; the thread runs on. FALSE for a null handle.
BOOL CloseHandle(HANDLE handle);

// Threads started with CreateThread that have not yet ended (their apartment already left).
LONG GetLiveThreadCount();

// For tests: the next count starts fail, as on a system that has no threads left to give.
void RefuseThreadStarts(LONG count);
