#pragma once
// Registered window classes by name (without regard to case) and atom. The layer's own controls are
// registered on first use.
#include <memory>
#include <mutex>
#include <vector>

#include "WindowClassInfo.h"

class WindowClassRegistry {
public:
    static WindowClassRegistry& Instance();

    // 0 when the name is taken or missing.
    ATOM Register(WindowClassInfo info);
    bool Unregister(LPCWSTR nameOrAtom);
    // A class name or an atom made into a resource name.
    std::shared_ptr<const WindowClassInfo> Find(LPCWSTR nameOrAtom);

private:
    std::shared_ptr<const WindowClassInfo> FindLocked(LPCWSTR nameOrAtom) const;

    std::mutex m_mutex;
    std::vector<std::shared_ptr<const WindowClassInfo>> m_classes;
    ATOM m_nextAtom = 0xC000;
};

// The layer's own classes (dialog, controls, common controls); registered once, at the first use.
void RegisterSystemWindowClasses(WindowClassRegistry& registry);
// Registers one of the layer's own classes.
void RegisterSystemClass(WindowClassRegistry& registry, LPCWSTR name, WNDPROC procedure, UINT style = 0);
// Case-insensitive comparison of class names, as the platform compares them.
bool ClassNameEquals(const std::wstring& a, const std::wstring& b);
