/*
 * Declares the abstract interfaces for reference counting, interface lookup and calls by dispatch
 * id, with the structures such a call passes. A caller fills DISPPARAMS, names the member by
 * DISPID and the kind of access by a DISPATCH_ flag, and receives a VARIANT result or EXCEPINFO
 * details.
 */
#pragma once
// IUnknown and IDispatch: the two interfaces every COM object here starts from.
#include "Guid.h"
#include "HResult.h"
#include "Variant.h"

// The virtual methods stand in COM's vtable order, with those of IDispatch following; reordering
// them or inserting one breaks binary callers.
struct IUnknown {
    LUMIVEX_INTERFACE_ID(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // Takes the interface id from the pointer's type, so id and pointer cannot disagree.
    template <class Q>
    HRESULT QueryInterface(Q** object)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(object));
    }

protected:
    // Protected and not virtual: code holding an interface pointer cannot delete the object and
    // must call Release.
    ~IUnknown() = default;
};
inline const IID& IID_IUnknown = IUnknown::IID_Self;

// For a call f(a, b), rgvarg[0] is b and rgvarg[1] is a.
struct DISPPARAMS {
    VARIANTARG* rgvarg;  // arguments in reverse order, as the platform passes them
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
};

struct ITypeInfo;

constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// Dual interfaces answer calls by dispatch id through Invoke; the default value is DISPID_VALUE.
struct IDispatch : IUnknown {
    LUMIVEX_INTERFACE_ID(0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
    using BaseInterface = IUnknown;
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};
inline const IID& IID_IDispatch = IDispatch::IID_Self;
