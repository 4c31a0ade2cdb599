#pragma once
// The module object: its file, its lock count (live objects and locked class factories), the type
// library, registration, and the class factory of its one class.
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/registry/TypeLibrary.h"

class LumivexModule {
public:
    // The full path of the module's file (the shared library, or the program that links the module in).
    static const std::wstring& FilePath();
    static void Lock();
    static void Unlock();
    static LONG LockCount();
    // The type library from the module's resources; null when it does not read.
    static const TypeLibrary* Library();

    // Runs the registry script (resource REGISTRY 104) with the module's replacements.
    static HRESULT UpdateRegistry(bool registering);
    static HRESULT RegisterServer();
    static HRESULT UnregisterServer();
    static HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object);
    static HRESULT CanUnloadNow();
};

// Counts in the module's lock while it lives.
class LumivexModuleLock {
public:
    LumivexModuleLock() { LumivexModule::Lock(); }
    ~LumivexModuleLock() { LumivexModule::Unlock(); }
    LumivexModuleLock(const LumivexModuleLock&) = delete;
    LumivexModuleLock& operator=(const LumivexModuleLock&) = delete;
};
