#pragma once
// The state a window class keeps per window (a control's items, a dialog's default button, ...).
// The window owns it; it goes with the window object.
#include <string>

class WindowData {
public:
    virtual ~WindowData() = default;
    // Lines the window-tree dump adds below the window (items of a list, a tree's items), each already
    // indented by indent.
    virtual void DumpContent(std::wstring& out, const std::wstring& indent) const
    {
        (void)out;
        (void)indent;
    }
    // Words the dump adds to the window's own line ("checked", "selection=2").
    virtual std::wstring DumpAttributes() const { return {}; }
};
