// A fault sweep: a user interface's life runs once per DTM call the control makes, with that one call
// failing (or refused, or its later answers withheld, or its out value of the wrong type), and once per DTM
// interface the control asks for, with that interface refused. Two lives are swept: start-up, every page
// of a sample device and release (on the device's first function and on its offline one); and start-up,
// two values typed into a page's fields as a user types them, Apply between them, OK and release, for
// the device's offline and its online parameterize function. Every run must end: no crash, no hang, the
// control and the simulator let go of each other, a failure of start-up is answered as one, and an edit
// is applied (or handed to the DTM in a write it accepted), still cached with the dialog dirty, or told
// to the user, never dropped unseen. The tables of runs say how the control takes each call, what it
// leaves held, and what a user can still do then.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "control/LumivexConstants.h"
#include "control/LumivexDialog.h"
#include "control/module/CLumivexCtrlObject.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/dtm/SimVariant.h"
#include "peers/frame/FdtFrame.h"
#include "peers/frame/FunctionCallDocument.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/ApartmentThread.h"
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
// Runs without a fault that look for two fields whose edits the DTM takes.
constexpr int kPlanAttempts = 4;
constexpr int kSettleSteps = 4;
// Real-time steps of 1 ms in which the worker threads of an edit end, and the clock moved at each.
constexpr int kWorkerWaitSteps = 3000;
constexpr ULONGLONG kWorkerPauseMs = 100;
constexpr ULONGLONG kSettleStepMs = 500;
constexpr LONG kAccessUnlocked = 2;
// The style of the message box in which the release asks whether to apply or transfer the changes.
constexpr const wchar_t* kReleaseQuestionStyle = L"35";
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

// Which life of the user interface a run lives.
struct Life {
    enum class Kind { Pages, Edits } kind = Kind::Pages;
    // The application id of the function the user interface is opened on; none: the device's first.
    const wchar_t* application = nullptr;
    bool online = false;  // the device is connected after Init, as a DTM does for an online function
};

// A value a user types into a field of the page, and where the apply puts it.
struct FieldEdit {
    std::wstring key;    // the field's parameter key (its ParId)
    ULONG id = 0;        // the parameter's id in the DTM
    std::wstring typed;  // the text typed, or the chosen option's value
    bool list = false;   // an enumeration's list rather than a text box
};

// What the edit life does: the tree item whose page is edited and the edits, the first before Apply,
// the second before OK. Found by the run without a fault.
struct EditPlan {
    size_t item = SIZE_MAX;
    std::vector<FieldEdit> edits;
    // Fields whose edits the DTM refuses without a fault (a failing POST_EDIT action of the sample): the
    // sweep looks at what a failure does to an edit that would otherwise be applied.
    std::set<std::wstring> refused;
    bool Found() const { return item != SIZE_MAX && !edits.empty(); }
};

// Where an edit ended up.
struct EditOutcome {
    bool typed = false;     // the field was there and took the value
    bool applied = false;   // the simulator's data set or device holds the value
    bool sent = false;      // a device write of it was asked for and accepted (the DTM holds it)
    bool cached = false;    // the change cache holds it and the dialog is dirty, when the control was last seen
    bool reported = false;  // a message box came after the edit (not the release's question whether to apply)
    bool Kept() const { return !typed || applied || sent || cached || reported; }
    std::string Name() const
    {
        if (!typed)
            return "not typed";
        if (applied)
            return "applied";
        if (sent)
            return "sent to the DTM";
        if (cached)
            return "cached";
        return reported ? "reported" : "LOST";
    }
};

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
    // The edit life.
    std::vector<EditOutcome> edits;
    bool okClosed = false;  // OK's close request reached the frame
    std::vector<std::string> held;  // what stayed switched on in the control once the life was done
    std::string afterwards;         // what a user could still do with a dialog left open
    std::vector<size_t> editCalls;  // the number of DTM calls made before each edit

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
        for (size_t i = 0; i < edits.size(); ++i)
            text += std::string(i == 0 ? ", edit before Apply " : ", edit before OK ") + edits[i].Name();
        if (okClosed)
            text += ", OK closed";
        for (const std::string& flag : held)
            text += ", held: " + flag;
        if (!afterwards.empty())
            text += " (then " + afterwards + ")";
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

// Pumps as PumpFor does, then waits (in real time, bounded) for the worker threads that call the control
// back through the apartment to end, moving the clock by their pauses meanwhile.
void Settle(Apartment& apartment, VirtualClock& clock)
{
    PumpFor(apartment, clock, kSettleSteps);
    for (int step = 0; step < kWorkerWaitSteps && GetLiveThreadCount() > 0; ++step) {
        for (int i = 0; i < 10000 && apartment.PumpPending() > 0; ++i) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock.Advance(kWorkerPauseMs);
    }
    PumpFor(apartment, clock, 1);
}

HWND DialogOf(IUnknown* control)
{
    CComQIPtr<IOleWindow> window(control);
    HWND dialog = nullptr;
    if (!window || FAILED(window->GetWindow(&dialog)))
        return nullptr;
    return dialog;
}

CComPtr<IWebBrowser2> BrowserOf(IUnknown* control)
{
    HWND dialog = DialogOf(control);
    if (!dialog)
        return nullptr;
    HWND host = ::GetDlgItem(dialog, IDC_EXPLORER1);
    if (!host) {
        HWND splitter = ::GetDlgItem(dialog, IDC_SPLITTER);
        host = splitter ? ::GetDlgItem(splitter, IDC_EXPLORER1) : nullptr;
    }
    CComPtr<IUnknown> hosted;
    if (!host || FAILED(AtlAxGetControl(host, &hosted)))
        return nullptr;
    return CComQIPtr<IWebBrowser2>(hosted);
}

std::wstring AttributeOf(IHTMLElement* element, const wchar_t* name)
{
    CComVariant value;
    if (FAILED(element->getAttribute(CComBSTR(name), HTML_ATTRIBUTE_ANY_CASE, &value)) || value.vt == VT_NULL)
        return std::wstring();
    if (FAILED(value.ChangeType(VT_BSTR)) || !value.bstrVal)
        return std::wstring();
    return value.bstrVal;
}

// A boolean attribute (disabled, readonly) is set: the browser answers it as a VT_BOOL or as its text.
bool Flagged(IHTMLElement* element, const wchar_t* name)
{
    CComVariant value;
    if (FAILED(element->getAttribute(CComBSTR(name), HTML_ATTRIBUTE_ANY_CASE, &value)))
        return false;
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    if (value.vt != VT_BSTR || !value.bstrVal)
        return false;
    const std::wstring text(value.bstrVal);
    return text != L"false" && text != L"False" && text != L"0";
}

std::wstring TagOf(IHTMLElement* element)
{
    CComBSTR tag;
    element->get_tagName(&tag);
    return std::wstring(tag.View());
}

// The page's fields a user can type into (text boxes) or choose in (lists), shown and enabled, in the
// page's order.
std::vector<CComPtr<IHTMLElement>> EditableFields(IWebBrowser2* browser)
{
    std::vector<CComPtr<IHTMLElement>> fields;
    CComPtr<IDispatch> dispatch;
    if (!browser || FAILED(browser->get_Document(&dispatch)))
        return fields;
    CComQIPtr<IHTMLDocument2> document(dispatch);
    CComPtr<IHTMLElementCollection> all;
    if (!document || FAILED(document->get_all(&all)) || !all)
        return fields;
    LONG length = 0;
    all->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IDispatch> item;
        all->item(CComVariant(static_cast<int>(i)), CComVariant(), &item);
        CComQIPtr<IHTMLElement> element(item);
        if (!element || AttributeOf(element, L"ParId").empty())
            continue;
        const std::wstring tag = TagOf(element);
        const std::wstring type = AttributeOf(element, L"type");
        const bool box = tag == L"INPUT" && type != L"checkbox" && type != L"password";
        // A field the control hid (a value it could not read) takes no typing either.
        if ((box || tag == L"SELECT") && !Flagged(element, L"disabled") && !Flagged(element, L"readonly") &&
            AttributeOf(element, L"visibility") != L"hidden")
            fields.push_back(CComPtr<IHTMLElement>(element));
    }
    return fields;
}

CComPtr<IHTMLElement> FieldOf(IWebBrowser2* browser, const std::wstring& key)
{
    for (CComPtr<IHTMLElement>& field : EditableFields(browser)) {
        if (AttributeOf(field, L"ParId") == key)
            return field;
    }
    return nullptr;
}

// The simulator's data set or device holds the typed value.
bool Holds(const DtmSimulator& dtm, const FieldEdit& edit)
{
    const SimParameter* parameter = dtm.Device().FindParameter(edit.id);
    if (!parameter)
        return false;
    const std::optional<CComVariant> typed = dtmsim::FromText(edit.typed, parameter->type);
    return typed &&
           (dtmsim::SameValue(*typed, parameter->dataSetValue) || dtmsim::SameValue(*typed, parameter->deviceValue));
}

// An accepted request of the DTM to write the parameter to the device.
bool AsksDeviceWrite(const DtmCall& call, ULONG id)
{
    std::vector<CComVariant> request;
    if (call.method != "IvqFdtDtmMessage::Message" || FAILED(call.result) || call.arguments.size() < 2 ||
        dtmsim::ToULong(call.arguments[0]).value_or(0) != LUMIVEX_DTMMSG_DEVICE_TRANSFER ||
        !dtmsim::ReadVariantArray(call.arguments[1], &request) || request.size() < 3 || request[2].vt != VT_BOOL ||
        request[2].boolVal != VARIANT_FALSE || !dtmsim::IsVector(request[1], VT_UI4))
        return false;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(request[1].parray, 1, &lower);
    SafeArrayGetUBound(request[1].parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        ULONG asked = 0;
        if (SUCCEEDED(SafeArrayGetElement(request[1].parray, &i, &asked)) && asked == id)
            return true;
    }
    return false;
}

// A value for the field that neither the data set nor the device holds yet, within the parameter's
// limits; whole numbers, so that no decimal point depends on the locale. Empty when there is none.
std::wstring ChooseValue(const DtmSimulator& dtm, const SimParameter& parameter, IHTMLElement* field, bool list,
                         const std::wstring& avoid = std::wstring())
{
    const auto fresh = [&](const std::wstring& text) {
        FieldEdit edit{L"", parameter.id, text, list};
        return !text.empty() && text != avoid && dtmsim::FromText(text, parameter.type) && !Holds(dtm, edit);
    };
    if (list) {
        CComPtr<IDispatch> dispatch;
        field->get_children(&dispatch);
        CComQIPtr<IHTMLElementCollection> options(dispatch);
        LONG length = 0;
        if (options)
            options->get_length(&length);
        for (LONG i = 0; i < length; ++i) {
            CComPtr<IDispatch> item;
            options->item(CComVariant(static_cast<int>(i)), CComVariant(), &item);
            CComQIPtr<IHTMLElement> option(item);
            const std::wstring value = option ? AttributeOf(option, L"value") : std::wstring();
            if (fresh(value))
                return value;
        }
        return std::wstring();
    }
    if (parameter.type == VT_BSTR)
        return fresh(L"sweep") ? L"sweep" : L"sweep2";
    const std::optional<double> low = dtmsim::ToDouble(parameter.minimum);
    const std::optional<double> high = dtmsim::ToDouble(parameter.maximum);
    for (double candidate : {low ? std::ceil(*low) + 1 : 1.0, high ? std::floor(*high) - 1 : 2.0, 3.0, 4.0}) {
        if ((low && candidate < *low) || (high && candidate > *high))
            continue;
        const std::wstring text = std::to_wstring(static_cast<long long>(candidate));
        if (fresh(text))
            return text;
    }
    return std::wstring();
}

// The edits of the shown page: two fields, a text box first (its validation goes through the worker); a
// page with one field has it edited twice.
std::vector<FieldEdit> PlanEdits(const DtmSimulator& dtm, IWebBrowser2* browser, const std::set<std::wstring>& refused)
{
    std::vector<FieldEdit> boxes;
    std::vector<FieldEdit> lists;
    std::vector<CComPtr<IHTMLElement>> fields = EditableFields(browser);
    CComPtr<IHTMLElement> firstBox;
    for (CComPtr<IHTMLElement>& field : fields) {
        const std::wstring key = AttributeOf(field, L"ParId");
        if (refused.count(key) != 0 || key.size() > 9 || key.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        const ULONG id = static_cast<ULONG>(std::stoul(key)) + LUMIVEX_PARAM_ID_OFFSET;
        const SimParameter* parameter = dtm.Device().FindParameter(id);
        const bool list = TagOf(field) == L"SELECT";
        if (!parameter)
            continue;
        const std::wstring value = ChooseValue(dtm, *parameter, field, list);
        if (value.empty())
            continue;
        if (!list && !firstBox)
            firstBox = field;
        (list ? lists : boxes).push_back(FieldEdit{key, id, value, list});
    }
    std::vector<FieldEdit> edits;
    if (boxes.empty())
        return edits;
    edits.push_back(boxes.front());
    if (boxes.size() > 1)
        edits.push_back(boxes[1]);
    else if (!lists.empty())
        edits.push_back(lists.front());
    if (edits.size() == 1) {
        const FieldEdit& only = edits.front();
        const std::wstring again = ChooseValue(dtm, *dtm.Device().FindParameter(only.id), firstBox, false, only.typed);
        if (!again.empty())
            edits.push_back(FieldEdit{only.key, only.id, again, false});
    }
    return edits;
}

// As a user's hands do it: into the field, the value, the change, out of the field. False when the
// shown page has no such field.
bool TypeInto(IWebBrowser2* browser, const FieldEdit& edit)
{
    CComQIPtr<IBrowserStandIn> standIn(browser);
    CComPtr<IHTMLElement> field = FieldOf(browser, edit.key);
    if (!standIn || !field)
        return false;
    CComBSTR text(edit.typed.c_str());
    standIn->FocusElement(field);
    if (edit.list) {
        if (CComQIPtr<IHTMLSelectElement> select{field})
            select->put_value(text);
    } else {
        field->setAttribute(CComBSTR(L"value"), CComVariant(text), HTML_ATTRIBUTE_ANY_CASE);
    }
    standIn->FirePageEvent(field, edit.list ? L"change" : L"keypress");
    standIn->FocusElement(nullptr);
    return true;
}

void Click(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// What stays switched on in the control: each is a way in which it no longer takes what a user does.
std::vector<std::string> HeldFlags(CLumivexCtrl& control)
{
    std::vector<std::string> held;
    if (control.IsShowingPage())
        held.push_back("page being shown");
    if (control.IsApplyRunning())
        held.push_back("apply running");
    if (control.IsDeviceWritePending())
        held.push_back("device write pending");
    if (!control.ApplyFinishedEvent().IsSet())
        held.push_back("apply event reset");
    if (control.OperationState() != 0)
        held.push_back("operation state " + std::to_string(control.OperationState()));
    return held;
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

    // One life of the user interface on the device, with the fault in place. The edit life takes its page
    // and values from the plan, and a run without a fault finds them.
    static RunResult Run(const std::string& device, const Fault& fault, const Life& life = Life{},
                         EditPlan* plan = nullptr)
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
                Open(frame, *dtm, life, &result);
                control = frame.Control();
                if (result.opened && life.kind == Life::Kind::Edits) {
                    // The DTM unlocks the user interface (and connects the device for an online function). A
                    // failure here is one of the sweep's: the control goes on with what it has.
                    if (life.online) {
                        dtm->BringOnline(kInvokeId);
                    } else {
                        dtm->SetAccessState(kInvokeId, kAccessUnlocked);
                        dtm->EnableDisplays(kInvokeId, true);
                    }
                }
                if (result.opened) {
                    PumpFor(*apartment, *clock, kSettleSteps);
                    if (life.kind == Life::Kind::Pages) {
                        ShowEveryPage(frame, host, *apartment, *clock, &result);
                        if (auto* shown = dynamic_cast<CLumivexCtrl*>(frame.Control())) {
                            result.held = HeldFlags(*shown);
                            if (shown->IsShowingPage())
                                TryAnotherPage(*shown, host, *apartment, *clock, &result);
                        }
                    }
                    else if (plan != nullptr)
                        EditApplyOk(frame, host, *dtm, *apartment, *clock, plan, &result);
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
            const std::vector<DtmCall>& calls = dtm->Calls();
            for (size_t i = 0; i < calls.size(); ++i) {
                const DtmCall& call = calls[i];
                result.methods.push_back(call.method);
                const bool box = call.method == "IvqFdtActiveXRegistration::MessageBox";
                result.messageBox = result.messageBox || (box && fault.kind != Fault::Kind::None);
                // The release's own question whether to apply (or transfer) is not counted: it offers to apply
                // only what is still cached.
                const bool told = box && call.ArgumentText(2) != kReleaseQuestionStyle;
                for (size_t e = 0; e < result.edits.size(); ++e) {
                    if (told && i >= result.editCalls[e])
                        result.edits[e].reported = true;
                    if (plan != nullptr && i >= result.editCalls[e] && AsksDeviceWrite(call, plan->edits[e].id))
                        result.edits[e].sent = true;
                }
            }
            if (plan != nullptr) {
                for (size_t e = 0; e < result.edits.size(); ++e) {
                    EditOutcome& edit = result.edits[e];
                    edit.applied = edit.applied || (edit.typed && Holds(*dtm, plan->edits[e]));
                }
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

    static void Open(FdtFrame& frame, DtmSimulator& dtm, const Life& life, RunResult* result)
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
        LONG function = dtm.Device().functions.front().functionId;
        for (const SimFunction& candidate : dtm.Device().functions) {
            if (life.application != nullptr && candidate.applicationId == life.application)
                function = candidate.functionId;
        }
        const std::wstring call = WriteFunctionCallDocument(function, L"");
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

    // Where a tree selection is held: whether the first page can still be shown.
    static void TryAnotherPage(CLumivexCtrl& control, HWND host, Apartment& apartment, VirtualClock& clock,
                               RunResult* result)
    {
        HWND tree = nullptr;
        ::EnumChildWindows(host, &FindTree, reinterpret_cast<LPARAM>(&tree));
        HTREEITEM first = tree ? Next(tree, nullptr, TVGN_ROOT) : nullptr;
        if (!first)
            return;
        const LONG before = control.ShownGroupId();
        ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
        Settle(apartment, clock);
        result->afterwards = control.ShownGroupId() == before ? "another page not shown" : "another page shown";
    }

    // The edit life: the planned page, the first edit, Apply, the second edit, OK.
    static void EditApplyOk(FdtFrame& frame, HWND host, DtmSimulator& dtm, Apartment& apartment, VirtualClock& clock,
                            EditPlan* plan, RunResult* result)
    {
        HWND tree = nullptr;
        ::EnumChildWindows(host, &FindTree, reinterpret_cast<LPARAM>(&tree));
        CLumivexCtrl* control = dynamic_cast<CLumivexCtrl*>(frame.Control());
        CComPtr<IWebBrowser2> browser = BrowserOf(frame.Control());
        if (!tree || !control || !browser)
            return;
        std::vector<HTREEITEM> items;
        CollectItems(tree, Next(tree, nullptr, TVGN_ROOT), &items);
        const auto show = [&](size_t item) {
            ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[item]));
            Settle(apartment, clock);
        };
        if (!plan->Found()) {
            for (size_t item = 0; item < items.size() && !plan->Found(); ++item) {
                show(item);
                plan->edits = PlanEdits(dtm, browser, plan->refused);
                plan->item = item;
            }
            if (!plan->Found())
                return;
        } else {
            if (plan->item >= items.size())
                return;
            show(plan->item);
        }
        const LONG dialogType = control->GetDialogType();
        const auto look = [&] {
            for (size_t e = 0; e < result->edits.size(); ++e) {
                CComVariant value;
                const ULONG id = plan->edits[e].id;
                result->edits[e].cached =
                    SUCCEEDED(control->ChangeCache().GetParamFromCache(dialogType, id, &value, nullptr)) &&
                    control->IsDirty();
            }
        };
        HWND dialog = DialogOf(frame.Control());
        for (size_t e = 0; e < plan->edits.size(); ++e) {
            result->editCalls.push_back(dtm.Calls().size());
            result->edits.emplace_back();
            result->edits[e].typed = TypeInto(browser, plan->edits[e]);
            Settle(apartment, clock);
            if (e == 0 && dialog) {
                Click(dialog, VQFDT_BUTTON_ID_APPLY);
                Settle(apartment, clock);
                // A second edit of the same field replaces this one: where it stands is seen now.
                result->edits[0].applied = result->edits[0].typed && Holds(dtm, plan->edits[0]);
            }
        }
        if (dialog && frame.HasControl())
            Click(dialog, IDOK);
        look();
        Settle(apartment, clock);
        result->okClosed = frame.RequestedCloseResult().has_value();
        if (!frame.HasControl())
            return;
        look();
        result->held = HeldFlags(*control);
        if (result->okClosed)
            return;
        // The dialog stayed open: what a user can still do. Another page, where a selection is held; then,
        // after as long as OK waits, OK again (the failing call is behind them now).
        if (control->IsShowingPage() && items.size() > 1) {
            const LONG before = control->ShownGroupId();
            show(plan->item == 0 ? 1 : 0);
            result->afterwards +=
                control->ShownGroupId() == before ? "another page not shown; " : "another page shown; ";
        }
        for (ULONGLONG waited = 0; waited <= CLumivexCtrl::kDeviceWriteWaitMs; waited += kSettleStepMs)
            PumpFor(apartment, clock, 1);
        if (dialog && frame.HasControl())
            Click(dialog, IDOK);
        Settle(apartment, clock);
        result->afterwards += frame.RequestedCloseResult().has_value() ? "OK again closed" : "OK again kept it open";
        if (frame.HasControl()) {
            look();
            for (const std::string& flag : HeldFlags(*control))
                result->afterwards += ", still " + flag;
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
    // Pages go missing only where the control holds a tree selection after a failure (a failing page
    // action); the table lists those runs.
    const bool selectionHeld = std::find(run.held.begin(), run.held.end(), "page being shown") != run.held.end();
    if (run.opened && !selectionHeld) {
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
    // The device's first function (its online one in the samples) as a frame opens it first, and its
    // offline parameterize function, whose pages have actions of their own.
    const Life lives[] = {
        {Life::Kind::Pages, nullptr, false},
        {Life::Kind::Pages, L"fdtOfflineParameterize", false},
    };
    for (const char* device : kSampleDevices) {
        for (const Life& life : lives) {
            const std::string scenario =
                std::string(device) + (life.application ? " " + WideToUtf8(life.application) : std::string());
            const RunResult baseline = Run(device, Fault{}, life);
            ASSERT_TRUE(baseline.opened) << scenario << ": " << baseline.openStep;
            ASSERT_EQ(baseline.pagesShown, baseline.treeItems) << scenario;
            ExpectSound(scenario + " without a fault", baseline, Fault{});
            const std::vector<size_t> ordinals = Ordinals(baseline.methods);
            std::printf("%s: %zu DTM calls, %zu tree items; %zu runs per kind of fault\n", scenario.c_str(),
                        baseline.calls, baseline.treeItems, ordinals.size());
            for (Fault::Kind kind : {Fault::Kind::Fail, Fault::Kind::Withhold, Fault::Kind::WrongType}) {
                std::map<std::string, TableRow> rows;
                for (size_t ordinal : ordinals) {
                    Fault fault{kind, ordinal, {}};
                    const std::string method = baseline.methods[ordinal - 1];
                    const std::string name =
                        scenario + ": call " + std::to_string(ordinal) + " " + method + " " + KindName(kind);
                    HangWatch watch(name);
                    const RunResult run = Run(device, fault, life);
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
                const std::string name = scenario + ": " + InterfaceName(iid) + " refused";
                HangWatch watch(name);
                const RunResult run = Run(device, fault, life);
                ExpectSound(name, run, fault);
                TableRow& row = rows[InterfaceName(iid)];
                ++row.runs;
                ++row.treatments[run.Treatment()];
            }
            std::printf(" interface refused:\n%s", Table(rows).c_str());
        }
    }
}

// An edit made before the failure went somewhere a user can find it.
void ExpectEditsKept(const std::string& name, const RunResult& run)
{
    SCOPED_TRACE(name);
    for (size_t e = 0; e < run.edits.size(); ++e)
        EXPECT_TRUE(run.edits[e].Kept()) << "edit " << e << " was dropped unseen";
}

TEST_F(FaultSweep, EditsBeforeAFailingCallAreAppliedCachedOrReported)
{
    const Life lives[] = {
        {Life::Kind::Edits, L"fdtOfflineParameterize", false},
        {Life::Kind::Edits, L"fdtOnlineParameterize", true},
    };
    int lived[2] = {0, 0};  // edit lives swept, offline and online
    for (const char* device : kSampleDevices) {
        for (const Life& life : lives) {
            const std::string scenario = std::string(device) + " " + WideToUtf8(life.application);
            EditPlan plan;
            RunResult baseline = Run(device, Fault{}, life, &plan);
            for (int attempt = 0; attempt < kPlanAttempts && plan.Found(); ++attempt) {
                bool allApplied = true;
                for (size_t e = 0; e < baseline.edits.size(); ++e) {
                    if (!baseline.edits[e].applied) {
                        plan.refused.insert(plan.edits[e].key);
                        allApplied = false;
                    }
                }
                if (allApplied)
                    break;
                plan.item = SIZE_MAX;
                plan.edits.clear();
                baseline = Run(device, Fault{}, life, &plan);
            }
            ASSERT_TRUE(baseline.opened) << scenario << ": " << baseline.openStep;
            if (!plan.Found()) {
                // The flow meter's online pages edit through display controls and check boxes only.
                std::printf("%s: no page with a field to type into, no edit life\n", scenario.c_str());
                continue;
            }
            ++lived[life.online];
            for (const std::wstring& key : plan.refused)
                std::printf("%s: the field %s is left out, the DTM refuses its edit without a fault\n",
                            scenario.c_str(), WideToUtf8(key).c_str());
            ExpectSound(scenario + " without a fault", baseline, Fault{});
            for (const EditOutcome& edit : baseline.edits)
                EXPECT_EQ("applied", edit.Name()) << scenario << " without a fault: " << baseline.Treatment();
            EXPECT_TRUE(baseline.okClosed) << scenario << " without a fault";
            EXPECT_TRUE(baseline.held.empty()) << scenario << " without a fault";
            const std::vector<size_t> ordinals = Ordinals(baseline.methods);
            std::printf("%s: %zu DTM calls, %zu edits; %zu runs per kind of fault\n", scenario.c_str(),
                        baseline.calls, baseline.edits.size(), ordinals.size());
            for (Fault::Kind kind : {Fault::Kind::Fail, Fault::Kind::Withhold, Fault::Kind::WrongType}) {
                std::map<std::string, TableRow> rows;
                for (size_t ordinal : ordinals) {
                    Fault fault{kind, ordinal, {}};
                    const std::string method = baseline.methods[ordinal - 1];
                    const std::string name =
                        scenario + ": call " + std::to_string(ordinal) + " " + method + " " + KindName(kind);
                    HangWatch watch(name);
                    const RunResult run = Run(device, fault, life, &plan);
                    ExpectSound(name, run, fault);
                    ExpectEditsKept(name, run);
                    TableRow& row = rows[method];
                    ++row.runs;
                    ++row.treatments[run.Treatment()];
                }
                std::printf(" call %s:\n%s", KindName(kind), Table(rows).c_str());
            }
            std::map<std::string, TableRow> rows;
            for (const IID& iid : baseline.interfaces) {
                Fault fault{Fault::Kind::RefuseInterface, 0, iid};
                const std::string name = scenario + ": " + InterfaceName(iid) + " refused";
                HangWatch watch(name);
                const RunResult run = Run(device, fault, life, &plan);
                ExpectSound(name, run, fault);
                ExpectEditsKept(name, run);
                TableRow& row = rows[InterfaceName(iid)];
                ++row.runs;
                ++row.treatments[run.Treatment()];
            }
            std::printf(" interface refused:\n%s", Table(rows).c_str());
        }
    }
    EXPECT_GT(lived[0], 0) << "no offline edit life was swept";
    EXPECT_GT(lived[1], 0) << "no online edit life was swept";
}

}  // namespace
