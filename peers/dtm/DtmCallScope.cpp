/*
 * Logs a simulator call on construction and settles its result in Finish. The constructor copies
 * at most one matching injection and appends the call. The calling method then asks Replaces or
 * EarlyAnswer, and must leave through Finish or Replace, or the log keeps S_OK.
 */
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
    DtmCall call;
    call.method = method;
    call.arguments.assign(arguments.begin(), arguments.end());
    auto range = simulator.m_injections.equal_range(method);
    for (auto it = range.first; it != range.second; ++it) {
        InjectedAnswer& injected = it->second;
        // With times at 2, two accepted calls are served; the entry then stays at 0 and is passed
        // over. A negative count is never lowered. The first match in range order wins.
        if (injected.times == 0 || (injected.when && !injected.when(call)))
            continue;
        m_injected = injected;
        if (injected.times > 0)
            --injected.times;
        break;
    }
    simulator.m_calls.push_back(std::move(call));
}

HRESULT DtmCallScope::Finish(HRESULT own)
{
    const HRESULT result = m_injected ? m_injected->result : own;
    // Reached by index, which stays right when nested calls have appended to the log meanwhile.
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
