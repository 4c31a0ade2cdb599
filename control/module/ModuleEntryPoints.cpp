// The module's exports: what a host finds by name after loading the library.
#include "LumivexModule.h"

#define LUMIVEX_EXPORT extern "C" __attribute__((visibility("default")))

LUMIVEX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return LumivexModule::GetClassObject(clsid, riid, object);
}

LUMIVEX_EXPORT HRESULT DllCanUnloadNow() { return LumivexModule::CanUnloadNow(); }

LUMIVEX_EXPORT HRESULT DllRegisterServer() { return LumivexModule::RegisterServer(); }

LUMIVEX_EXPORT HRESULT DllUnregisterServer() { return LumivexModule::UnregisterServer(); }
