/*
 * Puts a real control together with the sample device in a DTM simulator, so that a test can cache
 * an edit, trigger an action and read back both sides. Two records run in parallel: the control
 * subclass notes calls to its overridden methods, and the simulator notes the calls it receives,
 * which DtmTrace reduces to short strings. Cached edits belong to the dialog type shown at that
 * moment, so a page is chosen before anything is cached. Work the control or simulator has queued
 * takes effect only when a test pumps the apartment.
 */
#pragma once
// The control with the sample pressure transmitter in the DTM simulator, registered under an invoke id as
// Init leaves it, without a window: the seams of the areas it calls record what they are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/dtm/SimVariant.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/ComVariant.h"

// The environment variable wins over the directory compiled in, so a built test can read its
// samples from another tree. With the root "/src", "examples/a.xml" becomes "/src/examples/a.xml".
inline std::string ApplySourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

class ApplyControl : public CLumivexCtrl {
public:
    static CComPtr<ApplyControl> Make() { return CComPtr<ApplyControl>(new ApplyControl()); }

    HRESULT StopDynamicUpdate() override { return Record(L"StopDynamicUpdate"); }
    // The call is recorded before the prepared answer is returned, so a refused action still
    // appears in the trace.
    HRESULT ExecuteAction(ULONG id, ULONG action) override
    {
        Record(L"ExecuteAction " + std::to_wstring(id) + L" " + std::to_wstring(action));
        return actionAnswer;
    }
    HRESULT HandDelayedActionToWorker(ULONG action) override
    {
        return Record(L"Delayed " + std::to_wstring(action));
    }
    HRESULT PostDelayedDtmNotification() override { return Record(L"ValuesShown"); }
    // Not recorded, unlike its neighbours: tests that compare the whole call list see no entry for
    // the validity check.
    HRESULT SelectInvalidParam() override { return invalidAnswer; }
    HRESULT UpdateTreeStatus() override { return Record(L"UpdateTreeStatus"); }
    HRESULT SetNewDocument(BSTR) override { return Record(L"SetNewDocument"); }
    HRESULT SendProgressEvent(BSTR, SHORT value, bool) override
    {
        return Record(L"Progress " + std::to_wstring(value));
    }

    // What Init keeps: the DTM object, its IDtm (whose EDD services judge values) and the invoke id.
    void Connect(IUnknown* dtm, const wchar_t* invokeId)
    {
        m_spDtmObject = dtm;
        // QueryInterface overwrites the raw pointer behind &m_spDtm, so a reference held from
        // before has to be let go first. With a null dtm the member simply stays empty.
        m_spDtm.Release();
        if (dtm != nullptr)
            dtm->QueryInterface(&m_spDtm);
        m_bstrInvokeId = invokeId;
    }
    void SetApplication(LONG id) { m_lApplicationId = id; }
    void SetDirtyFlag(bool dirty) { m_bDirty = dirty ? 1 : 0; }
    bool DataSetChanged() const { return m_bDataSetChanged != 0; }
    bool DeviceChanged() const { return m_bDeviceChanged != 0; }
    // Calls recorded since the last look, in order.
    std::vector<std::wstring> TakeCalls() { return std::exchange(calls, {}); }

    std::vector<std::wstring> calls;
    HRESULT actionAnswer = S_OK;
    HRESULT invalidAnswer = S_OK;

private:
    // Returns S_OK so that an override can record and answer in one expression; overrides with a
    // configurable answer ignore this result.
    HRESULT Record(std::wstring call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

class ApplyFixture : public ::testing::Test {
protected:
    static constexpr const wchar_t* kInvokeId = L"ui-params";
    // The pages by name: the intake renumbers the offline branch's menus.
    static constexpr const wchar_t* kOfflinePage = L"setup";
    static constexpr const wchar_t* kOnlinePage = L"process";

    void SetUp() override
    {
        // Detach gives up the new object's reference and Attach takes it over without another
        // AddRef, leaving the smart pointer as its owner.
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(S_OK, simulator->LoadDeviceFile(ApplySourcePath("examples/pressure-transmitter/device.xml")))
            << simulator->LoadError();
        control = ApplyControl::Make();
        ASSERT_EQ(S_OK, control->InitializeSchemaCache(CComBSTR(ApplySourcePath("peers/frame/schemas").c_str())));
        VARIANT_BOOL ok = VARIANT_FALSE;
        control->ActiveX_Initialize(static_cast<IvqFdtDataSet*>(simulator.p), &ok);
        control->Connect(static_cast<IvqFdtDataSet*>(simulator.p), kInvokeId);
        ASSERT_EQ(S_OK, static_cast<IvqFdtActiveXRegistration*>(simulator.p)
                            ->Register(CComBSTR(kInvokeId), static_cast<IvqFdtActiveX2*>(control.p)));
        ASSERT_EQ(S_OK, control->SetDisplay(CComBSTR(simulator->Device().menuDocument.c_str())));
        // Comes after SetDisplay because the page id is looked up in the menu document. It also
        // empties both records, so set-up calls do not show in a test's trace.
        ShowPage(VQFDT_DLG_OFFLINE, kOfflinePage);
    }
    void TearDown() override
    {
        // Queued work runs while the control and the simulator still exist. Unregistering follows,
        // and has to precede the releases because it goes through simulator.p.
        Pump();
        static_cast<IvqFdtActiveXRegistration*>(simulator.p)->Register(CComBSTR(kInvokeId), nullptr);
        control.Release();
        simulator.Release();
    }

    // Reads the id from the menu document now held, so the result changes with SetDisplay. An
    // unknown name gives -1. The name goes into the XPath literal as it is and must not contain an
    // apostrophe.
    LONG PageId(const wchar_t* name)
    {
        CComPtr<IXMLDOMNode> id;
        const std::wstring query = std::wstring(L"//MENU[@name='") + name + L"']/@ID";
        control->MenuDocument()->selectSingleNode(CComBSTR(query.c_str()), &id);
        CComBSTR text;
        if (id)
            id->get_text(&text);
        return text.IsEmpty() ? -1 : std::stol(text.Str());
    }
    // The records are cleared last, so calls caused by switching the page are dropped along with
    // older ones.
    void ShowPage(LONG dialogType, const wchar_t* page)
    {
        control->SetDialogType(dialogType);
        control->SetShownGroupId(PageId(page));
        control->TakeCalls();
        simulator->ClearCalls();
    }
    // Stores under the current dialog type, so ShowPage must come first. A failed ASSERT here
    // leaves only this helper; the test itself goes on.
    void Cache(ULONG id, const CComVariant& value, ULONG flags, ULONG stamp = LUMIVEX_CACHE_STAMP_CHECK)
    {
        ASSERT_EQ(S_OK, control->ChangeCache().SetParamToCache(control->GetDialogType(), id, value, flags, stamp));
    }
    // Looks only under the current dialog type: an edit cached offline is not looked for once an
    // online page is shown.
    bool IsCached(ULONG id)
    {
        CComVariant value;
        return SUCCEEDED(control->ChangeCache().GetParamFromCache(control->GetDialogType(), id, &value, nullptr));
    }
    static void Pump()
    {
        // Handling one item can queue another, so rounds repeat until one reports nothing handled.
        while (Apartment::Current()->PumpPending() > 0) {
        }
    }
    HRESULT Send(ULONG id, const VARIANT& data)
    {
        return static_cast<IvqFdtActiveX2*>(control.p)->ActiveXMessage(id, data);
    }

    // What the control told the DTM: messages with their data, data-set writes and local values.
    std::vector<std::wstring> DtmTrace()
    {
        std::vector<std::wstring> trace;
        for (const DtmCall& call : simulator->Calls()) {
            if (call.method == "IvqFdtDtmMessage::Message") {
                const ULONG id = dtmsim::ToULong(call.arguments[0]).value_or(0);
                std::wstring line = L"Message " + std::to_wstring(id);
                // Only a boolean payload adds a suffix, giving "Message 5 on" for an id of 5.
                // Other payloads, such as the array of a write request, leave the bare id.
                if (call.arguments[1].vt == VT_BOOL)
                    line += call.arguments[1].boolVal ? L" on" : L" off";
                trace.push_back(line);
            } else if (call.method == "IvqFdtDataSet::SetValue" || call.method == "IvqFdtEddServices::SetLocalValue") {
                // The parameter id is the first argument of SetValue but the second of
                // SetLocalValue.
                const size_t idArgument = call.method == "IvqFdtDataSet::SetValue" ? 0 : 1;
                trace.push_back((call.method == "IvqFdtDataSet::SetValue" ? L"SetValue " : L"SetLocalValue ") +
                                dtmsim::ValueText(call.arguments[idArgument]));
            }
        }
        return trace;
    }

    CComPtr<DtmSimulator> simulator;
    CComPtr<ApplyControl> control;
};
