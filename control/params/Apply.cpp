// Apply: the cached edits written to the data set or the device.
#include "control/LumivexCtrl.h"

#include <memory>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "FDT_Toolkit/values/FdtVariantConversion.h"
#include "FDT_Toolkit/values/ParamUpdateInfo.h"
#include "FDT_Toolkit/values/VAPacker.h"
#include "control/MenuVocabulary.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr ULONG kLocalVariableStart = 400000;
constexpr LONG kDialogStateEdited = 1;
// A device write keeps the DTM busy like a transfer the control asked for.
constexpr ULONG kOperationWrite = 4;
constexpr ULONG kDelayedCyclicStart = 1;
// The apartment timer that bounds a device write's busy state (one per control: the control is its target).
constexpr UINT_PTR kDeviceWriteTimerId = 1;
// The bits of a status word that the DTM's verdict on a value decides.
constexpr ULONG kJudgedBits = VQFDT_PS_CHANGED | VQFDT_PS_INVALID;

// The dialog types whose changes the cache keeps; a mixed dialog has no cache and so nothing to apply.
bool HasCacheMap(LONG dialogType)
{
    return dialogType == VQFDT_DLG_OFFLINE || dialogType == VQFDT_DLG_ONLINE ||
           dialogType == VQFDT_DLG_WRITE_ON_FOCUS_LOSS;
}

}  // namespace

// Checks and page actions come first, then the DTM's delayed saving and audit trail are switched
// on, then the values are written. If a device write was requested, the method returns with the
// apply still running and FinishApply is left for later; otherwise the apply is finished or
// aborted before returning.
template <class T>
HRESULT CApply<T>::RunApply()
{
    RETURN_IF_FAILED(Control().SelectInvalidParam());
    const LONG dialogType = Control().GetDialogType();
    if (!HasCacheMap(dialogType))
        return S_OK;
    ULONG* rawIds = nullptr;
    ULONG count = 0;
    const HRESULT listed = Control().ChangeCache().GetCachedParamIDs(dialogType, &rawIds, &count);
    // The id array belongs to the caller. It is taken over before the result is checked, so the
    // early returns free it too.
    std::unique_ptr<ULONG[]> ids(rawIds);
    if (listed != S_OK)
        return listed;
    if (count == 0)
        return S_OK;

    // From here on a return must pass through AbortApply or FinishApply, or leave a device write
    // pending. Otherwise the flag would stay set and AnswerActiveXInformation would go on handing
    // the DTM an empty cyclic list.
    m_bApplyRunning = true;
    CComBSTR invokeId;
    if (const HRESULT hr = Control().GetActiveXInvokeId(&invokeId); FAILED(hr)) {
        // False, because delayed saving and the audit trail are not switched on yet; after they
        // are, AbortApply needs true.
        AbortApply(false);
        return hr;
    }
    Control().StopDynamicUpdate();
    CComPtr<IXMLDOMNode> node;
    // S_FALSE, meaning the page's node was not found, also ends the apply here, so the test is
    // against S_OK and not for failure.
    if (const HRESULT found = FindShownPageNode(&node); found != S_OK) {
        AbortApply(false);
        return found;
    }
    if (Control().NodeHasAction(node, CComBSTR(MenuVocabulary::kPostEditActions))) {
        if (const HRESULT hr = Control().ExecuteAction(static_cast<ULONG>(Control().ShownGroupId()),
                                                       LUMIVEX_ACTION_POST_EDIT);
            FAILED(hr)) {
            AbortApply(false);
            return hr;
        }
    }
    if (dialogType == VQFDT_DLG_ONLINE && Control().NodeHasAction(node, CComBSTR(MenuVocabulary::kPreWriteActions))) {
        if (const HRESULT hr = Control().ExecuteAction(static_cast<ULONG>(Control().ShownGroupId()),
                                                       LUMIVEX_ACTION_PRE_WRITE);
            FAILED(hr)) {
            AbortApply(false);
            return hr;
        }
    }
    // The result is not checked: a DTM that does not take this request still gets the values.
    SetDelaySaveRequest(VARIANT_TRUE);
    SwitchAuditTrail(VARIANT_TRUE);

    const HRESULT written = ApplyChangedValues(ids.get(), count);
    ids.reset();
    // S_OK means here that a device write is under way, not that the apply is done. With nothing
    // left for the device the result is S_FALSE, which falls through to FinishApply below.
    if (written == S_OK) {
        // The DTM ends the write with its end message; until then the dialog is busy.
        m_hApplyFinished.Reset();
        m_bDeviceWritePending = true;
        // The operation state must be set before the status call. SetStatusbarFlag with 0 then
        // finds work left, disables the dialog and shows the transfer status; in the reverse
        // order, with no method running, it would enable the dialog.
        Control().SetOperationState(kOperationWrite);
        Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
        // An end message that never comes must not keep OK, Apply and Cancel away for good.
        StartDeviceWriteTimer();
        return S_OK;
    }
    if (FAILED(written)) {
        // The edits that did not go their way stay cached for the next apply; OK must not close over them.
        AbortApply(true);
        return written;
    }
    m_hApplyFinished.Set();
    FinishApply();
    return S_OK;
}

// Sorts the cached entries into data set writes, made one by one, and device writes, collected
// into a single request. An entry that cannot be read, does not qualify or is refused by the data
// set is passed over without failing the call, and it stays cached.
template <class T>
HRESULT CApply<T>::ApplyChangedValues(const ULONG* ids, ULONG count)
{
    RETURN_HR_IF(E_INVALIDARG, ids == nullptr);
    IvqFdtDataSet* dataSet = Control().GetDataSet();
    RETURN_HR_IF(E_POINTER, dataSet == nullptr);
    CComPtr<IvqFdtParamInfo> info;
    CComPtr<IvqFdtEddServices> services;
    RETURN_HR_IF(E_POINTER, FAILED(dataSet->QueryInterface(&info)) || !info);
    RETURN_HR_IF(E_POINTER, FAILED(dataSet->QueryInterface(&services)) || !services);
    const LONG dialogType = Control().GetDialogType();
    CParamCacheHandler& cache = Control().ChangeCache();
    std::vector<ULONG> deviceIds;
    deviceIds.reserve(count);

    for (ULONG i = 0; i < count; ++i) {
        const ULONG id = ids[i];
        if (id == 0)
            continue;
        CComVariant value;
        ULONG flags = 0;
        if (FAILED(cache.GetParamFromCache(dialogType, id, &value, &flags)))
            continue;
        const bool editable = (flags & VQFDT_PS_EDITABLE) != 0;
        const bool changed = (flags & (VQFDT_PS_CHANGED | VQFDT_PS_DIFFERS)) != 0;
        // An editable entry qualifies when it is marked changed or merely differs, but the invalid
        // bit overrules both: editable, changed and invalid together is skipped.
        if (!editable || !changed || (flags & VQFDT_PS_INVALID) != 0)
            continue;
        ULONG handling = 0;
        if (FAILED(T::GetHandlingFlags(info, id, &handling)))
            continue;

        // Handling flags of 0 send the value to the data set whatever the dialog type. The type is
        // tested by bits here, whereas HasCacheMap compares whole values.
        const bool toDataSet = handling == 0 || (dialogType & VQFDT_DLG_OFFLINE) != 0 ||
                               ((dialogType & VQFDT_DLG_MIXED) != 0 && (handling & VQFDT_PC_OFFLINE) != 0);
        bool wentItsWay = false;
        if (toDataSet) {
            m_bOwnDataSetWrite = true;
            const HRESULT set = dataSet->SetValue(CComVariant(id), value);
            // Lowered before the result is looked at, so a refused value cannot leave the flag up
            // and make later changes look like the control's own.
            m_bOwnDataSetWrite = false;
            if (SUCCEEDED(set)) {
                Control().m_bDataSetChanged = 1;
                ULONG status = 0;
                // The entry is done only when the data set took the value and its changed bit
                // could be cleared. If the status update fails, the entry stays cached and the
                // next apply writes it again.
                if (SUCCEEDED(Control().GetParamStatus(id, &status)))
                    wentItsWay = SUCCEEDED(Control().SetParameterStatusByID(id, status & ~VQFDT_PS_CHANGED));
            }
        } else {
            // wentItsWay stays false on this path, so the entry remains cached until the DTM has
            // accepted the request for the whole batch.
            deviceIds.push_back(id);
            Control().m_bDeviceChanged = 1;
        }
        // Applies to both routes and in addition to them: id 400000 is also handed over as a local
        // value, id 399999 is not.
        if (id >= kLocalVariableStart) {
            CComBSTR invokeId(Control().m_bstrInvokeId);
            services->SetLocalValue(invokeId, CComVariant(id), value);
        }
        if (wentItsWay)
            cache.RemoveParamFromCache(dialogType, id);
    }
    if (deviceIds.empty())
        return S_FALSE;

    CComVariant request;
    RETURN_IF_FAILED(Control().MakeDeviceTransferRequest(deviceIds, false, &request));
    const HRESULT sent = Control().SendDtmMessage(LUMIVEX_DTMMSG_DEVICE_TRANSFER, request);
    // A success code such as S_FALSE must not get through, since RunApply would read it as no
    // device write needed and finish the apply. It becomes E_FAIL, and the device entries stay
    // cached.
    if (sent != S_OK)
        return FAILED(sent) ? sent : E_FAIL;
    // The DTM holds the values now; the cache does not wait for the device.
    for (ULONG id : deviceIds)
        cache.RemoveParamFromCache(dialogType, id);
    return S_OK;
}

// Called directly by RunApply when no device write was needed, and otherwise at the end of the
// write. The timer is stopped and the pending mark cleared before the first check that can return
// early.
template <class T>
HRESULT CApply<T>::FinishApply()
{
    StopDeviceWriteTimer();
    m_hApplyFinished.Set();
    m_bDeviceWritePending = false;
    CComPtr<IvqFdtEddServices> services;
    IvqFdtDataSet* dataSet = Control().GetDataSet();
    if (dataSet == nullptr || FAILED(dataSet->QueryInterface(&services)) || !services) {
        AbortApply(true);
        return E_POINTER;
    }
    const LONG dialogType = Control().GetDialogType();
    if (dialogType != VQFDT_DLG_ONLINE) {
        CComBSTR invokeId(Control().m_bstrInvokeId);
        services->SetDialogState(invokeId, CComVariant(static_cast<int>(kDialogStateEdited)));
    }
    CComPtr<IXMLDOMNode> node;
    const HRESULT found = FindShownPageNode(&node);
    // Nothing stays switched on or stopped when the page's node is gone.
    if (found != S_OK) {
        AbortApply(true);
        return found;
    }
    // Switched off in the reverse of the order in which RunApply switched them on, and before the
    // POST_WRITE actions are requested.
    SwitchAuditTrail(VARIANT_FALSE);
    SetDelaySaveRequest(VARIANT_FALSE);
    if (dialogType == VQFDT_DLG_ONLINE && Control().NodeHasAction(node, CComBSTR(MenuVocabulary::kPostWriteActions)))
        RETURN_IF_FAILED(
            Control().ExecuteAction(static_cast<ULONG>(Control().ShownGroupId()), LUMIVEX_ACTION_POST_WRITE));
    m_bApplyRunning = false;
    Control().SetCyclicStartDone(false);
    Control().HandDelayedActionToWorker(kDelayedCyclicStart);
    // Entries that ApplyChangedValues passed over are still cached; in that case the dialog stays
    // dirty.
    ClearDirtyUnlessCached();
    return Control().PostDelayedDtmNotification();
}

// Leaves the cache and the dirty flag alone, so the remaining edits can be applied again.
// savingDelayed must be true once RunApply has switched on delayed saving and the audit trail.
template <class T>
void CApply<T>::AbortApply(bool savingDelayed)
{
    StopDeviceWriteTimer();
    m_bApplyRunning = false;
    m_bDeviceWritePending = false;
    if (savingDelayed) {
        SwitchAuditTrail(VARIANT_FALSE);
        SetDelaySaveRequest(VARIANT_FALSE);
    }
    Control().SetCyclicStartDone(false);
    Control().HandDelayedActionToWorker(kDelayedCyclicStart);
    m_hApplyFinished.Set();
}

template <class T>
void CApply<T>::StartDeviceWriteTimer()
{
    std::shared_ptr<Apartment> apartment = Apartment::Current();
    // Remembered so that the timer is later killed in the apartment that started it, whichever
    // apartment is current then. The reference is weak and does not keep that apartment alive.
    m_deviceWriteTimerApartment = apartment;
    // The callback holds a plain pointer to this object, which is why the destructor stops the
    // timer as well.
    apartment->SetTimer(this, kDeviceWriteTimerId, kDeviceWriteWaitMs,
                        [this](void*, UINT_PTR, DWORD) { EndDeviceWriteWait(); });
}

// May be called repeatedly or without a timer: the reference is then empty, the lock fails and
// nothing is killed. The same holds when the apartment is already gone.
template <class T>
void CApply<T>::StopDeviceWriteTimer()
{
    if (std::shared_ptr<Apartment> apartment = m_deviceWriteTimerApartment.lock())
        apartment->KillTimer(this, kDeviceWriteTimerId);
    m_deviceWriteTimerApartment.reset();
}

// Frees the dialog but does not end the apply: m_bApplyRunning stays set, and the audit trail and
// delayed saving stay on until FinishApply or AbortApply.
template <class T>
void CApply<T>::EndDeviceWriteWait()
{
    StopDeviceWriteTimer();
    // When the write has already ended, the operation state may belong to something else by now
    // and must not be reset.
    if (!m_bDeviceWritePending)
        return;
    m_bDeviceWritePending = false;
    // Cleared first so that the status call can find the control idle. If a method is still
    // running, the dialog stays disabled all the same.
    Control().SetOperationState(0);
    Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, 0);
}

// The output is set only with S_OK. S_FALSE counts as success for the usual macros, so callers
// must compare with S_OK before they use the node.
template <class T>
HRESULT CApply<T>::FindShownPageNode(IXMLDOMNode** node)
{
    IXMLDOMDocument2* document = Control().MenuDocument();
    RETURN_HR_IF(E_POINTER, document == nullptr);
    CComPtr<IXMLDOMNode> top;
    RETURN_IF_FAILED(document->selectSingleNode(CComBSTR(MenuVocabulary::kTopMenu), &top));
    // selectSingleNode reports no match as S_FALSE, which passes the failure check above; the
    // empty pointer is what shows that the edit display has to be tried.
    if (!top)
        RETURN_IF_FAILED(document->selectSingleNode(CComBSTR(MenuVocabulary::kTopEditDisplay), &top));
    RETURN_HR_IF(E_POINTER, !top);
    const LONG shown = Control().ShownGroupId();
    // Must come before the cast below, which would turn -1 into 4294967295 and search for that id.
    if (shown < 0)
        return S_FALSE;
    CComPtr<IXMLDOMNode> found;
    if (FAILED(Control().FindNodeByID(top, static_cast<ULONG>(shown), &found)) || !found)
        return S_FALSE;
    *node = found.Detach();
    return S_OK;
}

template <class T>
HRESULT CApply<T>::SetDelaySaveRequest(VARIANT_BOOL on)
{
    CComPtr<IvqFdtDtmMessage> message;
    IUnknown* dtm = Control().m_spDtmObject;
    RETURN_HR_IF(E_NOINTERFACE, dtm == nullptr || FAILED(dtm->QueryInterface(&message)) || !message);
    // VARIANT_TRUE is -1, so the comparison turns the switch into a C++ bool before it is wrapped
    // in a variant.
    RETURN_IF_FAILED(message->Message(CComVariant(static_cast<int>(LUMIVEX_DTMMSG_DELAY_SAVE)), CComVariant(on != 0)));
    return S_OK;
}

// Returns nothing because an apply goes on without an audit trail when the DTM offers no message
// interface.
template <class T>
void CApply<T>::SwitchAuditTrail(VARIANT_BOOL on)
{
    CComPtr<IvqFdtDtmMessage> message;
    IUnknown* dtm = Control().m_spDtmObject;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&message)) || !message)
        return;
    message->Message(CComVariant(static_cast<int>(LUMIVEX_DTMMSG_AUDIT_TRAIL)), CComVariant(on != 0));
}

// Only the count matters, but the call also hands over an id array, which is freed here even after
// a failure; deleting a null pointer does nothing.
template <class T>
bool CApply<T>::HasCachedChanges()
{
    ULONG* ids = nullptr;
    ULONG count = 0;
    const HRESULT hr = Control().ChangeCache().GetCachedParamIDs(Control().GetDialogType(), &ids, &count);
    delete[] ids;
    return SUCCEEDED(hr) && count != 0;
}

template <class T>
void CApply<T>::ClearDirtyUnlessCached()
{
    if (!HasCachedChanges())
        Control().SetDirty(FALSE);
}

// Replaces the values reported earlier with the DTM's current list and shows them on the page.
// Online there is nothing to do, so PerformAction can call it for any dialog type.
template <class T>
HRESULT CApply<T>::CacheChangedValues()
{
    IvqFdtDataSet* dataSet = Control().GetDataSet();
    CComPtr<IvqFdtEddServices> services;
    if (dataSet)
        dataSet->QueryInterface(&services);
    const LONG dialogType = Control().GetDialogType();
    if (dialogType == VQFDT_DLG_ONLINE)
        return S_OK;
    // Without the DTM's services there is no list to take; the page keeps what it shows.
    RETURN_HR_IF(E_NOINTERFACE, !services);
    CComVariant list;
    CComBSTR invokeId(Control().m_bstrInvokeId);
    RETURN_IF_FAILED(services->GetChangedValues(invokeId, &list));
    CParamCacheHandler& cache = Control().ChangeCache();
    // Has to precede the loop: a reported entry still cached from an earlier call would be taken
    // for a page edit there, and its old value would be shown instead of the new one.
    cache.RemoveOutdatedParams(dialogType, LUMIVEX_CACHE_STAMP_REPORTED);
    // Anything other than an array of variants counts as an empty list, not as an error.
    if (list.vt != (VT_ARRAY | VT_VARIANT)) {
        Control().InitializeStatus();
        ClearDirtyUnlessCached();
        return S_OK;
    }
    RETURN_HR_IF(E_POINTER, list.parray == nullptr);
    LONG lower = 0;
    LONG upper = -1;
    RETURN_IF_FAILED(SafeArrayGetLBound(list.parray, 1, &lower));
    RETURN_IF_FAILED(SafeArrayGetUBound(list.parray, 1, &upper));
    bool handled = false;
    // Pairs of id and value; an odd last element is ignored.
    for (LONG position = lower; position + 1 <= upper; position += 2) {
        // With bounds 0 to 4 the pairs are elements 0 and 1, then 2 and 3; element 4 has no
        // partner and is left out.
        CComVariant idElement;
        CComVariant value;
        RETURN_IF_FAILED(SafeArrayGetElement(list.parray, &position, &idElement));
        const LONG valuePosition = position + 1;
        RETURN_IF_FAILED(SafeArrayGetElement(list.parray, &valuePosition, &value));
        CComVariant id;
        RETURN_IF_FAILED(ChangeFdtVariantType(&id, &idElement, VT_UI4));
        RETURN_HR_IF(E_FAIL, id.vt != VT_UI4);
        // Set before the cache lookup, so a pair whose page edit wins also makes the dialog dirty.
        handled = true;
        CComVariant cached;
        ULONG flags = 0;
        if (SUCCEEDED(cache.GetParamFromCache(dialogType, id.ulVal, &cached, &flags))) {
            // The page's edit wins over the DTM's list.
            Control().DisplayParameterByID(id.ulVal, cached);
            Control().SetParameterStatusByID(id.ulVal, flags);
            continue;
        }
        // Starts at 0, so a validation that delivers no verdict adds no invalid bit.
        ULONG verdict = 0;
        Control().ValidateParameterValue(id.ulVal, value, &verdict);
        // The DTM's verdict and the changed mark go into the parameter's own word: its other bits (editable,
        // readable, the action lists) stay, or a value the DTM reports changed could no longer be edited and
        // applied. A parameter without an entry on this page starts from the word the DTM gives it.
        ULONG word = 0;
        if (const LONG index = Control().FindParamIndex(id.ulVal); index >= 0)
            word = Control().GetParamMap()[index].ulStatus;
        else if (FAILED(Control().GetParamStatus(id.ulVal, &word)))
            word = 0;
        // A word of editable and invalid with a verdict of 0 becomes editable and changed: the old
        // invalid mark goes, the editable bit stays and the changed bit is added whatever the
        // verdict says.
        const ULONG status = (word & ~kJudgedBits) | (verdict & kJudgedBits) | VQFDT_PS_CHANGED;
        cache.SetParamToCache(dialogType, id.ulVal, value, status, LUMIVEX_CACHE_STAMP_REPORTED);
        Control().DisplayParameterByID(id.ulVal, value);
        Control().SetParameterStatusByID(id.ulVal, status);
    }
    Control().InitializeStatus();
    if (handled)
        Control().SetDirty(TRUE);
    else
        ClearDirtyUnlessCached();
    return S_OK;
}

template <class T>
HRESULT CApply<T>::MarkDirty(BOOL dirty)
{
    // The qualified call goes to the tree's implementation without virtual dispatch; an
    // unqualified SetDirty would lead back to this method.
    const HRESULT hr = Control().T::Tree::SetDirty(dirty);
    Control().UpdateTreeStatus();
    return hr;
}

template <class T>
HRESULT CApply<T>::AnswerActiveXInformation(VARIANT kind, VARIANT* answer)
{
    CComVariant converted;
    RETURN_IF_FAILED(ChangeFdtVariantType(&converted, &kind, VT_I4));
    // Just this one kind is answered here, and only during an apply; other requests, and the
    // cyclic list at other times, go on to the tree with the original variant.
    if (m_bApplyRunning && converted.vt == VT_I4 && converted.lVal == VQFDT_AXINFO_CYCLIC_LIST) {
        RETURN_HR_IF(E_POINTER, answer == nullptr);
        // The DTM reads nothing periodically while an apply runs.
        return PackVector(std::vector<SParamUpdateInfo>{}, answer);
    }
    return Control().T::Tree::GetActiveXInformation(kind, answer);
}

// Instantiates the bodies defined in this source file for the control, so that code which sees
// only the header can link to them.
template class CApply<CLumivexCtrl>;
