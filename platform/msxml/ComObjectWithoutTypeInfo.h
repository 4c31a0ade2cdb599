#pragma once
// A COM object whose dual interfaces answer no type information: the system calls them through their
// v-tables only, so IDispatch here reports no members.
#include "platform/com/ComObject.h"

template <class... Interfaces>
class ComObjectWithoutTypeInfo : public ComObject<Interfaces...> {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        RETURN_HR_IF(E_POINTER, count == nullptr);
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};
