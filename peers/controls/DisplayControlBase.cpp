#include "DisplayControlBase.h"

#include "RecordedCall.h"

HRESULT DisplayControlBase::AnswerInit(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok, bool* carryOut)
{
    const HRESULT hr = m_recorder.AnswerWithOk(L"Init", {InterfaceArgument(dataSet)}, ok, carryOut);
    // Held from here until LetGo releases it.
    if (*carryOut)
        m_dataSet = dataSet;
    return hr;
}

HRESULT DisplayControlBase::AnswerSetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok)
{
    bool carryOut = false;
    const HRESULT hr =
        m_recorder.AnswerWithOk(L"SetItem", {CComVariant(itemId), InterfaceArgument(eventSink)}, ok, &carryOut);
    if (carryOut)
        m_events.Attach(itemId, eventSink);
    return hr;
}

HRESULT DisplayControlBase::AnswerReleaseControl(VARIANT_BOOL* released)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.AnswerWithOk(L"ReleaseControl", {}, released, &carryOut);
    // A refused release keeps the data set and the event sink and is not counted.
    if (!carryOut)
        return hr;
    ++m_releaseCount;
    LetGo();
    return hr;
}

HRESULT DisplayControlBase::AnswerLanguageChanged(LONG language)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"OnLanguageChanged", {CComVariant(static_cast<int>(language))}, &carryOut);
    if (carryOut)
        m_language = language;
    return hr;
}

HRESULT DisplayControlBase::AnswerParamProperty(const VARIANT& parameterId, BSTR key, const VARIANT& value, ULONG* id,
                                                bool* carryOut)
{
    const HRESULT hr = m_recorder.Answer(
        L"SetParamProperty", {CComVariant(parameterId), TextArgument(key), CComVariant(value)}, carryOut);
    if (!*carryOut)
        return hr;
    CComVariant number;
    if (FAILED(number.ChangeType(VT_UI4, &parameterId))) {
        *carryOut = false;
        return E_INVALIDARG;
    }
    *id = number.ulVal;
    return hr;
}

// Drops both references, to the data set and the event sink.
void DisplayControlBase::LetGo()
{
    m_dataSet.Release();
    m_events.Detach();
}
