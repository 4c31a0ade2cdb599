#pragma once
// The table of live windows. Handles are numbers that are never reused, so a handle of a destroyed
// window simply finds nothing.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "WindowObject.h"

class WindowTable {
public:
    static WindowTable& Instance();

    HWND Add(std::shared_ptr<WindowObject> window);
    void Remove(HWND handle);
    std::shared_ptr<WindowObject> Find(HWND handle) const;
    // Top-level windows of the calling thread, in creation order.
    std::vector<HWND> TopLevelWindowsOfThisThread() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<ULONG_PTR, std::shared_ptr<WindowObject>> m_windows;
    ULONG_PTR m_nextNumber = 0x10010;
};

// Shorthand for the table lookup.
inline std::shared_ptr<WindowObject> FindWindowObject(HWND handle) { return WindowTable::Instance().Find(handle); }
