/*
 * Keeps a process-wide registry of resource tables under made-up module handles and looks entries
 * up by type and number. FindResourceW returns a pointer to the matching table entry as the
 * resource handle, and LoadResource, SizeofResource and LockResource just read through that
 * pointer. Nothing is copied, so the tables must stay in place as long as any handle is used. A
 * mutex guards the registry, but not the tables' contents.
 */
#include "platform/win/ModuleResources.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace {

struct ModuleTable {
    const ModuleResourceEntry* entries;
    size_t count;
};

struct ModuleRegistry {
    std::mutex lock;
    std::map<HMODULE, ModuleTable> modules;
    HMODULE defaultModule = nullptr;
    // Handles advance by 0x10000 and are not reused: 0x10000000, then 0x10010000.
    ULONG_PTR next = 0x10000000;
};

ModuleRegistry& Registry()
{
    static ModuleRegistry registry;
    return registry;
}

// Copies the small table record out under the lock, so the caller can scan the entries without
// holding it. A null module means the default one; if none is registered, the lookup fails.
bool FindTable(HMODULE module, ModuleTable* table)
{
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.modules.find(module ? module : registry.defaultModule);
    if (found == registry.modules.end())
        return false;
    *table = found->second;
    return true;
}

// A name that stands for an id: MAKEINTRESOURCE(id) or "#id".
bool IdOf(const wchar_t* name, WORD* id)
{
    if (IS_INTRESOURCE(name)) {
        *id = ResourceIdOf(name);
        return true;
    }
    if (name[0] != L'#' || name[1] == L'\0')
        return false;
    unsigned long value = 0;
    for (const wchar_t* c = name + 1; *c; ++c) {
        if (*c < L'0' || *c > L'9')
            return false;
        value = value * 10 + static_cast<unsigned long>(*c - L'0');
        // Checked after each digit, so value cannot overflow however long the text is: "#65535"
        // passes, "#65536" does not.
        if (value > 0xFFFF)
            return false;
    }
    *id = static_cast<WORD>(value);
    return true;
}

bool SameTextIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b)))
            return false;
    }
    // Equal only if both ended together; "CUS" against "CUSX" compares the terminator with 'X' and
    // fails.
    return *a == *b;
}

bool TypeMatches(const ModuleResourceEntry& entry, const wchar_t* type)
{
    WORD typeId = 0;
    // "#10" and MAKEINTRESOURCE(10) select the same entries. A numeric type never matches an entry
    // with a type name, whatever its typeId.
    if (IdOf(type, &typeId))
        return entry.typeName == nullptr && entry.typeId == typeId;
    return entry.typeName != nullptr && SameTextIgnoringCase(entry.typeName, type);
}

}  // namespace

HMODULE RegisterModuleResources(const ModuleResourceEntry* entries, size_t count, bool asDefault)
{
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    HMODULE module = HandleFromNumber<HMODULE>(registry.next);
    registry.next += 0x10000;
    registry.modules[module] = {entries, count};
    if (asDefault && registry.defaultModule == nullptr)
        registry.defaultModule = module;
    return module;
}

HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    if (name == nullptr || type == nullptr)
        return nullptr;
    WORD id = 0;
    if (!IdOf(name, &id))
        return nullptr;  // every resource here has a number
    ModuleTable table{};
    if (!FindTable(module, &table))
        return nullptr;
    // The first match in table order wins if a type and id occur twice.
    for (size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].id == id && TypeMatches(table.entries[i], type))
            return reinterpret_cast<HRSRC>(const_cast<ModuleResourceEntry*>(&table.entries[i]));
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (resource == nullptr)
        return nullptr;
    return resource;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (resource == nullptr)
        return 0;
    return static_cast<DWORD>(reinterpret_cast<const ModuleResourceEntry*>(resource)->size);
}

const void* LockResource(HGLOBAL loaded)
{
    if (loaded == nullptr)
        return nullptr;
    return static_cast<const ModuleResourceEntry*>(loaded)->bytes;
}
