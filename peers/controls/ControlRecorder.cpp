#include "ControlRecorder.h"

void ControlRecorder::Record(std::wstring_view method, std::vector<CComVariant> arguments)
{
    m_calls.push_back(RecordedCall{std::wstring(method), std::move(arguments)});
}

std::vector<std::wstring> ControlRecorder::MethodNames() const
{
    std::vector<std::wstring> names;
    names.reserve(m_calls.size());
    for (const RecordedCall& call : m_calls)
        names.push_back(call.method);
    return names;
}

size_t ControlRecorder::CallCount(std::wstring_view method) const
{
    size_t count = 0;
    for (const RecordedCall& call : m_calls)
        count += call.method == method ? 1 : 0;
    return count;
}

// Searches from the end. The pointer leads into the list and is good only until the next call is
// recorded or the list is cleared.
const RecordedCall* ControlRecorder::LastCall(std::wstring_view method) const
{
    for (auto call = m_calls.rbegin(); call != m_calls.rend(); ++call) {
        if (call->method == method)
            return &*call;
    }
    return nullptr;
}

void ControlRecorder::FailCall(std::wstring_view method, HRESULT hr)
{
    m_failures.insert_or_assign(std::wstring(method), hr);
}

void ControlRecorder::FailCall(std::wstring_view method, const CComVariant& first, HRESULT hr)
{
    m_argumentFailures.push_back(ArgumentFailure{std::wstring(method), first, hr});
}

const HRESULT* ControlRecorder::ForcedFailure(std::wstring_view method, const std::vector<CComVariant>& arguments) const
{
    for (const ArgumentFailure& failure : m_argumentFailures) {
        if (failure.method == method && !arguments.empty() && arguments.front() == failure.first)
            return &failure.hr;
    }
    auto forced = m_failures.find(method);
    return forced == m_failures.end() ? nullptr : &forced->second;
}

void ControlRecorder::AnswerFalse(std::wstring_view method)
{
    m_falseAnswers.insert_or_assign(std::wstring(method), true);
}

void ControlRecorder::AnswerNormally(std::wstring_view method)
{
    if (auto failure = m_failures.find(method); failure != m_failures.end())
        m_failures.erase(failure);
    if (auto answer = m_falseAnswers.find(method); answer != m_falseAnswers.end())
        m_falseAnswers.erase(answer);
    std::erase_if(m_argumentFailures, [method](const ArgumentFailure& failure) { return failure.method == method; });
}

// S_OK also stands for a method with no forced result.
HRESULT ControlRecorder::ForcedResult(std::wstring_view method) const
{
    auto failure = m_failures.find(method);
    return failure == m_failures.end() ? S_OK : failure->second;
}

bool ControlRecorder::AnswersFalse(std::wstring_view method) const
{
    return m_falseAnswers.find(method) != m_falseAnswers.end();
}

HRESULT ControlRecorder::Answer(std::wstring_view method, std::vector<CComVariant> arguments, bool* carryOut)
{
    *carryOut = false;
    Record(method, arguments);
    if (const HRESULT* forced = ForcedFailure(method, arguments))
        return *forced;
    *carryOut = true;
    return S_OK;
}

HRESULT ControlRecorder::AnswerWithOk(std::wstring_view method, std::vector<CComVariant> arguments, VARIANT_BOOL* ok,
                                      bool* carryOut)
{
    *carryOut = false;
    Record(method, arguments);
    RETURN_HR_IF(E_POINTER, ok == nullptr);
    *ok = VARIANT_FALSE;
    if (const HRESULT* forced = ForcedFailure(method, arguments))
        return *forced;
    if (AnswersFalse(method))
        return S_OK;
    *ok = VARIANT_TRUE;
    *carryOut = true;
    return S_OK;
}
