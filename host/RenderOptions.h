#pragma once
// What `lumivex render` was asked to do.
#include <optional>
#include <string>

#include "platform/com/ComTypes.h"

struct RenderOptions {
    std::string deviceFolder;
    std::optional<LONG> functionId;  // none: the device's first function
    std::optional<LCID> language;    // sent to the control after Init; none: the DTM's default (0x409)
    std::string outFolder = "lumivex-out";
    std::string moduleFile;          // the control's module
    DWORD pageTimeoutMs = 10000;     // a page that is not finished by then is an error
    bool verbose = false;            // also say where in the code a failure began
};
