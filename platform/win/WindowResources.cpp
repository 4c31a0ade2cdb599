#include "WindowResources.h"

#include <map>
#include <mutex>

#include "WindowInternals.h"

namespace {

constexpr ULONG_PTR ICON_HANDLE_BASE = 0x500000;

struct ModuleResources {
    std::map<WORD, std::shared_ptr<const DialogTemplate>> dialogs;
    std::map<UINT, std::wstring> strings;
    std::map<WORD, bool> icons;
};

std::mutex g_mutex;
std::map<HINSTANCE, ModuleResources> g_modules;
// Icon handles: one per (module, id), stable while the module's resources are registered.
std::map<std::pair<HINSTANCE, WORD>, ULONG_PTR> g_iconHandles;
std::map<ULONG_PTR, WORD> g_iconIds;
ULONG_PTR g_nextIcon = ICON_HANDLE_BASE;

}  // namespace

void RegisterDialogResource(HINSTANCE instance, WORD id, DialogTemplate dialog)
{
    std::lock_guard lock(g_mutex);
    g_modules[instance].dialogs[id] = std::make_shared<const DialogTemplate>(std::move(dialog));
}

std::shared_ptr<const DialogTemplate> FindDialogResource(HINSTANCE instance, LPCWSTR name)
{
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
    std::lock_guard lock(g_mutex);
    auto module = g_modules.find(instance);
    const std::wstring* text = nullptr;
    if (module != g_modules.end()) {
        auto found = module->second.strings.find(id);
        if (found != module->second.strings.end())
            text = &found->second;
    }
    if (text == nullptr) {
        if (maxCount > 0)
            buffer[0] = L'\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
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
    auto& number = g_iconHandles[{instance, id}];
    if (number == 0) {
        number = g_nextIcon;
        g_nextIcon += 2;
        g_iconIds[number] = id;
    }
    return HandleFromNumber<HICON>(number);
}

void* LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT)
{
    if (type == IMAGE_ICON)
        return LoadIcon(instance, name);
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
    g_modules.erase(instance);
}
