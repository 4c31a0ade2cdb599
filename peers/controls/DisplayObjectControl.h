#pragma once
// Stand-in for the maker's display-object controls: chart, graph and grid. It draws nothing; it keeps the
// object it is bound to and what it is told. Only the chart answers IvqFDTParamProperties.
#include <map>

#include "DisplayPeerControl.h"
#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamProperties.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"

class DisplayObjectControl
    : public DisplayPeerControl<DisplayObjectControl, IvqFDTDisplayObject, IvqFdtHostedControl, IvqFdtTranslationEvent,
                                IvqFDTParamProperties> {
public:
    static constexpr IID kPeerId = {0x9A3D22AC, 0x61C3, 0x4D39, {0x9F, 0x5D, 0xC7, 0xAC, 0x9E, 0xBC, 0x40, 0xE1}};

    using DisplayPeerControl::DisplayPeerControl;

    using ComObject::QueryInterface;
    HRESULT QueryInterface(REFIID riid, void** object) override;

    // IvqFDTDisplayObject
    HRESULT Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok) override;
    // A stopped control lets go of the DTM and of the event sink; "not stopped" (done FALSE) keeps both.
    HRESULT Stop(VARIANT_BOOL* done) override;
    HRESULT Bind(VARIANT objectName, VARIANT_BOOL* ok) override;
    // IvqFDTParamProperties (chart only)
    HRESULT SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value) override;

    // The registered object name given to Bind; VT_EMPTY until bound.
    const CComVariant& BoundName() const { return m_boundName; }
    bool Stopped() const { return m_stopped; }
    // SetParamProperty by parameter id and key; null when it never came.
    const CComVariant* ParamProperty(ULONG parameterId, const std::wstring& key) const;

private:
    CComVariant m_boundName;
    bool m_stopped = false;
    std::map<std::pair<ULONG, std::wstring>, CComVariant> m_paramProperties;
};
