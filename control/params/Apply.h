#pragma once
// Apply: the edits waiting in the change cache go to the DTM's data set at once (offline) or to the
// device through one write request that the DTM carries out (online), inside the DTM's delayed saving
// and audit trail and the page's POST_EDIT, PRE_WRITE and POST_WRITE actions. An online apply that sent
// a request ends when the DTM reports the end of the write. Also the control's dirty state and its
// answer to the cyclic-list request while an apply runs, and the DTM's own list of changed values taken
// into the cache offline.
#include <memory>

#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentEvent.h"
#include "platform/com/Variant.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CApply {
public:
    // The control's Apply: S_OK when the apply finished or waits for the device, and at once when
    // nothing is cached; S_FALSE when the shown page's node is not found (nothing is written); else the
    // first failure, the edits still cached.
    HRESULT RunApply();
    // Ends an apply: the event signalled, the DTM's dialog state, the audit trail and delayed saving
    // switched off, the POST_WRITE actions online, the cyclic update restarted once the control is idle.
    HRESULT FinishApply();
    // Writes the cached entries of the ids: S_OK when a device write was requested and is pending,
    // S_FALSE when none was needed, or the failure (the entries that did not go their way stay cached).
    HRESULT ApplyChangedValues(const ULONG* ids, ULONG count);
    HRESULT SetDelaySaveRequest(VARIANT_BOOL on);
    void SwitchAuditTrail(VARIANT_BOOL on);
    // Offline, the DTM's list of changed values in the cache and on the page (the page's edits win).
    virtual HRESULT CacheChangedValues();
    // The control's SetDirty: the toolkit's, then the tree's marks.
    HRESULT MarkDirty(BOOL dirty);
    // The control's GetActiveXInformation: no cyclic list while an apply runs.
    HRESULT AnswerActiveXInformation(VARIANT kind, VARIANT* answer);

    bool IsApplyRunning() const { return m_bApplyRunning; }
    // The control itself writes to the data set: the change the DTM reports back is its own.
    bool IsOwnDataSetWrite() const { return m_bOwnDataSetWrite; }
    // A device write of an apply is pending: OK, Apply, Cancel and the page's MethodSet wait.
    bool IsDeviceWritePending() const { return m_bDeviceWritePending; }
    // OK stopped waiting for the device, or the device took longer than OK would wait: the dialog is usable
    // again; the apply still ends with the DTM's end message.
    void EndDeviceWriteWait();
    // How long a device write holds the dialog busy at most when its end never comes (as long as OK waits).
    static constexpr DWORD kDeviceWriteWaitMs = 15000;
    // Signalled while no apply runs.
    ApartmentEvent& ApplyFinishedEvent() { return m_hApplyFinished; }
    // Edits or reported values wait in the cache of the current dialog type.
    bool HasCachedChanges();

protected:
    CApply() = default;
    ~CApply()
    {
        StopDeviceWriteTimer();
        m_hApplyFinished.Set();
    }

private:
    T& Control() { return static_cast<T&>(*this); }
    // The shown page's node in the held menu document: S_FALSE when it is not found.
    HRESULT FindShownPageNode(IXMLDOMNode** node);
    // An apply that stops before its end: nothing stays switched on or stopped, the event is signalled.
    void AbortApply(bool savingDelayed);
    // The dirty flag goes only with the last cached change.
    void ClearDirtyUnlessCached();
    // The bound of a device write's busy state: started with the write request, stopped when it ends.
    void StartDeviceWriteTimer();
    void StopDeviceWriteTimer();

    bool m_bApplyRunning = false;
    bool m_bOwnDataSetWrite = false;
    bool m_bDeviceWritePending = false;
    // Manual reset, signalled while no apply runs.
    ApartmentEvent m_hApplyFinished{true, true};
    // The apartment whose timer bounds the pending device write; empty while none runs.
    std::weak_ptr<Apartment> m_deviceWriteTimerApartment;
};
