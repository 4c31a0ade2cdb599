#pragma once
// The cyclic update of the shown page and the delayed actions. Cycle times wait in the parameter
// table's parked map until the page is shown and the DTM is idle; starting moves them into the Parameter
// Map (the DTM reads those entries periodically), stopping parks them again. Reactions that must wait
// for the DTM to be idle go to a short-lived worker thread that calls the control back through its own
// marshalled interface; the control counts its live workers and its release waits for them to end.
#include <atomic>
#include <memory>

#include "control/params/CActXWorker.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CCyclicUpdate {
public:
    // Parks every running cycle time and tells the DTM when any was running.
    virtual HRESULT StopDynamicUpdate();
    // Moves the parked cycle times into the Parameter Map, shows their status and tells the DTM (the
    // control's StartDynamicUpdate).
    HRESULT StartParkedCycles();
    // Parks the DYNAMIC variables below the node of the held document again (the page stayed while the
    // document was replaced) and hands delayed action 1 to the worker.
    virtual HRESULT RegisterDynamicVariables(IXMLDOMNode* node);
    // Delayed action 2: message 0x10013 once the control is idle.
    virtual HRESULT PostDelayedDtmNotification();
    // A delayed action (1 start the cyclic update, 2 the values-shown message) handed to the worker.
    virtual HRESULT HandDelayedActionToWorker(ULONG action);
    // Runs the work item on a thread of its own with the control's marshalled interface. The item is
    // the worker's from here on. When no thread can be started the item runs on the control's own
    // thread through its queue instead (S_OK), so that no deferred reaction is lost.
    HRESULT StartActXWorker(CActXWorker* work);
    // Lets every worker end and waits, pumping the control's messages, until none is left: each
    // worker's next call is refused. The release runs it before it lets go of the DTM.
    virtual HRESULT EndActXWorkers();

    // Workers (and their stand-ins on the control's thread) that have not ended.
    LONG LiveWorkerCount() const { return m_liveWorkers->load(); }
    // Delayed actions are refused while the workers are being ended.
    bool AreWorkersEnding() const { return m_bEndingWorkers; }
    // Once-guards of delayed actions 1 and 2: a poster clears, the handler sets when it acts.
    bool CyclicStartDone() const { return m_bCyclicStartDone; }
    void SetCyclicStartDone(bool done) { m_bCyclicStartDone = done; }
    bool ValuesShownDone() const { return m_bValuesShownDone; }
    void SetValuesShownDone(bool done) { m_bValuesShownDone = done; }

protected:
    CCyclicUpdate() = default;
    ~CCyclicUpdate() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    HRESULT TellCycleChanged();
    HRESULT RunOnOwnThread(std::unique_ptr<CActXWorker> work);

    bool m_bCyclicStartDone = false;
    bool m_bValuesShownDone = false;
    bool m_bEndingWorkers = false;
    // Shared with the workers: a worker lowers it as its thread's last act, after the control may be gone.
    std::shared_ptr<std::atomic<LONG>> m_liveWorkers = std::make_shared<std::atomic<LONG>>(0);
};
