#pragma once
// The DTM simulator: a DTM that knows one device (a device file, examples/README-device-format.md)
// and answers every interface that the user interface calls, records every call, lets a test put
// its own answer in place of any call's, and sends what a DTM sends, through the message queue of
// the apartment it was made in.
//
// Behaviour in short (details in the device-format document):
//  - values: the data set (GetValue/SetValue), the device, and the DTM's kept online value
//    (information kind 0x200000); SetValue also notifies the registered controls with 0x2702 while
//    the call runs, as a DTM does.
//  - device transfer 0x1001A [invoke id, VT_ARRAY|VT_UI4 ids, VT_BOOL read]: read: one 0x10018
//    [VT_UI4 id, value, VT_BSTR invoke id] per id, then 0x1001C VT_UI4 0; write: the kept online
//    values go to the device, then 0x1001C VT_UI4 8. Up- (49) and download (50): 0x1001C with 0x1
//    or 0x2, the copy, then 0x1001C 0, to every registered control.
//  - methods (0x10000), shown menus (0x1001D): 0x10008 [invoke id, VT_UI4 item id] after the run;
//    action lists (0x10009..0x10011): 0x10012 [invoke id]. A run that fails is refused (E_FAIL).
//  - message 3: the cyclic list is read (GetActiveXInformation kind 0x20) and each listed
//    parameter's device value is sent as 0x270E [VT_UI4 id, value] every cycle on the clock.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "DeviceModel.h"
#include "DtmCall.h"
#include "FDT_Toolkit/interfaces/IDtm.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXRegistration2.h"
#include "FDT_Toolkit/interfaces/IvqFdtDataSet.h"
#include "FDT_Toolkit/interfaces/IvqFdtDeviceAccess.h"
#include "FDT_Toolkit/interfaces/IvqFdtDisplayObjectStore.h"
#include "FDT_Toolkit/interfaces/IvqFdtDtmMessage.h"
#include "FDT_Toolkit/interfaces/IvqFdtEddServices.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "FDT_Toolkit/interfaces/IvqFdtValueCheck.h"
#include "LocalizationDocuments.h"
#include "platform/apartment/Apartment.h"
#include "platform/com/ComObject.h"

class DtmCallScope;

// One list of the display-object store.
struct DisplayObjectList {
    std::wstring name;
    CComVariant parent;  // VT_BSTR, or VT_EMPTY for an object list
    std::vector<std::wstring> keys;
    std::vector<CComVariant> values;
    std::vector<CComVariant> references;  // VT_UI4 parameter ids or VT_BSTR names; VT_EMPTY for a missing point
    const CComVariant* Value(const std::wstring& key) const;
};

// A call the simulator made to a control.
struct ControlCall {
    std::string operation;  // "ActiveXMessage", "SetDTMState", "SetDisplay", "GetActiveXInformation"
    std::wstring invokeId;
    ULONG messageId = 0;  // ActiveXMessage; the state for SetDTMState; the kind for GetActiveXInformation
    CComVariant data;
    HRESULT result = S_OK;
};

class DtmSimulator : public ComObject<IvqFdtDataSet, IvqFdtDeviceAccess, IvqFdtParamInfo, IvqFdtValueCheck,
                                      IvqFdtDtmMessage, IvqFdtActiveXRegistration, IvqFdtActiveXRegistration2,
                                      IvqFdtTranslationService, IvqFdtDisplayObjectStore, IvqFdtEddServices, IDtm> {
public:
    DtmSimulator();
    ~DtmSimulator() override;

    // Loading the device.
    HRESULT LoadDeviceFile(const std::string& path);
    HRESULT LoadDevice(DeviceModel model);
    const std::string& LoadError() const { return m_loadError; }
    DeviceModel& Device() { return m_device; }
    const DeviceModel& Device() const { return m_device; }
    // Keeps the data-set and device values in a file (KeptValuesFile) from now on: what the file holds
    // replaces the loaded values and, with writeChanges, every change writes it again. S_FALSE when there
    // is no file yet. Without this call nothing is read or written, so tests of the sample devices see
    // the samples as they are.
    HRESULT KeepValuesIn(const std::string& path, bool writeChanges = true);
    // The last failure to write the file, empty while every write succeeded.
    const std::string& KeptValuesError() const { return m_keptValuesError; }

    // The conversation.
    const std::vector<DtmCall>& Calls() const { return m_calls; }
    std::vector<DtmCall> CallsTo(const std::string& method) const;
    size_t CountCalls(const std::string& method) const;
    const DtmCall* LastCall(const std::string& method) const;
    void ClearCalls() { m_calls.clear(); }
    // From now on only calls of these methods are kept in the conversation (empty: every call, as at
    // first). Injected answers still serve every call. A long run that reads a few kinds of call keeps
    // its log, and the blocks each entry holds, to those.
    void RecordOnly(std::set<std::string, std::less<>> methods) { m_recordedMethods = std::move(methods); }
    const std::vector<ControlCall>& ControlCalls() const { return m_controlCalls; }
    std::vector<ControlCall> MessagesToControl(ULONG messageId) const;
    void ClearControlCalls() { m_controlCalls.clear(); }

    // Answers put in place of the simulator's own.
    void Inject(const std::string& method, InjectedAnswer answer);
    void Fail(const std::string& method, HRESULT hr, int times = -1);
    // The answer of the ordinal-th call from now on, of whatever method (1: the next call); it stands
    // before the answers injected by method. A fault sweep runs a scenario once per call this way.
    void InjectAtCall(size_t ordinal, InjectedAnswer answer)
    {
        m_countedInjection.emplace(m_callsCounted + ordinal, std::move(answer));
    }
    void ClearInjections()
    {
        m_injections.clear();
        m_countedInjection.reset();
    }
    // A DTM without one of the simulator's interfaces: queries for it fail with E_NOINTERFACE.
    void WithholdInterface(const IID& iid) { m_withheld.push_back(iid); }
    HRESULT QueryInterface(REFIID riid, void** object) override;
    using ComObject::QueryInterface;
    // The interfaces asked for through QueryInterface (IUnknown aside), each once, in the order first asked.
    const std::vector<IID>& QueriedInterfaces() const { return m_queriedInterfaces; }
    // Deliveries of later messages (each one or more) that a withholding injection kept from coming.
    size_t WithheldMessages() const { return m_withheldMessages; }
    // The registered user interfaces are let go, as a DTM does that drops its user interfaces (a control
    // whose Unregister failed is otherwise held here for good).
    void DropRegistrations();
    // Message boxes take the queued answers in order, then the default (IDNO unless set).
    void QueueMessageBoxAnswer(LONG answer) { m_messageBoxAnswers.push_back(answer); }
    void SetDefaultMessageBoxAnswer(LONG answer) { m_defaultMessageBoxAnswer = answer; }
    void SetAcceptClose(bool accept) { m_acceptClose = accept; }
    // Called (through the queue) when a registered user interface asked to be closed and it was accepted.
    void SetCloseRequestHandler(std::function<void(const std::wstring& invokeId)> handler)
    {
        m_closeRequestHandler = std::move(handler);
    }

    // Timing: the delay before a device transfer's answers (methods and actions use their own durations).
    void SetDeviceDelay(DWORD milliseconds) { m_deviceDelayMs = milliseconds; }
    // Ids sent to ActiveXMessage as VT_UI4 (default) or VT_I4.
    void SetMessageIdType(VARTYPE type) { m_messageIdType = type; }
    void SetNotifyDataSetChanges(bool on) { m_notifyDataSetChanges = on; }

    // Registered user interfaces.
    bool IsRegistered(const std::wstring& invokeId) const { return m_registrations.count(invokeId) != 0; }
    std::vector<std::wstring> RegisteredInvokeIds() const;
    IUnknown* RegisteredControl(const std::wstring& invokeId) const;
    bool ReceivedInitialized(const std::wstring& invokeId) const;

    // Calling the control as a DTM does; each answers the control's HRESULT (E_INVALIDARG for an
    // invoke id that is not registered).
    HRESULT SetDTMState(const std::wstring& invokeId, LONG state);
    HRESULT SendMessageToControl(const std::wstring& invokeId, ULONG messageId, const VARIANT& data);
    // The same, later, through the queue.
    void PostMessageToControl(const std::wstring& invokeId, ULONG messageId, const VARIANT& data, DWORD delayMs = 0);
    HRESULT SetDisplay(IUnknown* control, const std::wstring& menuDocument);
    HRESULT SendMenuDocument(const std::wstring& invokeId, ULONG messageId = 0x4E20);
    HRESULT SetLanguage(LCID language);  // every registered control gets 0x2700
    HRESULT SetAccessState(const std::wstring& invokeId, LONG state)  // 0x2705; 1 locks the displays
    {
        return SendMessageToControl(invokeId, 0x2705, CComVariant(static_cast<int>(state)));
    }
    HRESULT EnableDisplays(const std::wstring& invokeId, bool enable)  // 0x270A
    {
        return SendMessageToControl(invokeId, 0x270A, CComVariant(enable));
    }
    HRESULT SendSchemaPath(const std::wstring& invokeId, const std::wstring& folder)  // 0x2709
    {
        return SendMessageToControl(invokeId, 0x2709, CComVariant(folder.c_str()));
    }
    HRESULT NotifyDataSetChanged(ULONG parameterId);       // 0x2702 [id, data-set value]
    HRESULT NotifyStatusChanged(ULONG parameterId);        // 0x270B [id, VT_UI4 status]
    HRESULT NotifyOnlineValueChanged(ULONG parameterId);   // 0x270E [id, online value]
    // The default sequence from a just-initialised control to a connected, unlocked one:
    // 0x2700 language, 0x4E20 menu document (when the device has one), SetDTMState(12),
    // 0x2705 access state 2 (unlocked), 0x270A VT_BOOL TRUE. Stops at the first failure.
    HRESULT BringOnline(const std::wstring& invokeId);
    // The cyclic reading started by message 3.
    std::vector<std::pair<ULONG, ULONG>> CyclicList(const std::wstring& invokeId) const;
    void StopCyclicReading(const std::wstring& invokeId);

    // State for tests.
    LCID Language() const { return m_language; }
    LONG DialogState() const { return m_dialogState; }
    const DisplayObjectList* DisplayList(const std::wstring& name) const;
    std::vector<std::wstring> DisplayListNames() const;
    const std::vector<std::pair<std::wstring, std::wstring>>& DeferredMembers() const { return m_deferredMembers; }
    std::wstring FunctionsDocument() const;
    void ClearChangedValues();

    // IvqFdtDataSet
    HRESULT ReadDeviceParameter(VARIANT id, VARIANT* result) override;
    HRESULT WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT* result) override;
    HRESULT DescribeParameter(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* valueType, VARIANT* minimum,
                              VARIANT* maximum, VARIANT* defaultValue, VARIANT* status) override;
    HRESULT GetValue(VARIANT id, VARIANT* value) override;
    HRESULT SetValue(VARIANT id, VARIANT value) override;
    HRESULT UsesValueCheck(VARIANT id, VARIANT* answer) override;
    // IvqFdtDeviceAccess
    HRESULT ReadFromDevice(VARIANT id, VARIANT_BOOL* ok) override;
    HRESULT WriteToDevice(VARIANT id, VARIANT value, VARIANT_BOOL* ok) override;
    // IvqFdtParamInfo
    HRESULT GetInfo(VARIANT id, VARIANT kind, VARIANT* answer) override;
    HRESULT SetInfo(VARIANT id, VARIANT kind, VARIANT value) override;
    // IvqFdtValueCheck
    HRESULT CheckValue(VARIANT id, VARIANT value, ULONG* status) override;
    HRESULT StoreValue(VARIANT id, VARIANT value, VARIANT* result) override;
    // IvqFdtDtmMessage
    HRESULT Message(VARIANT id, VARIANT data) override;
    // IvqFdtActiveXRegistration
    HRESULT Register(BSTR invokeId, IUnknown* control) override;
    HRESULT RequestClose(BSTR invokeId, VARIANT_BOOL* accepted) override;
    HRESULT MessageBox(BSTR text, BSTR caption, VARIANT style, LONG* answer) override;
    // IvqFdtActiveXRegistration2
    HRESULT Register(BSTR invokeId, IUnknown* control, LONG flags) override;
    HRESULT Unregister(BSTR invokeId) override;
    // IvqFdtTranslationService
    HRESULT GetText(BSTR xpath, BSTR* text, VARIANT_BOOL* found) override;
    HRESULT NodeExists(BSTR xpath, VARIANT_BOOL* exists) override;
    // IvqFdtDisplayObjectStore
    HRESULT Register(VARIANT name, VARIANT parent, VARIANT keys, VARIANT values, VARIANT_BOOL* ok) override;
    HRESULT Remove(VARIANT name, VARIANT_BOOL* ok) override;
    HRESULT Exists(VARIANT name, VARIANT_BOOL* exists, VARIANT_BOOL* ok) override;
    HRESULT SetParameters(VARIANT name, VARIANT references, VARIANT_BOOL* ok) override;
    HRESULT AddProperties(VARIANT name, VARIANT keys, VARIANT values, VARIANT_BOOL* ok) override;
    HRESULT DeferMember(VARIANT objectName, VARIANT memberName, VARIANT_BOOL* ok) override;
    // IvqFdtEddServices
    HRESULT GetDisplayFlag(VARIANT_BOOL* flag) override;
    HRESULT ValidateValue(BSTR invokeId, VARIANT id, VARIANT value, ULONG* status) override;
    HRESULT ExecuteActions(BSTR invokeId, VARIANT itemId, VARIANT actionCode) override;
    HRESULT GetParamStatus(VARIANT id, BSTR invokeId, ULONG* status) override;
    HRESULT GetValue(VARIANT id, BSTR invokeId, VARIANT* value) override;
    HRESULT GetOnlineValue(VARIANT id, VARIANT* value) override;
    HRESULT GetValueObject(BSTR xml, ULONG* id) override;
    HRESULT SetLocalValue(BSTR invokeId, VARIANT id, VARIANT value) override;
    HRESULT GetChangedValues(BSTR invokeId, VARIANT* list) override;
    HRESULT SetDialogState(BSTR invokeId, VARIANT state) override;
    HRESULT GetValueRange(BSTR invokeId, VARIANT id, VARIANT* value, VARIANT* minimum, VARIANT* maximum,
                          VARIANT* defaultValue) override;
    HRESULT GetImagePath(BSTR invokeId, BSTR name, BSTR* path) override;
    HRESULT GetItemInfo(VARIANT itemId, VARIANT* answer) override;
    // IDtm
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override;

private:
    friend class DtmCallScope;

    struct Registration {
        CComPtr<IUnknown> control;
        bool second = false;  // through IvqFdtActiveXRegistration2
        bool initialized = false;
        std::vector<std::pair<ULONG, ULONG>> cyclic;  // parameter id, cycle time
        std::vector<UINT_PTR> cyclicTimers;
    };

    // The parameter an id argument names; null for none.
    SimParameter* ParameterOf(const VARIANT& id);
    // Copies one kept value of the parameter an id names into value, as a value getter answers.
    HRESULT AnswerParameterValue(DtmCallScope& scope, const VARIANT& id, CComVariant SimParameter::*kept,
                                 VARIANT* value);
    // Status 0 or VQFDT_PS_INVALID for a value of the parameter.
    ULONG Judge(const SimParameter& parameter, const VARIANT& value) const;
    // Judges a value of the parameter an id names into status (invalid when none): the checkers' shared work.
    const SimParameter* JudgeParameter(const VARIANT& id, const VARIANT& value, ULONG* status);
    // The device's side of a parameter an id names: read into the online value (and announced), or a valid
    // value written to the device and taken as the online value. Null when there is no such parameter or,
    // for a write, the value is not valid.
    const SimParameter* ReadDevice(const VARIANT& id);
    const SimParameter* WriteDevice(const VARIANT& id, const VARIANT& value);
    HRESULT RegisterControl(const std::wstring& invokeId, IUnknown* control, bool second);
    HRESULT UnregisterControl(const std::wstring& invokeId);
    HRESULT CallControl(const std::wstring& invokeId, ULONG messageId, const VARIANT& data);
    // Every registered control; the first failure is answered.
    HRESULT CallEveryControl(ULONG messageId, const VARIANT& data);
    HRESULT HandleDeviceTransfer(const VARIANT& data);
    HRESULT HandleRun(ULONG request, const VARIANT& data);
    void HandleTransferToAll(ULONG state, bool upload);
    void ReadCyclicList(const std::wstring& invokeId);
    void ApplySets(const SimRun& run);
    void SetDataSetValue(SimParameter& parameter, const CComVariant& value);
    // Writes the kept-values file when values are kept.
    void KeepValues();
    // Runs fn after delay on the clock (0: posted at once), while this simulator lives.
    void Schedule(DWORD delayMs, std::function<void()> fn);
    std::vector<std::wstring> AllInvokeIds() const { return RegisteredInvokeIds(); }

    DeviceModel m_device;
    LocalizationDocuments m_localizations;
    std::string m_loadError;
    std::string m_keptValuesPath;
    std::string m_keptValuesError;
    std::vector<DtmCall> m_calls;
    std::vector<ControlCall> m_controlCalls;
    std::multimap<std::string, InjectedAnswer, std::less<>> m_injections;
    std::set<std::string, std::less<>> m_recordedMethods;
    size_t m_callsCounted = 0;  // every call since the simulator was made
    std::optional<std::pair<size_t, InjectedAnswer>> m_countedInjection;  // the call's count, its answer
    std::vector<IID> m_queriedInterfaces;
    bool m_withholding = false;  // a call whose later messages are withheld is running
    size_t m_withheldMessages = 0;
    std::deque<LONG> m_messageBoxAnswers;
    std::vector<IID> m_withheld;
    LONG m_defaultMessageBoxAnswer = 7;  // IDNO
    bool m_acceptClose = true;
    std::function<void(const std::wstring&)> m_closeRequestHandler;
    DWORD m_deviceDelayMs = 0;
    VARTYPE m_messageIdType = VT_UI4;
    bool m_notifyDataSetChanges = true;
    std::map<std::wstring, Registration> m_registrations;
    std::map<std::wstring, DisplayObjectList> m_store;
    std::vector<std::pair<std::wstring, std::wstring>> m_deferredMembers;
    std::set<ULONG> m_changed;  // ids listed by GetChangedValues
    // The values a user interface last validated, by invoke id and parameter id: a device write of
    // those ids carries them, since the write request names only the ids.
    std::map<std::wstring, std::map<ULONG, CComVariant>> m_validatedValues;
    LCID m_language = 0x409;
    LONG m_dialogState = 0;
    std::shared_ptr<Apartment> m_apartment;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::set<UINT_PTR> m_timers;
    UINT_PTR m_nextTimerId = 1;
};
