#pragma once
// The folder of the frame's FDT schemas, which the frame hands to the user interface.
#include <string>

std::wstring FrameSchemaFolder();
