/*
 * Serves the module as a whole: it hands out the class factory, writes and removes the
 * registration, and tells the loader when it may unload. GetClassObject and RegisterServer first
 * run InitialiseModule, which makes the resources reachable. The file path and the type library
 * are worked out on first use and then kept. Objects and locked factories share one counter, which
 * CanUnloadNow reads.
 */
#include "LumivexModule.h"

#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "CLumivexCtrlObject.h"
#include "LumivexClassIds.h"
#include "control/LumivexDialog.h"
#include "platform/atl/Window.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/registry/RegistryScript.h"
#include "platform/registry/RegistryStore.h"
#include "resources/LumivexResources.h"

namespace {

// Atomic, because objects may be made and released on different threads.
std::atomic<LONG> g_lockCount{0};

std::wstring ClassIdWithoutBraces(REFCLSID clsid)
{
    const std::wstring braced = GuidToString(clsid);
    // Drops the first and last character, so the 38 characters of a braced GUID become 36.
    return braced.substr(1, braced.size() - 2);
}

std::string ResourceText(WORD id, const wchar_t* type)
{
    HMODULE module = LumivexResourceModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCE(id), type);
    if (!found)
        return {};
    const void* bytes = LockResource(LoadResource(module, found));
    // The length comes from the resource table because the data need not end in a null. An empty
    // string stands for a missing resource, and UpdateRegistry tests for it.
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string();
}

// As the module is loaded: its resources become reachable for the browser under its file path.
void InitialiseModule()
{
    static std::once_flag once;
    // Both entry points may come here repeatedly or at once; later callers wait for the first run
    // and then skip it.
    std::call_once(once, [] {
        RegisterBrowserModule(LumivexModule::FilePath(), LumivexResourceModule());
        // Dialog 109 and its icons, where the window layer looks for the module's dialogs.
        RegisterLumivexDialogResources(AtlGetResourceInstance());
    });
}

class CLumivexClassFactory : public ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        return CLumivexCtrlObject::CreateInstance(outer, riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Lock and unlock calls must balance: the counter has no floor, and at -1 CanUnloadNow
        // would answer S_FALSE just as it does at 1.
        if (lock)
            LumivexModule::Lock();
        else
            LumivexModule::Unlock();
        return S_OK;
    }
};

}  // namespace

const std::wstring& LumivexModule::FilePath()
{
    static const std::wstring path = [] {
        Dl_info info{};
        // The address of a function in this module lets the loader name the file that holds it. If
        // that fails, the path is empty and UpdateRegistry refuses to go on.
        if (dladdr(reinterpret_cast<void*>(&InitialiseModule), &info) == 0 || info.dli_fname == nullptr)
            return std::wstring();
        char resolved[PATH_MAX];
        // Links and relative parts are resolved where possible; otherwise the loader's own name is
        // used.
        const char* name = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
        return Utf8ToWide(name);
    }();
    return path;
}

void LumivexModule::Lock() { ++g_lockCount; }
void LumivexModule::Unlock() { --g_lockCount; }
LONG LumivexModule::LockCount() { return g_lockCount; }

const TypeLibrary* LumivexModule::Library()
{
    // Parsed once, and a failure is kept as well: later calls get the same null without another
    // try.
    static const std::unique_ptr<TypeLibrary> library = [] {
        auto parsed = std::make_unique<TypeLibrary>();
        if (FAILED(TypeLibrary::Parse(ResourceText(LUMIVEX_RESOURCE_TYPELIB, L"TYPELIB"), parsed.get())))
            parsed.reset();
        return parsed;
    }();
    return library.get();
}

HRESULT LumivexModule::UpdateRegistry(bool registering)
{
    const std::string script = ResourceText(LUMIVEX_RESOURCE_REGISTRY_SCRIPT, L"REGISTRY");
    RETURN_HR_IF(HRESULT_FROM_WIN32(1813), script.empty());  // ERROR_RESOURCE_TYPE_NOT_FOUND
    // Checked before the script runs, so that no entry is written with an empty module path.
    RETURN_HR_IF(E_UNEXPECTED, FilePath().empty());
    RegistryScript registrar;
    registrar.AddReplacement(L"MODULE", FilePath());
    registrar.AddReplacement(L"PROGID_LumivexCtrl", LUMIVEX_PROGID);
    registrar.AddReplacement(L"CLASSNAME_LumivexCtrl", LUMIVEX_CLASSNAME);
    registrar.AddReplacement(L"OBJECT_CLSID_LumivexCtrl", ClassIdWithoutBraces(CLSID_LumivexCtrl));
    registrar.AddReplacement(L"TYPELIB", ClassIdWithoutBraces(LIBID_VarnhelLumivexLib));
    // The class declares no component categories, so there are none to remove.
    return registrar.Run(Utf8ToWide(script), registering);
}

HRESULT LumivexModule::RegisterServer()
{
    InitialiseModule();
    // The script's entries come first, and if they fail the type library is not registered.
    RETURN_IF_FAILED(UpdateRegistry(true));
    const TypeLibrary* library = Library();
    RETURN_HR_IF(TYPE_E_INVALIDSTATE, library == nullptr);
    return RegisterTypeLibrary(*library, FilePath());
}

HRESULT LumivexModule::UnregisterServer()
{
    RETURN_IF_FAILED(UpdateRegistry(false));
    const TypeLibrary* library = Library();
    RETURN_HR_IF(TYPE_E_INVALIDSTATE, library == nullptr);
    return UnRegisterTypeLibrary(*library);
}

HRESULT LumivexModule::GetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    // The caller's pointer is already null here, so a refused class leaves nothing to release.
    RETURN_HR_IF(CLASS_E_CLASSNOTAVAILABLE, !IsEqualCLSID(clsid, CLSID_LumivexCtrl));
    InitialiseModule();
    CComPtr<CLumivexClassFactory> factory = MakeComObject<CLumivexClassFactory>();
    RETURN_HR_IF(E_OUTOFMEMORY, !factory);
    return factory->QueryInterface(riid, object);
}

HRESULT LumivexModule::CanUnloadNow()
{
    // S_OK allows the unload, and it needs a count of exactly zero.
    return g_lockCount == 0 ? S_OK : S_FALSE;
}
