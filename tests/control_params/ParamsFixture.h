#pragma once
// The control with the seams of the areas still to come recording their calls, the DTM simulator with a
// device made in the test, and the browser stand-in on the module's base page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/LumivexCtrl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComCreate.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "resources/LumivexResources.h"

inline std::string ParamsSourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

class ParamsControl : public CLumivexCtrl {
public:
    static CComPtr<ParamsControl> Make() { return CComPtr<ParamsControl>(new ParamsControl()); }

    HRESULT PerformAction(ULONG itemId, ULONG action, bool) override
    {
        actions.emplace_back(itemId, action);
        if (onAction)
            onAction(itemId, action);
        return actionAnswer;
    }
    HRESULT HandDelayedActionToWorker(ULONG action) override
    {
        delayedActions.push_back(action);
        return S_OK;
    }
    HRESULT PostDelayedDtmNotification() override
    {
        ++valuesShownPosts;
        return S_OK;
    }

    HRESULT StartDynamicUpdate() override
    {
        ++cyclicStarts;
        return CLumivexCtrl::StartDynamicUpdate();
    }

    using CLumivexCtrl::PerformAction;
    void SetInvokeId(const wchar_t* id) { m_bstrInvokeId = id; }
    void SetRoot(IXMLDOMNode* root) { SetTreeRootNode(root); }
    void SetDisplaysEnabledForTest(bool enabled) { m_bDisplaysEnabled = enabled ? 1 : 0; }
    void SetDialogTypeForTest(LONG type) { m_lDialogType = type; }
    void SetDtmStateForTest(LONG state) { m_lDTMState = state; }
    // The DTM's IDtm as Init keeps it.
    void KeepIDtmForTest(IDtm* dtm) { m_spDtm = dtm; }
    SParamEntry& Entry(ULONG index) { return GetParamMap()[index]; }

    std::vector<std::pair<ULONG, ULONG>> actions;
    std::function<void(ULONG, ULONG)> onAction;
    HRESULT actionAnswer = S_OK;
    std::vector<ULONG> delayedActions;
    int valuesShownPosts = 0;
    int cyclicStarts = 0;
};

// A parameter of the test device: id, value type, data-set value, device value, handling.
inline SimParameter Parameter(ULONG id, VARTYPE type, CComVariant dataSet, CComVariant device = CComVariant(),
                              ULONG handling = 0x201)
{
    SimParameter parameter;
    parameter.id = id;
    parameter.name = L"p" + std::to_wstring(id);
    parameter.type = type;
    parameter.dataSetValue = dataSet;
    parameter.deviceValue = device.vt == VT_EMPTY ? dataSet : device;
    parameter.onlineValue = parameter.dataSetValue;
    parameter.handling = handling;
    return parameter;
}

class ParamsTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kModulePath = L"/opt/lumivex/params-test.so";
    static constexpr const wchar_t* kInvokeId = L"ui-params";

    void SetUp() override
    {
        RegisterBrowserModule(kModulePath, LumivexResourceModule());
        RegisterPeerControlClasses();
        CComPtr<IUnknown> made;
        ASSERT_EQ(S_OK, CreateWebBrowser((std::wstring(L"res://") + kModulePath + L"/209").c_str(), &made));
        browser = CComQIPtr<IWebBrowser2>(made);
        Pump();
    }
    void TearDown() override
    {
        Disconnect();
        browser.Release();
        RevokeBrowserModule(kModulePath);
    }

    static void Pump()
    {
        while (Apartment::Current()->PumpPending() > 0) {
        }
    }

    // The DTM lets go of the control it registered, which holds the DTM, and the control of the browser,
    // whose page's controls hold the control.
    void Disconnect()
    {
        if (simulator)
            simulator->Unregister(CComBSTR(kInvokeId));
        if (control && control->ShownGroupId() >= 0)
            control->StopDisplayGroup(static_cast<ULONG>(control->ShownGroupId()));
        if (control)
            control->ReleaseBrowser();
        control.Release();
        simulator.Release();
    }

    // The control on a device, with the menu document held and the browser attached; dialog type given.
    void Connect(DeviceModel device, LONG dialogType)
    {
        Disconnect();
        control = ParamsControl::Make();
        ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(ParamsSourcePath("peers/frame/schemas").c_str())));
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(S_OK, simulator->LoadDevice(std::move(device)));
        simulator->SetDeviceDelay(0);
        control->SetInvokeId(kInvokeId);
        VARIANT_BOOL ok = VARIANT_FALSE;
        // Start-up without the dialog's windows stops after the DTM is kept; that is all these tests need.
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(simulator.p), &ok);
        ASSERT_TRUE(control->GetDataSet());
        ASSERT_EQ(S_OK, simulator->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(control.p)));
        control->SetDialogTypeForTest(dialogType);
        control->UseWebBrowser(browser);
        if (!simulator->Device().menuDocument.empty()) {
            ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(simulator->Device().menuDocument.c_str())));
        }
    }

    // Shows the menu with that id as the pipeline does and lets the DTM's answers arrive.
    HRESULT Show(ULONG menuId)
    {
        CComPtr<IXMLDOMNode> root;
        control->MenuDocument()->selectSingleNode(CComBSTR(L"/MENU"), &root);
        control->SetRoot(root);
        control->SetShowingPage(true);
        const HRESULT hr = control->DisplayNewGroup(menuId);
        Pump();
        return hr;
    }

    CComPtr<IHTMLElement> Element(const wchar_t* id)
    {
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument3> document(dispatch);
        CComPtr<IHTMLElement> element;
        if (document)
            document->getElementById(CComBSTR(id), &element);
        return element;
    }

    // The page element with that NAME (the variable's name).
    CComPtr<IHTMLElement> Named(const wchar_t* name)
    {
        CComPtr<IDispatch> dispatch;
        browser->get_Document(&dispatch);
        CComQIPtr<IHTMLDocument2> document(dispatch);
        CComPtr<IHTMLElementCollection> all;
        if (!document || FAILED(document->get_all(&all)) || !all)
            return nullptr;
        CComPtr<IDispatch> item;
        all->item(CComVariant(name), CComVariant(0), &item);
        return CComQIPtr<IHTMLElement>(item);
    }

    // The Parameter Map index of a parameter id, or -1.
    LONG IndexOf(ULONG id) { return control->FindParamIndex(id); }

    std::wstring InnerText(IHTMLElement* element)
    {
        CComBSTR text;
        if (element == nullptr || FAILED(element->get_innerText(&text)))
            return L"<none>";
        return text.Str();
    }

    static std::wstring Attribute(IHTMLElement* element, const wchar_t* name)
    {
        CComVariant value;
        if (element == nullptr || FAILED(element->getAttribute(CComBSTR(name), 0, &value)))
            return L"<none>";
        if (value.vt == VT_BOOL)
            return value.boolVal ? L"true" : L"false";
        if (value.vt != VT_BSTR)
            return L"<not text>";
        return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
    }

    // The ids of the device transfer requests the control sent, one list per request, with the read flag.
    std::vector<std::pair<std::vector<ULONG>, bool>> TransferRequests()
    {
        std::vector<std::pair<std::vector<ULONG>, bool>> requests;
        for (const auto& call : simulator->Calls()) {
            if (call.method != "IvqFdtDtmMessage::Message" || call.arguments.size() < 2)
                continue;
            CComVariant id;
            if (FAILED(VariantChangeType(&id, &call.arguments[0], 0, VT_UI4)) ||
                id.ulVal != LUMIVEX_DTMMSG_DEVICE_TRANSFER)
                continue;
            requests.push_back(ReadRequest(call.arguments[1]));
        }
        return requests;
    }

    static std::pair<std::vector<ULONG>, bool> ReadRequest(const VARIANT& request)
    {
        std::pair<std::vector<ULONG>, bool> read;
        EXPECT_EQ(VT_ARRAY | VT_VARIANT, request.vt);
        if (request.vt != (VT_ARRAY | VT_VARIANT))
            return read;
        CComVariant parts[3];
        for (LONG i = 0; i < 3; ++i)
            EXPECT_EQ(S_OK, SafeArrayGetElement(request.parray, &i, &parts[i]));
        EXPECT_EQ(VT_ARRAY | VT_UI4, parts[1].vt);
        LONG upper = -1;
        SafeArrayGetUBound(parts[1].parray, 1, &upper);
        for (LONG i = 0; i <= upper; ++i) {
            ULONG id = 0;
            SafeArrayGetElement(parts[1].parray, &i, &id);
            read.first.push_back(id);
        }
        read.second = parts[2].vt == VT_BOOL && parts[2].boolVal == VARIANT_TRUE;
        return read;
    }

    CComPtr<IWebBrowser2> browser;
    CComPtr<ParamsControl> control;
    CComPtr<DtmSimulator> simulator;
};
