// The simulator's answers about parameters: data set, device, information kinds, validation and
// the device-description services.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>

#include "DtmCallScope.h"
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "DtmSimulator.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "KeptValuesFile.h"
#include "SimVariant.h"
#include "platform/com/SafeArray.h"

namespace {

// Judge gives this status for a value that fails a check, and JudgeParameter gives it for an id
// that names no parameter. The status alone does not tell the two cases apart; the pointer
// JudgeParameter returns does.
constexpr ULONG kStatusInvalid = 0x4;
// SetLocalValue takes ids from this number upward: 400000 is accepted, 399999 is refused.
constexpr ULONG kLocalVariableBase = 400000;

// Reads the number in front of the first semicolon of an enum entry, so "3;Open" is read from "3".
// An entry without a semicolon has no value, which Judge treats as an entry that matches nothing
// and adds no bits.
std::optional<LONGLONG> EnumValue(const std::wstring& entry)
{
    const auto semicolon = entry.find(L';');
    if (semicolon == std::wstring::npos)
        return std::nullopt;
    std::wstring value = entry.substr(0, semicolon);
    // Whatever stands before the x is replaced by a plain 0, so "0X1F" goes on as "0x1F" and
    // ToInteger meets one spelling of the hexadecimal prefix.
    const auto x = value.find_first_of(L"xX");
    if (x != std::wstring::npos)
        value = L"0x" + value.substr(x + 1);
    return dtmsim::ToInteger(CComVariant(value.c_str()));
}

// Builds a string array that the returned variant owns. If the array cannot be created, the answer
// is an empty variant and not an error.
CComVariant TextArray(const std::vector<std::wstring>& texts)
{
    CComVariant value;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    if (array == nullptr)
        return value;
    for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
        // SafeArrayPutElement stores its own copy of the string, so this one may be freed at the
        // end of each round.
        CComBSTR text(texts[static_cast<size_t>(i)].c_str());
        SafeArrayPutElement(array, &i, text.m_str);
    }
    // The type is set together with the pointer. From here on the variant's destructor destroys
    // the array.
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    return value;
}

// Lets callers leave out outputs they do not want. VariantCopy clears the target before it writes,
// so the target must be an initialised variant.
void CopyOut(VARIANT* out, const VARIANT& value)
{
    if (out != nullptr)
        VariantCopy(out, &value);
}

}  // namespace

// Checks in the order type, enum, range and answers at the first failure, without changing the
// parameter. A result of 0 also promises that ConvertTo succeeds for this value and type;
// WriteDevice, StoreValue and ValidateValue dereference its result on that ground.
ULONG DtmSimulator::Judge(const SimParameter& parameter, const VARIANT& value) const
{
    auto typed = dtmsim::ConvertTo(value, parameter.type);
    if (!typed)
        return kStatusInvalid;
    // An enum parameter with no entries skips this block and is held only to its range.
    if (parameter.enumKind != 0 && !parameter.enumEntries.empty()) {
        auto number = dtmsim::ToInteger(*typed);
        if (!number)
            return kStatusInvalid;
        if (parameter.enumKind == 1) {
            bool listed = false;
            // The number is known to be present here, so an entry that EnumValue cannot read never
            // compares equal to it.
            for (const std::wstring& entry : parameter.enumEntries)
                listed = listed || EnumValue(entry) == number;
            if (!listed)
                return kStatusInvalid;
        } else {
            // Other enum kinds are bit sets: the value may combine listed bits but hold no further
            // ones. With entries 1, 2 and 4 the mask is 7, so 5 passes and 8 leaves a bit over and
            // fails. Zero has no bits and passes.
            LONGLONG allBits = 0;
            for (const std::wstring& entry : parameter.enumEntries)
                allBits |= EnumValue(entry).value_or(0);
            if ((*number & ~allBits) != 0)
                return kStatusInvalid;
        }
    }
    // Text is left out of the range check even when it reads as a number. Both limits are
    // inclusive, and a limit that does not convert to a number sets no bound.
    if (auto number = dtmsim::ToDouble(*typed); number && typed->vt != VT_BSTR) {
        if (auto minimum = dtmsim::ToDouble(parameter.minimum); minimum && *number < *minimum)
            return kStatusInvalid;
        if (auto maximum = dtmsim::ToDouble(parameter.maximum); maximum && *number > *maximum)
            return kStatusInvalid;
    }
    return 0;
}

// Moves the data-set value and the stored value together. It neither writes the kept-values file
// nor notifies the controls; SetValue and StoreValue do both afterwards.
void DtmSimulator::SetDataSetValue(SimParameter& parameter, const CComVariant& value)
{
    parameter.dataSetValue = value;
    parameter.storedValue = value;
}

// Forgets which ids GetChangedValues lists; the parameters keep their values.
void DtmSimulator::ClearChangedValues() { m_changed.clear(); }

HRESULT DtmSimulator::KeepValuesIn(const std::string& path, bool writeChanges)
{
    KeptValuesFile file;
    const HRESULT hr = file.Read(path, &m_device);
    // A read failure is reported through the same text as a failed device load, and a later call
    // here replaces it.
    m_loadError = file.error();
    RETURN_IF_FAILED(hr);
    // Set only after a read that did not fail, S_FALSE for a file that does not exist yet
    // included, so the first change can create the file. Without writeChanges the path becomes
    // empty, which also ends any writing that an earlier call switched on.
    m_keptValuesPath = writeChanges ? path : std::string();
    return hr;
}

// Callers run this after the model has changed, since the file is written from the model as it
// stands. A failed write is only remembered, so the call that changed the value still succeeds.
void DtmSimulator::KeepValues()
{
    if (m_keptValuesPath.empty())
        return;
    KeptValuesFile file;
    if (FAILED(file.Write(m_keptValuesPath, m_device)))
        m_keptValuesError = file.error();
}

// Shared body of the value getters. The caller makes the scope, so the call carries the caller's
// own method name, and the member pointer picks which of the parameter's values is answered.
HRESULT DtmSimulator::AnswerParameterValue(DtmCallScope& scope, const VARIANT& id, CComVariant SimParameter::*kept,
                                           VARIANT* value)
{
    // A filled result is already the HRESULT to return; the parameter is then not looked up at
    // all.
    if (auto early = scope.EarlyAnswer(value))
        return *early;
    const SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    return scope.Finish(VariantCopy(value, &(parameter->*kept)));
}

// Always writes status, so the pointer must be valid. The returned pointer says whether the id was
// known, the status whether the value fits.
const SimParameter* DtmSimulator::JudgeParameter(const VARIANT& id, const VARIANT& value, ULONG* status)
{
    const SimParameter* parameter = ParameterOf(id);
    *status = parameter != nullptr ? Judge(*parameter, value) : kStatusInvalid;
    return parameter;
}

// Refreshes the online value only; the data-set value stays as it was, so the two can differ after
// a read.
const SimParameter* DtmSimulator::ReadDevice(const VARIANT& id)
{
    SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return nullptr;
    parameter->onlineValue = parameter->deviceValue;
    // The value also arrives the way a DTM announces it, as a changed online value.
    const ULONG readId = parameter->id;
    // The lambda takes the id and not the pointer, because it runs later and the parameter list
    // may have changed by then.
    Schedule(m_deviceDelayMs, [this, readId] { NotifyOnlineValueChanged(readId); });
    return parameter;
}

// Null covers an unknown id and a value Judge refuses, and in both cases nothing has changed.
// Unlike ReadDevice, a write schedules no announcement of the new online value.
const SimParameter* DtmSimulator::WriteDevice(const VARIANT& id, const VARIANT& value)
{
    SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr || Judge(*parameter, value) != 0)
        return nullptr;
    // The value is kept in the parameter's own type, not in the type the caller sent. Judge has
    // just accepted it, so the conversion has a result.
    parameter->deviceValue = *dtmsim::ConvertTo(value, parameter->type);
    parameter->onlineValue = parameter->deviceValue;
    KeepValues();
    return parameter;
}

// Null means either that the id does not convert to a number or that the device has no such
// parameter. The pointer leads into the device model, so use it within the call and do not keep
// it.
SimParameter* DtmSimulator::ParameterOf(const VARIANT& id)
{
    auto parameterId = dtmsim::ToULong(id);
    return parameterId ? m_device.FindParameter(*parameterId) : nullptr;
}

// --- IvqFdtDataSet --------------------------------------------------------------------------

HRESULT DtmSimulator::ReadDeviceParameter(VARIANT id, VARIANT* result)
{
    DtmCallScope scope(*this, "IvqFdtDataSet::ReadDeviceParameter", {Argument(id)});
    // Asked before any work, so an answer put in by a test leaves the parameter's values
    // untouched.
    if (scope.Replaces())
        return scope.Replace(result);
    const SimParameter* parameter = ReadDevice(id);
    // An unknown parameter is S_FALSE here, while GetValue answers E_INVALIDARG for it.
    if (parameter == nullptr)
        return scope.Finish(S_FALSE);
    CopyOut(result, parameter->deviceValue);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT* result)
{
    DtmCallScope scope(*this, "IvqFdtDataSet::WriteDeviceParameter", {Argument(id), Argument(value)});
    if (scope.Replaces())
        return scope.Replace(result);
    const SimParameter* parameter = WriteDevice(id, value);
    // S_FALSE stands for both an unknown id and a value that is not valid.
    if (parameter == nullptr)
        return scope.Finish(S_FALSE);
    // The caller gets back the converted value that was written, whose type may differ from the
    // one it passed in.
    CopyOut(result, parameter->deviceValue);
    return scope.Finish(S_OK);
}

// Each output may be null and is then skipped. For an unknown id no output is written.
HRESULT DtmSimulator::DescribeParameter(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* valueType, VARIANT* minimum,
                                        VARIANT* maximum, VARIANT* defaultValue, VARIANT* status)
{
    DtmCallScope scope(*this, "IvqFdtDataSet::DescribeParameter", {Argument(id)});
    if (scope.Replaces())
        return scope.Replace(status);
    const SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    CopyOut(value, parameter->dataSetValue);
    // A fresh string that the caller must free.
    if (name != nullptr)
        *name = SysAllocString(parameter->name.c_str());
    if (valueType != nullptr)
        *valueType = parameter->type;
    CopyOut(minimum, parameter->minimum);
    CopyOut(maximum, parameter->maximum);
    CopyOut(defaultValue, parameter->defaultValue);
    CopyOut(status, CComVariant(parameter->status));
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetValue(VARIANT id, VARIANT* value)
{
    DtmCallScope scope(*this, "IvqFdtDataSet::GetValue", {Argument(id)});
    return AnswerParameterValue(scope, id, &SimParameter::dataSetValue, value);
}

HRESULT DtmSimulator::SetValue(VARIANT id, VARIANT value)
{
    DtmCallScope scope(*this, "IvqFdtDataSet::SetValue", {Argument(id), Argument(value)});
    if (scope.Replaces())
        return scope.Replace();
    SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    // Only the type is checked, not enum or range. With a maximum of 100, a numeric 150 is taken
    // here, while StoreValue refuses it with S_FALSE.
    auto typed = dtmsim::ConvertTo(value, parameter->type);
    if (!typed)
        return scope.Finish(DISP_E_TYPEMISMATCH);
    // The value is stored before the notification, so a control that reads it back while being
    // notified already gets the new one. What the notification returns does not affect the answer.
    SetDataSetValue(*parameter, *typed);
    KeepValues();
    // Every user interface of the data set hears of the change while the writer still waits.
    if (m_notifyDataSetChanges)
        NotifyDataSetChanged(parameter->id);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::UsesValueCheck(VARIANT id, VARIANT* answer)
{
    DtmCallScope scope(*this, "IvqFdtDataSet::UsesValueCheck", {Argument(id)});
    if (auto early = scope.EarlyAnswer(answer))
        return *early;
    const SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    // The answer is the integer 1 or 0, not a VARIANT_BOOL.
    const CComVariant uses(parameter->usesValueCheck ? 1 : 0);
    return scope.Finish(VariantCopy(answer, &uses));
}

// --- IvqFdtDeviceAccess ---------------------------------------------------------------------

HRESULT DtmSimulator::ReadFromDevice(VARIANT id, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDeviceAccess::ReadFromDevice", {Argument(id)});
    // Set first, so that a path that leaves early without filling ok still reports no success.
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    // Failure shows only in ok: an unknown id still answers S_OK.
    SetOk(ok, ReadDevice(id) != nullptr);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::WriteToDevice(VARIANT id, VARIANT value, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDeviceAccess::WriteToDevice", {Argument(id), Argument(value)});
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    // False covers an unknown id and an invalid value alike; the HRESULT stays S_OK.
    SetOk(ok, WriteDevice(id, value) != nullptr);
    return scope.Finish(S_OK);
}

// --- IvqFdtParamInfo ------------------------------------------------------------------------

HRESULT DtmSimulator::GetInfo(VARIANT id, VARIANT kind, VARIANT* answer)
{
    DtmCallScope scope(*this, "IvqFdtParamInfo::GetInfo", {Argument(id), Argument(kind)});
    if (auto early = scope.EarlyAnswer(answer))
        return *early;
    auto infoKind = dtmsim::ToInteger(kind);
    const SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr || !infoKind)
        return scope.Finish(E_INVALIDARG);
    // Stays empty when a known kind has nothing to tell, such as an enum list without entries. The
    // call then succeeds with an empty variant, whereas an unknown kind is E_INVALIDARG.
    CComVariant value;
    switch (*infoKind) {
    case VQFDT_INFO_HANDLING: value = parameter->handling; break;
    case LUMIVEX_INFO_INVALID_VALUE_NAME: value = parameter->invalidName.c_str(); break;
    case LUMIVEX_INFO_INVALID_VALUE_DETAIL: value = parameter->invalidDetail.c_str(); break;
    case VQFDT_INFO_VALUE_TYPE: value = CComVariant(static_cast<USHORT>(parameter->type)); break;
    case VQFDT_INFO_STORED_VALUE: value = parameter->storedValue; break;
    case VQFDT_INFO_HELP: value = parameter->help.c_str(); break;
    case VQFDT_INFO_ENUM_LIST:
        if (!parameter->enumEntries.empty())
            value = TextArray(parameter->enumEntries);
        break;
    case VQFDT_INFO_ENUM_KIND: value = CComVariant(static_cast<int>(parameter->enumKind)); break;
    // A unit parameter id wins over a unit text, and the caller tells them apart by the variant's
    // type.
    case VQFDT_INFO_UNIT:
        // A parameter without a unit answers nothing.
        if (parameter->unitParameter != 0)
            value = parameter->unitParameter;
        else if (!parameter->unit.empty())
            value = parameter->unit.c_str();
        break;
    case VQFDT_INFO_ONLINE_VALUE: value = parameter->onlineValue; break;
    default: return scope.Finish(E_INVALIDARG);
    }
    return scope.Finish(VariantCopy(answer, &value));
}

HRESULT DtmSimulator::SetInfo(VARIANT id, VARIANT kind, VARIANT value)
{
    DtmCallScope scope(*this, "IvqFdtParamInfo::SetInfo", {Argument(id), Argument(kind), Argument(value)});
    if (scope.Replaces())
        return scope.Replace();
    auto infoKind = dtmsim::ToInteger(kind);
    SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr || !infoKind)
        return scope.Finish(E_INVALIDARG);
    switch (*infoKind) {
    case VQFDT_INFO_ONLINE_VALUE:
    case VQFDT_INFO_STORED_VALUE: {
        // Only the conversion is checked, so an online or stored value outside the parameter's
        // range is accepted.
        auto typed = dtmsim::ConvertTo(value, parameter->type);
        if (!typed)
            return scope.Finish(DISP_E_TYPEMISMATCH);
        (*infoKind == VQFDT_INFO_ONLINE_VALUE ? parameter->onlineValue : parameter->storedValue) = *typed;
        // The online value written here is what a later device write takes.
        if (*infoKind == VQFDT_INFO_ONLINE_VALUE) {
            // A value remembered by ValidateValue would otherwise still stand for this id. The
            // call names no user interface, so it is dropped for all of them.
            for (auto& [invokeId, validated] : m_validatedValues)
                validated.erase(parameter->id);
        }
        // Neither the data-set value nor the device value has changed, so nothing is written to
        // the file and no control is notified.
        return scope.Finish(S_OK);
    }
    case VQFDT_INFO_UNIT:
        // Text is tested first, so a unit text made of digits stays a text and is not taken as a
        // parameter id.
        if (value.vt == VT_BSTR) {
            parameter->unit = dtmsim::ValueText(value);
            // Must be zero, or GetInfo would go on answering the old unit parameter instead of
            // this text.
            parameter->unitParameter = 0;
        } else if (auto unitParameter = dtmsim::ToULong(value)) {
            // The unit text is kept but hidden behind a nonzero id. Writing 0 here makes GetInfo
            // answer the text again.
            parameter->unitParameter = *unitParameter;
        } else {
            return scope.Finish(DISP_E_TYPEMISMATCH);
        }
        return scope.Finish(S_OK);
    case VQFDT_INFO_HELP:
        parameter->help = dtmsim::ValueText(value);
        return scope.Finish(S_OK);
    default:
        return scope.Finish(E_INVALIDARG);
    }
}

// --- IvqFdtValueCheck -----------------------------------------------------------------------

HRESULT DtmSimulator::CheckValue(VARIANT id, VARIANT value, ULONG* status)
{
    DtmCallScope scope(*this, "IvqFdtValueCheck::CheckValue", {Argument(id), Argument(value)});
    if (auto early = scope.EarlyAnswer(status))
        return *early;
    // The HRESULT tells whether the parameter exists, the status whether the value fits, so an
    // invalid value still answers S_OK. Nothing is stored.
    return scope.Finish(JudgeParameter(id, value, status) != nullptr ? S_OK : E_INVALIDARG);
}

HRESULT DtmSimulator::StoreValue(VARIANT id, VARIANT value, VARIANT* result)
{
    DtmCallScope scope(*this, "IvqFdtValueCheck::StoreValue", {Argument(id), Argument(value)});
    if (scope.Replaces())
        return scope.Replace(result);
    SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    // A refused value leaves the parameter, the file and the controls alone.
    if (Judge(*parameter, value) != 0)
        return scope.Finish(S_FALSE);
    SetDataSetValue(*parameter, *dtmsim::ConvertTo(value, parameter->type));
    KeepValues();
    // Copied before the notification, so the caller gets the value it stored even if a control
    // sets another one while being notified.
    CopyOut(result, parameter->dataSetValue);
    if (m_notifyDataSetChanges)
        NotifyDataSetChanged(parameter->id);
    return scope.Finish(S_OK);
}

// --- IvqFdtEddServices ----------------------------------------------------------------------

HRESULT DtmSimulator::GetDisplayFlag(VARIANT_BOOL* flag)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetDisplayFlag", {});
    if (auto early = scope.EarlyAnswer(flag, flag))
        return *early;
    *flag = m_device.displayFlag ? VARIANT_TRUE : VARIANT_FALSE;
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::ValidateValue(BSTR invokeId, VARIANT id, VARIANT value, ULONG* status)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::ValidateValue", {Argument(invokeId), Argument(id), Argument(value)});
    if (auto early = scope.EarlyAnswer(status))
        return *early;
    const SimParameter* parameter = JudgeParameter(id, value, status);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    // Only valid values are remembered, one per user interface and parameter, the latest replacing
    // the one before. An invalid value leaves the earlier entry in place and shows in status, not
    // in the HRESULT.
    if (*status == 0)
        m_validatedValues[dtmsim::ValueText(Argument(invokeId))][parameter->id] = *dtmsim::ConvertTo(value, parameter->type);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::ExecuteActions(BSTR invokeId, VARIANT itemId, VARIANT actionCode)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::ExecuteActions",
                       {Argument(invokeId), Argument(itemId), Argument(actionCode)});
    if (scope.Replaces())
        return scope.Replace();
    auto item = dtmsim::ToULong(itemId);
    auto code = dtmsim::ToULong(actionCode);
    // Both ends of the action range are accepted; an id or code that is not a number is refused
    // the same way.
    if (!item || !code || *code < LUMIVEX_ACTION_PRE_EDIT || *code > LUMIVEX_ACTION_EXIT)
        return scope.Finish(E_INVALIDARG);
    const SimRun* run = m_device.FindRun(*item, *code);
    // An item without a run for this action has nothing to do, which counts as success.
    if (run == nullptr)
        return scope.Finish(S_OK);
    // Tested before the sets are applied, so a failing run changes no values.
    if (run->fails)
        return scope.Finish(E_FAIL);
    ApplySets(*run);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetParamStatus(VARIANT id, BSTR invokeId, ULONG* status)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetParamStatus", {Argument(id), Argument(invokeId)});
    if (auto early = scope.EarlyAnswer(status))
        return *early;
    // Gives the status kept with the parameter; the current value is not judged.
    const SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    *status = parameter->status;
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetValue(VARIANT id, BSTR invokeId, VARIANT* value)
{
    // Answers the same data-set value as the overload without an invoke id, but under its own
    // method name, so a test can inject answers for the two separately. The invoke id does not
    // affect the value.
    DtmCallScope scope(*this, "IvqFdtEddServices::GetValue", {Argument(id), Argument(invokeId)});
    return AnswerParameterValue(scope, id, &SimParameter::dataSetValue, value);
}

HRESULT DtmSimulator::GetOnlineValue(VARIANT id, VARIANT* value)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetOnlineValue", {Argument(id)});
    return AnswerParameterValue(scope, id, &SimParameter::onlineValue, value);
}

HRESULT DtmSimulator::GetValueObject(BSTR xml, ULONG* id)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetValueObject", {Argument(xml)});
    if (auto early = scope.EarlyAnswer(id))
        return *early;
    // The value object of the first VARIABLE in the text: its own, or the item itself.
    const std::string text = WideToUtf8(xml);
    // The flags keep libxml2 off the network and its error reports silent; broken XML shows only
    // as a null document.
    xmlDoc* document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "item.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr)
        return scope.Finish(E_INVALIDARG);
    std::optional<ULONG> item;
    // An explicit stack walks the tree depth first and in document order, ending at the first
    // VARIABLE whose ID converts to a number.
    std::vector<xmlNode*> pending{xmlDocGetRootElement(document)};
    while (!pending.empty() && !item) {
        xmlNode* node = pending.back();
        pending.pop_back();
        if (node == nullptr || node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(node->name, BAD_CAST "VARIABLE") == 0) {
            // A VARIABLE without a usable ID does not end the search, but its children are not
            // looked at. xmlGetProp returns a copy, which has to be freed here.
            if (xmlChar* itemId = xmlGetProp(node, BAD_CAST "ID")) {
                item = dtmsim::ToULong(CComVariant(Utf8ToWide(reinterpret_cast<const char*>(itemId)).c_str()));
                xmlFree(itemId);
            }
            continue;
        }
        std::vector<xmlNode*> children;
        for (xmlNode* child = node->children; child; child = child->next)
            children.push_back(child);
        // Pushed in reverse so that the first child is popped first: for children A and B the
        // stack gets B, then A.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    // Freed before the result is tested, so both ways out release the tree; the item is a plain
    // number and outlives it.
    xmlFreeDoc(document);
    if (!item)
        return scope.Finish(E_INVALIDARG);
    // The parameter is looked up at the item id plus 1000, so item 5 leads to parameter 1005. If
    // that one is missing or its value object is 0, the answer is 5 itself.
    const SimParameter* parameter = m_device.FindParameter(*item + 1000);
    *id = parameter != nullptr && parameter->valueObject != 0 ? parameter->valueObject : *item;
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::SetLocalValue(BSTR invokeId, VARIANT id, VARIANT value)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::SetLocalValue", {Argument(invokeId), Argument(id), Argument(value)});
    if (scope.Replaces())
        return scope.Replace();
    auto parameterId = dtmsim::ToULong(id);
    if (!parameterId || *parameterId < kLocalVariableBase)
        return scope.Finish(E_INVALIDARG);
    SimParameter* parameter = m_device.FindParameter(*parameterId);
    // A value by reference points into the caller's memory, which is gone after the call.
    if ((value.vt & VT_BYREF) != 0)
        return scope.Finish(DISP_E_TYPEMISMATCH);
    if (parameter == nullptr) {
        // A local variable the device file did not list is kept as it comes.
        SimParameter local;
        local.id = *parameterId;
        // The first value fixes the type of a new local variable; later values are converted to it
        // or refused.
        local.type = value.vt;
        m_device.parameters.push_back(std::move(local));
        // Taken after the insertion, since adding an element can move the others.
        parameter = &m_device.parameters.back();
    }
    auto typed = dtmsim::ConvertTo(value, parameter->type);
    if (!typed)
        return scope.Finish(DISP_E_TYPEMISMATCH);
    // Sets the data-set and online values but not the stored value, and notifies no control.
    parameter->dataSetValue = *typed;
    parameter->onlineValue = *typed;
    KeepValues();
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetChangedValues(BSTR invokeId, VARIANT* list)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetChangedValues", {Argument(invokeId)});
    if (auto early = scope.EarlyAnswer(list))
        return *early;
    // Whatever the caller's variant held is released first. With no changed ids it stays empty and
    // the call succeeds.
    VariantClear(list);
    if (m_changed.empty())
        return scope.Finish(S_OK);
    // The array is flat, with two elements per id: ids 12 and 40 give 12, value, 40, value. The
    // set keeps the ids ascending and free of duplicates.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_changed.size() * 2));
    if (array == nullptr)
        return scope.Finish(E_OUTOFMEMORY);
    LONG index = 0;
    for (ULONG parameterId : m_changed) {
        const SimParameter* parameter = m_device.FindParameter(parameterId);
        CComVariant idValue(parameterId);
        SafeArrayPutElement(array, &index, &idValue);
        ++index;
        // An id whose parameter no longer exists still gets an empty value, so that ids and values
        // stay in step.
        CComVariant value = parameter ? parameter->dataSetValue : CComVariant();
        SafeArrayPutElement(array, &index, &value);
        ++index;
    }
    // The array now belongs to the caller, who frees it by clearing the variant. The list of
    // changed ids is not emptied by reading it.
    list->vt = VT_ARRAY | VT_VARIANT;
    list->parray = array;
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::SetDialogState(BSTR invokeId, VARIANT state)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::SetDialogState", {Argument(invokeId), Argument(state)});
    if (scope.Replaces())
        return scope.Replace();
    auto value = dtmsim::ToInteger(state);
    if (!value)
        return scope.Finish(E_INVALIDARG);
    // One state serves the whole simulator; a call for another invoke id overwrites it.
    m_dialogState = static_cast<LONG>(*value);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetValueRange(BSTR invokeId, VARIANT id, VARIANT* value, VARIANT* minimum, VARIANT* maximum,
                                    VARIANT* defaultValue)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetValueRange", {Argument(invokeId), Argument(id)});
    if (scope.Replaces())
        return scope.Replace(value);
    const SimParameter* parameter = ParameterOf(id);
    if (parameter == nullptr)
        return scope.Finish(E_INVALIDARG);
    // As in DescribeParameter, null outputs are skipped and an unknown id writes none of them.
    CopyOut(value, parameter->dataSetValue);
    CopyOut(minimum, parameter->minimum);
    CopyOut(maximum, parameter->maximum);
    CopyOut(defaultValue, parameter->defaultValue);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetImagePath(BSTR invokeId, BSTR name, BSTR* path)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetImagePath", {Argument(invokeId), Argument(name)});
    // Cleared before anything can return, so a refused call leaves no stale path behind.
    ClearText(path);
    if (auto early = scope.EarlyAnswer(path))
        return *early;
    auto found = m_device.images.find(dtmsim::ValueText(Argument(name)));
    if (found == m_device.images.end())
        return scope.Finish(E_INVALIDARG);
    *path = SysAllocString(found->second.c_str());
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::GetItemInfo(VARIANT itemId, VARIANT* answer)
{
    DtmCallScope scope(*this, "IvqFdtEddServices::GetItemInfo", {Argument(itemId)});
    if (auto early = scope.EarlyAnswer(answer))
        return *early;
    auto item = dtmsim::ToULong(itemId);
    if (!item)
        return scope.Finish(E_INVALIDARG);
    auto found = m_device.itemInfo.find(*item);
    // An item without information is a success with an empty answer; only an id that is not a
    // number is refused.
    if (found == m_device.itemInfo.end())
        return scope.Finish(VariantClear(answer));
    return scope.Finish(VariantCopy(answer, &found->second));
}
