#include "DtmSimulator.h"

#include <algorithm>

#include "DeviceFileLoader.h"
#include "DtmCallScope.h"
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveX.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "SimVariant.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr LONG kUnlockedAccessState = 2;

// Controls may be tested with either id type: VT_I4 gives a signed id, any other type the unsigned
// one.
CComVariant MakeMessageId(ULONG id, VARTYPE type)
{
    if (type == VT_I4)
        return CComVariant(static_cast<int>(id));
    return CComVariant(id);
}

}  // namespace

// Keys and values are paired by position and the search ends with the shorter list: with three
// keys and two values, the third key gives null. The first of equal keys wins, and the result
// points into this list.
const CComVariant* DisplayObjectList::Value(const std::wstring& key) const
{
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        if (keys[i] == key)
            return &values[i];
    }
    return nullptr;
}

// Keeps the apartment that is current at construction; all later posts and timers go through it.
DtmSimulator::DtmSimulator() : m_apartment(Apartment::Current()) {}

// Calls already posted are not withdrawn, but they share m_alive, and clearing it makes them
// return before they touch this object. Timers still pending are stopped one by one.
DtmSimulator::~DtmSimulator()
{
    *m_alive = false;
    for (UINT_PTR timer : m_timers)
        m_apartment->KillTimer(this, timer);
}

HRESULT DtmSimulator::LoadDeviceFile(const std::string& path)
{
    DeviceFileLoader loader;
    DeviceModel model;
    const HRESULT hr = loader.LoadFile(path, &model);
    // Taken over before the early return, so that a failed load leaves its text here. The device
    // in use is untouched in that case.
    m_loadError = loader.error();
    RETURN_IF_FAILED(hr);
    return LoadDevice(std::move(model));
}

HRESULT DtmSimulator::LoadDevice(DeviceModel model)
{
    // A trial run into a scratch object: one malformed document ends the load before any member
    // other than m_loadError has changed, so the earlier device stays whole.
    LocalizationDocuments localizations;
    for (const auto& [language, text] : model.localizations) {
        if (FAILED(localizations.Add(language, text))) {
            m_loadError = "localization document of language " + std::to_string(language) + " is not well-formed";
            return E_INVALIDARG;
        }
    }
    // Cleared first, or languages that only the previous device had would still be answered.
    m_localizations.Clear();
    for (const auto& [language, text] : model.localizations)
        m_localizations.Add(language, text);
    m_changed.clear();
    for (const SimParameter& parameter : model.parameters) {
        if (parameter.changed)
            m_changed.insert(parameter.id);
    }
    // Moved last, because the loops above still read the model. Registrations, the call log and
    // injections survive a change of device.
    m_device = std::move(model);
    return S_OK;
}

std::vector<DtmCall> DtmSimulator::CallsTo(const std::string& method) const
{
    std::vector<DtmCall> found;
    for (const DtmCall& call : m_calls) {
        if (call.method == method)
            found.push_back(call);
    }
    return found;
}

size_t DtmSimulator::CountCalls(const std::string& method) const
{
    size_t count = 0;
    for (const DtmCall& call : m_calls)
        count += call.method == method ? 1 : 0;
    return count;
}

// Searches from the newest call backwards. The pointer leads into the log itself, so do not keep
// it across further calls, which may move the entries; CallsTo gives copies instead.
const DtmCall* DtmSimulator::LastCall(const std::string& method) const
{
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
        if (it->method == method)
            return &*it;
    }
    return nullptr;
}

std::vector<ControlCall> DtmSimulator::MessagesToControl(ULONG messageId) const
{
    std::vector<ControlCall> found;
    for (const ControlCall& call : m_controlCalls) {
        // The operation must be tested too: SetDTMState logs its state in messageId, so state 2
        // would otherwise pass for message 2.
        if (call.operation == "ActiveXMessage" && call.messageId == messageId)
            found.push_back(call);
    }
    return found;
}

// Injections for one method add up rather than replace each other; DtmCallScope picks the first
// that still has calls to serve and accepts the call.
void DtmSimulator::Inject(const std::string& method, InjectedAnswer answer)
{
    m_injections.emplace(method, std::move(answer));
}

// With a failure code the call does none of its work. A success code would only replace the
// result, since neither answer nor ok is set here.
void DtmSimulator::Fail(const std::string& method, HRESULT hr, int times)
{
    InjectedAnswer answer;
    answer.result = hr;
    answer.times = times;
    Inject(method, std::move(answer));
}

std::vector<std::wstring> DtmSimulator::RegisteredInvokeIds() const
{
    std::vector<std::wstring> ids;
    for (const auto& [id, registration] : m_registrations)
        ids.push_back(id);
    return ids;
}

// A borrowed pointer, null for an unknown id. Take a reference before calling into the control,
// since it may unregister during the call.
IUnknown* DtmSimulator::RegisteredControl(const std::wstring& invokeId) const
{
    auto found = m_registrations.find(invokeId);
    return found == m_registrations.end() ? nullptr : found->second.control.p;
}

bool DtmSimulator::ReceivedInitialized(const std::wstring& invokeId) const
{
    auto found = m_registrations.find(invokeId);
    return found != m_registrations.end() && found->second.initialized;
}

void DtmSimulator::DropRegistrations()
{
    // Moved out first: releasing a control may call back into the simulator.
    std::map<std::wstring, Registration> dropped;
    dropped.swap(m_registrations);
    for (auto& [invokeId, registration] : dropped) {
        for (UINT_PTR timer : registration.cyclicTimers) {
            m_apartment->KillTimer(this, timer);
            m_timers.erase(timer);
        }
        m_validatedValues.erase(invokeId);
    }
    dropped.clear();
}

void DtmSimulator::Schedule(DWORD delayMs, std::function<void()> fn)
{
    if (m_withholding) {
        ++m_withheldMessages;
        return;
    }
    std::shared_ptr<bool> alive = m_alive;
    if (delayMs == 0) {
        m_apartment->PostCall([alive, fn = std::move(fn)] {
            if (*alive)
                fn();
        });
        return;
    }
    const UINT_PTR timer = m_nextTimerId++;
    m_timers.insert(timer);
    m_apartment->SetTimer(this, timer, delayMs, [this, alive, fn = std::move(fn)](void*, UINT_PTR id, DWORD) {
        if (!*alive)
            return;
        m_apartment->KillTimer(this, id);
        m_timers.erase(id);
        fn();
    });
}

HRESULT DtmSimulator::QueryInterface(REFIID riid, void** object)
{
    if (!IsEqualIID(riid, IID_IUnknown) &&
        std::none_of(m_queriedInterfaces.begin(), m_queriedInterfaces.end(),
                     [&](const IID& asked) { return IsEqualIID(asked, riid); }))
        m_queriedInterfaces.push_back(riid);
    for (const IID& withheld : m_withheld) {
        if (IsEqualIID(riid, withheld)) {
            if (object != nullptr)
                *object = nullptr;
            return E_NOINTERFACE;
        }
    }
    return ComObject::QueryInterface(riid, object);
}

// --- calls to the control -------------------------------------------------------------------

HRESULT DtmSimulator::CallControl(const std::wstring& invokeId, ULONG messageId, const VARIANT& data)
{
    // E_INVALIDARG stands when no control has the invoke id; a registered control without
    // IvqFdtActiveX gives E_NOINTERFACE instead.
    ControlCall call{"ActiveXMessage", invokeId, messageId, CComVariant(data), E_INVALIDARG};
    // The smart pointer holds its own reference, so the control outlives the call even if it
    // unregisters inside it.
    CComQIPtr<IvqFdtActiveX> control(RegisteredControl(invokeId));
    if (control) {
        // Kept by value: the control may register or unregister while it handles the message.
        call.result = control->ActiveXMessage(MakeMessageId(messageId, m_messageIdType), call.data);
    } else if (RegisteredControl(invokeId)) {
        call.result = E_NOINTERFACE;
    }
    // Logged after the control has answered, so messages it provokes while handling this one stand
    // before it in the log.
    m_controlCalls.push_back(call);
    return call.result;
}

HRESULT DtmSimulator::SendMessageToControl(const std::wstring& invokeId, ULONG messageId, const VARIANT& data)
{
    return CallControl(invokeId, messageId, data);
}

void DtmSimulator::PostMessageToControl(const std::wstring& invokeId, ULONG messageId, const VARIANT& data,
                                        DWORD delayMs)
{
    // The caller's VARIANT may be freed before the message goes out. The control is looked up only
    // then, so one that has left by that time is logged with E_INVALIDARG.
    CComVariant copy(data);
    Schedule(delayMs, [this, invokeId, messageId, copy] { CallControl(invokeId, messageId, copy); });
}

HRESULT DtmSimulator::SetDTMState(const std::wstring& invokeId, LONG state)
{
    // The state is logged twice, as messageId and as data. An unknown invoke id and a control
    // without IvqFdtActiveX both leave E_INVALIDARG.
    ControlCall call{"SetDTMState", invokeId, static_cast<ULONG>(state), CComVariant(static_cast<int>(state)),
                     E_INVALIDARG};
    CComQIPtr<IvqFdtActiveX> control(RegisteredControl(invokeId));
    if (control)
        call.result = control->SetDTMState(state);
    m_controlCalls.push_back(call);
    return call.result;
}

// Works on the control itself, which need not be registered. A null control gives E_INVALIDARG,
// one without ILumivex E_NOINTERFACE.
HRESULT DtmSimulator::SetDisplay(IUnknown* control, const std::wstring& menuDocument)
{
    ControlCall call{"SetDisplay", L"", 0, CComVariant(menuDocument.c_str()), E_INVALIDARG};
    // Only the log needs the invoke id. IsEqualObject compares COM identity, so any interface
    // pointer of the same object matches; without a match the id stays empty.
    for (const auto& [id, registration] : m_registrations) {
        if (registration.control.IsEqualObject(control))
            call.invokeId = id;
    }
    CComQIPtr<ILumivex> lumivex(control);
    if (control != nullptr && !lumivex)
        call.result = E_NOINTERFACE;
    if (lumivex)
        call.result = lumivex->SetDisplay(call.data.bstrVal);
    m_controlCalls.push_back(call);
    return call.result;
}

HRESULT DtmSimulator::SendMenuDocument(const std::wstring& invokeId, ULONG messageId)
{
    return CallControl(invokeId, messageId, CComVariant(m_device.menuDocument.c_str()));
}

HRESULT DtmSimulator::SetLanguage(LCID language)
{
    // Stored before the calls, so that BringOnline gives the same language to controls that
    // register later.
    m_language = language;
    return CallEveryControl(VQFDT_MSG_LANGUAGE, CComVariant(static_cast<int>(language)));
}

HRESULT DtmSimulator::CallEveryControl(ULONG messageId, const VARIANT& data)
{
    HRESULT result = S_OK;
    for (const std::wstring& id : AllInvokeIds()) {
        const HRESULT hr = CallControl(id, messageId, data);
        // A failure does not stop the round; the first one is returned. Results S_OK, E_FAIL,
        // E_NOINTERFACE give E_FAIL, and an empty list gives S_OK.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

namespace {

CComVariant Pair(const CComVariant& first, const CComVariant& second) { return dtmsim::MakeVariantArray({first, second}); }

}  // namespace

// Announces the value the model holds now and changes nothing, so set the value first. The two
// notifications below work the same way.
HRESULT DtmSimulator::NotifyDataSetChanged(ULONG parameterId)
{
    const SimParameter* parameter = m_device.FindParameter(parameterId);
    RETURN_HR_IF(E_INVALIDARG, parameter == nullptr);
    // Built once before the round, so every control gets the same value even if one of them
    // changes the parameter while handling it.
    const CComVariant data = Pair(CComVariant(parameterId), parameter->dataSetValue);
    return CallEveryControl(VQFDT_MSG_DATASET_CHANGED, data);
}

HRESULT DtmSimulator::NotifyStatusChanged(ULONG parameterId)
{
    const SimParameter* parameter = m_device.FindParameter(parameterId);
    RETURN_HR_IF(E_INVALIDARG, parameter == nullptr);
    const CComVariant data = Pair(CComVariant(parameterId), CComVariant(parameter->status));
    return CallEveryControl(VQFDT_MSG_STATUS_CHANGED, data);
}

HRESULT DtmSimulator::NotifyOnlineValueChanged(ULONG parameterId)
{
    const SimParameter* parameter = m_device.FindParameter(parameterId);
    RETURN_HR_IF(E_INVALIDARG, parameter == nullptr);
    const CComVariant data = Pair(CComVariant(parameterId), parameter->onlineValue);
    return CallEveryControl(VQFDT_MSG_ONLINE_VALUE_CHANGED, data);
}

// Takes a registered control through language, menu, connected state, access state and display
// enabling, in that order. The first failure ends the sequence and is returned; the steps already
// done are not taken back.
HRESULT DtmSimulator::BringOnline(const std::wstring& invokeId)
{
    RETURN_HR_IF(E_INVALIDARG, !IsRegistered(invokeId));
    RETURN_IF_FAILED(CallControl(invokeId, VQFDT_MSG_LANGUAGE, CComVariant(static_cast<int>(m_language))));
    if (!m_device.menuDocument.empty())
        RETURN_IF_FAILED(SendMenuDocument(invokeId, LUMIVEX_MSG_NEW_DOCUMENT));
    RETURN_IF_FAILED(SetDTMState(invokeId, LUMIVEX_DTM_STATE_CONNECTED));
    RETURN_IF_FAILED(CallControl(invokeId, VQFDT_MSG_ACCESS_STATE, CComVariant(static_cast<int>(kUnlockedAccessState))));
    RETURN_IF_FAILED(CallControl(invokeId, VQFDT_MSG_ENABLE_DISPLAYS, CComVariant(true)));
    return S_OK;
}

// --- cyclic reading -------------------------------------------------------------------------

std::vector<std::pair<ULONG, ULONG>> DtmSimulator::CyclicList(const std::wstring& invokeId) const
{
    auto found = m_registrations.find(invokeId);
    return found == m_registrations.end() ? std::vector<std::pair<ULONG, ULONG>>{} : found->second.cyclic;
}

// Ends the control's timers and forgets its list; an unknown invoke id is ignored. The timer ids
// leave m_timers as well, which holds just those still pending.
void DtmSimulator::StopCyclicReading(const std::wstring& invokeId)
{
    auto found = m_registrations.find(invokeId);
    if (found == m_registrations.end())
        return;
    for (UINT_PTR timer : found->second.cyclicTimers) {
        m_apartment->KillTimer(this, timer);
        m_timers.erase(timer);
    }
    found->second.cyclicTimers.clear();
    found->second.cyclic.clear();
}

void DtmSimulator::ReadCyclicList(const std::wstring& invokeId)
{
    // Old timers must go first, or they would run beside the new ones. It also means that a
    // control that fails to answer below is left without cyclic reading.
    StopCyclicReading(invokeId);
    CComQIPtr<IvqFdtActiveXInfo> info(RegisteredControl(invokeId));
    ControlCall call{"GetActiveXInformation", invokeId, static_cast<ULONG>(VQFDT_AXINFO_CYCLIC_LIST), CComVariant(),
                     E_NOINTERFACE};
    if (info)
        call.result = info->GetActiveXInformation(CComVariant(static_cast<int>(VQFDT_AXINFO_CYCLIC_LIST)), &call.data);
    m_controlCalls.push_back(call);
    // Other success codes, such as S_FALSE, also count as no list.
    if (call.result != S_OK)
        return;

    std::vector<CComVariant> records;
    auto found = m_registrations.find(invokeId);
    // The control may have unregistered while it answered.
    if (found == m_registrations.end() || !dtmsim::ReadVariantArray(call.data, &records))
        return;
    Registration& registration = found->second;
    for (const CComVariant& record : records) {
        std::vector<CComVariant> fields;
        // A malformed record is skipped and the rest still count. A pair of VT_UI4 1028 and VT_UI4
        // 500 is taken as parameter 1028 every 500 ms; the same numbers as VT_I4 are not.
        if (!dtmsim::ReadVariantArray(record, &fields) || fields.size() < 2 || fields[0].vt != VT_UI4 || fields[1].vt != VT_UI4)
            continue;
        registration.cyclic.emplace_back(fields[0].ulVal, fields[1].ulVal);
    }
    std::shared_ptr<bool> alive = m_alive;
    // A cycle of 0 stays visible in CyclicList but starts no timer.
    for (const auto& [parameterId, cycle] : registration.cyclic) {
        if (cycle == 0)
            continue;
        const UINT_PTR timer = m_nextTimerId++;
        m_timers.insert(timer);
        registration.cyclicTimers.push_back(timer);
        // Unlike the timers of Schedule, this one repeats until StopCyclicReading. The parameter
        // id is captured by initializer because a structured binding cannot be captured by name
        // before C++20.
        m_apartment->SetTimer(this, timer, cycle, [this, alive, invokeId, parameterId = parameterId](void*, UINT_PTR, DWORD) {
            if (!*alive)
                return;
            // Looked up at each tick, since LoadDevice may have replaced the model; an id the new
            // device lacks is passed over silently.
            SimParameter* parameter = m_device.FindParameter(parameterId);
            if (parameter == nullptr)
                return;
            parameter->onlineValue = parameter->deviceValue;
            CallControl(invokeId, VQFDT_MSG_ONLINE_VALUE_CHANGED, Pair(CComVariant(parameterId), parameter->onlineValue));
        });
    }
}

// --- IvqFdtDtmMessage -----------------------------------------------------------------------

HRESULT DtmSimulator::Message(VARIANT id, VARIANT data)
{
    DtmCallScope scope(*this, "IvqFdtDtmMessage::Message", {Argument(id), Argument(data)});
    if (scope.Replaces())
        return scope.Replace();
    auto messageId = dtmsim::ToULong(id);
    // An id that converts is still refused unless it came as VT_UI4 or VT_I4.
    if (!messageId || (id.vt != VT_UI4 && id.vt != VT_I4))
        return scope.Finish(E_INVALIDARG);

    switch (*messageId) {
    case VQFDT_DTMMSG_CYCLE_CHANGED: {
        if (data.vt != VT_BSTR || !IsRegistered(dtmsim::ValueText(data)))
            return scope.Finish(E_INVALIDARG);
        const std::wstring invokeId = dtmsim::ValueText(data);
        // Posted, so the control is not asked for its list while it is still inside this call.
        Schedule(0, [this, invokeId] { ReadCyclicList(invokeId); });
        return scope.Finish(S_OK);
    }
    case VQFDT_DTMMSG_INITIALIZED:
        // The message does not say who sent it: every control registered through the second
        // registration that has not said so yet.
        for (auto& [invokeId, registration] : m_registrations) {
            if (registration.second)
                registration.initialized = true;
        }
        return scope.Finish(S_OK);
    case VQFDT_DTMMSG_UPLOAD:
        HandleTransferToAll(LUMIVEX_OPERATION_UPLOAD, true);
        return scope.Finish(S_OK);
    case VQFDT_DTMMSG_DOWNLOAD:
        HandleTransferToAll(LUMIVEX_OPERATION_DOWNLOAD, false);
        return scope.Finish(S_OK);
    case LUMIVEX_DTMMSG_DEVICE_TRANSFER:
        return scope.Finish(HandleDeviceTransfer(data));
    case LUMIVEX_DTMMSG_RUN_METHOD:
    case LUMIVEX_DTMMSG_SHOW_MENU:
        return scope.Finish(HandleRun(*messageId, data));
    default:
        // Both ends of the action range count. The codes go to HandleRun as they are, since they
        // are also the key to the matching SimRun.
        if (*messageId >= LUMIVEX_ACTION_PRE_EDIT && *messageId <= LUMIVEX_ACTION_EXIT)
            return scope.Finish(HandleRun(*messageId, data));
        // Everything else is taken note of (the call log) and needs no answer.
        return scope.Finish(S_OK);
    }
}

HRESULT DtmSimulator::HandleDeviceTransfer(const VARIANT& data)
{
    std::vector<CComVariant> elements;
    RETURN_HR_IF(E_INVALIDARG, !dtmsim::ReadVariantArray(data, &elements) || elements.size() < 3);
    RETURN_HR_IF(E_INVALIDARG, elements[0].vt != VT_BSTR || elements[2].vt != VT_BOOL);
    RETURN_HR_IF(E_INVALIDARG, !dtmsim::IsVector(elements[1], VT_UI4));
    const std::wstring invokeId = dtmsim::ValueText(elements[0]);
    RETURN_HR_IF(E_INVALIDARG, !IsRegistered(invokeId));
    std::vector<ULONG> ids;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(elements[1].parray, 1, &lower);
    SafeArrayGetUBound(elements[1].parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        ULONG parameterId = 0;
        RETURN_IF_FAILED(SafeArrayGetElement(elements[1].parray, &i, &parameterId));
        ids.push_back(parameterId);
    }
    const bool read = elements[2].boolVal != VARIANT_FALSE;
    const CComVariant requester = elements[0];
    Schedule(m_deviceDelayMs, [this, invokeId, ids, read, requester] {
        if (read) {
            for (ULONG parameterId : ids) {
                SimParameter* parameter = m_device.FindParameter(parameterId);
                if (parameter == nullptr)
                    continue;
                parameter->onlineValue = parameter->deviceValue;
                CallControl(invokeId, LUMIVEX_MSG_DEVICE_VALUE,
                            dtmsim::MakeVariantArray({CComVariant(parameterId), parameter->deviceValue, requester}));
            }
            CallControl(invokeId, LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_IDLE));
        } else {
            std::map<ULONG, CComVariant>& validated = m_validatedValues[invokeId];
            for (ULONG parameterId : ids) {
                SimParameter* parameter = m_device.FindParameter(parameterId);
                if (parameter == nullptr)
                    continue;
                if (auto edit = validated.find(parameterId); edit != validated.end()) {
                    parameter->onlineValue = edit->second;
                    validated.erase(edit);
                }
                parameter->deviceValue = parameter->onlineValue;
            }
            KeepValues();
            CallControl(invokeId, LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_WRITE_ENDED));
        }
    });
    return S_OK;
}

void DtmSimulator::HandleTransferToAll(ULONG state, bool upload)
{
    for (const std::wstring& invokeId : AllInvokeIds())
        PostMessageToControl(invokeId, LUMIVEX_MSG_OPERATION_STATE, CComVariant(state));
    Schedule(m_deviceDelayMs, [this, upload] {
        for (SimParameter& parameter : m_device.parameters) {
            if (upload) {
                SetDataSetValue(parameter, parameter.deviceValue);
                parameter.onlineValue = parameter.deviceValue;
            } else {
                parameter.deviceValue = parameter.dataSetValue;
                parameter.onlineValue = parameter.dataSetValue;
            }
        }
        KeepValues();
        for (const std::wstring& invokeId : AllInvokeIds())
            CallControl(invokeId, LUMIVEX_MSG_OPERATION_STATE, CComVariant(LUMIVEX_OPERATION_IDLE));
    });
}

// Expects an array of invoke id and item id. A refused run fails at once and sends no end message;
// an accepted one answers S_OK now and reports its end after durationMs.
HRESULT DtmSimulator::HandleRun(ULONG request, const VARIANT& data)
{
    std::vector<CComVariant> pair;
    RETURN_HR_IF(E_INVALIDARG, !dtmsim::ReadVariantArray(data, &pair) || pair.size() < 2);
    auto itemId = dtmsim::ToULong(pair[1]);
    RETURN_HR_IF(E_INVALIDARG, !itemId || pair[0].vt != VT_BSTR);
    const std::wstring invokeId = dtmsim::ValueText(pair[0]);
    RETURN_HR_IF(E_INVALIDARG, !IsRegistered(invokeId));
    const SimRun* found = m_device.FindRun(*itemId, request);
    // Copied, since the model may be replaced before the run ends. A request the device file does
    // not list succeeds with no delay and sets nothing.
    SimRun run = found ? *found : SimRun{*itemId, request, 0, false, {}};
    RETURN_HR_IF(E_FAIL, run.fails);
    const CComVariant requester = pair[0];
    const ULONG item = *itemId;
    Schedule(run.durationMs, [this, run, invokeId, requester, item, request] {
        // Values are set before the end message, so a control that reads them on receiving it sees
        // the new ones.
        ApplySets(run);
        if (request == LUMIVEX_DTMMSG_RUN_METHOD || request == LUMIVEX_DTMMSG_SHOW_MENU)
            CallControl(invokeId, LUMIVEX_MSG_METHOD_DONE, dtmsim::MakeVariantArray({requester, CComVariant(item)}));
        else
            CallControl(invokeId, LUMIVEX_MSG_ACTION_DONE, dtmsim::MakeVariantArray({requester}));
    });
    return S_OK;
}

void DtmSimulator::ApplySets(const SimRun& run)
{
    for (const auto& [parameterId, text] : run.sets) {
        SimParameter* parameter = m_device.FindParameter(parameterId);
        if (parameter == nullptr)
            continue;
        if (auto value = dtmsim::FromText(text, parameter->type)) {
            parameter->dataSetValue = *value;
            parameter->onlineValue = *value;
            m_changed.insert(parameterId);
        }
    }
    if (!run.sets.empty())
        KeepValues();
}

// --- registration ---------------------------------------------------------------------------

HRESULT DtmSimulator::RegisterControl(const std::wstring& invokeId, IUnknown* control, bool second)
{
    RETURN_HR_IF(E_INVALIDARG, invokeId.empty());
    // A repeated registration of the same invoke id replaces the earlier one.
    Registration& registration = m_registrations[invokeId];
    // Held with a reference until UnregisterControl erases the entry or another control takes the
    // invoke id.
    registration.control = control;
    registration.second = second;
    return S_OK;
}

HRESULT DtmSimulator::UnregisterControl(const std::wstring& invokeId)
{
    if (!IsRegistered(invokeId))
        return S_FALSE;
    // Must come before the erase, because the timers to stop are found through the registration.
    StopCyclicReading(invokeId);
    m_registrations.erase(invokeId);
    // A later control with the same invoke id must not inherit edits it never made.
    m_validatedValues.erase(invokeId);
    return S_OK;
}

HRESULT DtmSimulator::Register(BSTR invokeId, IUnknown* control)
{
    DtmCallScope scope(*this, "IvqFdtActiveXRegistration::Register", {Argument(invokeId), Argument(control)});
    if (scope.Replaces())
        return scope.Replace();
    // Argument turns a null BSTR into an empty one, so a missing id ends as E_INVALIDARG in
    // RegisterControl.
    const std::wstring id = dtmsim::ValueText(Argument(invokeId));
    // In this form a null control is the way to unregister; an unknown id then answers S_FALSE.
    if (control == nullptr)
        return scope.Finish(UnregisterControl(id));
    return scope.Finish(RegisterControl(id, control, false));
}

HRESULT DtmSimulator::Register(BSTR invokeId, IUnknown* control, LONG flags)
{
    DtmCallScope scope(*this, "IvqFdtActiveXRegistration2::Register",
                       {Argument(invokeId), Argument(control), Argument(flags)});
    if (scope.Replaces())
        return scope.Replace();
    // This form has Unregister for leaving, so a null control is an error. The flags are only
    // logged.
    if (control == nullptr)
        return scope.Finish(E_INVALIDARG);
    return scope.Finish(RegisterControl(dtmsim::ValueText(Argument(invokeId)), control, true));
}

HRESULT DtmSimulator::Unregister(BSTR invokeId)
{
    DtmCallScope scope(*this, "IvqFdtActiveXRegistration2::Unregister", {Argument(invokeId)});
    if (scope.Replaces())
        return scope.Replace();
    return scope.Finish(UnregisterControl(dtmsim::ValueText(Argument(invokeId))));
}

HRESULT DtmSimulator::RequestClose(BSTR invokeId, VARIANT_BOOL* accepted)
{
    DtmCallScope scope(*this, "IvqFdtActiveXRegistration::RequestClose", {Argument(invokeId)});
    SetOk(accepted, false);
    // The flag is also the main out value, so it is passed twice: an injected answer or ok can set
    // it, and ok is written last.
    if (auto early = scope.EarlyAnswer(accepted, accepted))
        return *early;
    const std::wstring id = dtmsim::ValueText(Argument(invokeId));
    if (!IsRegistered(id))
        return scope.Finish(E_INVALIDARG);
    *accepted = m_acceptClose ? VARIANT_TRUE : VARIANT_FALSE;
    // Posted, so the control has its answer before the handler acts on it. The handler is copied,
    // so replacing the member meanwhile does not affect this request.
    if (m_acceptClose && m_closeRequestHandler) {
        auto handler = m_closeRequestHandler;
        Schedule(0, [handler, id] { handler(id); });
    }
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::MessageBox(BSTR text, BSTR caption, VARIANT style, LONG* answer)
{
    DtmCallScope scope(*this, "IvqFdtActiveXRegistration::MessageBox",
                       {Argument(text), Argument(caption), Argument(style)});
    if (auto early = scope.EarlyAnswer(answer))
        return *early;
    // Queued answers are used once each, in order: with two queued, the third call gets the
    // default. An injected answer returns above and takes none from the queue.
    if (m_messageBoxAnswers.empty()) {
        *answer = m_defaultMessageBoxAnswer;
    } else {
        *answer = m_messageBoxAnswers.front();
        m_messageBoxAnswers.pop_front();
    }
    return scope.Finish(S_OK);
}
