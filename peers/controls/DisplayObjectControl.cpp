#include "DisplayObjectControl.h"

HRESULT DisplayObjectControl::QueryInterface(REFIID riid, void** object)
{
    // Graphs and grids take no parameter properties.
    if (Kind() != PeerControlKind::Chart && IsEqualIID(riid, __uuidof(IvqFDTParamProperties))) {
        if (object != nullptr)
            *object = nullptr;
        return object == nullptr ? E_POINTER : E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, object);
}

HRESULT DisplayObjectControl::Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok)
{
    bool carryOut = false;
    const HRESULT hr = AnswerInit(dataSet, ok, &carryOut);
    if (carryOut)
        m_stopped = false;
    return hr;
}

HRESULT DisplayObjectControl::Stop(VARIANT_BOOL* done)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.AnswerWithOk(L"Stop", {}, done, &carryOut);
    if (!carryOut)
        return hr;
    m_stopped = true;
    LetGo();
    return hr;
}

HRESULT DisplayObjectControl::Bind(VARIANT objectName, VARIANT_BOOL* ok)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.AnswerWithOk(L"Bind", {CComVariant(objectName)}, ok, &carryOut);
    if (carryOut)
        m_boundName = objectName;
    return hr;
}

HRESULT DisplayObjectControl::SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value)
{
    bool carryOut = false;
    ULONG id = 0;
    const HRESULT hr = AnswerParamProperty(parameterId, key, value, &id, &carryOut);
    if (carryOut)
        m_paramProperties.insert_or_assign(std::make_pair(id, std::wstring(key ? key : L"")), CComVariant(value));
    return hr;
}

// The pointer leads into the map. It lives as long as the control, since no entry is erased, but a
// later SetParamProperty with the same id and key changes the value behind it.
const CComVariant* DisplayObjectControl::ParamProperty(ULONG parameterId, const std::wstring& key) const
{
    auto property = m_paramProperties.find(std::make_pair(parameterId, key));
    return property == m_paramProperties.end() ? nullptr : &property->second;
}
