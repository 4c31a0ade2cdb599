#pragma once
// What OLE reads about a class from its registration under HKEY_CLASSES_ROOT\CLSID.
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

enum USERCLASSTYPE {
    USERCLASSTYPE_FULL = 1,
    USERCLASSTYPE_SHORT = 2,
    USERCLASSTYPE_APPNAME = 3,
};

// The class's user type name: the default value of its key (the short and application forms from
// AuxUserType\2 and \3 when present). The name is allocated with CoTaskMemAlloc; the caller frees it.
// REGDB_E_CLASSNOTREG when the class has no key, REGDB_E_READREGDB when the key holds no name.
HRESULT OleRegGetUserType(REFCLSID clsid, DWORD form, wchar_t** userType);
