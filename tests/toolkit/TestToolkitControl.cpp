#include "TestToolkitControl.h"

#include <new>

namespace {
// The 0 closes the list and is included in the count of 2, so a reader may stop at either.
constexpr UINT kStatusBarMap[] = {CTestToolkitControl::kStatusBarId, 0};
constexpr UINT kStatusBarMapCount = 2;
}  // namespace

CComPtr<CTestToolkitControl> CTestToolkitControl::Create()
{
    // The count starts at 0 and the CComPtr takes the first reference. If allocation fails,
    // nothrow gives null and the result is an empty pointer.
    return CComPtr<CTestToolkitControl>(new (std::nothrow) CTestToolkitControl());
}

ULONG CTestToolkitControl::Release()
{
    // The new count is kept in a local, since the member no longer exists after delete this.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CTestToolkitControl::InitializeControls()
{
    // Recorded before the base runs, so the log shows this call ahead of the calls that it sets
    // off.
    m_recorder.Record(L"InitializeControls", {});
    return Base::InitializeControls();
}

HRESULT CTestToolkitControl::SetDialogType(LONG type)
{
    // The invoke id as it stands when the type is chosen: the real control tells the DTM the dialog state.
    m_recorder.Record(L"SetDialogType", {CComVariant(static_cast<int>(type)), CComVariant(m_bstrInvokeId)});
    return Base::SetDialogType(type);
}

HRESULT CTestToolkitControl::SetInstanceDataSetOnStatusBar(LONG pane, LONG value)
{
    m_recorder.Record(L"SetInstanceDataSetOnStatusBar", {CComVariant(static_cast<int>(pane)),
                                                         CComVariant(static_cast<int>(value))});
    // The result is that of the last status bar reached, and stays S_OK when no bar is hosted.
    UINT count = 0;
    const UINT* map = GetStatusBarMap(&count);
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count && map[i] != 0; ++i) {
        CComPtr<IvqFdtStatusBar> statusBar;
        if (SUCCEEDED(GetDlgControl(static_cast<int>(map[i]), __uuidof(IvqFdtStatusBar),
                                    reinterpret_cast<void**>(&statusBar))) &&
            statusBar)
            hr = statusBar->SetPaneValue(pane, value);
    }
    return hr;
}

HRESULT CTestToolkitControl::GetDlgControl(int id, REFIID riid, void** control)
{
    if (control == nullptr)
        return E_POINTER;
    *control = nullptr;
    // An id with no hosted control gives E_FAIL, while a hosted control that lacks the interface
    // answers with its own error. On success the caller owns the new reference.
    auto item = m_dialogItems.find(id);
    if (item == m_dialogItems.end() || !item->second)
        return E_FAIL;
    return item->second->QueryInterface(riid, control);
}

const UINT* CTestToolkitControl::GetStatusBarMap(UINT* count)
{
    *count = kStatusBarMapCount;
    return kStatusBarMap;
}

HRESULT CTestToolkitControl::GetAllParamsFromDataSet()
{
    m_recorder.Record(L"GetAllParamsFromDataSet", {});
    // Preset by the test, so that it can check how the toolkit handles a failed read.
    return m_hrGetAllParams;
}

HRESULT CTestToolkitControl::Apply()
{
    m_recorder.Record(L"Apply", {});
    return m_hrApply;
}

HRESULT CTestToolkitControl::UpdateOnLanguageChanged()
{
    m_recorder.Record(L"UpdateOnLanguageChanged", {});
    return S_OK;
}

HRESULT CTestToolkitControl::SetOutputString(BSTR text)
{
    // A null BSTR stands for an empty string, but std::wstring cannot be built from a null
    // pointer.
    m_outputTexts.emplace_back(text ? text : L"");
    return Base::SetOutputString(text);
}

HRESULT CTestToolkitControl::ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok)
{
    m_recorder.Record(L"ActiveX_Initialize", {});
    return Base::ActiveX_Initialize(dtm, ok);
}

HRESULT CTestToolkitControl::ActiveXMessage(ULONG id, VARIANT data)
{
    m_recorder.Record(L"ActiveXMessage", {CComVariant(id), CComVariant(data)});
    // No tree or frame level yet: the chain goes straight to the base level.
    return Base::ActiveXMessage(id, data);
}

HRESULT CTestToolkitControl::DisplayParameterByID(ULONG id, VARIANT value)
{
    m_recorder.Record(L"DisplayParameterByID", {CComVariant(id), CComVariant(value)});
    // Assigning to a CComVariant copies the contents, strings included, so the entry outlasts the
    // caller's variant. A later call for the same id replaces it.
    m_shownValues[id] = value;
    return S_OK;
}

HRESULT CTestToolkitControl::SetParameterStatusByID(ULONG id, ULONG status)
{
    m_recorder.Record(L"SetParameterStatusByID", {CComVariant(id), CComVariant(status)});
    m_shownStatus[id] = status;
    return m_bToolkitStatusWords ? Base::SetParameterStatusByID(id, status) : S_OK;
}

HRESULT CTestToolkitControl::ReadParameterDisplayByID(ULONG id, VARIANT* value)
{
    m_recorder.Record(L"ReadParameterDisplayByID", {CComVariant(id)});
    if (value == nullptr)
        return E_POINTER;
    // Uses find and not operator[], which would add an empty value and make an id that was not set
    // look readable.
    auto shown = m_displayedValues.find(id);
    if (shown == m_displayedValues.end())
        return E_FAIL;
    // VariantCopy clears the target first, so the caller must pass an initialised VARIANT.
    return VariantCopy(value, &shown->second);
}

HRESULT CTestToolkitControl::ValidateValueByID(ULONG id, VARIANT_BOOL* valid)
{
    m_recorder.Record(L"ValidateValueByID", {CComVariant(id)});
    if (m_bToolkitValidation)
        return Base::ValidateValueByID(id, valid);
    if (valid == nullptr)
        return E_POINTER;
    *valid = m_bValuesValid ? VARIANT_TRUE : VARIANT_FALSE;
    return m_hrValidate;
}

HRESULT CTestToolkitControl::EnableParamDisplays(BOOL enable)
{
    m_recorder.Record(L"EnableParamDisplays", {CComVariant(enable != FALSE)});
    return S_OK;
}

HRESULT CTestToolkitControl::OnLanguageChanged(LONG language)
{
    m_recorder.Record(L"OnLanguageChanged", {CComVariant(static_cast<int>(language))});
    return S_OK;
}

void CTestToolkitControl::HostDialogItem(int id, IUnknown* control)
{
    // Null drops the map's reference, and does nothing for an id that was not hosted. A stored
    // control stays alive until it is replaced, removed or the test control goes.
    if (control == nullptr)
        m_dialogItems.erase(id);
    else
        m_dialogItems[id] = control;
}
