/*
 * Maps handle numbers to shared window objects behind one mutex. Add issues the number and stores
 * it in the object, Find hands out a reference that outlives a later Remove, and the thread
 * listing restores creation order from the numbers. The lock covers the table, not the fields of
 * the windows in it.
 */
#include "WindowTable.h"

#include <algorithm>

namespace {
// Window handles step by this, so they look like the platform's and never hit small numbers.
constexpr ULONG_PTR HANDLE_STEP = 2;
}  // namespace

WindowTable& WindowTable::Instance()
{
    static WindowTable table;
    return table;
}

HWND WindowTable::Add(std::shared_ptr<WindowObject> window)
{
    std::lock_guard lock(m_mutex);
    // Numbers only grow: the first window gets 0x10010, the second 0x10012.
    const ULONG_PTR number = m_nextNumber;
    m_nextNumber += HANDLE_STEP;
    window->handle = HandleFromNumber<HWND>(number);
    m_windows.emplace(number, std::move(window));
    return HandleFromNumber<HWND>(number);
}

void WindowTable::Remove(HWND handle)
{
    // Takes over the table's reference so that a last release runs after the lock is gone. A
    // destructor that came back to the table under this non-recursive mutex would deadlock.
    std::shared_ptr<WindowObject> removed;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_windows.find(NumberFromHandle(handle));
        if (found == m_windows.end())
            return;
        removed = std::move(found->second);
        m_windows.erase(found);
    }
    // The object (and its data) may go here, outside the lock.
}

std::shared_ptr<WindowObject> WindowTable::Find(HWND handle) const
{
    if (handle == nullptr)
        return nullptr;
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(NumberFromHandle(handle));
    return found == m_windows.end() ? nullptr : found->second;
}

std::vector<HWND> WindowTable::TopLevelWindowsOfThisThread() const
{
    std::vector<std::pair<ULONG_PTR, HWND>> found;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [number, window] : m_windows) {
            // Ownership does not matter here: an owned window without a parent counts as
            // top-level.
            if (window->thread == std::this_thread::get_id() && window->parent == nullptr)
                found.emplace_back(number, window->handle);
        }
    }
    // The hash map has no useful order, but ascending numbers are creation order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HWND> handles;
    for (const auto& entry : found)
        handles.push_back(entry.second);
    return handles;
}
