/*
 * Loads COM modules from shared libraries and turns a class id into a control factory.
 * ModuleFactoryForClass finds the module's path in the registry, loads it through LoadComModule
 * and wraps its DllGetClassObject. Loaded modules stay in one table for the whole process, guarded
 * by g_modulesLock.
 */
#include "ModuleLoader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/com/Bstr.h"
#include "platform/registry/RegistryStore.h"

namespace {

std::mutex g_modulesLock;
std::map<std::wstring, ComModule>& LoadedModules()
{
    static std::map<std::wstring, ComModule> modules;
    return modules;
}

// A symbol the module lacks comes back as null. LoadComModule insists only on DllGetClassObject,
// so the other entries must be tested before use.
template <class F>
F Entry(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

HRESULT LoadComModule(const std::wstring& path, const ComModule** module, std::string* error)
{
    RETURN_HR_IF(E_POINTER, module == nullptr);
    *module = nullptr;
    RETURN_HR_IF(E_INVALIDARG, path.empty());
    std::lock_guard lock(g_modulesLock);
    auto& modules = LoadedModules();
    // Modules are known by the exact path text. The pointer handed out stays valid, because map
    // entries do not move and none is erased.
    if (auto found = modules.find(path); found != modules.end()) {
        *module = &found->second;
        return S_OK;
    }
    void* handle = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            // dlerror describes the latest failure, so it is read before any other dl call.
            const char* reason = dlerror();
            *error = reason ? reason : "the module cannot be loaded";
        }
        return LUMIVEX_E_MODULE_NOT_FOUND;
    }
    ComModule loaded;
    loaded.path = path;
    loaded.getClassObject = Entry<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    loaded.canUnloadNow = Entry<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow");
    loaded.registerServer = Entry<DllRegisterServerFunction>(handle, "DllRegisterServer");
    loaded.unregisterServer = Entry<DllUnregisterServerFunction>(handle, "DllUnregisterServer");
    if (!loaded.getClassObject) {
        if (error)
            *error = "the module has no DllGetClassObject";
        dlclose(handle);
        return LUMIVEX_E_PROC_NOT_FOUND;
    }
    // Kept loaded: objects of the module may live as long as the process.
    *module = &modules.emplace(path, loaded).first->second;
    return S_OK;
}

HRESULT FindModuleOfClass(REFCLSID clsid, std::wstring* path)
{
    RETURN_HR_IF(E_POINTER, path == nullptr);
    path->clear();
    RegistryStore::Value value;
    const std::wstring key = L"HKEY_CLASSES_ROOT\\CLSID\\" + GuidToString(clsid) + L"\\InprocServer32";
    RETURN_HR_IF(REGDB_E_CLASSNOTREG, !RegistryStore::Global().ReadValue(key, L"", &value));
    RETURN_HR_IF(REGDB_E_CLASSNOTREG, value.type != 1 || value.data.size() < sizeof(wchar_t));  // REG_SZ
    *path = std::wstring(reinterpret_cast<const wchar_t*>(value.data.data()), value.data.size() / sizeof(wchar_t));
    // Registry strings usually carry their terminator in the data. It is stripped so that the path
    // compares cleanly as a key, and a path of terminators alone counts as not registered.
    while (!path->empty() && path->back() == L'\0')
        path->pop_back();
    RETURN_HR_IF(REGDB_E_CLASSNOTREG, path->empty());
    return S_OK;
}

HRESULT ModuleFactoryForClass(REFCLSID clsid, FdtFrame::ControlFactory* factory)
{
    RETURN_HR_IF(E_POINTER, factory == nullptr);
    *factory = nullptr;
    std::wstring path;
    RETURN_IF_FAILED(FindModuleOfClass(clsid, &path));
    const ComModule* module = nullptr;
    RETURN_IF_FAILED(LoadComModule(path, &module));
    const CLSID classId = clsid;
    // The factory keeps the bare function pointer, which stays good because a successfully loaded
    // module is not closed. Each call fetches a class object and lets it go after CreateInstance.
    const DllGetClassObjectFunction getClassObject = module->getClassObject;
    *factory = [classId, getClassObject](REFIID riid, void** object) -> HRESULT {
        RETURN_HR_IF(E_POINTER, object == nullptr);
        *object = nullptr;
        CComPtr<IClassFactory> classFactory;
        RETURN_IF_FAILED(getClassObject(classId, IID_IClassFactory, reinterpret_cast<void**>(&classFactory)));
        RETURN_HR_IF(E_NOINTERFACE, !classFactory);
        return classFactory->CreateInstance(nullptr, riid, object);
    };
    return S_OK;
}
