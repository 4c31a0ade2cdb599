#pragma once
// One registered window class.
#include <string>

#include "WinTypes.h"

struct WindowClassInfo {
    std::wstring name;  // as registered; looked up without regard to case
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool system = false;  // one of the layer's own controls
};
