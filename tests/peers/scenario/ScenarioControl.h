#pragma once
// A minimal DTM user interface for the scenario: it does what the real control does at the edges
// (Init registers and asks for the functions, messages are taken and kept, PrepareToRelease unregisters)
// and nothing in between, so the scenario tests the frame and the DTM simulator, not the control.
#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/IDtmActiveXControl.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveX2.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "tests/peers/frame/FrameSchemaLoader.h"

class ScenarioControl : public ComObject<IDtmActiveXControl, IvqFdtActiveX2, IvqFdtActiveXInfo> {
public:
    struct ReceivedMessage {
        ULONG id;
        CComVariant data;
    };

    // In-place activation by the frame: the window exists from here on.
    void Activate() { windowExists = true; }

    // IDtmActiveXControl
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

    // IDispatch (no type information)
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IvqFdtActiveX2
    HRESULT SetDTMState(LONG state) override;
    HRESULT SetOutputString(BSTR) override { return E_NOTIMPL; }
    HRESULT ErrorDevParResponse(VARIANT index, BSTR text, VARIANT data) override;
    HRESULT ActiveXMessage(VARIANT id, VARIANT data) override;
    HRESULT ActiveX_Initialize(IUnknown*, VARIANT_BOOL* ok) override;
    HRESULT ActiveX_Release(VARIANT_BOOL* ok) override;
    HRESULT ErrorDevParResponse(ULONG index, BSTR text, VARIANT data) override;
    HRESULT ActiveXMessage(ULONG id, VARIANT data) override;

    // IvqFdtActiveXInfo
    HRESULT GetActiveXInformation(VARIANT kind, VARIANT* information) override;
    HRESULT SetActiveXInformation(VARIANT, VARIANT) override { return S_FALSE; }
    HRESULT SetContainer(IUnknown* container) override;

    // What the scenario has the control do, through the DTM's interfaces.
    HRESULT ReadDataSetValue(ULONG parameterId, CComVariant* value);
    HRESULT WriteDataSetValue(ULONG parameterId, const VARIANT& value);
    HRESULT CheckValue(ULONG parameterId, const VARIANT& value, ULONG* status);
    // Message 0x1001A [invoke id, VT_ARRAY|VT_UI4 ids, VT_BOOL read].
    HRESULT RequestDeviceTransfer(const std::vector<ULONG>& parameterIds, bool read);
    HRESULT AskToClose(VARIANT_BOOL* accepted);

    std::vector<ReceivedMessage> MessagesWithId(ULONG id) const;

    // The log of the frame's steps as the control saw them, and what it kept.
    std::vector<std::wstring> steps;
    bool windowExists = false;
    bool initialisedWithoutWindow = false;
    std::wstring schemaFolder;
    std::wstring invokeId;
    std::wstring functionCall;
    std::wstring functionsDocument;
    // Read from the documents loaded against the frame's schemas, as the real control's Init reads them.
    std::wstring functionIdText;
    std::wstring applicationIdText;
    LONG dtmState = 0;
    std::vector<ReceivedMessage> messages;
    bool refuseRelease = false;
    bool registered = false;

private:
    CComPtr<IUnknown> m_dtm;
    FrameSchemaLoader m_loader;
};
