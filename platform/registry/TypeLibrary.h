#pragma once
// A type library: our own text description of a library's dual interfaces and classes, read from the
// module's TYPELIB resource. It answers dispatch ids by name and registers the library under
// HKEY_CLASSES_ROOT (TypeLib\{id}\major.minor and Interface\{iid}) as the platform's calls do.
// Text form, one entry a line (blank lines and lines starting with # ignored; texts in "..."):
//   library NAME {LIBID} MAJOR.MINOR LCID "help" [import FILE]
//   interface NAME {IID} dual|dispatch BASE "help"
//     method DISPID NAME(TYPE NAME, ...) "help"
//   coclass NAME {CLSID} default=INTERFACE "help"
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

constexpr HRESULT TYPE_E_INVALIDSTATE = MakeHResult(0x80028029u);
constexpr HRESULT TYPE_E_REGISTRYACCESS = MakeHResult(0x8002801Cu);

struct TypeLibraryMethod {
    DISPID id = 0;
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> parameters;  // type, name
    std::wstring help;
};

struct TypeLibraryInterface {
    std::wstring name;
    IID iid{};
    bool dual = false;
    std::wstring base;
    std::wstring help;
    std::vector<TypeLibraryMethod> methods;
};

struct TypeLibraryClass {
    std::wstring name;
    CLSID clsid{};
    std::wstring defaultInterface;
    std::wstring help;
};

struct TypeLibrary {
    std::wstring name;
    GUID libid{};
    WORD major = 0;
    WORD minor = 0;
    LCID lcid = 0;
    std::wstring help;
    std::vector<std::wstring> imports;
    std::vector<TypeLibraryInterface> interfaces;
    std::vector<TypeLibraryClass> classes;

    // TYPE_E_INVALIDSTATE for a text that is not such a description (the line is not said).
    static HRESULT Parse(std::string_view text, TypeLibrary* library);
    const TypeLibraryInterface* FindInterface(REFIID iid) const;
    // DISP_E_UNKNOWNNAME when the interface has no such method (names compare without regard to case).
    HRESULT DispatchIdOf(REFIID iid, std::wstring_view name, DISPID* id) const;
};

// The keys of the library (with the module's file as its win32 file) and of its interfaces.
HRESULT RegisterTypeLibrary(const TypeLibrary& library, const std::wstring& modulePath);
// Removes what RegisterTypeLibrary wrote; the TypeLib key of the id goes when no other version is left.
HRESULT UnRegisterTypeLibrary(const TypeLibrary& library);
