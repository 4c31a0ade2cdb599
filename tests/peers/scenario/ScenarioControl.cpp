/*
 * Implements the control's side of the conversation with the frame and the DTM. SetContainer gets
 * the schema folder and fills the schema cache, Init registers with the DTM and reads the function
 * call and the function list against those schemas, and PrepareToRelease undoes the registration.
 * In between, the helper methods ask the held DTM for the interface they need on each call, and
 * messages coming back are stored in order of arrival. SetContainer must therefore precede Init,
 * and the helpers work only between a successful Init and a granted release.
 */
#include "ScenarioControl.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IFdtContainer.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration2.h"
#include "FDT_Toolkit/interfaces/IvqFdtDataSet.h"
#include "FDT_Toolkit/interfaces/IvqFdtDtmMessage.h"
#include "FDT_Toolkit/interfaces/IvqFdtValueCheck.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr const wchar_t* kOperationPhaseDocument =
    L"<?xml version=\"1.0\" ?><FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\"\t\toperationPhase=\"notSupported\"/>";

// Gives an empty pointer both for a null object and for a missing interface, so callers test the
// pointer instead of an HRESULT. A pointer that is returned holds its own reference.
template <class I>
CComPtr<I> Query(IUnknown* unknown)
{
    CComPtr<I> answer;
    if (unknown)
        unknown->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&answer));
    return answer;
}

}  // namespace

// The flag is cleared first, so each early return also reports failure through it. S_FALSE counts
// as success for FAILED(), which means a caller has to look at the flag or compare with S_OK.
HRESULT ScenarioControl::Init(BSTR invokeIdText, BSTR functionCallText, IDtm* dtm, VARIANT_BOOL* result)
{
    RETURN_HR_IF(E_POINTER, result == nullptr);
    *result = VARIANT_FALSE;
    steps.push_back(L"Init");
    initialisedWithoutWindow = !windowExists;
    RETURN_HR_IF(S_FALSE, dtm == nullptr || invokeIdText == nullptr || functionCallText == nullptr);
    invokeId = CComBSTR(invokeIdText).Str();
    functionCall = CComBSTR(functionCallText).Str();
    // The query below writes straight through the pointer's address, so a reference left from an
    // earlier Init has to be dropped first.
    m_dtm.Release();
    RETURN_HR_IF(S_FALSE, FAILED(dtm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_dtm))));

    CComPtr<IvqFdtActiveXRegistration2> registration = Query<IvqFdtActiveXRegistration2>(m_dtm);
    RETURN_HR_IF(S_FALSE, !registration);
    // Hands the DTM a pointer to this control, and from here on the two refer to each other. A
    // later failure in Init does not undo that; PrepareToRelease does.
    RETURN_HR_IF(S_FALSE, FAILED(registration->Register(invokeIdText, static_cast<IDtmActiveXControl*>(this), 0)));
    registered = true;

    CComPtr<IXMLDOMDocument2> call;
    RETURN_HR_IF(S_FALSE, m_loader.Load(functionCall, call) != S_OK);
    functionIdText = FrameSchemaLoader::Select(call, L"FDT/FDTFunctionCall/@func:functionId");

    CComBSTR functions;
    CComBSTR operationPhase(kOperationPhaseDocument);
    dtm->GetFunctions(operationPhase, &functions);
    functionsDocument = functions.Str();
    CComPtr<IXMLDOMDocument2> offered;
    // Ends with E_FAIL where the refusals around it give S_FALSE.
    RETURN_HR_IF(E_FAIL, m_loader.Load(functionsDocument, offered) != S_OK);
    CComPtr<IXMLDOMNode> function;
    // For the function id "2" this becomes //StandardFunction[@functionId=2].
    const std::wstring query = L"//StandardFunction[@functionId=" + functionIdText + L"]";
    CComBSTR pattern(query);
    // A function that is not in the list leaves applicationIdText as it was, and Init goes on.
    if (offered->selectSingleNode(pattern, &function) == S_OK)
        applicationIdText = FrameSchemaLoader::Select(function, L"appId:ApplicationId/@applicationId");

    CComPtr<IvqFdtDtmMessage> dtmMessage = Query<IvqFdtDtmMessage>(m_dtm);
    RETURN_HR_IF(S_FALSE, !dtmMessage);
    // Sent last, after registration and both documents, so the DTM hears of a control only when it
    // is ready.
    RETURN_HR_IF(S_FALSE, FAILED(dtmMessage->Message(CComVariant(static_cast<int>(VQFDT_DTMMSG_INITIALIZED)),
                                                     CComVariant())));
    *result = VARIANT_TRUE;
    return S_OK;
}

// A refusal is S_OK with VARIANT_FALSE and leaves the registration and the DTM pointer untouched,
// so the control goes on working and can be asked again.
HRESULT ScenarioControl::PrepareToRelease(VARIANT_BOOL* result)
{
    RETURN_HR_IF(E_POINTER, result == nullptr);
    *result = VARIANT_FALSE;
    steps.push_back(L"PrepareToRelease");
    if (refuseRelease)
        return S_OK;
    // With no DTM held, or one without this interface, there is nothing to unregister and the
    // release is still granted.
    if (CComPtr<IvqFdtActiveXRegistration2> registration = Query<IvqFdtActiveXRegistration2>(m_dtm)) {
        CComBSTR id(invokeId);
        RETURN_HR_IF(S_FALSE, FAILED(registration->Unregister(id)));
    }
    registered = false;
    // Only after Unregister, which was reached through this pointer. Letting go here ends the
    // control's hold on the DTM.
    m_dtm.Release();
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT ScenarioControl::GetTypeInfoCount(UINT* count)
{
    RETURN_HR_IF(E_POINTER, count == nullptr);
    *count = 0;
    return S_OK;
}

HRESULT ScenarioControl::SetDTMState(LONG state)
{
    dtmState = state;
    return S_OK;
}

HRESULT ScenarioControl::ErrorDevParResponse(VARIANT index, BSTR text, VARIANT data)
{
    CComVariant converted;
    RETURN_IF_FAILED(converted.ChangeType(VT_UI4, &index));
    // The ULONG argument selects the other overload; passing the VARIANT on would call this method
    // again.
    return ErrorDevParResponse(converted.ulVal, text, data);
}

HRESULT ScenarioControl::ErrorDevParResponse(ULONG, BSTR, VARIANT)
{
    return S_OK;
}

// An id that cannot be turned into a ULONG is answered with the conversion's error and nothing is
// stored; otherwise the ULONG overload does the storing.
HRESULT ScenarioControl::ActiveXMessage(VARIANT id, VARIANT data)
{
    CComVariant converted;
    RETURN_IF_FAILED(converted.ChangeType(VT_UI4, &id));
    return ActiveXMessage(converted.ulVal, data);
}

HRESULT ScenarioControl::ActiveX_Initialize(IUnknown*, VARIANT_BOOL* ok)
{
    RETURN_HR_IF(E_POINTER, ok == nullptr);
    *ok = VARIANT_TRUE;
    return S_OK;
}

HRESULT ScenarioControl::ActiveX_Release(VARIANT_BOOL* ok)
{
    RETURN_HR_IF(E_POINTER, ok == nullptr);
    *ok = VARIANT_TRUE;
    return S_OK;
}

HRESULT ScenarioControl::ActiveXMessage(ULONG id, VARIANT data)
{
    // Takes a copy, because the VARIANT still belongs to the caller, who may clear it after the
    // call.
    messages.push_back(ReceivedMessage{id, CComVariant(data)});
    return S_OK;
}

HRESULT ScenarioControl::GetActiveXInformation(VARIANT, VARIANT*)
{
    return S_FALSE;
}

HRESULT ScenarioControl::SetContainer(IUnknown* container)
{
    steps.push_back(L"SetContainer");
    CComPtr<IFdtContainer> frameContainer = Query<IFdtContainer>(container);
    RETURN_HR_IF(S_FALSE, !frameContainer);
    CComBSTR folder;
    RETURN_IF_FAILED(frameContainer->GetXmlSchemaPath(&folder));
    schemaFolder = folder.Str();
    RETURN_IF_FAILED(m_loader.AddSchemas(schemaFolder));
    // S_FALSE is the answer even when the folder was read and the schemas went in; a failing
    // HRESULT means that one of those steps failed.
    return S_FALSE;
}

HRESULT ScenarioControl::ReadDataSetValue(ULONG parameterId, CComVariant* value)
{
    CComPtr<IvqFdtDataSet> dataSet = Query<IvqFdtDataSet>(m_dtm);
    RETURN_HR_IF(E_FAIL, !dataSet);
    // Frees what the variant held before it is used as an output, so one variable can serve for
    // several reads.
    value->Clear();
    return dataSet->GetValue(CComVariant(parameterId), value);
}

HRESULT ScenarioControl::WriteDataSetValue(ULONG parameterId, const VARIANT& value)
{
    CComPtr<IvqFdtDataSet> dataSet = Query<IvqFdtDataSet>(m_dtm);
    RETURN_HR_IF(E_FAIL, !dataSet);
    return dataSet->SetValue(CComVariant(parameterId), CComVariant(value));
}

HRESULT ScenarioControl::CheckValue(ULONG parameterId, const VARIANT& value, ULONG* status)
{
    CComPtr<IvqFdtValueCheck> valueCheck = Query<IvqFdtValueCheck>(m_dtm);
    RETURN_HR_IF(E_FAIL, !valueCheck);
    return valueCheck->CheckValue(CComVariant(parameterId), CComVariant(value), status);
}

// Builds two arrays, one inside the other. For the ids 1028 and 1029 with read set, the request is
// [invoke id, [1028, 1029], true].
HRESULT ScenarioControl::RequestDeviceTransfer(const std::vector<ULONG>& parameterIds, bool read)
{
    CComPtr<IvqFdtDtmMessage> dtmMessage = Query<IvqFdtDtmMessage>(m_dtm);
    RETURN_HR_IF(E_FAIL, !dtmMessage);

    SAFEARRAY* ids = SafeArrayCreateVector(VT_UI4, 0, static_cast<ULONG>(parameterIds.size()));
    RETURN_HR_IF(E_OUTOFMEMORY, ids == nullptr);
    CComVariant idList;
    idList.vt = VT_ARRAY | VT_UI4;
    idList.parray = ids;  // owned by idList from here on
    // The array already belongs to idList, so a failure in this loop frees it on return.
    for (LONG index = 0; index < static_cast<LONG>(parameterIds.size()); ++index)
        RETURN_IF_FAILED(SafeArrayPutElement(ids, &index, &parameterIds[static_cast<size_t>(index)]));

    constexpr ULONG requestFields = 3;
    SAFEARRAY* fields = SafeArrayCreateVector(VT_VARIANT, 0, requestFields);
    RETURN_HR_IF(E_OUTOFMEMORY, fields == nullptr);
    CComVariant request;
    request.vt = VT_ARRAY | VT_VARIANT;
    request.parray = fields;
    const CComVariant requester(invokeId.c_str());
    const CComVariant direction(read);
    const VARIANT* values[requestFields] = {&requester, &idList, &direction};
    // Putting a VARIANT into the array copies it with its contents, id array included, so the
    // locals may go while the request keeps its own.
    for (LONG index = 0; index < static_cast<LONG>(requestFields); ++index)
        RETURN_IF_FAILED(SafeArrayPutElement(fields, &index, values[index]));
    return dtmMessage->Message(CComVariant(LUMIVEX_DTMMSG_DEVICE_TRANSFER), request);
}

// An accepted request does not close anything by itself; PrepareToRelease comes later from the
// frame.
HRESULT ScenarioControl::AskToClose(VARIANT_BOOL* accepted)
{
    CComPtr<IvqFdtActiveXRegistration> registration = Query<IvqFdtActiveXRegistration>(m_dtm);
    RETURN_HR_IF(E_NOINTERFACE, !registration);
    CComBSTR id(invokeId);
    return registration->RequestClose(id, accepted);
}

// Returns copies in order of arrival, unaffected by messages that come in afterwards.
std::vector<ScenarioControl::ReceivedMessage> ScenarioControl::MessagesWithId(ULONG id) const
{
    std::vector<ReceivedMessage> found;
    for (const ReceivedMessage& message : messages) {
        if (message.id == id)
            found.push_back(message);
    }
    return found;
}
