/*
 * Delivers a display control's events to the sink stored by Attach. The three specific methods
 * each pack their data into a VARIANT and end in Raise, which adds the stored item id and asks the
 * sink for the event interface anew at every call. Attach has to come first, since without a sink
 * nothing is sent.
 */
#include "DisplayEventSource.h"

#include "platform/com/SafeArray.h"

void DisplayEventSource::Attach(ULONG itemId, IUnknown* sink)
{
    m_itemId = itemId;
    m_sink = sink;
}

HRESULT DisplayEventSource::Raise(LONG kind, const VARIANT& data) const
{
    RETURN_HR_IF(E_UNEXPECTED, !m_sink);
    CComPtr<IvqFDTParamGroupDisplayEvent> events;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(m_sink.QueryInterface(&events)) || !events);
    CComVariant copy(data);
    return events->OnDisplayEvent(static_cast<LONG>(m_itemId), kind, copy);
}

HRESULT DisplayEventSource::RaiseSelection(ULONG parameterId) const
{
    return Raise(VQFDT_PGDE_SELECTION, CComVariant(parameterId));
}

HRESULT DisplayEventSource::RaiseValueChanged(ULONG parameterId) const
{
    return Raise(VQFDT_PGDE_VALUE_CHANGED, CComVariant(parameterId));
}

HRESULT DisplayEventSource::RaiseValueEntered(ULONG parameterId, const VARIANT& value) const
{
    constexpr ULONG elementCount = 2;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, elementCount);
    RETURN_HR_IF(E_OUTOFMEMORY, array == nullptr);
    CComVariant data;
    data.vt = VT_ARRAY | VT_VARIANT;
    data.parray = array;  // owned by data from here on

    const CComVariant id(parameterId);
    LONG index = 0;
    // SafeArrayPutElement stores copies, so id and value remain their owners' to free. Slot 0
    // holds the parameter id and slot 1 the entered value; if either put fails, data frees the
    // array on return.
    RETURN_IF_FAILED(SafeArrayPutElement(array, &index, &id));
    index = 1;
    RETURN_IF_FAILED(SafeArrayPutElement(array, &index, &value));
    return Raise(VQFDT_PGDE_VALUE_ENTERED, data);
}
