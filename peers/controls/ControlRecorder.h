#pragma once
// What a stand-in control was told, in order, and how a test wants it to answer.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "RecordedCall.h"

class ControlRecorder {
public:
    void Record(std::wstring_view method, std::vector<CComVariant> arguments);

    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    std::vector<std::wstring> MethodNames() const;
    size_t CallCount(std::wstring_view method) const;
    // The last call of that method; null when it never came.
    const RecordedCall* LastCall(std::wstring_view method) const;
    void ClearCalls() { m_calls.clear(); }

    // From now on the method answers this HRESULT (a failure, or a success code such as S_FALSE) and does
    // nothing.
    void FailCall(std::wstring_view method, HRESULT hr);
    // The same only for the calls of the method whose first argument equals first (one property of
    // several, say); the others answer as before.
    void FailCall(std::wstring_view method, const CComVariant& first, HRESULT hr);
    // From now on the method answers S_OK with ok (or done) FALSE and does nothing.
    void AnswerFalse(std::wstring_view method);
    // Back to the normal answer.
    void AnswerNormally(std::wstring_view method);

    HRESULT ForcedResult(std::wstring_view method) const;
    bool AnswersFalse(std::wstring_view method) const;

    // Records a call and decides its answer. carryOut is true when the call is to be done; otherwise the
    // returned HRESULT is the forced one.
    HRESULT Answer(std::wstring_view method, std::vector<CComVariant> arguments, bool* carryOut);
    // The same for a call with an ok (or done) out-argument: NULL gives E_POINTER; ok is TRUE when the
    // call is to be done, FALSE when a test asked for a false answer (with S_OK) or a failure.
    HRESULT AnswerWithOk(std::wstring_view method, std::vector<CComVariant> arguments, VARIANT_BOOL* ok,
                         bool* carryOut);

private:
    std::vector<RecordedCall> m_calls;
    // The failure forced for the call, if any.
    const HRESULT* ForcedFailure(std::wstring_view method, const std::vector<CComVariant>& arguments) const;

    struct ArgumentFailure {
        std::wstring method;
        CComVariant first;
        HRESULT hr;
    };

    std::map<std::wstring, HRESULT, std::less<>> m_failures;
    std::vector<ArgumentFailure> m_argumentFailures;
    std::map<std::wstring, bool, std::less<>> m_falseAnswers;
};
