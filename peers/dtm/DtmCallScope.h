#pragma once
// Internal: records one call of the simulator and applies an injected answer to it.
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>

#include "DtmSimulator.h"
#include "SimVariant.h"

class DtmCallScope {
public:
    DtmCallScope(DtmSimulator& simulator, const char* method, std::initializer_list<CComVariant> arguments);
    ~DtmCallScope();
    DtmCallScope(const DtmCallScope&) = delete;
    DtmCallScope& operator=(const DtmCallScope&) = delete;

    // True when an injected answer stands in for the call's own work.
    bool Replaces() const { return m_injected && (FAILED(m_injected->result) || m_injected->answer || m_injected->ok); }
    // The injected answer: the main out value (any of the out types) and the final flag.
    template <class Out>
    HRESULT Replace(Out* answer, VARIANT_BOOL* ok = nullptr)
    {
        if (SUCCEEDED(m_injected->result)) {
            if (m_injected->answer && answer)
                Put(*m_injected->answer, answer);
            if (m_injected->ok && ok)
                *ok = *m_injected->ok ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return Finish(m_injected->result);
    }
    HRESULT Replace() { return Finish(m_injected->result); }
    // The opening the calls with out-arguments share: a missing out pointer fails the call, and an injected
    // answer stands in for the call's own work. Empty when the call goes on to do its own work.
    template <class Out>
    std::optional<HRESULT> EarlyAnswer(Out* answer)
    {
        if (answer == nullptr)
            return Finish(E_POINTER);
        KeepOut(answer);
        return ReplacedAnswer(answer, nullptr);
    }
    // The same for a call whose final flag is an out-argument of its own (or the main out value itself).
    template <class Out>
    std::optional<HRESULT> EarlyAnswer(Out* answer, VARIANT_BOOL* ok)
    {
        if (answer == nullptr || ok == nullptr)
            return Finish(E_POINTER);
        KeepOut(answer);
        return ReplacedAnswer(answer, ok);
    }
    // The call's own answer, or the injected success code in its place.
    HRESULT Finish(HRESULT own);

private:
    // The VARIANT out value that a wrong-type injection changes once the call has filled it.
    template <class Out>
    void KeepOut(Out* answer)
    {
        if constexpr (std::is_same_v<Out, VARIANT>)
            m_out = answer;
    }
    template <class Out>
    std::optional<HRESULT> ReplacedAnswer(Out* answer, VARIANT_BOOL* ok)
    {
        if (Replaces())
            return Replace(answer, ok);
        return std::nullopt;
    }

    static void Put(const CComVariant& value, VARIANT* out) { VariantCopy(out, &value); }
    static void Put(const CComVariant& value, ULONG* out) { *out = dtmsim::ToULong(value).value_or(0); }
    static void Put(const CComVariant& value, LONG* out) { *out = static_cast<LONG>(dtmsim::ToInteger(value).value_or(0)); }
    static void Put(const CComVariant& value, VARIANT_BOOL* out)
    {
        *out = dtmsim::ToInteger(value).value_or(0) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    }
    static void Put(const CComVariant& value, BSTR* out) { *out = SysAllocString(dtmsim::ValueText(value).c_str()); }

    static constexpr size_t kNotRecorded = static_cast<size_t>(-1);

    DtmSimulator& m_simulator;
    size_t m_index;  // the call's entry in the log, kNotRecorded when it is not kept
    std::optional<InjectedAnswer> m_injected;
    VARIANT* m_out = nullptr;
    bool m_withholding = false;
};

// Null-safe starting values of out-arguments, set before anything can answer the call.
inline void SetOk(VARIANT_BOOL* ok, bool value)
{
    if (ok != nullptr)
        *ok = value ? VARIANT_TRUE : VARIANT_FALSE;
}
inline void ClearText(BSTR* text)
{
    if (text != nullptr)
        *text = nullptr;
}

// An in-argument of a non-VARIANT type, for the call log.
inline CComVariant Argument(BSTR text)
{
    CComVariant value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(text, SysStringLen(text));
    return value;
}
// An interface is logged as VT_UNKNOWN without holding it (the log must not keep a control alive):
// a stand-in object for a given interface, null for none.
CComVariant Argument(IUnknown* object);
inline CComVariant Argument(LONG number) { return CComVariant(static_cast<int>(number)); }
inline CComVariant Argument(const VARIANT& value) { return CComVariant(value); }
