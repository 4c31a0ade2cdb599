#pragma once
// CoCreateInstance over a registry of in-process class factories. Each layer that provides creatable
// classes registers a creator for its class ids; there is no out-of-process activation.
#include <functional>

#include "Unknown.h"

// Class contexts as the platform numbers them; every registered class counts as in-process.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Makes a new object and answers the requested interface (the creator handles aggregation: it answers
// CLASS_E_NOAGGREGATION for an outer object it does not support).
using ComClassCreator = std::function<HRESULT(IUnknown* outer, REFIID riid, void** object)>;

// Registers (or replaces) the creator of a class id.
void RegisterComClass(REFCLSID clsid, ComClassCreator creator);
// Forgets a class id; later creations answer REGDB_E_CLASSNOTREG.
void RevokeComClass(REFCLSID clsid);

// REGDB_E_CLASSNOTREG for an unknown class, E_INVALIDARG for a context that names no kind of server,
// E_POINTER without an out argument; otherwise the creator's answer.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);

template <class I>
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, I** object)
{
    return CoCreateInstance(clsid, outer, context, __uuidof(I), reinterpret_cast<void**>(object));
}
