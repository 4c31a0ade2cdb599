#pragma once
// What the display stand-ins keep and answer alike: the call record, the event sink of the item they
// show, the DTM's data set they are given, the language and how often they were released.
#include "ControlRecorder.h"
#include "DisplayEventSource.h"
#include "FDT_Toolkit/interfaces/IvqFdtDataSet.h"
#include "platform/com/ComPtr.h"

class DisplayControlBase {
public:
    ControlRecorder& Recorder() { return m_recorder; }
    const ControlRecorder& Recorder() const { return m_recorder; }
    IvqFdtDataSet* DataSet() const { return m_dataSet; }
    const DisplayEventSource& Events() const { return m_events; }
    ULONG ItemId() const { return m_events.ItemId(); }
    LONG Language() const { return m_language; }
    size_t ReleaseCount() const { return m_releaseCount; }

    HRESULT RaiseDisplayEvent(LONG kind, const VARIANT& data) const { return m_events.Raise(kind, data); }

protected:
    DisplayControlBase() = default;
    ~DisplayControlBase() = default;

    // The answers the display interfaces share; carryOut tells whether the control did the call's work.
    HRESULT AnswerInit(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok, bool* carryOut);
    HRESULT AnswerSetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok);
    HRESULT AnswerReleaseControl(VARIANT_BOOL* released);
    HRESULT AnswerLanguageChanged(LONG language);
    // SetParamProperty's answer; when the control does the work, the parameter id as a number (an id that
    // is none is E_INVALIDARG, and no work is done).
    HRESULT AnswerParamProperty(const VARIANT& parameterId, BSTR key, const VARIANT& value, ULONG* id, bool* carryOut);
    // Lets go of the DTM and of the event sink.
    void LetGo();

    ControlRecorder m_recorder;
    DisplayEventSource m_events;
    CComPtr<IvqFdtDataSet> m_dataSet;
    LONG m_language = 0;
    size_t m_releaseCount = 0;
};
