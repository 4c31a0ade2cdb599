/*
 * Answers registry calls by turning a key handle into a path and passing that path to the global
 * RegistryStore. A predefined hive handle maps to a fixed name, while other handles are looked up
 * in a locked table filled by the open and create calls. The table holds paths only, so the keys
 * and values themselves live in the store, and a handle from open or create stays in the table
 * until RegCloseKey drops it.
 */
#include "Registry.h"

#include <cstring>
#include <cwchar>
#include <vector>
#include <mutex>
#include <string>
#include <unordered_map>

#include "RegistryStore.h"

namespace {

// Open keys: a handle is the address of its entry, so closing twice or using a closed one is caught.
struct OpenKeys {
    std::mutex lock;
    std::unordered_map<HKEY, std::wstring> paths;
    // The next handle number: handles run 0x1000, 0x1010, 0x1020 and so on. Closing does not turn
    // the counter back, so a closed handle is not given to the next key opened.
    ULONG_PTR next = 0x1000;
};

OpenKeys& Handles()
{
    static OpenKeys keys;
    return keys;
}

const wchar_t* HiveName(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT)
        return L"HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER)
        return L"HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE)
        return L"HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS)
        return L"HKEY_USERS";
    return nullptr;
}

// Copies the path out under the lock, so the caller can go on without holding it. False means the
// handle is neither a hive nor in the table. A handle stands for a path, not for a stored key: it
// still resolves here after the key itself was deleted.
bool PathOf(HKEY key, std::wstring* path)
{
    if (const wchar_t* hive = HiveName(key)) {
        *path = hive;
        return true;
    }
    OpenKeys& keys = Handles();
    std::lock_guard<std::mutex> guard(keys.lock);
    auto found = keys.paths.find(key);
    if (found == keys.paths.end())
        return false;
    *path = found->second;
    return true;
}

std::wstring Join(const std::wstring& path, const wchar_t* subKey)
{
    // An empty subkey means the key itself; adding the separator anyway would give a path ending
    // in a backslash.
    if (subKey == nullptr || *subKey == L'\0')
        return path;
    return path + L"\\" + subKey;
}

HKEY OpenHandle(const std::wstring& path)
{
    OpenKeys& keys = Handles();
    std::lock_guard<std::mutex> guard(keys.lock);
    HKEY handle = reinterpret_cast<HKEY>(keys.next);
    keys.next += 0x10;
    keys.paths.emplace(handle, path);
    return handle;
}

std::wstring ValueName(const wchar_t* name) { return name ? name : L""; }

}  // namespace

LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD, REGSAM, PHKEY result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    path = Join(path, subKey);
    // A hive opened without a subkey needs no entry in the store. Any other path must exist,
    // including that of an already open handle, whose key may have been deleted since.
    if (HiveName(key) == nullptr || (subKey && *subKey)) {
        if (!RegistryStore::Global().KeyExists(path))
            return ERROR_FILE_NOT_FOUND;
    }
    *result = OpenHandle(path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD, wchar_t*, DWORD, REGSAM, SECURITY_ATTRIBUTES*,
                     PHKEY result, LPDWORD disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    path = Join(path, subKey);
    // Asked before CreateKey, as afterwards the key would be found either way and the disposition
    // would lose its meaning.
    bool existed = RegistryStore::Global().KeyExists(path);
    RegistryStore::Global().CreateKey(path);
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = OpenHandle(path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    if (data != nullptr && dataSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    RegistryStore::Value value;
    if (!RegistryStore::Global().ReadValue(path, ValueName(valueName), &value))
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value.type;
    DWORD size = static_cast<DWORD>(value.data.size());
    if (dataSize == nullptr)
        return ERROR_SUCCESS;
    // The caller's room is saved before the same variable is overwritten with the real size. For a
    // value of 10 bytes and room for 4, dataSize becomes 10, data stays untouched and the answer
    // is ERROR_MORE_DATA; the type has been given by then.
    DWORD room = *dataSize;
    *dataSize = size;
    if (data == nullptr)
        return ERROR_SUCCESS;
    if (room < size)
        return ERROR_MORE_DATA;
    if (size)
        std::memcpy(data, value.data.data(), size);
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    if (data == nullptr && dataSize != 0)
        return ERROR_INVALID_PARAMETER;
    RegistryStore::Value value;
    value.type = type;
    // The bytes are stored exactly as passed, so a text gets its terminator only if dataSize
    // counts it. Null data with size 0 stores an empty value.
    value.data.assign(data, data + dataSize);
    RegistryStore::Global().WriteValue(path, ValueName(valueName), std::move(value));
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, const wchar_t* valueName)
{
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Global().DeleteValue(path, ValueName(valueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY key)
{
    // Hives have no entry in the table, so closing one succeeds and changes nothing.
    if (HiveName(key))
        return ERROR_SUCCESS;
    OpenKeys& keys = Handles();
    std::lock_guard<std::mutex> guard(keys.lock);
    return keys.paths.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey)
{
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    // Without a subkey this would aim at the open key itself, which this call refuses to delete.
    if (subKey == nullptr || *subKey == L'\0')
        return ERROR_INVALID_PARAMETER;
    path = Join(path, subKey);
    RegistryStore& store = RegistryStore::Global();
    if (!store.KeyExists(path))
        return ERROR_FILE_NOT_FOUND;
    if (!store.SubKeyNames(path).empty())
        return ERROR_ACCESS_DENIED;
    store.DeleteKey(path);
    return ERROR_SUCCESS;
}

LONG RegDeleteTreeW(HKEY key, const wchar_t* subKey)
{
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    RegistryStore& store = RegistryStore::Global();
    if (subKey && *subKey) {
        path = Join(path, subKey);
        return store.DeleteKey(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    // The names come as a list of their own, so deleting while walking it does not disturb the
    // loop. The key itself stays, and its handle with it.
    for (const std::wstring& child : store.SubKeyNames(path))
        store.DeleteKey(path + L"\\" + child);
    for (const std::wstring& value : store.ValueNames(path))
        store.DeleteValue(path, value);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, LPDWORD nameSize, LPDWORD, wchar_t*, LPDWORD, void*)
{
    std::wstring path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    if (name == nullptr || nameSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The list is fetched anew for each call, so deleting a subkey between calls shifts the later
    // indexes down by one. To delete while enumerating, keep asking for index 0 or collect the
    // names first.
    const std::vector<std::wstring> names = RegistryStore::Global().SubKeyNames(path);
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    const std::wstring& found = names[index];
    // The room must also hold the terminator: a name of 3 characters needs 4, so a nameSize of 3
    // is refused. nameSize is not changed in that case.
    if (*nameSize <= found.size())
        return ERROR_MORE_DATA;
    std::wmemcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<DWORD>(found.size());
    return ERROR_SUCCESS;
}
