/*
 * Keeps what a host tells a parameter display control, so that it can be read back later. The
 * interface methods first obtain an answer and a carryOut flag, and touch the kept state only when
 * that flag is set. Values, statuses and properties for a parameter gather in one entry keyed by
 * its id, whichever call comes first. m_order separately lists the ids that AddParameter brought.
 */
#include "ParamGroupDisplayControl.h"

HRESULT ParamGroupDisplayControl::Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok)
{
    bool carryOut = false;
    return AnswerInit(dataSet, ok, &carryOut);
}

HRESULT ParamGroupDisplayControl::AddParameter(ULONG parameterId, BSTR label, BSTR format, VARIANT_BOOL* ok)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.AnswerWithOk(
        L"AddParameter", {CComVariant(parameterId), TextArgument(label), TextArgument(format)}, ok, &carryOut);
    if (!carryOut)
        return hr;
    ShownParameter& entry = Entry(parameterId);
    // Tests the flag, not the entry's existence: SetValue may have created the entry earlier, and
    // its id must still join m_order. A repeated add keeps its first place and only replaces the
    // texts.
    if (!entry.added)
        m_order.push_back(parameterId);
    entry.added = true;
    entry.label = label ? label : L"";
    entry.format = format ? format : L"";
    return hr;
}

HRESULT ParamGroupDisplayControl::SetValue(ULONG parameterId, VARIANT value)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"SetValue", {CComVariant(parameterId), CComVariant(value)}, &carryOut);
    // Entry creates an unknown id, so a value may arrive before AddParameter; until then the id is
    // absent from m_order.
    if (carryOut)
        Entry(parameterId).value = value;
    return hr;
}

HRESULT ParamGroupDisplayControl::SetStatus(ULONG parameterId, ULONG status)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"SetStatus", {CComVariant(parameterId), CComVariant(status)}, &carryOut);
    if (carryOut)
        Entry(parameterId).status = status;
    return hr;
}

HRESULT ParamGroupDisplayControl::GetValue(ULONG parameterId, VARIANT* value)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"GetValue", {CComVariant(parameterId)}, &carryOut);
    if (!carryOut)
        return hr;
    RETURN_HR_IF(E_POINTER, value == nullptr);
    auto entry = m_parameters.find(parameterId);
    // Looks up with find rather than Entry, so that asking for an unknown id fails without
    // creating it.
    RETURN_HR_IF(E_INVALIDARG, entry == m_parameters.end());
    return VariantCopy(value, &entry->second.value);
}

HRESULT ParamGroupDisplayControl::SetProperty(LONG code, VARIANT value, VARIANT_BOOL* ok)
{
    bool carryOut = false;
    const HRESULT hr =
        m_recorder.AnswerWithOk(L"SetProperty", {CComVariant(static_cast<int>(code)), CComVariant(value)}, ok, &carryOut);
    if (carryOut)
        m_properties.insert_or_assign(code, CComVariant(value));
    return hr;
}

HRESULT ParamGroupDisplayControl::SetParamProperty(VARIANT parameterId, BSTR key, VARIANT value)
{
    bool carryOut = false;
    ULONG id = 0;
    const HRESULT hr = AnswerParamProperty(parameterId, key, value, &id, &carryOut);
    if (carryOut)
        Entry(id).properties.insert_or_assign(key ? key : L"", CComVariant(value));
    return hr;
}

const ParamGroupDisplayControl::ShownParameter* ParamGroupDisplayControl::Parameter(ULONG parameterId) const
{
    auto entry = m_parameters.find(parameterId);
    // The pointer outlives later additions, since std::map does not move its elements and nothing
    // here erases one.
    return entry == m_parameters.end() ? nullptr : &entry->second;
}

const CComVariant* ParamGroupDisplayControl::Property(LONG code) const
{
    auto property = m_properties.find(code);
    return property == m_properties.end() ? nullptr : &property->second;
}

// Bypasses the recorder, so the entry changes without a recorded call.
void ParamGroupDisplayControl::EnterValue(ULONG parameterId, const VARIANT& value)
{
    Entry(parameterId).value = value;
}

ParamGroupDisplayControl::ShownParameter& ParamGroupDisplayControl::Entry(ULONG parameterId)
{
    ShownParameter& entry = m_parameters[parameterId];
    entry.id = parameterId;
    return entry;
}
