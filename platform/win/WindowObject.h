#pragma once
// The object behind a window handle. Only the owner thread touches it; the window table hands out
// shared references so that a window destroyed inside one of its own handlers stays alive until the
// handler returns.
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WindowClassInfo.h"
#include "WindowData.h"
#include "WinTypes.h"

class Apartment;

class WindowObject {
public:
    HWND handle = nullptr;
    std::shared_ptr<const WindowClassInfo> windowClass;
    WNDPROC procedure = nullptr;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // owned top-level windows
    std::vector<HWND> children;  // creation order, which is the tab order
    std::vector<HWND> owned;     // top-level windows this one owns, in creation order
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    RECT rect{};  // in the parent's client coordinates (screen coordinates for top-level windows)
    HINSTANCE instance = nullptr;
    HFONT font = nullptr;
    std::weak_ptr<Apartment> apartment;
    std::thread::id thread;
    LONG_PTR userData = 0;
    std::map<int, LONG_PTR> extraLongs;  // the extra window bytes by offset (a dialog's DWLP_ slots)
    std::map<std::wstring, void*> properties;
    std::unique_ptr<WindowData> data;
    bool destroying = false;
    bool redraw = true;
    bool needsPaint = false;
    int invalidations = 0;
    int paints = 0;
    // What the parent answered to the colour message of the last paint.
    bool painted = false;
    COLORREF paintedTextColor = 0;
    COLORREF paintedBackColor = 0;
    HBRUSH paintedBrush = nullptr;
};
