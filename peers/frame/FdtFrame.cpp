/*
 * Drives a DTM's ActiveX control through its life, from creation to release, and records each step
 * as it is attempted. The open sequence fills m_control, and the later steps refuse to run without
 * it. A close can come directly from the caller or from the control's own request, which is queued
 * and ends in the same CloseUserInterface.
 */
#include "FdtFrame.h"

#include "FDT_Toolkit/interfaces/IDtmActiveXControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "FunctionCallDocument.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComCreate.h"

FdtFrame::FdtFrame(std::wstring schemaFolder)
    : m_container(MakeComObject<FdtFrameContainer>(std::move(schemaFolder))),
      m_self(std::make_shared<FdtFrame*>(this))
{
}

// The hook runs while m_control still holds its reference; the members are released only after
// this body. PrepareToRelease is not asked here.
FdtFrame::~FdtFrame()
{
    // A control that refused to close is let go with the frame; its window goes first.
    if (m_control && m_deactivate)
        m_deactivate(m_control);
}

FdtFrame::ControlFactory FdtFrame::FactoryForClass(REFCLSID clsid)
{
    // REFCLSID is a reference, and the factory may run long after the caller's CLSID is gone, so
    // the lambda keeps a copy.
    const CLSID classId = clsid;
    return [classId](REFIID riid, void** object) {
        return CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, riid, object);
    };
}

HRESULT FdtFrame::CreateControl(const ControlFactory& factory)
{
    FailureOriginScope origin;
    RETURN_HR_IF(E_INVALIDARG, !factory);
    RETURN_HR_IF(E_UNEXPECTED, m_control);
    m_steps.push_back(L"CreateControl");
    // Created into a local first, so a failing factory leaves m_control empty and CreateControl
    // can be called again.
    CComPtr<IUnknown> control;
    RETURN_IF_FAILED(factory(IID_IUnknown, reinterpret_cast<void**>(&control)));
    RETURN_HR_IF(E_NOINTERFACE, !control);
    m_control = control;
    return S_OK;
}

HRESULT FdtFrame::ActivateControl()
{
    FailureOriginScope origin;
    RETURN_HR_IF(E_UNEXPECTED, !m_control);
    m_steps.push_back(L"Activate");
    return m_activate ? m_activate(m_control) : S_OK;
}

HRESULT FdtFrame::HandOverContainer()
{
    FailureOriginScope origin;
    RETURN_HR_IF(E_UNEXPECTED, !m_control);
    CComPtr<IvqFdtActiveXInfo> information = ControlAs<IvqFdtActiveXInfo>();
    // S_FALSE is not a failure to RETURN_IF_FAILED, so OpenUserInterface goes on to Init for a
    // control without this interface.
    if (!information)
        return S_FALSE;
    m_steps.push_back(L"SetContainer");
    return information->SetContainer(static_cast<IFdtContainer*>(m_container));
}

HRESULT FdtFrame::InitControl(IDtm* dtm, const std::wstring& invokeId, const std::wstring& functionCall,
                              VARIANT_BOOL* initialised)
{
    FailureOriginScope origin;
    RETURN_HR_IF(E_POINTER, initialised == nullptr);
    *initialised = VARIANT_FALSE;
    RETURN_HR_IF(E_UNEXPECTED, !m_control);
    CComPtr<IDtmActiveXControl> userInterface = ControlAs<IDtmActiveXControl>();
    RETURN_HR_IF(E_NOINTERFACE, !userInterface);
    // Stored before Init is called, so a close request the control makes from inside Init already
    // matches in RequestClose.
    m_invokeId = invokeId;
    m_functionCall = functionCall;
    m_steps.push_back(L"Init");
    CComBSTR invokeIdText(invokeId);
    CComBSTR functionCallText(functionCall);
    return userInterface->Init(invokeIdText, functionCallText, dtm, initialised);
}

HRESULT FdtFrame::OpenUserInterface(const ControlFactory& factory, IDtm* dtm, const std::wstring& invokeId,
                                    LONG functionId, std::wstring_view operationPhase, VARIANT_BOOL* initialised)
{
    RETURN_HR_IF(E_POINTER, initialised == nullptr);
    *initialised = VARIANT_FALSE;
    // If a later step fails, the control created here stays held, and another open answers
    // E_UNEXPECTED until it is closed.
    RETURN_IF_FAILED(CreateControl(factory));
    RETURN_IF_FAILED(ActivateControl());
    RETURN_IF_FAILED(HandOverContainer());
    // Init can succeed and still leave initialised FALSE, so a caller has to check both answers.
    return InitControl(dtm, invokeId, WriteFunctionCallDocument(functionId, operationPhase), initialised);
}

int FdtFrame::PumpMessages()
{
    return Apartment::Current()->PumpPending();
}

DWORD FdtFrame::PumpUntil(const std::function<bool()>& ready, DWORD timeoutMs)
{
    return Apartment::Current()->WaitPumping(ready, timeoutMs);
}

HRESULT FdtFrame::CloseUserInterface(VARIANT_BOOL* released)
{
    FailureOriginScope origin;
    RETURN_HR_IF(E_POINTER, released == nullptr);
    *released = VARIANT_FALSE;
    RETURN_HR_IF(E_UNEXPECTED, !m_control);
    CComPtr<IDtmActiveXControl> userInterface = ControlAs<IDtmActiveXControl>();
    RETURN_HR_IF(E_NOINTERFACE, !userInterface);
    m_steps.push_back(L"PrepareToRelease");
    const HRESULT hr = userInterface->PrepareToRelease(released);
    // Only a control that has let go of everything may go; any other answer keeps it.
    if (FAILED(hr) || *released != VARIANT_TRUE)
        return hr;
    // Drops this extra interface reference first, so that control.Release() below gives up the
    // frame's last one.
    userInterface.Release();
    // Emptying m_control before the hook runs means that a RequestClose arriving during
    // deactivation finds no control and is refused.
    CComPtr<IUnknown> control = std::move(m_control);
    m_steps.push_back(L"Deactivate");
    if (m_deactivate)
        m_deactivate(control);
    m_steps.push_back(L"Release");
    control.Release();
    return hr;
}

HRESULT FdtFrame::RequestClose(BSTR invokeId, VARIANT_BOOL* accepted)
{
    RETURN_HR_IF(E_POINTER, accepted == nullptr);
    *accepted = VARIANT_FALSE;
    m_steps.push_back(L"RequestClose");
    // A refusal is S_OK with accepted FALSE. The BSTR is compared over its full length, so an
    // embedded null character does not cut it short.
    if (!m_control || m_invokeId.empty() || invokeId == nullptr ||
        m_invokeId != std::wstring(invokeId, SysStringLen(invokeId)))
        return S_OK;
    *accepted = VARIANT_TRUE;
    // A repeated request is accepted too, but the close already queued serves both.
    if (m_closePending)
        return S_OK;
    // The control is inside its own call here; it is closed once that call has returned.
    std::weak_ptr<FdtFrame*> frame = m_self;
    const bool posted = Apartment::Current()->PostCall([frame] {
        if (std::shared_ptr<FdtFrame*> alive = frame.lock())
            (*alive)->RunRequestedClose();
    });
    RETURN_HR_IF(E_UNEXPECTED, !posted);
    // Set only once the call is queued; a failed post therefore does not block later requests.
    m_closePending = true;
    return S_OK;
}

void FdtFrame::RunRequestedClose()
{
    // Cleared before closing, so a control that answers FALSE, or asks again during
    // PrepareToRelease, can have a new close queued.
    m_closePending = false;
    // The control may have been closed directly while this call waited; the results of the
    // previous requested close then stay as they are.
    if (!m_control)
        return;
    VARIANT_BOOL released = VARIANT_FALSE;
    m_requestedCloseResult = CloseUserInterface(&released);
    m_requestedCloseReleased = released;
}
