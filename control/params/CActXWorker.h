#pragma once
// A piece of work that a worker thread does with the control's own interface: it calls the control
// through the proxy that the thread unmarshalled, so every call runs on the control's thread.
#include "FDT_Toolkit/interfaces/IvqFdtActiveX.h"

class CActXWorker {
public:
    virtual ~CActXWorker() = default;
    CActXWorker(const CActXWorker&) = delete;
    CActXWorker& operator=(const CActXWorker&) = delete;

    // The whole work on the worker thread; E_POINTER without an interface.
    virtual HRESULT Run(IvqFdtActiveX* control) = 0;
    // One call of the work, for a control that runs it on its own thread instead (no thread could be
    // started). again tells whether the call is to be made once more after the pause.
    virtual HRESULT RunOnce(IvqFdtActiveX* control, bool* again) = 0;

    // The pause between two calls of a repeating work item.
    static constexpr DWORD kRepeatPauseMs = 100;

protected:
    CActXWorker() = default;
};
