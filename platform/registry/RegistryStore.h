#pragma once
// The registry's contents: hives of keys with typed values. Key and value names compare without regard
// to case, as the platform's do. Held in memory; tests set values through the platform calls or here.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComTypes.h"

class RegistryStore {
public:
    struct Value {
        DWORD type = 0;
        std::vector<BYTE> data;
    };

    // The one store of the process.
    static RegistryStore& Global();

    // Paths are "HIVE\\key\\subkey" with the hive's platform name ("HKEY_LOCAL_MACHINE").
    bool KeyExists(const std::wstring& path) const;
    void CreateKey(const std::wstring& path);
    bool ReadValue(const std::wstring& path, const std::wstring& name, Value* value) const;
    // Creates the key when missing.
    void WriteValue(const std::wstring& path, const std::wstring& name, Value value);
    bool DeleteValue(const std::wstring& path, const std::wstring& name);
    // Removes the key with everything below it.
    bool DeleteKey(const std::wstring& path);
    // Empties every hive (tests start from a clean registry).
    void Clear();

private:
    struct Key {
        std::map<std::wstring, Value> values;  // by upper-cased name
    };
    static std::wstring Normalized(const std::wstring& path);

    mutable std::mutex m_lock;
    std::map<std::wstring, Key> m_keys;  // by upper-cased path
};
