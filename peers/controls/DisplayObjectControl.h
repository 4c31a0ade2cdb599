#pragma once
// Stand-in for the maker's display-object controls: chart, graph and grid. It draws nothing; it keeps the
// object it is bound to and what it is told. Only the chart answers IvqFDTParamProperties.
#include <map>

#include "ControlRecorder.h"
#include "DisplayEventSource.h"
#include "FDT_Toolkit/include/IvqFDTDisplayObject.h"
#include "FDT_Toolkit/include/IvqFDTParamProperties.h"
#include "FDT_Toolkit/include/IvqFdtDataSet.h"
#include "FDT_Toolkit/include/IvqFdtHostedControl.h"
#include "FDT_Toolkit/include/IvqFdtTranslationEvent.h"
#include "PeerControlKind.h"
#include "platform/com/ComObject.h"

class DisplayObjectControl
    : public ComObject<IvqFDTDisplayObject, IvqFdtHostedControl, IvqFdtTranslationEvent, IvqFDTParamProperties> {
public:
    explicit DisplayObjectControl(PeerControlKind kind);

    static HRESULT Create(PeerControlKind kind, REFIID riid, void** object);
    static CComPtr<DisplayObjectControl> FromUnknown(IUnknown* unknown);

    using ComObject::QueryInterface;
    HRESULT QueryInterface(REFIID riid, void** object) override;

    // IvqFDTDisplayObject
    HRESULT Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok) override;
    // A stopped control lets go of the DTM and of the event sink; "not stopped" (done FALSE) keeps both.
    HRESULT Stop(VARIANT_BOOL* done) override;
    HRESULT Bind(VARIANT objectName, VARIANT_BOOL* ok) override;
    HRESULT SetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok) override;
    // IvqFdtHostedControl
    HRESULT ReleaseControl(VARIANT_BOOL* released) override;
    // IvqFdtTranslationEvent
    HRESULT OnLanguageChanged(LONG language) override;
    // IvqFDTParamProperties (chart only)
    HRESULT SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value) override;

    PeerControlKind Kind() const { return m_kind; }
    ControlRecorder& Recorder() { return m_recorder; }
    const ControlRecorder& Recorder() const { return m_recorder; }
    IvqFdtDataSet* DataSet() const { return m_dataSet; }
    const DisplayEventSource& Events() const { return m_events; }
    ULONG ItemId() const { return m_events.ItemId(); }
    // The registered object name given to Bind; VT_EMPTY until bound.
    const CComVariant& BoundName() const { return m_boundName; }
    bool Stopped() const { return m_stopped; }
    LONG Language() const { return m_language; }
    size_t ReleaseCount() const { return m_releaseCount; }
    // SetParamProperty by parameter id and key; null when it never came.
    const CComVariant* ParamProperty(ULONG parameterId, const std::wstring& key) const;

    HRESULT RaiseDisplayEvent(LONG kind, const VARIANT& data) const { return m_events.Raise(kind, data); }

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** object) override;

private:
    const PeerControlKind m_kind;
    ControlRecorder m_recorder;
    DisplayEventSource m_events;
    CComPtr<IvqFdtDataSet> m_dataSet;
    CComVariant m_boundName;
    bool m_stopped = false;
    LONG m_language = 0;
    size_t m_releaseCount = 0;
    std::map<std::pair<ULONG, std::wstring>, CComVariant> m_paramProperties;
};
