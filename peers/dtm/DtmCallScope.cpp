#include "DtmCallScope.h"

namespace {

// Stands in the call log for an interface that was passed; it ignores its references.
struct LoggedInterface : IUnknown {
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

LoggedInterface g_loggedInterface;

}  // namespace

CComVariant Argument(IUnknown* object)
{
    CComVariant value;
    value.vt = VT_UNKNOWN;
    value.punkVal = object ? static_cast<IUnknown*>(&g_loggedInterface) : nullptr;
    return value;
}

DtmCallScope::DtmCallScope(DtmSimulator& simulator, const char* method, std::initializer_list<CComVariant> arguments)
    : m_simulator(simulator), m_index(simulator.m_calls.size())
{
    ++simulator.m_callsCounted;
    if (simulator.m_countedInjection && simulator.m_countedInjection->first == simulator.m_callsCounted) {
        m_injected = simulator.m_countedInjection->second;
        simulator.m_countedInjection.reset();
    }
    const std::string_view name(method);
    auto range = simulator.m_injections.equal_range(name);
    const bool recorded = simulator.m_recordedMethods.empty() || simulator.m_recordedMethods.count(name) != 0;
    if (!recorded && range.first == range.second) {
        // Neither kept nor looked at by an injection: nothing of the call needs to be copied.
        m_index = kNotRecorded;
        if (m_injected && m_injected->withhold && !simulator.m_withholding) {
            simulator.m_withholding = true;
            m_withholding = true;
        }
        return;
    }
    DtmCall call;
    call.method = method;
    call.arguments.assign(arguments.begin(), arguments.end());
    for (auto it = range.first; it != range.second && !m_injected; ++it) {
        InjectedAnswer& injected = it->second;
        if (injected.times == 0 || (injected.when && !injected.when(call)))
            continue;
        m_injected = injected;
        if (injected.times > 0)
            --injected.times;
        break;
    }
    if (m_injected && m_injected->withhold && !simulator.m_withholding) {
        simulator.m_withholding = true;
        m_withholding = true;
    }
    if (recorded)
        simulator.m_calls.push_back(std::move(call));
    else
        m_index = kNotRecorded;
}

DtmCallScope::~DtmCallScope()
{
    if (m_withholding)
        m_simulator.m_withholding = false;
}

namespace {

// A type the call never answers for the value it gave.
CComVariant WrongTypeFor(const VARIANT& given)
{
    if (given.vt == VT_BSTR)
        return CComVariant(0.5);
    return CComVariant(L"not of the answer's type");
}

}  // namespace

HRESULT DtmCallScope::Finish(HRESULT own)
{
    const HRESULT result = m_injected ? m_injected->result : own;
    if (m_injected && m_injected->wrongType && m_out != nullptr && SUCCEEDED(result)) {
        CComVariant wrong = WrongTypeFor(*m_out);
        VariantClear(m_out);
        wrong.Detach(m_out);
    }
    if (m_index != kNotRecorded)
        m_simulator.m_calls[m_index].result = result;
    return result;
}

std::wstring DtmCall::ArgumentText(size_t index) const
{
    return index < arguments.size() ? dtmsim::ValueText(arguments[index]) : L"";
}

std::wstring DtmCall::Describe() const
{
    std::wstring text = Utf8ToWide(method) + L"(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0)
            text += L", ";
        text += dtmsim::Describe(arguments[i]);
    }
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08X", static_cast<unsigned>(result));
    return text + L") -> " + code;
}
