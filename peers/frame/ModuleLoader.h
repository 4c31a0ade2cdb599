#pragma once
// In-process servers found as the platform finds them: the class id's InprocServer32 key under
// HKEY_CLASSES_ROOT\CLSID names the module's file, which is loaded and asked for its class factory.
// A loaded module stays loaded for the rest of the process.
#include <string>

#include "FdtFrame.h"
#include "platform/com/ClassFactory.h"

struct ComModule {
    std::wstring path;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    DllUnregisterServerFunction unregisterServer = nullptr;
};

constexpr HRESULT LUMIVEX_E_MODULE_NOT_FOUND = MakeHResult(0x8007007Eu);  // ERROR_MOD_NOT_FOUND
constexpr HRESULT LUMIVEX_E_PROC_NOT_FOUND = MakeHResult(0x8007007Fu);    // ERROR_PROC_NOT_FOUND

// Loads the file (once) and finds its four entry points; error says why a load failed.
HRESULT LoadComModule(const std::wstring& path, const ComModule** module, std::string* error = nullptr);
// REGDB_E_CLASSNOTREG when the registry names no module for the class.
HRESULT FindModuleOfClass(REFCLSID clsid, std::wstring* path);
// A frame factory that creates the class through the class factory of its registered module.
HRESULT ModuleFactoryForClass(REFCLSID clsid, FdtFrame::ControlFactory* factory);
