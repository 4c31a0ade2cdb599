/*
 * Keeps the table of window classes and answers lookups by name or atom. Register, Unregister and
 * Find each take the mutex and then search with FindLocked, which takes no lock itself. Entries
 * are shared and const, so a class that was found stays readable after it is unregistered.
 */
#include "WindowClassRegistry.h"

#include <cwctype>

namespace {
// The global-class style bit; the layer's own classes carry it, as on the platform.
constexpr UINT CS_GLOBALCLASS_SYSTEM = 0x4000;
}  // namespace

bool ClassNameEquals(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

WindowClassRegistry& WindowClassRegistry::Instance()
{
    static WindowClassRegistry registry;
    static std::once_flag systemClasses;
    // The registry is handed over as an argument: a call to Instance() from inside this call_once
    // would wait for itself.
    std::call_once(systemClasses, [] { RegisterSystemWindowClasses(registry); });
    return registry;
}

ATOM WindowClassRegistry::Register(WindowClassInfo info)
{
    // A class without a procedure is refused too.
    if (info.name.empty() || info.procedure == nullptr)
        return 0;
    std::lock_guard lock(m_mutex);
    if (FindLocked(info.name.c_str()))
        return 0;
    info.atom = m_nextAtom++;
    const ATOM atom = info.atom;
    m_classes.push_back(std::make_shared<const WindowClassInfo>(std::move(info)));
    return atom;
}

bool WindowClassRegistry::Unregister(LPCWSTR nameOrAtom)
{
    std::lock_guard lock(m_mutex);
    auto found = FindLocked(nameOrAtom);
    if (!found || found->system)
        return false;
    std::erase(m_classes, found);
    return true;
}

std::shared_ptr<const WindowClassInfo> WindowClassRegistry::Find(LPCWSTR nameOrAtom)
{
    std::lock_guard lock(m_mutex);
    return FindLocked(nameOrAtom);
}

std::shared_ptr<const WindowClassInfo> WindowClassRegistry::FindLocked(LPCWSTR nameOrAtom) const
{
    if (nameOrAtom == nullptr)
        return nullptr;
    // A value below 0x10000 is an atom in pointer form, so it is sorted out before anything reads
    // it as a string.
    if (IS_INTRESOURCE(nameOrAtom)) {
        const ATOM atom = ResourceIdOf(nameOrAtom);
        for (const auto& info : m_classes) {
            if (info->atom == atom)
                return info;
        }
        return nullptr;
    }
    const std::wstring name(nameOrAtom);
    for (const auto& info : m_classes) {
        if (ClassNameEquals(info->name, name))
            return info;
    }
    return nullptr;
}

void RegisterSystemClass(WindowClassRegistry& registry, LPCWSTR name, WNDPROC procedure, UINT style)
{
    WindowClassInfo info;
    info.name = name;
    info.procedure = procedure;
    info.style = style | CS_GLOBALCLASS_SYSTEM;
    // Makes Unregister refuse the class.
    info.system = true;
    registry.Register(std::move(info));
}
