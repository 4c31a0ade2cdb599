#pragma once
// What a dual interface's IDispatch needs to answer a late-bound call: its method names by dispatch id,
// the checks of a method call and the arguments converted to the types the method takes. Each dual
// interface has its own table, so a call on one interface never reaches another's operations.
#include <cwctype>
#include <string_view>

#include "ComVariant.h"
#include "Unknown.h"
#include "Variant.h"

struct DispatchName {
    DISPID id;
    std::wstring_view name;
};

namespace dispatch_call {

inline bool SameName(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

}  // namespace dispatch_call

// GetIDsOfNames over one interface's table: only the method name (the first) is known, named
// arguments are not; names compare without regard to case.
template <size_t N>
HRESULT DispatchIdsOfNames(const DispatchName (&table)[N], REFIID riid, LPOLESTR* names, UINT count, DISPID* ids)
{
    RETURN_HR_IF(DISP_E_UNKNOWNINTERFACE, !IsEqualIID(riid, GUID_NULL));
    RETURN_HR_IF(E_POINTER, names == nullptr || ids == nullptr);
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (i == 0 && names[i] != nullptr) {
            for (const DispatchName& entry : table) {
                if (dispatch_call::SameName(entry.name, names[i]))
                    ids[i] = entry.id;
            }
        }
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// The checks every method call passes before its dispatch id is looked at.
inline HRESULT CheckMethodCall(REFIID riid, WORD flags, const DISPPARAMS* params, VARIANT* result)
{
    RETURN_HR_IF(DISP_E_UNKNOWNINTERFACE, !IsEqualIID(riid, GUID_NULL));
    RETURN_HR_IF(E_INVALIDARG, params == nullptr);
    RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, (flags & DISPATCH_METHOD) == 0);
    RETURN_HR_IF(DISP_E_NONAMEDARGS, params->cNamedArgs != 0);
    RETURN_HR_IF(E_INVALIDARG, params->cArgs > 0 && params->rgvarg == nullptr);
    if (result)
        VariantInit(result);
    return S_OK;
}

inline HRESULT CheckArgumentCount(const DISPPARAMS* params, UINT count)
{
    RETURN_HR_IF(DISP_E_BADPARAMCOUNT, params->cArgs != count);
    return S_OK;
}

// The argument at position (0 = the first the method takes; they arrive in reverse order) as type.
// VT_VARIANT takes it as it came; VT_UNKNOWN takes an empty or null argument as no object.
inline HRESULT DispatchArgument(const DISPPARAMS* params, UINT position, VARTYPE type, CComVariant* value,
                                UINT* argumentError)
{
    const UINT index = params->cArgs - 1 - position;
    const VARIANT& given = params->rgvarg[index];
    HRESULT hr = S_OK;
    if (type == VT_VARIANT)
        hr = value->Copy(&given);
    else if (type == VT_UNKNOWN && (given.vt == VT_EMPTY || given.vt == VT_NULL)) {
        value->Clear();
        value->vt = VT_UNKNOWN;
        value->punkVal = nullptr;
    } else
        hr = VariantChangeType(value, &given, 0, type);
    if (FAILED(hr) && argumentError)
        *argumentError = index;
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// A method's [out, retval] answer into the call's result, when the caller asked for one.
inline void DispatchResultBool(VARIANT* result, VARIANT_BOOL answer)
{
    if (result == nullptr)
        return;
    result->vt = VT_BOOL;
    result->boolVal = answer;
}

// The IDispatch of one dual interface: no type information, names from the shim's table (Shim::kNames),
// and every method call checked before the shim's InvokeMethod sees its dispatch id.
template <class Interface, class Shim>
class CDualDispatch : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* count) final
    {
        RETURN_HR_IF(E_POINTER, count == nullptr);
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) final
    {
        RETURN_HR_IF(E_POINTER, info == nullptr);
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) final
    {
        return DispatchIdsOfNames(Shim::kNames, riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argumentError) final
    {
        RETURN_IF_FAILED(CheckMethodCall(riid, flags, params, result));
        return static_cast<Shim*>(this)->InvokeMethod(id, params, result, argumentError);
    }

protected:
    ~CDualDispatch() = default;
};
