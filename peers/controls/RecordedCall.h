#pragma once
// One call that a stand-in was told, with its in-arguments in order.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"

// Interface arguments are recorded by address (VT_UI8, see InterfaceArgument), so that a record never
// keeps an object alive.
struct RecordedCall {
    std::wstring method;
    std::vector<CComVariant> arguments;
};

inline CComVariant InterfaceArgument(const void* pointer)
{
    return CComVariant(static_cast<ULONGLONG>(reinterpret_cast<std::uintptr_t>(pointer)));
}

inline CComVariant TextArgument(BSTR text) { return CComVariant(text ? text : L""); }
