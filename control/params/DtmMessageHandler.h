#pragma once
// The control's handler of DTM messages, ahead of the toolkit's chain: values changed outside, new menu
// documents, the ends of methods, action lists and device transfers, the device values of a read the
// control asked for, the language and the delayed actions of the worker. Every other message, and some
// of these after their handling, go to the chain.
#include <unordered_map>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"
#include "platform/com/Variant.h"
#include "platform/win/WinTypes.h"

template <class T>
class CDtmMessageHandler {
public:
    HRESULT HandleDtmMessage(ULONG id, VARIANT data);
    // One value read from the device on the control's request: [VT_UI4 id, value, VT_BSTR invoke id].
    HRESULT OnDeviceValue(const VARIANT& data);
    // The DTM's operation state: 8 ends the device write of an apply, the end of an up- or download
    // offline drops the cached changes, 0 ends a transfer and, with no method running, the busy state.
    HRESULT OnOperationState(const VARIANT& data);
    // A page edit handed back by the worker: the parameter of the element id is validated.
    HRESULT OnParamEdited(const VARIANT& data);
    // A delayed action from the worker: S_FALSE while the DTM still runs something (ask again later),
    // E_ABORT while the control is being released (the worker ends), else carried out once per guard.
    HRESULT OnDelayedAction(const VARIANT& data);
    // A menu document (0x4E20, 0x1001F keeping the tree, 0x1001B replacing it).
    HRESULT OnNewDocument(ULONG id, const VARIANT& data);
    HRESULT OnReplaceDocument(const VARIANT& data);
    // The end of a METHOD (0x10008) or an action list (0x10012) that the DTM ran.
    HRESULT OnRunFinished(ULONG id, const VARIANT& data);
    // A value changed in the data set or the device: into the held document, and into the page and the
    // change cache when the page shows it; outside the page the DTM checks it again.
    void AcceptChangedParameter(const VARIANT& data);
    // The value attribute of every VALUE that holds the variable, in the held document (not online).
    void UpdateVariableValueInDocument(const VARIANT& id, const VARIANT& value);
    // Drops the id's cached change; the dirty state goes with the last one.
    void RemoveParamFromCacheAndCheckDirtyFlag(ULONG id);

    // The DTM operation state last reported (bits 0 to 2); a device read sets 4 until it ends.
    ULONG OperationState() const { return m_nOperationState; }
    void SetOperationState(ULONG state) { m_nOperationState = state; }
    // A DTM operation is pending: a tree selection waits until it ends.
    virtual bool IsOperationPending() const { return m_nOperationState != 0; }
    // The next document shows the page again although its text did not change (a changed language), and
    // a document that arrives with 0x1001F does not touch the tree; the document intake reads both.
    bool ForcesRedisplay() const { return m_bForceRedisplay; }
    void SetForceRedisplay(bool force) { m_bForceRedisplay = force; }
    bool KeepsTree() const { return m_bKeepTree; }
    void SetKeepTree(bool keep) { m_bKeepTree = keep; }

protected:
    CDtmMessageHandler() = default;
    ~CDtmMessageHandler() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // The elements of the held document that hold a variable's value, by the variable's ID.
    const std::vector<CComPtr<IXMLDOMElement>>* VariableValueHolders(LONG variableId);

    ULONG m_nOperationState = 0;
    CComPtr<IXMLDOMDocument2> m_spIndexedDocument;
    std::unordered_map<LONG, std::vector<CComPtr<IXMLDOMElement>>> m_variableHolders;
    // The parameter whose outside change is being taken in; a report for it meanwhile is ignored.
    ULONG m_nAcceptingId = static_cast<ULONG>(-1);
    // The text of the last 0x270D, kept for the DTM.
    CComBSTR m_bstrStoredText;
    bool m_bForceRedisplay = false;
    bool m_bKeepTree = false;
};
