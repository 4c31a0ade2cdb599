#pragma once
// The FDT frame stand-in: it opens a DTM's user interface and closes it again in the order an FDT frame
// takes the steps: create the control through its class factory, activate it in place (its window exists
// before anything else), hand over the container with the schema folder, Init with a function-call
// document, pump messages, PrepareToRelease, and release only when that answered TRUE.
// One frame holds one user interface at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/IDtm.h"
#include "FdtFrameContainer.h"
#include "FrameSchemaFolder.h"
#include "platform/com/ComPtr.h"

class FdtFrame {
public:
    // Makes a new control and answers the requested interface, as IClassFactory::CreateInstance does.
    using ControlFactory = std::function<HRESULT(REFIID riid, void** object)>;
    // In-place activation and deactivation: the window layer makes and ends the control's window here.
    using ActivationHook = std::function<HRESULT(IUnknown* control)>;
    using DeactivationHook = std::function<void(IUnknown* control)>;

    explicit FdtFrame(std::wstring schemaFolder = FrameSchemaFolder());
    ~FdtFrame();
    FdtFrame(const FdtFrame&) = delete;
    FdtFrame& operator=(const FdtFrame&) = delete;

    // A factory that creates the class through CoCreateInstance (in-process).
    static ControlFactory FactoryForClass(REFCLSID clsid);

    void SetActivationHook(ActivationHook hook) { m_activate = std::move(hook); }
    void SetDeactivationHook(DeactivationHook hook) { m_deactivate = std::move(hook); }

    // The steps one by one. E_UNEXPECTED when a step finds no control (or, for CreateControl, one already).
    HRESULT CreateControl(const ControlFactory& factory);
    HRESULT ActivateControl();
    // SetContainer on the control's IvqFdtActiveXInfo with the frame's container; its answer is returned
    // (S_FALSE is its success). A control without that interface: S_FALSE, nothing handed over.
    HRESULT HandOverContainer();
    // IDtmActiveXControl::Init; E_NOINTERFACE when the control lacks it.
    HRESULT InitControl(IDtm* dtm, const std::wstring& invokeId, const std::wstring& functionCall,
                        VARIANT_BOOL* initialised);

    // Create, activate, hand over the container and Init with the function-call document of functionId
    // (operationPhase empty: none named); stops at the first failure. initialised is Init's result.
    HRESULT OpenUserInterface(const ControlFactory& factory, IDtm* dtm, const std::wstring& invokeId, LONG functionId,
                              std::wstring_view operationPhase, VARIANT_BOOL* initialised);

    // Runs what the thread's message queue holds now; answers how many messages ran.
    int PumpMessages();
    // Pumps until ready answers true or the apartment clock passes the timeout (WAIT_TIMEOUT).
    DWORD PumpUntil(const std::function<bool()>& ready, DWORD timeoutMs);

    // PrepareToRelease; on TRUE the control is deactivated and released, on FALSE it stays as it is.
    // released is the control's answer; the HRESULT is PrepareToRelease's.
    HRESULT CloseUserInterface(VARIANT_BOOL* released);

    // The DTM passes on the user interface's close request. The open user interface's request is accepted
    // and the frame closes it from its message queue, once the request has returned; any other invoke id
    // is refused.
    HRESULT RequestClose(BSTR invokeId, VARIANT_BOOL* accepted);

    bool HasControl() const { return static_cast<bool>(m_control); }
    IUnknown* Control() const { return m_control; }
    template <class I>
    CComPtr<I> ControlAs() const
    {
        CComPtr<I> answer;
        if (m_control)
            m_control.QueryInterface(&answer);
        return answer;
    }
    const std::wstring& InvokeId() const { return m_invokeId; }
    const std::wstring& FunctionCall() const { return m_functionCall; }
    FdtFrameContainer& Container() const { return *m_container; }

    // The steps taken, in order: "CreateControl", "Activate", "SetContainer", "Init", "RequestClose",
    // "PrepareToRelease", "Deactivate", "Release".
    const std::vector<std::wstring>& Steps() const { return m_steps; }
    bool ClosePending() const { return m_closePending; }
    // The answers of the last close that a request started; empty until one ran.
    std::optional<HRESULT> RequestedCloseResult() const { return m_requestedCloseResult; }
    std::optional<VARIANT_BOOL> RequestedCloseReleased() const { return m_requestedCloseReleased; }

private:
    void RunRequestedClose();

    CComPtr<FdtFrameContainer> m_container;
    CComPtr<IUnknown> m_control;
    ActivationHook m_activate;
    DeactivationHook m_deactivate;
    std::wstring m_invokeId;
    std::wstring m_functionCall;
    std::vector<std::wstring> m_steps;
    bool m_closePending = false;
    std::optional<HRESULT> m_requestedCloseResult;
    std::optional<VARIANT_BOOL> m_requestedCloseReleased;
    // Queued closes hold this weakly, so a frame that is gone is not touched.
    std::shared_ptr<FdtFrame*> m_self;
};
