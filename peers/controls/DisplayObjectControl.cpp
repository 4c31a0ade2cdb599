/*
 * Plays chart, graph and grid with one class, told apart by m_kind. A call first goes through the
 * recorder or a shared answer of the base class, and its own state changes only when carryOut
 * comes back true. Init and Stop work on the same flag: Stop sets it and lets go of the data set
 * and sink, and a later Init clears it.
 */
#include "DisplayObjectControl.h"

#include "PeerObject.h"

namespace {

constexpr IID IID_PeerDisplayObjectControl = {0x9A3D22AC, 0x61C3, 0x4D39,
                                              {0x9F, 0x5D, 0xC7, 0xAC, 0x9E, 0xBC, 0x40, 0xE1}};

}  // namespace

DisplayObjectControl::DisplayObjectControl(PeerControlKind kind) : m_kind(kind) {}

HRESULT DisplayObjectControl::Create(PeerControlKind kind, REFIID riid, void** object)
{
    return CreatePeerObject<DisplayObjectControl>(riid, object, kind);
}

CComPtr<DisplayObjectControl> DisplayObjectControl::FromUnknown(IUnknown* unknown)
{
    return PeerObjectFromUnknown<DisplayObjectControl, IvqFDTDisplayObject>(unknown, IID_PeerDisplayObjectControl);
}

// The class inherits IvqFDTParamProperties whatever its kind, so the base class would hand it out
// for a graph or grid too. The refusal therefore has to come before the base class is asked.
HRESULT DisplayObjectControl::QueryInterface(REFIID riid, void** object)
{
    // Graphs and grids take no parameter properties.
    if (m_kind != PeerControlKind::Chart && IsEqualIID(riid, __uuidof(IvqFDTParamProperties))) {
        if (object != nullptr)
            *object = nullptr;
        return object == nullptr ? E_POINTER : E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, object);
}

// Hands out the pointer as IvqFDTDisplayObject, the type FromUnknown casts back from. Both must
// name the same interface: the pointer travels as void*, and another base could sit at a different
// address in the object.
HRESULT DisplayObjectControl::QueryExtraInterface(REFIID riid, void** object)
{
    return AnswerPeerId<IvqFDTDisplayObject>(this, riid, IID_PeerDisplayObjectControl, object);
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

HRESULT DisplayObjectControl::SetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok)
{
    return AnswerSetItem(itemId, eventSink, ok);
}

HRESULT DisplayObjectControl::ReleaseControl(VARIANT_BOOL* released)
{
    return AnswerReleaseControl(released);
}

HRESULT DisplayObjectControl::OnLanguageChanged(LONG language)
{
    return AnswerLanguageChanged(language);
}

HRESULT DisplayObjectControl::SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(
        L"SetParamProperty", {CComVariant(parameterId), TextArgument(key), CComVariant(value)}, &carryOut);
    if (!carryOut)
        return hr;
    CComVariant id;
    // The id is brought to VT_UI4 so that a VT_I4 7 and a VT_UI4 7 reach the same entry. An id
    // that cannot be converted gives E_INVALIDARG in place of the recorder's answer, and nothing
    // is stored.
    RETURN_HR_IF(E_INVALIDARG, FAILED(id.ChangeType(VT_UI4, &parameterId)));
    m_paramProperties.insert_or_assign(std::make_pair(id.ulVal, std::wstring(key ? key : L"")), CComVariant(value));
    return hr;
}

// The pointer leads into the map. It lives as long as the control, since no entry is erased, but a
// later SetParamProperty with the same id and key changes the value behind it.
const CComVariant* DisplayObjectControl::ParamProperty(ULONG parameterId, const std::wstring& key) const
{
    auto property = m_paramProperties.find(std::make_pair(parameterId, key));
    return property == m_paramProperties.end() ? nullptr : &property->second;
}
