#pragma once
// The item id and event sink a display control was given with SetItem, and the raising of its events.
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplayEvent.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"

class DisplayEventSource {
public:
    void Attach(ULONG itemId, IUnknown* sink);
    // Lets go of the sink; the item id stays known.
    void Detach() { m_sink.Release(); }

    ULONG ItemId() const { return m_itemId; }
    bool HasSink() const { return static_cast<bool>(m_sink); }
    IUnknown* Sink() const { return m_sink; }

    // OnDisplayEvent(item id, kind, data) on the sink; its answer is returned. No sink: E_UNEXPECTED;
    // a sink without the event interface: E_NOINTERFACE.
    HRESULT Raise(LONG kind, const VARIANT& data) const;
    HRESULT RaiseSelection(ULONG parameterId) const;
    HRESULT RaiseValueChanged(ULONG parameterId) const;
    HRESULT RaiseValueEntered(ULONG parameterId, const VARIANT& value) const;

private:
    ULONG m_itemId = 0;
    CComPtr<IUnknown> m_sink;
};
