#pragma once
// A small control on the toolkit's base level with a window of its own, so that the toolkit's display and
// read-back reach real dialog items: the test creates the items as children of the window. Hosted display
// controls are dialog items by id. The operations of the enumeration, unit and status areas that display
// calls are recorded here and answer as a page without such content would, or, when asked, go on to the
// toolkit's own.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "FDT_Toolkit/include/VqFdtBaseActiveXImpl.h"
#include "platform/com/ComObject.h"

class CDisplayTestControl : public CvqFDT_BaseActiveXImpl<CDisplayTestControl> {
public:
    using Base = CvqFDT_BaseActiveXImpl<CDisplayTestControl>;

    static CComPtr<CDisplayTestControl> Create();

    // The interfaces in lookup order; the first answers IUnknown and IDispatch.
    using Interfaces = InterfaceList<IvqFdtActiveX2, IvqFdtActiveXInfo, IvqFDTParamGroupDisplayEvent>;
    HRESULT QueryInterface(REFIID riid, void** object) override { return Interfaces::Query(this, riid, object); }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    // What the base calls on the control.
    HRESULT InitializeControls() { return Base::InitializeControls(); }
    HRESULT SetDialogType(LONG type) { return Base::SetDialogType(type); }
    HRESULT SetInstanceDataSetOnStatusBar(LONG, LONG) { return S_OK; }
    HRESULT GetDlgControl(int id, REFIID riid, void** control);
    HRESULT GetAllParamsFromDataSet() { return S_OK; }
    HWND DialogWindow() { return m_hWnd; }

    // Operations of other areas that display and read-back call.
    HRESULT GetEnumInfoFromDataSet(ULONG index) override;
    HRESULT InitParamDisplay(ULONG index) override;
    HRESULT SetParameterStatusByID(ULONG id, ULONG status) override;
    HRESULT DisplayUnitByID(ULONG id) override;
    HRESULT DisplayEnumParameterByIndex(ULONG index, VARIANT value) override;
    HRESULT DisplayBitEnumParameterByIndex(ULONG index, VARIANT value) override;
    HRESULT ReadEnumParameterDisplayByIndex(ULONG index, VARIANT* value) override;
    HRESULT ReadBitEnumParameterDisplayByIndex(ULONG index, VARIANT* value) override;
    using Base::ReadBitEnumParameterDisplayByIndex;
    using Base::ReadEnumParameterDisplayByIndex;

    void HostDialogItem(int id, IUnknown* control);
    INT DisplayGuard() const { return m_bDisplayGuard; }

    // The dialog window, made by the test.
    HWND m_hWnd = nullptr;
    // The calls of the other areas, "Name index-or-id", in order.
    std::vector<std::wstring> m_calls;
    std::map<ULONG, ULONG> m_statusSet;
    // The display guard as each unit display found it.
    std::vector<INT> m_guardAtUnitDisplay;
    HRESULT m_hrEnumInfo = S_OK;
    bool m_bToolkitAreas = false;

private:
    std::atomic<ULONG> m_references{0};
    std::map<int, CComPtr<IUnknown>> m_dialogItems;
};
