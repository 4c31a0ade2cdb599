/*
 * Keeps the registry in one sorted map from upper-cased full path to key, so a hive is simply the
 * first part of a path and a subtree is a run of neighbouring entries. Paths may arrive in varying
 * case or with stray backslashes; they are folded to one map key, while the spelling first seen is
 * stored beside it. The methods here that touch the map take m_lock themselves, so none of them
 * may be called while it is held.
 */
#include "RegistryStore.h"

#include <cwctype>

#include "Registry.h"

RegistryStore& RegistryStore::Global()
{
    static RegistryStore store;
    return store;
}

std::wstring RegistryStore::Normalized(const std::wstring& path)
{
    std::wstring normalized;
    normalized.reserve(path.size());
    for (wchar_t c : path) {
        // "A\\\\B" and "A\\B\\" name the same key.
        if (c == L'\\' && (normalized.empty() || normalized.back() == L'\\'))
            continue;
        normalized += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    while (!normalized.empty() && normalized.back() == L'\\')
        normalized.pop_back();
    return normalized;
}

// The path as written, with the separators tidied as Normalized tidies them, so both align.
std::wstring RegistryStore::WrittenPath(const std::wstring& path)
{
    std::wstring written;
    written.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\' && (written.empty() || written.back() == L'\\'))
            continue;
        written += c;
    }
    while (!written.empty() && written.back() == L'\\')
        written.pop_back();
    return written;
}

bool RegistryStore::KeyExists(const std::wstring& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_keys.count(Normalized(path)) != 0;
}

void RegistryStore::CreateKey(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::wstring normalized = Normalized(path);
    // Upper-casing replaces characters one for one, so an offset found in normalized cuts the same
    // ancestor out of written: for hkcr\App\Sub the loop makes HKCR and HKCR\APP, named hkcr and
    // hkcr\App.
    std::wstring written = WrittenPath(path);
    // Every key on the way exists too.
    for (size_t end = normalized.find(L'\\'); end != std::wstring::npos; end = normalized.find(L'\\', end + 1)) {
        Key& key = m_keys[normalized.substr(0, end)];
        if (key.name.empty())
            key.name = written.substr(0, end);
    }
    Key& key = m_keys[normalized];
    // A key that already has a name keeps it, so creating it again in another case changes
    // nothing.
    if (key.name.empty())
        key.name = written;
}

// On false, *value is left as the caller had it.
bool RegistryStore::ReadValue(const std::wstring& path, const std::wstring& name, Value* value) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto key = m_keys.find(Normalized(path));
    if (key == m_keys.end())
        return false;
    auto found = key->second.values.find(Normalized(name));
    if (found == key->second.values.end())
        return false;
    *value = found->second;
    return true;
}

void RegistryStore::WriteValue(const std::wstring& path, const std::wstring& name, Value value)
{
    // Runs before the guard is taken: CreateKey locks the same mutex, which is not recursive, so
    // holding it here would deadlock.
    CreateKey(path);
    std::lock_guard<std::mutex> guard(m_lock);
    Key& key = m_keys[Normalized(path)];
    const std::wstring normalizedName = Normalized(name);
    key.values[normalizedName] = std::move(value);
    // emplace does nothing when the entry exists, so the first spelling of the name stays although
    // the data above is replaced.
    key.valueNames.emplace(normalizedName, name);
}

bool RegistryStore::DeleteValue(const std::wstring& path, const std::wstring& name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto key = m_keys.find(Normalized(path));
    if (key == m_keys.end())
        return false;
    // The spelling goes with the value, so a later write of this name records its own.
    key->second.valueNames.erase(Normalized(name));
    return key->second.values.erase(Normalized(name)) != 0;
}

bool RegistryStore::DeleteKey(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::wstring normalized = Normalized(path);
    bool found = m_keys.erase(normalized) != 0;
    // The trailing separator keeps siblings out: deleting HKCR\APP removes HKCR\APP\X but not
    // HKCR\APPLE. As the map is sorted, the paths with this prefix follow lower_bound without a
    // gap.
    std::wstring prefix = normalized + L'\\';
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = m_keys.erase(it);
    return found;
}

void RegistryStore::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_keys.clear();
}

RegistryStore::Value RegistryStore::TextValue(const std::wstring& text)
{
    Value value;
    value.type = REG_SZ;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // The + 1 takes in the terminator that c_str guarantees: L"ab" is stored as three wchar_t, an
    // empty text as one.
    value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return value;
}

bool RegistryStore::EqualNames(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}
