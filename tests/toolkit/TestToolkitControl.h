#pragma once
// A small control class on the toolkit, standing where the real control and the frame level will stand:
// it supplies what the toolkit calls on the control, hosts the header control (3014) and the status bar
// (3015) as dialog items, and records what reaches it.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "FDT_Toolkit/include/VqFdtBaseActiveXImpl.h"
#include "FDT_Toolkit/include/VqFdtIDtmActiveXControlImpl.h"
#include "FDT_Toolkit/interfaces/IvqFdtStatusBar.h"
#include "peers/controls/ControlRecorder.h"
#include "platform/com/ComObject.h"

class CTestToolkitControl : public CvqFDT_BaseActiveXImpl<CTestToolkitControl>,
                            public CvqFDT_IDtmActiveXControlImpl<CTestToolkitControl>,
                            public IvqFdtTranslationEvent {
public:
    using Base = CvqFDT_BaseActiveXImpl<CTestToolkitControl>;
    using FdtInit = CvqFDT_IDtmActiveXControlImpl<CTestToolkitControl>;
    static constexpr int kHeaderControlId = 3014;
    static constexpr int kStatusBarId = 3015;

    CTestToolkitControl() = default;
    ~CTestToolkitControl() override = default;

    static CComPtr<CTestToolkitControl> Create();

    // The interfaces in lookup order; the first answers IUnknown and IDispatch.
    using Interfaces = InterfaceList<IvqFdtActiveX2, IvqFdtActiveXInfo, IvqFDTParamGroupDisplayEvent,
                                     IDtmActiveXControl, IvqFdtTranslationEvent>;
    HRESULT QueryInterface(REFIID riid, void** object) override { return Interfaces::Query(this, riid, object); }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    // Frame level stand-in.
    HRESULT InitializeControls();
    HRESULT SetDialogType(LONG type);
    HRESULT SetInstanceDataSetOnStatusBar(LONG pane, LONG value);
    HRESULT GetDlgControl(int id, REFIID riid, void** control);
    HWND DialogWindow() { return nullptr; }  // no dialog at this level
    static const UINT* GetStatusBarMap(UINT* count);
    BYTE m_bDataSetChanged = 0;
    BYTE m_bDeviceChanged = 0;

    // What the toolkit calls on the control directly.
    HRESULT GetAllParamsFromDataSet();
    HRESULT Apply();
    HRESULT UpdateOnLanguageChanged();

    // Operations of the table that the control replaces here to watch the toolkit.
    HRESULT SetOutputString(BSTR text) override;
    HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) override;
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override;
    HRESULT DisplayParameterByID(ULONG id, VARIANT value) override;
    HRESULT SetParameterStatusByID(ULONG id, ULONG status) override;
    HRESULT ReadParameterDisplayByID(ULONG id, VARIANT* value) override;
    HRESULT ValidateValueByID(ULONG id, VARIANT_BOOL* valid) override;
    HRESULT EnableParamDisplays(BOOL enable) override;
    using Base::ActiveXMessage;

    // IvqFdtTranslationEvent
    HRESULT OnLanguageChanged(LONG language) override;

    // Dialog items; null removes one.
    void HostDialogItem(int id, IUnknown* control);

    // What the test sees and sets.
    ControlRecorder& Recorder() { return m_recorder; }
    std::vector<std::wstring> m_outputTexts;
    std::map<ULONG, CComVariant> m_displayedValues;  // what each parameter's display holds
    std::map<ULONG, CComVariant> m_shownValues;      // last DisplayParameterByID per id
    std::map<ULONG, ULONG> m_shownStatus;
    HRESULT m_hrGetAllParams = S_OK;
    HRESULT m_hrApply = S_OK;
    bool m_bValuesValid = true;
    HRESULT m_hrValidate = S_OK;          // a failure here is ValidateValueByID's answer
    bool m_bToolkitStatusWords = false;   // status updates also reach the toolkit's own
    bool m_bToolkitValidation = false;    // ValidateValueByID is the toolkit's own

    // The toolkit's state, for assertions.
    Base& Toolkit() { return *this; }
    FdtInit& Fdt() { return *this; }
    BSTR InvokeId() const { return m_bstrInvokeId; }
    BSTR ResourcePath() const { return m_bstrResourcePath; }
    IUnknown* DtmObject() const { return m_spDtmObject; }
    void SetEntryStatus(ULONG index, ULONG status) { m_pParamMap[index].ulStatus = status; }
    void SetEntryClass(ULONG index, ULONG classFlags) { m_pParamMap[index].ulClass = classFlags; }
    void SetEntryCycle(ULONG index, ULONG cycle) { m_pParamMap[index].ulCycleTime = cycle; }
    void SetDisplaysEnabledFlag(bool enabled) { m_bDisplaysEnabled = enabled ? 1 : 0; }
    void SetDirtyFlag(bool dirty) { m_bDirty = dirty ? 1 : 0; }
    void SetApplicationId(LONG id) { m_lApplicationId = id; }

private:
    std::atomic<ULONG> m_references{0};
    ControlRecorder m_recorder;
    std::map<int, CComPtr<IUnknown>> m_dialogItems;
};
