#pragma once
// Stand-in for the maker's parameter-group display controls: the header control, the bar, the bit
// enumeration and the number with predefined values. It shows nothing; it keeps what it is told.
#include <map>
#include <vector>

#include "DisplayPeerControl.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplay.h"
#include "FDT_Toolkit/interfaces/IvqFDTParamProperties.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"

class ParamGroupDisplayControl : public DisplayPeerControl<ParamGroupDisplayControl, IvqFDTParamGroupDisplay,
                                                           IvqFDTParamProperties, IvqFdtHostedControl,
                                                           IvqFdtTranslationEvent> {
public:
    // Answers a query for the stand-in class itself, so that a test can reach what the control recorded.
    static constexpr IID kPeerId = {0xBF9BE03F, 0x3E1B, 0x4BCD, {0xB1, 0xA3, 0x1A, 0x94, 0xB9, 0x92, 0xC9, 0x3E}};

    struct ShownParameter {
        ULONG id = 0;
        bool added = false;  // false: only a value or status came for it
        std::wstring label;
        std::wstring format;
        CComVariant value;
        ULONG status = 0;
        std::map<std::wstring, CComVariant> properties;  // SetParamProperty by key
    };

    using DisplayPeerControl::DisplayPeerControl;

    // IvqFDTParamGroupDisplay
    HRESULT Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok) override;
    HRESULT AddParameter(ULONG parameterId, BSTR label, BSTR format, VARIANT_BOOL* ok) override;
    HRESULT SetValue(ULONG parameterId, VARIANT value) override;
    HRESULT SetStatus(ULONG parameterId, ULONG status) override;
    HRESULT GetValue(ULONG parameterId, VARIANT* value) override;
    HRESULT SetProperty(LONG code, VARIANT value, VARIANT_BOOL* ok) override;
    // IvqFDTParamProperties
    HRESULT SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value) override;

    // What the test sees.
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

private:
    ShownParameter& Entry(ULONG parameterId);

    std::map<ULONG, ShownParameter> m_parameters;
    std::vector<ULONG> m_order;
    std::map<LONG, CComVariant> m_properties;
};
