// A fault sweep: a user interface's life (start-up, every page of a sample device, release) runs once per
// DTM call the control makes, with that one call failing (or refused, or its later answers withheld, or
// its out value of the wrong type), and once per DTM interface the control asks for, with that interface
// refused. Every run must end: no crash, no hang, the control and the simulator let go of each other, and
// a failure of start-up is answered as one. The table of runs says how the control takes each call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/LumivexDialog.h"
#include "control/module/CLumivexCtrlObject.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/atl/AxHostWindow.h"
#include "platform/atl/AxWindow.h"
#include "platform/atl/OleControlInterfaces.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"
#include "resources/LumivexResources.h"

namespace {

const char* const kSampleDevices[] = {
    "examples/pressure-transmitter/device.xml",
    "examples/flow-meter/device.xml",
    "examples/valve-positioner/device.xml",
};
// Runs of one kind per device at most; beyond it the calls tried are spread evenly, each method's first
// call always among them.
#ifndef LUMIVEX_SWEEP_MAX_RUNS
#define LUMIVEX_SWEEP_MAX_RUNS 200
#endif
constexpr size_t kMaxRunsPerScenario = LUMIVEX_SWEEP_MAX_RUNS;
// Real time one run may take before the sweep calls it a hang (the virtual clock makes every wait short).
constexpr auto kHangLimit = std::chrono::seconds(60);
constexpr size_t kPagesShown = 64;
constexpr int kSettleSteps = 4;
constexpr ULONGLONG kSettleStepMs = 500;
constexpr const wchar_t* kInvokeId = L"{4C554D49-5645-5800-0000-0000000000F5}";

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// What one run changes in the simulator.
struct Fault {
    enum class Kind { None, Fail, Withhold, WrongType, RefuseInterface } kind = Kind::None;
    size_t ordinal = 0;  // the call, counted from the first (Fail, Withhold, WrongType)
    IID iid{};           // RefuseInterface
};

const char* KindName(Fault::Kind kind)
{
    switch (kind) {
    case Fault::Kind::Fail: return "fails";
    case Fault::Kind::Withhold: return "answers withheld";
    case Fault::Kind::WrongType: return "wrong out type";
    case Fault::Kind::RefuseInterface: return "interface refused";
    default: return "none";
    }
}

// What a run saw.
struct RunResult {
    bool opened = false;          // Init answered S_OK with TRUE
    HRESULT openResult = S_OK;    // the first failing start-up step's answer
    std::string openStep;         // and its name
    size_t pagesShown = 0;        // tree items selected with a page in the browser afterwards
    size_t treeItems = 0;
    bool messageBox = false;      // the control told the user through the DTM's message box
    bool closeRefused = false;    // PrepareToRelease answered a failure or FALSE
    bool leftRegistered = false;  // the simulator still held the control when the frame was done
    ULONG controlReferencesLeft = 0;  // beyond the run's own, once everything was let go
    ULONG simulatorReferencesLeft = 0;
    size_t calls = 0;
    size_t withheld = 0;               // messages the simulator kept back
    std::vector<std::string> methods;  // of every call, in order (the baseline run's are the sweep's list)
    std::vector<IID> interfaces;       // asked for

    // How the control took the fault, in a few words.
    std::string Treatment() const
    {
        std::string text;
        if (!opened)
            text = "start-up refused (" + openStep + ")";
        else if (treeItems > 0 && pagesShown < treeItems)
            text = "pages missing";
        else
            text = "went on";
        if (messageBox)
            text += ", message box";
        if (closeRefused)
            text += ", release refused";
        if (withheld > 0)
            text += ", its later messages never came";
        return text;
    }
};

void PumpFor(Apartment& apartment, VirtualClock& clock, int steps)
{
    for (int round = 0; round <= steps; ++round) {
        for (int i = 0; i < 10000 && apartment.PumpPending() > 0; ++i) {
        }
        if (round < steps)
            clock.Advance(kSettleStepMs);
    }
}

BOOL FindTree(HWND hwnd, LPARAM lParam)
{
    wchar_t name[64] = {};
    ::GetClassName(hwnd, name, 64);
    if (std::wstring_view(name) == WC_TREEVIEW) {
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void CollectItems(HWND tree, HTREEITEM item, std::vector<HTREEITEM>* items)
{
    for (; item && items->size() < kPagesShown; item = Next(tree, item, TVGN_NEXT)) {
        items->push_back(item);
        CollectItems(tree, Next(tree, item, TVGN_CHILD), items);
    }
}

bool BrowserHasPage(IUnknown* control)
{
    CComQIPtr<IOleWindow> window(control);
    HWND dialog = nullptr;
    if (!window || FAILED(window->GetWindow(&dialog)) || !dialog)
        return false;
    HWND host = ::GetDlgItem(dialog, IDC_EXPLORER1);
    if (!host) {
        HWND splitter = ::GetDlgItem(dialog, IDC_SPLITTER);
        host = splitter ? ::GetDlgItem(splitter, IDC_EXPLORER1) : nullptr;
    }
    CComPtr<IUnknown> hosted;
    if (!host || FAILED(AtlAxGetControl(host, &hosted)))
        return false;
    CComQIPtr<IWebBrowser2> browser(hosted);
    CComPtr<IDispatch> dispatch;
    if (!browser || FAILED(browser->get_Document(&dispatch)))
        return false;
    CComQIPtr<IHTMLDocument2> document(dispatch);
    CComPtr<IHTMLElement> body;
    if (!document || FAILED(document->get_body(&body)) || !body)
        return false;
    CComBSTR html;
    body->get_innerHTML(&html);
    return html.Length() > 0;
}

// Aborts the process with the run's name when a run does not end in time: a hang must fail, not stall.
class HangWatch {
public:
    explicit HangWatch(std::string run) : m_run(std::move(run)), m_thread([this] { Watch(); }) {}
    ~HangWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, kHangLimit, [this] { return m_done; })) {
            std::fprintf(stderr, "fault sweep: the run '%s' hangs\n", m_run.c_str());
            std::abort();
        }
    }

    std::string m_run;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

class FaultSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterPeerControlClasses();
        RegisterWebBrowserClass();
        AtlAxWinInit();
        AtlAxSetUrlControlFactory([](LPCOLESTR url, IUnknown** control) { return CreateWebBrowser(url, control); });
        RegisterLumivexDialogResources(AtlGetResourceInstance());
        CComPtr<CLumivexCtrl> probe = CLumivexCtrl::Create();
        RegisterBrowserModule(probe->ModuleFilePath(), LumivexResourceModule());
    }

    // One life of the user interface on the device, with the fault in place.
    static RunResult Run(const std::string& device, const Fault& fault)
    {
        RunResult result;
        auto clock = std::make_shared<VirtualClock>();
        SetApartmentClock(clock);
        std::shared_ptr<Apartment> apartment = Apartment::Current();
        {
            CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
            EXPECT_EQ(S_OK, dtm->LoadDeviceFile(SourcePath(device))) << dtm->LoadError();
            switch (fault.kind) {
            case Fault::Kind::Fail: {
                InjectedAnswer answer;
                answer.result = E_FAIL;
                dtm->InjectAtCall(fault.ordinal, answer);
                break;
            }
            case Fault::Kind::Withhold: {
                InjectedAnswer answer;
                answer.withhold = true;
                dtm->InjectAtCall(fault.ordinal, answer);
                break;
            }
            case Fault::Kind::WrongType: {
                InjectedAnswer answer;
                answer.wrongType = true;
                dtm->InjectAtCall(fault.ordinal, answer);
                break;
            }
            case Fault::Kind::RefuseInterface: dtm->WithholdInterface(fault.iid); break;
            default: break;
            }
            HWND host = ::CreateWindowEx(0, L"Static", L"sweep host", WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                         nullptr, nullptr);
            CComPtr<IUnknown> control;
            {
                FdtFrame frame;
                frame.SetActivationHook([host](IUnknown* made) -> HRESULT {
                    CComQIPtr<IOleObject> object(made);
                    RETURN_HR_IF(E_NOINTERFACE, !object);
                    RECT rect{0, 0, 1024, 768};
                    return object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host, &rect);
                });
                frame.SetDeactivationHook([](IUnknown* made) {
                    if (CComQIPtr<IOleObject> object{made})
                        object->Close(0);
                });
                dtm->SetCloseRequestHandler([&frame](const std::wstring& invokeId) {
                    VARIANT_BOOL accepted = VARIANT_FALSE;
                    CComBSTR id(invokeId.c_str());
                    frame.RequestClose(id, &accepted);
                });
                Open(frame, *dtm, &result);
                control = frame.Control();
                if (result.opened) {
                    PumpFor(*apartment, *clock, kSettleSteps);
                    ShowEveryPage(frame, host, *apartment, *clock, &result);
                }
                if (frame.HasControl()) {
                    VARIANT_BOOL released = VARIANT_FALSE;
                    const HRESULT hr = frame.CloseUserInterface(&released);
                    result.closeRefused = FAILED(hr) || !released;
                }
                PumpFor(*apartment, *clock, 1);
            }  // the frame lets go of the control here, whatever PrepareToRelease said
            PumpFor(*apartment, *clock, 1);
            ::DestroyWindow(host);
            PumpFor(*apartment, *clock, 1);
            result.leftRegistered = !dtm->RegisteredInvokeIds().empty();
            dtm->DropRegistrations();
            PumpFor(*apartment, *clock, 1);
            if (control) {
                // Ours is the last reference when nothing else holds the control any more.
                result.controlReferencesLeft = control.Detach()->Release();
            }
            for (const DtmCall& call : dtm->Calls()) {
                result.methods.push_back(call.method);
                result.messageBox = result.messageBox ||
                                    (call.method == "IvqFdtActiveXRegistration::MessageBox" &&
                                     fault.kind != Fault::Kind::None);
            }
            result.calls = dtm->Calls().size();
            result.withheld = dtm->WithheldMessages();
            result.interfaces = dtm->QueriedInterfaces();
            result.simulatorReferencesLeft = dtm->ReferenceCount() - 1;
        }
        apartment->PumpPending();
        apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
        return result;
    }

    static void Open(FdtFrame& frame, DtmSimulator& dtm, RunResult* result)
    {
        const auto fail = [result](const char* step, HRESULT hr) {
            result->openStep = step;
            result->openResult = hr;
        };
        const FdtFrame::ControlFactory factory = [](REFIID riid, void** object) {
            return CLumivexCtrlObject::CreateInstance(nullptr, riid, object);
        };
        if (HRESULT hr = frame.CreateControl(factory); FAILED(hr))
            return fail("CreateControl", hr);
        if (HRESULT hr = frame.ActivateControl(); FAILED(hr))
            return fail("Activate", hr);
        if (HRESULT hr = frame.HandOverContainer(); FAILED(hr))
            return fail("SetContainer", hr);
        if (HRESULT hr = dtm.SetDisplay(frame.Control(), dtm.Device().menuDocument); hr != S_OK)
            return fail("SetDisplay", hr);
        VARIANT_BOOL initialised = VARIANT_FALSE;
        const std::wstring call = WriteFunctionCallDocument(dtm.Device().functions.front().functionId, L"");
        if (HRESULT hr = frame.InitControl(static_cast<IDtm*>(&dtm), kInvokeId, call, &initialised); FAILED(hr))
            return fail("Init", hr);
        if (!initialised)
            return fail("Init FALSE", S_FALSE);
        result->opened = true;
    }

    static void ShowEveryPage(FdtFrame& frame, HWND host, Apartment& apartment, VirtualClock& clock, RunResult* result)
    {
        HWND tree = nullptr;
        ::EnumChildWindows(host, &FindTree, reinterpret_cast<LPARAM>(&tree));
        if (!tree)
            return;
        std::vector<HTREEITEM> items;
        CollectItems(tree, Next(tree, nullptr, TVGN_ROOT), &items);
        result->treeItems = items.size();
        for (HTREEITEM item : items) {
            ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            PumpFor(apartment, clock, 2);
            if (frame.HasControl() && BrowserHasPage(frame.Control()))
                ++result->pagesShown;
        }
    }

    // The ordinals to try: every call when they are few, else an even spread with each method's first call.
    static std::vector<size_t> Ordinals(const std::vector<std::string>& methods)
    {
        std::vector<size_t> ordinals;
        if (methods.size() <= kMaxRunsPerScenario) {
            for (size_t i = 1; i <= methods.size(); ++i)
                ordinals.push_back(i);
            return ordinals;
        }
        std::set<size_t> chosen;
        std::set<std::string> seen;
        for (size_t i = 0; i < methods.size(); ++i) {
            if (seen.insert(methods[i]).second)
                chosen.insert(i + 1);
        }
        const size_t spread = kMaxRunsPerScenario > chosen.size() ? kMaxRunsPerScenario - chosen.size() : 0;
        for (size_t j = 0; j < spread; ++j)
            chosen.insert(1 + j * methods.size() / spread);
        ordinals.assign(chosen.begin(), chosen.end());
        return ordinals;
    }
};

// What every run must show, whatever failed.
void ExpectSound(const std::string& name, const RunResult& run, const Fault& fault)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(0u, run.controlReferencesLeft) << "the control is still held after its release";
    EXPECT_EQ(0u, run.simulatorReferencesLeft) << "the simulator is still held after the control's release";
    // A control that unregistered keeps nothing registered; only a failed Unregister may leave it there.
    // A failed call costs what it answers, not the view: every tree item still shows a page.
    if (run.opened) {
        EXPECT_EQ(run.treeItems, run.pagesShown) << "pages went missing";
    }
    if (run.leftRegistered && run.opened) {
        EXPECT_NE(Fault::Kind::None, fault.kind) << "the control did not unregister";
    }
}

// The interface's name where the sweep knows it, else its id.
std::string InterfaceName(const IID& iid)
{
    static const std::pair<IID, const char*> kNames[] = {
        {__uuidof(IvqFdtDataSet), "IvqFdtDataSet"},
        {__uuidof(IvqFdtDeviceAccess), "IvqFdtDeviceAccess"},
        {__uuidof(IvqFdtParamInfo), "IvqFdtParamInfo"},
        {__uuidof(IvqFdtValueCheck), "IvqFdtValueCheck"},
        {__uuidof(IvqFdtDtmMessage), "IvqFdtDtmMessage"},
        {__uuidof(IvqFdtActiveXRegistration), "IvqFdtActiveXRegistration"},
        {__uuidof(IvqFdtActiveXRegistration2), "IvqFdtActiveXRegistration2"},
        {__uuidof(IvqFdtTranslationService), "IvqFdtTranslationService"},
        {__uuidof(IvqFdtDisplayObjectStore), "IvqFdtDisplayObjectStore"},
        {__uuidof(IvqFdtEddServices), "IvqFdtEddServices"},
        {__uuidof(IDtm), "IDtm"},
    };
    for (const auto& [known, name] : kNames) {
        if (IsEqualIID(known, iid))
            return name;
    }
    return WideToUtf8(GuidToString(iid));
}

struct TableRow {
    std::map<std::string, int> treatments;
    int runs = 0;
};

std::string Table(const std::map<std::string, TableRow>& rows)
{
    std::ostringstream out;
    for (const auto& [method, row] : rows) {
        out << "  " << method << " (" << row.runs << "):";
        for (const auto& [treatment, count] : row.treatments)
            out << " " << treatment << " x" << count << ";";
        out << "\n";
    }
    return out.str();
}

TEST_F(FaultSweep, EveryFailingCallEndsInASoundState)
{
    for (const char* device : kSampleDevices) {
        const RunResult baseline = Run(device, Fault{});
        ASSERT_TRUE(baseline.opened) << device << ": " << baseline.openStep;
        ASSERT_EQ(baseline.pagesShown, baseline.treeItems) << device;
        ExpectSound(std::string(device) + " without a fault", baseline, Fault{});
        const std::vector<size_t> ordinals = Ordinals(baseline.methods);
        std::printf("%s: %zu DTM calls, %zu tree items; %zu runs per kind of fault\n", device, baseline.calls,
                    baseline.treeItems, ordinals.size());
        for (Fault::Kind kind : {Fault::Kind::Fail, Fault::Kind::Withhold, Fault::Kind::WrongType}) {
            std::map<std::string, TableRow> rows;
            for (size_t ordinal : ordinals) {
                Fault fault{kind, ordinal, {}};
                const std::string method = baseline.methods[ordinal - 1];
                const std::string name = std::string(device) + ": call " + std::to_string(ordinal) + " " + method +
                                         " " + KindName(kind);
                HangWatch watch(name);
                const RunResult run = Run(device, fault);
                ExpectSound(name, run, fault);
                TableRow& row = rows[method];
                ++row.runs;
                ++row.treatments[run.Treatment()];
            }
            std::printf(" call %s:\n%s", KindName(kind), Table(rows).c_str());
        }
        std::map<std::string, TableRow> rows;
        for (const IID& iid : baseline.interfaces) {
            Fault fault{Fault::Kind::RefuseInterface, 0, iid};
            const std::string name = InterfaceName(iid);
            HangWatch watch(std::string(device) + ": " + name + " refused");
            const RunResult run = Run(device, fault);
            ExpectSound(std::string(device) + ": " + name + " refused", run, fault);
            TableRow& row = rows[name];
            ++row.runs;
            ++row.treatments[run.Treatment()];
        }
        std::printf(" interface refused:\n%s", Table(rows).c_str());
    }
}

}  // namespace
