/*
 * Turns a URL into the bytes of a page, reaching only the blank page and the resources of
 * registered modules. Registering and revoking keep a table from file path to module handle under
 * one lock, and ResolveBrowserUrl finds the module there, splits the rest into type and name and
 * copies the resource out. An unregistered module gives NotAllowed; a registered one without the
 * resource gives Missing.
 */
#include "ResourceUrl.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>

#include "BrowserStandIn.h"
#include "platform/win/ModuleResources.h"

namespace {

constexpr std::wstring_view kBlank = L"about:blank";
constexpr std::wstring_view kResourceScheme = L"res://";
constexpr WORD kHtmlResourceType = 23;

std::mutex g_modulesLock;
// Built on first use, so a registration during static initialisation finds it ready. Callers hold
// g_modulesLock.
std::map<std::wstring, HMODULE>& Modules()
{
    static std::map<std::wstring, HMODULE> modules;
    return modules;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool AllDigits(std::wstring_view text)
{
    // Empty text is not a number, so ResourceName never makes a bare "#".
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A resource name or type as FindResource takes it: numbers become "#123".
std::wstring ResourceName(std::wstring_view part)
{
    if (AllDigits(part))
        return L"#" + std::wstring(part);
    return std::wstring(part);
}

}  // namespace

void RegisterBrowserModule(const std::wstring& modulePath, HMODULE module)
{
    std::lock_guard lock(g_modulesLock);
    // Registering a path again replaces its handle.
    Modules()[modulePath] = module;
}

void RevokeBrowserModule(const std::wstring& modulePath)
{
    std::lock_guard lock(g_modulesLock);
    Modules().erase(modulePath);
}

ResourceUrlAnswer ResolveBrowserUrl(const std::wstring& url, std::string* content)
{
    content->clear();
    if (EqualNoCase(url, kBlank))
        return ResourceUrlAnswer::Blank;
    if (url.size() <= kResourceScheme.size() || !EqualNoCase(std::wstring_view(url).substr(0, kResourceScheme.size()), kResourceScheme))
        return ResourceUrlAnswer::NotAllowed;
    const std::wstring rest = url.substr(kResourceScheme.size());
    HMODULE module = nullptr;
    std::wstring resource;
    {
        std::lock_guard lock(g_modulesLock);
        for (const auto& [path, handle] : Modules()) {
            if (rest.size() > path.size() + 1 && rest.compare(0, path.size(), path) == 0 && rest[path.size()] == L'/') {
                module = handle;
                resource = rest.substr(path.size() + 1);
                break;
            }
        }
    }
    if (!module)
        return ResourceUrlAnswer::NotAllowed;
    const size_t slash = resource.find(L'/');
    std::wstring type;
    std::wstring name;
    if (slash == std::wstring::npos) {
        name = ResourceName(resource);
    } else {
        std::wstring_view typePart = std::wstring_view(resource).substr(0, slash);
        // "#23" and "23" both end up as "#23".
        if (!typePart.empty() && typePart.front() == L'#')
            typePart.remove_prefix(1);
        type = ResourceName(typePart);
        name = ResourceName(std::wstring_view(resource).substr(slash + 1));
        if (name.find(L'/') != std::wstring::npos)
            return ResourceUrlAnswer::Missing;
    }
    // An empty type, as in "/name", also falls back to HTML.
    HRSRC found = FindResourceW(module, name.c_str(), type.empty() ? MAKEINTRESOURCE(kHtmlResourceType) : type.c_str());
    if (!found)
        return ResourceUrlAnswer::Missing;
    const void* bytes = LockResource(LoadResource(module, found));
    const DWORD size = SizeofResource(module, found);
    // A resource of size 0 is still Found, with empty content.
    if (bytes && size > 0)
        content->assign(static_cast<const char*>(bytes), size);
    return ResourceUrlAnswer::Found;
}
