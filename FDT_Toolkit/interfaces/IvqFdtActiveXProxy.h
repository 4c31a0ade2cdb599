#pragma once
// The proxy of IvqFdtActiveX for another thread (the worker's delayed actions); registered with the
// apartment's marshalling wherever the interface is declared.
#include "IvqFdtActiveX.h"
#include "platform/apartment/InterfaceProxy.h"
#include "platform/apartment/Marshal.h"

class IvqFdtActiveXProxy : public InterfaceProxy<IvqFdtActiveX> {
public:
    using InterfaceProxy::InterfaceProxy;

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        return Forward([=](IvqFdtActiveX* o) { return o->GetTypeInfoCount(count); });
    }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return Forward([=](IvqFdtActiveX* o) { return o->GetTypeInfo(index, lcid, info); });
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return Forward([&](IvqFdtActiveX* o) { return o->GetIDsOfNames(riid, names, count, lcid, ids); });
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        return Forward([&](IvqFdtActiveX* o) {
            return o->Invoke(id, riid, lcid, flags, params, result, exception, argumentError);
        });
    }
    HRESULT SetDTMState(LONG state) override
    {
        return Forward([=](IvqFdtActiveX* o) { return o->SetDTMState(state); });
    }
    HRESULT SetOutputString(BSTR text) override
    {
        return Forward([=](IvqFdtActiveX* o) { return o->SetOutputString(text); });
    }
    HRESULT ErrorDevParResponse(VARIANT index, BSTR text, VARIANT data) override
    {
        // The lambda reads this method's own VARIANT parameters, which live only until the method
        // returns, so it must have finished by then.
        return Forward([&](IvqFdtActiveX* o) { return o->ErrorDevParResponse(index, text, data); });
    }
    HRESULT ActiveXMessage(VARIANT id, VARIANT data) override
    {
        return Forward([&](IvqFdtActiveX* o) { return o->ActiveXMessage(id, data); });
    }
    HRESULT ActiveX_Initialize(IUnknown* dtm, VARIANT_BOOL* ok) override
    {
        // Copies the pointers only and adds no reference to dtm, so the caller must keep its own
        // until the call is back.
        return Forward([=](IvqFdtActiveX* o) { return o->ActiveX_Initialize(dtm, ok); });
    }
    HRESULT ActiveX_Release(VARIANT_BOOL* ok) override
    {
        return Forward([=](IvqFdtActiveX* o) { return o->ActiveX_Release(ok); });
    }
};

// An inline variable is initialised once however many sources include the header, so the factory
// is not registered again for each of them.
inline const bool g_ivqFdtActiveXProxyRegistered = RegisterInterfaceProxy(
    __uuidof(IvqFdtActiveX), [](std::shared_ptr<Apartment> owner, IUnknown* object, void** proxy) -> HRESULT {
        // The cast queries nothing, so object must already be an IvqFdtActiveX pointer.
        CComPtr<IvqFdtActiveXProxy> made =
            MakeComObject<IvqFdtActiveXProxy>(std::move(owner), static_cast<IvqFdtActiveX*>(object));
        if (!made)
            return E_OUTOFMEMORY;
        *proxy = static_cast<IvqFdtActiveX*>(made.Detach());
        // Detach gave up the reference held by made; it now belongs to the caller.
        return S_OK;
    });
