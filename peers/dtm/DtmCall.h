#pragma once
// One call the simulator received, and an answer a test puts in place of the simulator's own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"

struct DtmCall {
    std::string method;  // "Interface::Method", e.g. "IvqFdtDataSet::GetValue"
    // The in-arguments in order, as VARIANTs of their own types: BSTR as VT_BSTR, an interface as
    // VT_UNKNOWN, LONG as VT_I4, ULONG as VT_UI4; VARIANT arguments as they came.
    std::vector<CComVariant> arguments;
    HRESULT result = S_OK;

    VARTYPE ArgumentType(size_t index) const { return index < arguments.size() ? arguments[index].vt : VARTYPE{VT_EMPTY}; }
    std::wstring ArgumentText(size_t index) const;
    std::wstring Describe() const;  // "IvqFdtDataSet::GetValue(VT_UI4 1028) -> 0x00000000"
};

// An answer injected for calls of one method.
//  - result failed: the call does nothing and answers result.
//  - answer and/or ok given: they become the call's main out value and its final ok/found/accepted
//    flag, and the call answers result without doing its own work.
//  - neither: the call does its own work and then answers result instead of its own.
//  - withhold: the call does its own work, but what it would send later (a device transfer's values, a
//    method's end) never comes.
//  - wrongType: the call does its own work, then a VARIANT out value it filled has a type the call never
//    answers (a text where a number or a list was due, a number where a text was).
struct InjectedAnswer {
    HRESULT result = S_OK;
    std::optional<CComVariant> answer;
    std::optional<bool> ok;
    bool withhold = false;
    bool wrongType = false;
    int times = -1;  // how many calls it serves; -1 for every call
    std::function<bool(const DtmCall&)> when;  // only calls that this accepts; empty: all
};
