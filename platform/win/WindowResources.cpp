/*
 * Keeps the dialog templates, strings and icon ids that modules register, and looks them up by
 * instance and number. One mutex guards the module table and the icon handle maps, so registration
 * and lookup may come from different threads. Icons get a number on first load, with a reverse map
 * leading from handle back to id. LoadImage sends icons to that path and bitmap files to a header
 * reader that needs no registration.
 */
#include "WindowResources.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "Gdi.h"
#include "WindowInternals.h"
#include "platform/com/Bstr.h"

namespace {

constexpr ULONG_PTR ICON_HANDLE_BASE = 0x500000;

// The bool in icons carries no meaning: LoadIcon tests whether the id is present. Dialogs sit
// behind shared pointers so that a caller can go on using one after the table drops it.
struct ModuleResources {
    std::map<WORD, std::shared_ptr<const DialogTemplate>> dialogs;
    std::map<UINT, std::wstring> strings;
    std::map<WORD, bool> icons;
};

// Guards all the maps and the counter below. It is not recursive, so code holding it must not call
// another function here that locks.
std::mutex g_mutex;
std::map<HINSTANCE, ModuleResources> g_modules;
// Icon handles: one per (module, id), stable while the module's resources are registered.
std::map<std::pair<HINSTANCE, WORD>, ULONG_PTR> g_iconHandles;
// Reverse of g_iconHandles; both gain their entry in the same locked step in LoadIcon.
std::map<ULONG_PTR, WORD> g_iconIds;
ULONG_PTR g_nextIcon = ICON_HANDLE_BASE;

}  // namespace

void RegisterDialogResource(HINSTANCE instance, WORD id, DialogTemplate dialog)
{
    std::lock_guard lock(g_mutex);
    // Registering an id again replaces the template for later lookups, while holders of the old
    // one keep it through their shared pointer.
    g_modules[instance].dialogs[id] = std::make_shared<const DialogTemplate>(std::move(dialog));
}

std::shared_ptr<const DialogTemplate> FindDialogResource(HINSTANCE instance, LPCWSTR name)
{
    // Only numeric names are supported; a text name gives null here without touching the last
    // error.
    if (name == nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    std::lock_guard lock(g_mutex);
    auto module = g_modules.find(instance);
    if (module == g_modules.end())
        return nullptr;
    auto found = module->second.dialogs.find(ResourceIdOf(name));
    return found == module->second.dialogs.end() ? nullptr : found->second;
}

void RegisterStringResource(HINSTANCE instance, UINT id, std::wstring text)
{
    std::lock_guard lock(g_mutex);
    g_modules[instance].strings[id] = std::move(text);
}

int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount)
{
    if (buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held until the copy is done, so that the text cannot be replaced or erased while it is being
    // read.
    std::lock_guard lock(g_mutex);
    auto module = g_modules.find(instance);
    const std::wstring* text = nullptr;
    if (module != g_modules.end()) {
        auto found = module->second.strings.find(id);
        if (found != module->second.strings.end())
            text = &found->second;
    }
    if (text == nullptr) {
        // With maxCount 0 the buffer argument is really the address of a pointer, so no terminator
        // is written and that pointer keeps its old value.
        if (maxCount > 0)
            buffer[0] = L'\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // The pointer handed out aims into the table: it lasts until the string is registered again or
    // the module's resources are removed.
    if (maxCount == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text->c_str();
        return static_cast<int>(text->size());
    }
    return CopyTextToBuffer(*text, buffer, maxCount);
}

void RegisterIconResource(HINSTANCE instance, WORD id)
{
    std::lock_guard lock(g_mutex);
    g_modules[instance].icons[id] = true;
}

HICON LoadIcon(HINSTANCE instance, LPCWSTR name)
{
    if (name == nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    const WORD id = ResourceIdOf(name);
    std::lock_guard lock(g_mutex);
    auto module = g_modules.find(instance);
    if (module == g_modules.end() || !module->second.icons.count(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Indexing creates a 0 on the first request, and 0 means no number assigned yet. The first
    // icon gets 0x500000, the next new one 0x500002, and loading the same icon again repeats its
    // handle.
    auto& number = g_iconHandles[{instance, id}];
    if (number == 0) {
        number = g_nextIcon;
        g_nextIcon += 2;
        g_iconIds[number] = id;
    }
    return HandleFromNumber<HICON>(number);
}

namespace {

// The size and depth a .bmp file states in its headers; null when it is none.
HBITMAP LoadBitmapFile(LPCWSTR path)
{
    constexpr size_t FILE_HEADER_SIZE = 14;
    constexpr uint32_t CORE_HEADER_SIZE = 12;  // 16-bit width and height
    constexpr uint32_t INFO_HEADER_SIZE = 40;  // and every later header, which begins like it
    // 14 + 40 = 54 bytes, enough for all fields read below in either header form.
    constexpr size_t HEADERS_READ = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    std::ifstream file(std::filesystem::path(WideToUtf8(path)), std::ios::binary);
    unsigned char bytes[HEADERS_READ] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
    const auto read = static_cast<size_t>(file.gcount());
    // Builds a little-endian number from the highest byte down: the bytes 28 00 00 00 give 0x28,
    // which is 40.
    const auto little = [&bytes](size_t at, size_t count) {
        uint32_t value = 0;
        for (size_t i = count; i-- > 0;)
            value = (value << 8) | bytes[at + i];
        return value;
    };
    // A file that failed to open reads 0 bytes and ends here too. 26 bytes is the shortest file
    // with a core header.
    if (read < FILE_HEADER_SIZE + CORE_HEADER_SIZE || bytes[0] != 'B' || bytes[1] != 'M')
        return nullptr;
    const uint32_t headerSize = little(FILE_HEADER_SIZE, 4);
    LONG width = 0;
    LONG height = 0;
    WORD bits = 0;
    if (headerSize == CORE_HEADER_SIZE) {
        width = static_cast<LONG>(little(FILE_HEADER_SIZE + 4, 2));
        height = static_cast<LONG>(little(FILE_HEADER_SIZE + 6, 2));
        bits = static_cast<WORD>(little(FILE_HEADER_SIZE + 10, 2));
    } else if (headerSize >= INFO_HEADER_SIZE && read >= HEADERS_READ) {
        width = static_cast<LONG>(static_cast<int32_t>(little(FILE_HEADER_SIZE + 4, 4)));
        const auto signedHeight = static_cast<int32_t>(little(FILE_HEADER_SIZE + 8, 4));
        // A negative height marks rows stored top-down, so the magnitude counts: -480 becomes 480.
        // INT32_MIN has no positive counterpart in 32 bits, so it is turned into 0 before any
        // negation.
        height = signedHeight == INT32_MIN ? 0 : static_cast<LONG>(signedHeight < 0 ? -signedHeight : signedHeight);
        bits = static_cast<WORD>(little(FILE_HEADER_SIZE + 14, 2));
    }
    // An unknown header size, or an info header cut short, arrives here with all three values
    // still 0.
    return CreateBitmapOfSize(width, height, bits);
}

}  // namespace

// The requested size is ignored. The caller must cast the result by type: an HICON for IMAGE_ICON,
// an HBITMAP for a bitmap file. Cursors and bitmaps from resources give null.
void* LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags)
{
    if (type == IMAGE_ICON)
        return LoadIcon(instance, name);
    if (type == IMAGE_BITMAP && (flags & LR_LOADFROMFILE) && name != nullptr && !IS_INTRESOURCE(name))
        return LoadBitmapFile(name);
    return nullptr;
}

// Icons from resources are shared: destroying one is allowed and changes nothing.
BOOL DestroyIcon(HICON icon) { return GetIconResourceId(icon) != 0 ? TRUE : FALSE; }

WORD GetIconResourceId(HICON icon)
{
    std::lock_guard lock(g_mutex);
    auto found = g_iconIds.find(NumberFromHandle(icon));
    return found == g_iconIds.end() ? 0 : found->second;
}

void RemoveModuleResources(HINSTANCE instance)
{
    std::lock_guard lock(g_mutex);
    // The icon handle maps stay as they are, so GetIconResourceId still answers for handles given
    // out earlier, and registering the icon again brings back the same handle.
    g_modules.erase(instance);
}
