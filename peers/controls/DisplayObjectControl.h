#pragma once
// Stand-in for the maker's display-object controls: chart, graph and grid. It draws nothing; it keeps the
// object it is bound to and what it is told. Only the chart answers IvqFDTParamProperties.
#include <map>

#include "DisplayControlBase.h"
#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamProperties.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"
#include "PeerControlKind.h"
#include "platform/com/ComObject.h"

class DisplayObjectControl
    : public ComObject<IvqFDTDisplayObject, IvqFdtHostedControl, IvqFdtTranslationEvent, IvqFDTParamProperties>,
      public DisplayControlBase {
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
    // The registered object name given to Bind; VT_EMPTY until bound.
    const CComVariant& BoundName() const { return m_boundName; }
    bool Stopped() const { return m_stopped; }
    // SetParamProperty by parameter id and key; null when it never came.
    const CComVariant* ParamProperty(ULONG parameterId, const std::wstring& key) const;

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** object) override;

private:
    const PeerControlKind m_kind;
    CComVariant m_boundName;
    bool m_stopped = false;
    std::map<std::pair<ULONG, std::wstring>, CComVariant> m_paramProperties;
};
