#pragma once
// Module resources by type and id, with the platform's calls: FindResource, LoadResource, SizeofResource,
// LockResource. The bytes are built into the program (see resources.txt); a module registers its table
// under its instance handle. A resource is exactly its size in bytes: nothing follows it, so callers
// must never read past SizeofResource in search of a terminator. Text resources are UTF-8, which is
// also this system's ANSI code page (CP_ACP).
#include <cstddef>

#include "platform/win/WinTypes.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// Resource types as the platform numbers them; a named type (such as "CUS") is given as its text.
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_HTML MAKEINTRESOURCE(23)

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

struct ModuleResourceEntry {
    WORD typeId;             // numbered type, or 0 when typeName is set
    const wchar_t* typeName; // named type ("CUS"), compared without regard to case
    WORD id;
    const unsigned char* bytes;
    size_t size;
};

// Makes the table (which must outlive the process's use of it) the resources of a new module handle;
// the first table registered with asDefault also answers for the null module handle.
HMODULE RegisterModuleResources(const ModuleResourceEntry* entries, size_t count, bool asDefault);

// name and type: an id made with MAKEINTRESOURCE, "#123" for an id, or a name. Null when missing.
HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
inline BOOL FreeResource(HGLOBAL) { return FALSE; }
#define FindResource FindResourceW
