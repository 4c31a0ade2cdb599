#pragma once
// The registry's contents: hives of keys with typed values. Key and value names compare without regard
// to case, as the platform's do. Held in memory; tests set values through the platform calls or here.
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

    // A REG_SZ value holding the text and its terminator.
    static Value TextValue(const std::wstring& text);
    // Registry names compare without regard to case.
    static bool EqualNames(std::wstring_view a, std::wstring_view b);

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

    // Names as first written: the keys directly below a key, and the values of a key, in name order.
    std::vector<std::wstring> SubKeyNames(const std::wstring& path) const;
    std::vector<std::wstring> ValueNames(const std::wstring& path) const;

    // The whole registry as text (UTF-8, one key or value a line), so that a program can keep it in a
    // file between runs. Load replaces the contents; false (and nothing changed) for a text that is
    // not such a registry.
    void Save(std::ostream& out) const;
    bool Load(std::istream& in);
    bool SaveToFile(const std::string& file) const;
    // A missing file is an empty registry; false for a file that cannot be read as one.
    bool LoadFromFile(const std::string& file);

private:
    struct Key {
        std::wstring name;  // the full path as first written
        std::map<std::wstring, Value> values;  // by upper-cased name
        std::map<std::wstring, std::wstring> valueNames;  // upper-cased name -> as written
    };
    static std::wstring Normalized(const std::wstring& path);
    static std::wstring WrittenPath(const std::wstring& path);

    mutable std::mutex m_lock;
    std::map<std::wstring, Key> m_keys;  // by upper-cased path
};
