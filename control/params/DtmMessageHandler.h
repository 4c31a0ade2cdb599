#pragma once
// The control's handler of DTM messages, ahead of the toolkit's chain: the device values of a read the
// control asked for and the end of a DTM operation. Every other message goes to the chain.
#include "platform/com/Variant.h"
#include "platform/win/WinTypes.h"

template <class T>
class CDtmMessageHandler {
public:
    HRESULT HandleDtmMessage(ULONG id, VARIANT data);
    // One value read from the device on the control's request: [VT_UI4 id, value, VT_BSTR invoke id].
    HRESULT OnDeviceValue(const VARIANT& data);
    // The DTM's operation state: 0 ends a transfer and, with no method running, the busy state.
    HRESULT OnOperationState(const VARIANT& data);
    // A page edit handed back by the worker: the parameter of the element id is validated.
    HRESULT OnParamEdited(const VARIANT& data);
    // A delayed action from the worker: S_FALSE while the DTM still runs something (ask again later),
    // E_ABORT while the control is being released (the worker ends), else carried out once per guard.
    HRESULT OnDelayedAction(const VARIANT& data);

    // The DTM operation state last reported (bits 0 to 2); a device read sets 4 until it ends.
    ULONG OperationState() const { return m_nOperationState; }
    void SetOperationState(ULONG state) { m_nOperationState = state; }
    // A DTM operation is pending: a tree selection waits until it ends.
    virtual bool IsOperationPending() const { return m_nOperationState != 0; }

protected:
    CDtmMessageHandler() = default;
    ~CDtmMessageHandler() = default;

private:
    T& Control() { return static_cast<T&>(*this); }

    ULONG m_nOperationState = 0;
};
