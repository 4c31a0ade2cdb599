#pragma once
// How an FDT frame starts and ends the user interface: Init keeps the DTM references, registers the control,
// learns the called function from the FDT documents and chooses the dialog type; PrepareToRelease asks about
// pending changes, ends the toolkit and unregisters.
//
// A template over the final control class T, which also derives from the toolkit stack; it calls on T:
//   the operation table (ActiveX_Initialize, ActiveX_Release), SetDialogType, CheckCyclicUpdate, Apply,
//   LoadXMLDocument, TranslateMessage, UserMessageBox, SendDtmMessage, IsDirty, GetDTMState, and the frame's
//   flags m_bDataSetChanged and m_bDeviceChanged.
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IDtm.h"
#include "FDT_Toolkit/interfaces/IDtmActiveXControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration2.h"
#include "FDT_Toolkit/interfaces/IvqFdtDtmMessage.h"
#include "VqFdtFunctionTables.h"
#include "VqFdtParamFlags.h"
#include "VqFdtToolkitTexts.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"

template <class T>
class CvqFDT_IDtmActiveXControlImpl : public IDtmActiveXControl {
public:
    // The comparison is strict: at DTM state 8 PromptForTransfer asks nothing, from 9 on it can
    // ask.
    static constexpr LONG kNotifyStateAbove = 8;

    CvqFDT_IDtmActiveXControlImpl() = default;
    virtual ~CvqFDT_IDtmActiveXControlImpl() = default;
    CvqFDT_IDtmActiveXControlImpl(const CvqFDT_IDtmActiveXControlImpl&) = delete;
    CvqFDT_IDtmActiveXControlImpl& operator=(const CvqFDT_IDtmActiveXControlImpl&) = delete;

    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

    HRESULT FireSendCloseActiveX();
    HRESULT GetActiveXInvokeId(BSTR* invokeId);
    HRESULT GetFunctionCallDocument(BSTR* functionCall);

    LONG GetApplicationId() const { return m_lApplicationId; }
    LONG GetOperationPhase() const { return m_lOperationPhase; }
    LONG GetFunctionId() const { return m_lFunctionId; }
    BSTR GetFunctionName() const { return m_bstrFunctionName; }
    IDtm* GetDtm() const { return m_spDtm; }

protected:
    // The downcast holds only if T really derives from this template instance, and it must not be
    // used while the base constructor or destructor runs, when the T part does not exist.
    T& Control() { return static_cast<T&>(*this); }
    HRESULT Register(BSTR invokeId);
    void Unregister(BSTR invokeId);
    HRESULT ReadFunctionId(LONG* functionId);
    HRESULT ReadFunctions(VARIANT_BOOL* result);
    HRESULT ReadOperationPhase();
    HRESULT PromptForApply();
    HRESULT PromptForTransfer();
    HRESULT AskUser(ULONG textId, ULONG captionId, LONG* answer);

    CComBSTR m_bstrInvokeId;
    CComBSTR m_bstrFunctionCall;
    CComPtr<IUnknown> m_spDtmObject;
    CComPtr<IDtm> m_spDtm;
    CComBSTR m_bstrFunctionName;
    LONG m_lApplicationId = 0;
    LONG m_lOperationPhase = 0;
    LONG m_lFunctionId = 0;
    // The DTM answered the preferred registration: Init ends with message 4 and release unregisters with it.
    bool m_bRegisteredWith2 = false;
};

template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    RETURN_HR_IF(E_POINTER, result == nullptr);
    *result = VARIANT_FALSE;
    if (dtm == nullptr || functionCall == nullptr || invokeId == nullptr)
        return S_FALSE;
    // Tested before anything is touched, so a repeated call leaves the running control's
    // references and function data as they are.
    if (!m_bstrInvokeId.IsEmpty())
        return S_FALSE;

    // An earlier Init that failed further down can have left pointers behind, so each is released
    // before a new one is written through its address.
    m_spDtmObject.Release();
    if (FAILED(dtm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_spDtmObject))) || !m_spDtmObject)
        return S_FALSE;
    m_spDtm.Release();
    // The result is not tested here; a DTM without IDtm is caught by ReadFunctions, which then
    // returns E_POINTER.
    m_spDtmObject->QueryInterface(&m_spDtm);
    m_bstrFunctionCall = functionCall;

    if (Register(invokeId) != S_OK)
        return S_FALSE;

    LONG functionId = 0;
    // Registration has already succeeded, so a call document without a readable function id has to
    // take it back. The invokeId argument is used because the member is not filled yet, and
    // Unregister must run before m_spDtmObject is released, since it queries that pointer.
    if (FAILED(ReadFunctionId(&functionId))) {
        Unregister(invokeId);
        m_bstrInvokeId.Empty();
        m_bstrFunctionCall.Empty();
        m_spDtmObject.Release();
        m_spDtm.Release();
        return S_FALSE;
    }
    m_lFunctionId = functionId;
    // An application text that is not in the table leaves the member unchanged, so it is reset
    // here; otherwise an id from an earlier attempt would survive.
    m_lApplicationId = FDT_APPID_UNKNOWN;

    const HRESULT functions = ReadFunctions(result);
    if (functions != S_OK)
        return functions;
    if (ReadOperationPhase() != S_OK)
        return S_FALSE;

    // Kept before the dialog type is chosen, whose handling and the control's initialisation need it;
    // emptied again on the failures below, so that the frame may call Init again.
    m_bstrInvokeId = invokeId;

    // The returned id replaces the stored one even when changed is false. The dialog type is set
    // before CheckCyclicUpdate, whose decision rests on it.
    const SFdtDialogChoice choice = ChooseFdtDialogType(m_lApplicationId, m_bstrFunctionName);
    m_lApplicationId = choice.applicationId;
    if (choice.changed)
        Control().SetDialogType(choice.dialogType);
    if (choice.checkCyclic)
        Control().CheckCyclicUpdate();

    // The calls above run the control's own code, so the id is tested again before the toolkit is
    // started.
    if (m_bstrInvokeId.IsEmpty())
        return S_FALSE;

    VARIANT_BOOL ok = VARIANT_FALSE;
    IvqFdtActiveX2& table = Control();
    if (FAILED(table.ActiveX_Initialize(dtm, &ok)) || !ok) {
        m_bstrInvokeId.Empty();
        return S_FALSE;
    }

    // Sent last, when the toolkit is initialised; a DTM registered through the older interface
    // gets no such message.
    if (m_bRegisteredWith2) {
        CComPtr<IvqFdtDtmMessage> message;
        if (FAILED(m_spDtmObject->QueryInterface(&message)) || !message ||
            FAILED(message->Message(CComVariant(static_cast<int>(VQFDT_DTMMSG_INITIALIZED)), CComVariant()))) {
            m_bstrInvokeId.Empty();
            return S_FALSE;
        }
    }
    *result = VARIANT_TRUE;
    return S_OK;
}

// Hands the control's IUnknown to the DTM under the invoke id, preferring
// IvqFdtActiveXRegistration2. If that interface is there but its Register fails, the older one is
// not tried. A failure becomes S_FALSE, so Init only compares with S_OK.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::Register(BSTR invokeId)
{
    CComPtr<IUnknown> control;
    static_cast<IDtmActiveXControl*>(this)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&control));

    CComPtr<IvqFdtActiveXRegistration2> registration2;
    if (SUCCEEDED(m_spDtmObject->QueryInterface(&registration2)) && registration2) {
        m_bRegisteredWith2 = true;
        return FAILED(registration2->Register(invokeId, control, 0)) ? S_FALSE : S_OK;
    }
    m_bRegisteredWith2 = false;
    CComPtr<IvqFdtActiveXRegistration> registration;
    if (FAILED(m_spDtmObject->QueryInterface(&registration)) || !registration)
        return S_FALSE;
    return FAILED(registration->Register(invokeId, control)) ? S_FALSE : S_OK;
}

// Undoes Register through the interface that m_bRegisteredWith2 names. The older interface is
// given a null control under the same id in place of a separate call. Failures are ignored, as
// Init is already failing when it calls this.
template <class T>
void CvqFDT_IDtmActiveXControlImpl<T>::Unregister(BSTR invokeId)
{
    if (m_bRegisteredWith2) {
        CComPtr<IvqFdtActiveXRegistration2> registration2;
        if (SUCCEEDED(m_spDtmObject->QueryInterface(&registration2)) && registration2)
            registration2->Unregister(invokeId);
        return;
    }
    CComPtr<IvqFdtActiveXRegistration> registration;
    if (SUCCEEDED(m_spDtmObject->QueryInterface(&registration)) && registration)
        registration->Register(invokeId, nullptr);
}

template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::ReadFunctionId(LONG* functionId)
{
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    RETURN_IF_FAILED(Control().LoadXMLDocument(m_bstrFunctionCall, &document, &loaded, true));
    RETURN_HR_IF(E_FAIL, !loaded || !document);
    return GetXMLNodeLong(functionId, document, CComBSTR(L"FDT/FDTFunctionCall/@func:functionId"));
}

// Looks the function up by m_lFunctionId in the list that the DTM returns for a fixed phase
// document, then takes the application id and the name from it in separate searches. A function
// that is not in the list is no error: S_OK is returned, with the application id left at Init's 0
// and the name unchanged.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::ReadFunctions(VARIANT_BOOL* result)
{
    static constexpr const wchar_t* kOperationPhaseDocument =
        L"<?xml version=\"1.0\" ?><FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\"\t\toperationPhase=\"notSupported\"/>";
    *result = VARIANT_FALSE;
    // Without IDtm, or without a document from it, there is nothing to read the function from.
    if (!m_spDtm)
        return E_POINTER;
    CComBSTR functionsText;
    m_spDtm->GetFunctions(CComBSTR(kOperationPhaseDocument), &functionsText);
    if (!functionsText)
        return E_POINTER;
    CComPtr<IXMLDOMDocument2> functions;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(Control().LoadXMLDocument(functionsText, &functions, &loaded, true)) || !loaded)
        return E_FAIL;
    if (!functions)
        return E_POINTER;

    // With function id 7 the first query is //StandardFunction[@functionId=7]; only if it matches
    // nothing is //Function[@functionId=7] tried, and the value search then gets upwards as true.
    CComBSTR query;
    RETURN_HR_IF(S_FALSE, FAILED(FormatFdtBSTR(&query, L"//StandardFunction[@functionId=%d]", m_lFunctionId)));
    CComPtr<IXMLDOMNode> function;
    functions->selectSingleNode(query, &function);
    bool upwards = false;
    if (!function) {
        query.Empty();
        RETURN_HR_IF(S_FALSE, FAILED(FormatFdtBSTR(&query, L"//Function[@functionId=%d]", m_lFunctionId)));
        functions->selectSingleNode(query, &function);
        upwards = true;
    }
    if (function) {
        CComBSTR applicationText;
        bool found = false;
        RETURN_HR_IF(S_FALSE, FAILED(FindXMLNodeValue(&applicationText, &found, function,
                                                      CComBSTR(L"appId:ApplicationId/@applicationId"), upwards)));
        if (found)
            FdtApplicationIdFromText(applicationText, &m_lApplicationId);
    }

    query.Empty();
    RETURN_HR_IF(S_FALSE, FAILED(FormatFdtBSTR(&query, L"//*[@functionId=%d]", m_lFunctionId)));
    CComPtr<IXMLDOMNode> named;
    functions->selectSingleNode(query, &named);
    if (named) {
        CComBSTR name;
        RETURN_HR_IF(S_FALSE, FAILED(GetXMLNodeBSTR(&name, named, CComBSTR(L"@fdt:name"))));
        m_bstrFunctionName.Attach(name.Detach());
    }
    return S_OK;
}

// The phase is optional: a missing attribute or an unknown text gives 0 and S_OK. S_FALSE comes
// back when there is no document or reading the attribute fails.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::ReadOperationPhase()
{
    m_lOperationPhase = 0;
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Control().LoadXMLDocument(m_bstrFunctionCall, &document, &loaded, true);
    RETURN_HR_IF(S_FALSE, !document);
    CComBSTR phase;
    bool found = false;
    RETURN_HR_IF(S_FALSE, FAILED(GetOptionalXMLNodeBSTR(&phase, &found, document,
                                                        CComBSTR(L"*/FDTFunctionCall/@ops:operationPhase"))));
    if (found)
        FdtOperationPhaseFromText(phase, &m_lOperationPhase);
    return S_OK;
}

// The order matters: both questions come first, so a cancel leaves the control initialised and
// registered, and the toolkit is ended before the DTM is told to drop the control. Until the last
// step the result flag stays false.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::PrepareToRelease(VARIANT_BOOL* result)
{
    RETURN_HR_IF(E_POINTER, result == nullptr);
    *result = VARIANT_FALSE;
    if (PromptForApply() != S_OK)
        return S_FALSE;
    if (PromptForTransfer() != S_OK)
        return S_FALSE;

    VARIANT_BOOL ok = VARIANT_FALSE;
    IvqFdtActiveX2& table = Control();
    if (FAILED(table.ActiveX_Release(&ok)) || !ok)
        return S_FALSE;

    CComPtr<IvqFdtActiveXRegistration2> registration2;
    if (m_spDtmObject && SUCCEEDED(m_spDtmObject->QueryInterface(&registration2)) && registration2) {
        if (FAILED(registration2->Unregister(m_bstrInvokeId)))
            return S_FALSE;
    } else {
        CComPtr<IvqFdtActiveXRegistration> registration;
        if (!m_spDtmObject || FAILED(m_spDtmObject->QueryInterface(&registration)) || !registration)
            return E_FAIL;
        RETURN_IF_FAILED(registration->Register(m_bstrInvokeId, nullptr));
    }
    *result = VARIANT_TRUE;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::AskUser(ULONG textId, ULONG captionId, LONG* answer)
{
    CComBSTR text;
    CComBSTR caption;
    Control().TranslateMessage(textId, &text);
    Control().TranslateMessage(captionId, &caption);
    *answer = Control().UserMessageBox(text, caption, T::kMessageBoxYesNoCancelQuestion);
    return S_OK;
}

// S_OK means the release may go on. With nothing pending no box appears; a no goes on without
// applying, while a cancel or a failed Apply stops it with S_FALSE.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::PromptForApply()
{
    if (!Control().IsDirty())
        return S_OK;
    LONG answer = 0;
    AskUser(VQFDT_TEXT_APPLY_PROMPT, VQFDT_TEXT_WARNING_CAPTION, &answer);
    if (answer == T::kIdCancel)
        return S_FALSE;
    if (answer == T::kIdYes && FAILED(Control().Apply()))
        return S_FALSE;
    return S_OK;
}

// Offers an upload or download before release, but only for offline or online parameterizing and
// main operation, in a high enough DTM state and with a changed flag set. PrepareToRelease calls
// it after PromptForApply, so the flags are read as Apply left them.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::PromptForTransfer()
{
    const bool transferFunction = m_lApplicationId == FDT_APPID_OFFLINE_PARAMETERIZE ||
                                  m_lApplicationId == FDT_APPID_ONLINE_PARAMETERIZE ||
                                  m_lApplicationId == LUMIVEX_APPID_MAIN_OPERATION;
    const bool deviceChanged = Control().m_bDeviceChanged != 0;
    const bool dataSetChanged = Control().m_bDataSetChanged != 0;
    if (!transferFunction || Control().GetDTMState() <= kNotifyStateAbove || !(deviceChanged || dataSetChanged))
        return S_OK;

    // The device side wins: with both flags set the user is asked about the upload only.
    const ULONG textId = deviceChanged ? VQFDT_TEXT_UPLOAD_PROMPT : VQFDT_TEXT_DOWNLOAD_PROMPT;
    const ULONG captionId = deviceChanged ? VQFDT_TEXT_UPLOAD_CAPTION : VQFDT_TEXT_DOWNLOAD_CAPTION;
    const ULONG messageId = deviceChanged ? VQFDT_DTMMSG_UPLOAD : VQFDT_DTMMSG_DOWNLOAD;
    LONG answer = 0;
    AskUser(textId, captionId, &answer);
    if (answer == T::kIdCancel)
        return S_FALSE;
    if (answer == T::kIdYes) {
        // The transfer's answer does not stop the release.
        Control().SendDtmMessage(messageId, CComVariant(L""));
    }
    return S_OK;
}

// Asks the DTM to close the control; S_FALSE means it was asked and did not accept. Nothing is
// released here.
template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::FireSendCloseActiveX()
{
    CComPtr<IvqFdtActiveXRegistration> registration;
    if (!m_spDtmObject || FAILED(m_spDtmObject->QueryInterface(&registration)) || !registration)
        return E_NOINTERFACE;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    RETURN_IF_FAILED(registration->RequestClose(m_bstrInvokeId, &accepted));
    return accepted ? S_OK : S_FALSE;
}

template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::GetActiveXInvokeId(BSTR* invokeId)
{
    RETURN_HR_IF(E_FAIL, invokeId == nullptr);
    *invokeId = m_bstrInvokeId.Copy();
    return S_OK;
}

template <class T>
HRESULT CvqFDT_IDtmActiveXControlImpl<T>::GetFunctionCallDocument(BSTR* functionCall)
{
    RETURN_HR_IF(E_FAIL, functionCall == nullptr);
    *functionCall = m_bstrFunctionCall.Copy();
    return S_OK;
}
