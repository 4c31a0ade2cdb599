#pragma once
// The function-call document that the frame gives to IDtmActiveXControl::Init.
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

// operationPhase empty: the document names no operation phase.
std::wstring WriteFunctionCallDocument(LONG functionId, std::wstring_view operationPhase);
