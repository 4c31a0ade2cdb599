#pragma once
// Stand-in for the maker's parameter-group display controls: the header control, the bar, the bit
// enumeration and the number with predefined values. It shows nothing; it keeps what it is told.
#include <map>
#include <vector>

#include "DisplayControlBase.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamProperties.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"
#include "PeerControlKind.h"
#include "platform/com/ComObject.h"

class ParamGroupDisplayControl : public ComObject<IvqFDTParamGroupDisplay, IvqFDTParamProperties, IvqFdtHostedControl,
                                                  IvqFdtTranslationEvent>,
                                 public DisplayControlBase {
public:
    struct ShownParameter {
        ULONG id = 0;
        bool added = false;  // false: only a value or status came for it
        std::wstring label;
        std::wstring format;
        CComVariant value;
        ULONG status = 0;
        std::map<std::wstring, CComVariant> properties;  // SetParamProperty by key
    };

    explicit ParamGroupDisplayControl(PeerControlKind kind);

    static HRESULT Create(PeerControlKind kind, REFIID riid, void** object);
    // The stand-in behind an interface of one; null for any other object.
    static CComPtr<ParamGroupDisplayControl> FromUnknown(IUnknown* unknown);

    // IvqFDTParamGroupDisplay
    HRESULT Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok) override;
    HRESULT AddParameter(ULONG parameterId, BSTR label, BSTR format, VARIANT_BOOL* ok) override;
    HRESULT SetValue(ULONG parameterId, VARIANT value) override;
    HRESULT SetStatus(ULONG parameterId, ULONG status) override;
    HRESULT GetValue(ULONG parameterId, VARIANT* value) override;
    HRESULT SetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok) override;
    HRESULT SetProperty(LONG code, VARIANT value, VARIANT_BOOL* ok) override;
    // IvqFDTParamProperties
    HRESULT SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value) override;
    // IvqFdtHostedControl
    HRESULT ReleaseControl(VARIANT_BOOL* released) override;
    // IvqFdtTranslationEvent
    HRESULT OnLanguageChanged(LONG language) override;

    // What the test sees.
    PeerControlKind Kind() const { return m_kind; }
    // Added parameters in the order they came.
    const std::vector<ULONG>& ParameterOrder() const { return m_order; }
    const ShownParameter* Parameter(ULONG parameterId) const;
    // The last value given with that property code; null when none came.
    const CComVariant* Property(LONG code) const;

    // The user enters a value in the control: it becomes the shown value (no event is raised).
    void EnterValue(ULONG parameterId, const VARIANT& value);

    HRESULT RaiseSelection(ULONG parameterId) const { return m_events.RaiseSelection(parameterId); }
    HRESULT RaiseValueChanged(ULONG parameterId) const { return m_events.RaiseValueChanged(parameterId); }
    HRESULT RaiseValueEntered(ULONG parameterId, const VARIANT& value) const
    {
        return m_events.RaiseValueEntered(parameterId, value);
    }

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** object) override;

private:
    ShownParameter& Entry(ULONG parameterId);

    const PeerControlKind m_kind;
    std::map<ULONG, ShownParameter> m_parameters;
    std::vector<ULONG> m_order;
    std::map<LONG, CComVariant> m_properties;
};
