// The cyclic update of the shown page, the delayed actions and the worker threads that carry them.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/params/ActXWorkerThread.h"
#include "control/params/StartDelayedActionHelper.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/ComVariant.h"

namespace {

// Moves cycle times between the Parameter Map and the parked list and runs reactions that must
// wait for an idle DTM. A delayed action becomes a work item, which StartActXWorker gives to a new
// thread or, when none starts, to RunOnOwnThread; its calls come back to the control, where the
// handler of delayed actions decides whether to act. The once-guards are cleared before an action
// is handed out. A shared counter of live workers links the start of a worker to EndActXWorkers,
// which first refuses new work and then pumps until the counter is 0.
constexpr ULONG kDelayedCyclicStart = 1;
constexpr ULONG kDelayedValuesShown = 2;

// A work item that runs on the control's own thread, one call per turn of the queue, 100 ms apart.
struct OwnThreadWork {
    std::unique_ptr<CActXWorker> work;
    CComPtr<IvqFdtActiveX> control;
    std::shared_ptr<std::atomic<LONG>> liveWorkers;
    std::shared_ptr<Apartment> owner;
    // Lowers the counts that RunOnOwnThread raised. It runs when the last holder of the item goes,
    // be it a finished turn, a timer callback or an early return, so no path has to count down by
    // hand.
    ~OwnThreadWork()
    {
        --*liveWorkers;
        owner->EndWorker();
    }
};

// The timer callback shares ownership of the item, which keeps the work alive between turns; when
// RunOnce leaves again false no timer is set and the item goes with its last holder.
void RunOwnThreadTurn(const std::shared_ptr<OwnThreadWork>& item)
{
    bool again = false;
    item->work->RunOnce(item->control, &again);
    if (!again)
        return;
    // A thread timer of the apartment: the next call 100 ms later, without blocking the thread meanwhile.
    Apartment::Current()->SetTimer(nullptr, 0, CActXWorker::kRepeatPauseMs,
                                   [item](void*, UINT_PTR timerId, DWORD) {
                                       Apartment::Current()->KillTimer(nullptr, timerId);
                                       RunOwnThreadTurn(item);
                                   });
}

}  // namespace

template <class T>
HRESULT CCyclicUpdate<T>::TellCycleChanged()
{
    return Control().SendDtmMessage(VQFDT_DTMMSG_CYCLE_CHANGED, CComVariant(Control().m_bstrInvokeId));
}

template <class T>
HRESULT CCyclicUpdate<T>::StopDynamicUpdate()
{
    // A later delayed action 1 may start the reading again, whatever happens below.
    m_bCyclicStartDone = false;
    bool parked = false;
    for (ULONG i = 0; Control().GetParamMap() && i < Control().GetParamCount(); ++i) {
        SParamEntry& entry = Control().GetParamMap()[i];
        if (entry.pszName == nullptr)
            break;
        if (entry.ulCycleTime == 0)
            continue;
        // The time is parked before the entry is zeroed, or it would be lost: entry 3 with 1000 ms
        // is parked as (3, 1000) and holds 0 afterwards, and StartParkedCycles writes the 1000
        // back.
        Control().ParkCycle(i, entry.ulCycleTime);
        entry.ulCycleTime = 0;
        parked = true;
    }
    if (!parked)
        return S_OK;
    TellCycleChanged();
    return Control().CheckCyclicUpdate();
}

template <class T>
HRESULT CCyclicUpdate<T>::StartParkedCycles()
{
    CComBSTR invokeId;
    // Fetched before anything moves: on failure the cycle times stay parked for a later start.
    RETURN_IF_FAILED(Control().GetActiveXInvokeId(&invokeId));
    for (const auto& [index, cycleTime] : Control().ParkedCycles()) {
        // A parked index that no longer fits the Parameter Map is passed over here and dropped by
        // the clearing below.
        if (!Control().GetParamMap() || index >= Control().GetParamCount())
            continue;
        SParamEntry& entry = Control().GetParamMap()[index];
        if (entry.pszName == nullptr)
            continue;
        entry.ulCycleTime = cycleTime;
        ULONG status = 0;
        Control().GetParamStatus(entry.ulParamId, &status);
        Control().SetParameterStatusByIndex(index, status);
    }
    Control().ClearParkedCycles();
    if (Control().m_spDataSet)
        Control().SendDtmMessage(VQFDT_DTMMSG_CYCLE_CHANGED, CComVariant(invokeId));
    return Control().CheckCyclicUpdate();
}

template <class T>
HRESULT CCyclicUpdate<T>::RegisterDynamicVariables(IXMLDOMNode* node)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr);
    CComPtr<IXMLDOMNodeList> variables;
    RETURN_IF_FAILED(node->selectNodes(CComBSTR(MenuVocabulary::kDynamicVariables), &variables));
    LONG count = 0;
    if (!variables || FAILED(variables->get_length(&count)) || count == 0)
        return S_OK;
    const LONG dialogType = Control().GetDialogType();
    CComPtr<IXMLDOMNode> variable;
    while (variables->nextNode(&variable) == S_OK && variable) {
        ULONG xmlId = 0;
        RETURN_IF_FAILED(GetXMLNodeULong(&xmlId, variable, CComBSTR(MenuVocabulary::kId)));
        variable = nullptr;
        const ULONG id = xmlId + LUMIVEX_PARAM_ID_OFFSET;
        const LONG index = Control().FindParamIndex(id);
        if (index < 0)
            continue;
        CComVariant cached;
        ULONG flags = 0;
        const bool isCached = SUCCEEDED(Control().ChangeCache().GetParamFromCache(dialogType, id, &cached, &flags));
        // A variable with a changed or differing cached value is not parked, so this call arranges
        // no cyclic reading for it.
        if (isCached && (flags & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) != 0)
            continue;
        if (Control().GetParamMap()[index].ulCycleTime == 0)
            Control().ParkCycle(static_cast<ULONG>(index), LUMIVEX_DYNAMIC_CYCLE_MS);
    }
    m_bCyclicStartDone = false;
    HandDelayedActionToWorker(kDelayedCyclicStart);
    return S_OK;
}

template <class T>
HRESULT CCyclicUpdate<T>::PostDelayedDtmNotification()
{
    // Cleared before the hand-over, or the handler would take the action as done. Three posts in a
    // row start three workers, but the first that finds the control idle sets the guard and the
    // other two send nothing.
    m_bValuesShownDone = false;
    return HandDelayedActionToWorker(kDelayedValuesShown);
}

template <class T>
HRESULT CCyclicUpdate<T>::HandDelayedActionToWorker(ULONG action)
{
    auto* work = new (std::nothrow) StartDelayedActionHelper(CComVariant(static_cast<LONG>(action)));
    RETURN_HR_IF(E_OUTOFMEMORY, work == nullptr);
    return StartActXWorker(work);
}

template <class T>
HRESULT CCyclicUpdate<T>::StartActXWorker(CActXWorker* work)
{
    // Owned from the first line on, so a refused start deletes the item as well; the caller must
    // not touch it after the call.
    std::unique_ptr<CActXWorker> owned(work);
    RETURN_HR_IF(E_INVALIDARG, !owned);
    // Nothing new starts while the workers are being ended.
    RETURN_HR_IF(E_ABORT, m_bEndingWorkers);
    CComPtr<IvqFdtActiveX> self;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(Control().QueryInterface(__uuidof(IvqFdtActiveX), reinterpret_cast<void**>(&self))) ||
                                    !self);
    std::unique_ptr<SActXWorkerHandOver> record(new (std::nothrow) SActXWorkerHandOver);
    RETURN_HR_IF(E_OUTOFMEMORY, !record);
    IStream* stream = nullptr;
    if (SUCCEEDED(CoMarshalInterThreadInterfaceInStream(__uuidof(IvqFdtActiveX), self, &stream)) && stream) {
        record->stream = stream;
        record->work = std::move(owned);
        record->liveWorkers = m_liveWorkers;
        record->owner = Apartment::Current();
        // Counted before the thread exists: EndActXWorkers could otherwise see 0 while a worker is
        // just starting, and a quick thread could count down first.
        ++*m_liveWorkers;
        record->owner->BeginWorker();
        HANDLE thread = ::CreateThread(nullptr, 0, ActXWorkerThreadProc, record.get(), 0, nullptr);
        if (thread != nullptr) {
            // Nobody waits for the thread: it owns the record from here on.
            record.release();
            ::CloseHandle(thread);
            return S_OK;
        }
        // Takes back the count of the failed start, as RunOnOwnThread counts the item itself.
        --*m_liveWorkers;
        record->owner->EndWorker();
        owned = std::move(record->work);
        // The stream is let go with its hold on the control.
        CComPtr<IStream> unused;
        unused.Attach(record->stream);
        record->stream = nullptr;
    }
    // Without a thread the work still runs, on this thread between its other messages.
    return RunOnOwnThread(std::move(owned));
}

template <class T>
HRESULT CCyclicUpdate<T>::RunOnOwnThread(std::unique_ptr<CActXWorker> work)
{
    auto item = std::make_shared<OwnThreadWork>();
    item->liveWorkers = m_liveWorkers;
    item->owner = Apartment::Current();
    // Counted before the first possible failure, because the destructor of the item counts down on
    // the error returns below.
    ++*m_liveWorkers;
    item->owner->BeginWorker();
    item->work = std::move(work);
    RETURN_HR_IF(E_NOINTERFACE, FAILED(Control().QueryInterface(__uuidof(IvqFdtActiveX),
                                                                 reinterpret_cast<void**>(&item->control))) ||
                                    !item->control);
    RETURN_HR_IF(E_FAIL, !Apartment::Current()->PostCall([item] { RunOwnThreadTurn(item); }));
    return S_OK;
}

template <class T>
HRESULT CCyclicUpdate<T>::EndActXWorkers()
{
    // Set before the wait: from here StartActXWorker refuses new work and OnDelayedAction answers
    // E_ABORT, so that the count can reach 0.
    m_bEndingWorkers = true;
    const std::shared_ptr<std::atomic<LONG>> live = m_liveWorkers;
    // The workers' calls run while this thread pumps; a plain wait would hold them up for ever.
    Apartment::Current()->WaitPumping([live] { return live->load() == 0; }, INFINITE);
    return S_OK;
}

template class CCyclicUpdate<CLumivexCtrl>;
