/*
 * Backs display tests with a reference-counted control that finds its dialog items in a map by id
 * and adds a line to m_calls before an override answers. With m_bToolkitAreas off, the overrides
 * return a fixed or preset result. With it on, enumeration info, parameter initialization, status
 * and unit calls go on to Base, while the four enumeration display and read-back overrides still
 * answer S_FALSE.
 */
#include "DisplayTestControl.h"

#include <new>

CComPtr<CDisplayTestControl> CDisplayTestControl::Create()
{
    return CComPtr<CDisplayTestControl>(new (std::nothrow) CDisplayTestControl());
}

ULONG CDisplayTestControl::Release()
{
    // The new count is kept in a local because m_references is gone once delete this has run.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CDisplayTestControl::GetDlgControl(int id, REFIID riid, void** control)
{
    if (control == nullptr)
        return E_POINTER;
    *control = nullptr;
    auto item = m_dialogItems.find(id);
    if (item == m_dialogItems.end())
        return E_FAIL;
    // QueryInterface adds a reference for the caller, and the map keeps its own through CComPtr.
    return item->second->QueryInterface(riid, control);
}

void CDisplayTestControl::HostDialogItem(int id, IUnknown* control)
{
    // A null control takes the id out of the map and drops the reference held there.
    if (control == nullptr)
        m_dialogItems.erase(id);
    else
        m_dialogItems[id] = control;
}

HRESULT CDisplayTestControl::GetEnumInfoFromDataSet(ULONG index)
{
    m_calls.push_back(L"GetEnumInfoFromDataSet " + std::to_wstring(index));
    return m_bToolkitAreas ? Base::GetEnumInfoFromDataSet(index) : m_hrEnumInfo;
}

HRESULT CDisplayTestControl::InitParamDisplay(ULONG index)
{
    m_calls.push_back(L"InitParamDisplay " + std::to_wstring(index));
    return m_bToolkitAreas ? Base::InitParamDisplay(index) : S_OK;
}

HRESULT CDisplayTestControl::SetParameterStatusByID(ULONG id, ULONG status)
{
    m_calls.push_back(L"SetParameterStatusByID " + std::to_wstring(id));
    m_statusSet[id] = status;
    return m_bToolkitAreas ? Base::SetParameterStatusByID(id, status) : S_OK;
}

HRESULT CDisplayTestControl::DisplayUnitByID(ULONG id)
{
    m_calls.push_back(L"DisplayUnitByID " + std::to_wstring(id));
    // Sampled before Base runs, so the entry holds the guard as the caller had set it.
    m_guardAtUnitDisplay.push_back(m_bDisplayGuard);
    return m_bToolkitAreas ? Base::DisplayUnitByID(id) : S_OK;
}

HRESULT CDisplayTestControl::DisplayEnumParameterByIndex(ULONG index, VARIANT)
{
    m_calls.push_back(L"DisplayEnumParameterByIndex " + std::to_wstring(index));
    return S_FALSE;
}

HRESULT CDisplayTestControl::DisplayBitEnumParameterByIndex(ULONG index, VARIANT)
{
    m_calls.push_back(L"DisplayBitEnumParameterByIndex " + std::to_wstring(index));
    return S_FALSE;
}

HRESULT CDisplayTestControl::ReadEnumParameterDisplayByIndex(ULONG index, VARIANT*)
{
    m_calls.push_back(L"ReadEnumParameterDisplayByIndex " + std::to_wstring(index));
    return S_FALSE;
}

HRESULT CDisplayTestControl::ReadBitEnumParameterDisplayByIndex(ULONG index, VARIANT*)
{
    m_calls.push_back(L"ReadBitEnumParameterDisplayByIndex " + std::to_wstring(index));
    return S_FALSE;
}
