/*
 * Supplies, as one macro, the four IDispatch methods for classes that answer no automation calls.
 */
#pragma once
// IDispatch of the element model's objects: they are reached through their interfaces only, so
// there is no type information and no call by name.
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

// To be placed in the body of a class derived from IDispatch. The answers agree with each other: 0
// type descriptions, none handed out, no name resolved to an id and no id accepted by Invoke.
// Apart from the count, the output arguments are left untouched. Each line but the last must end
// in its backslash, and a "//" comment inside would swallow the lines joined after it.
#define LUMIVEX_NO_DISPATCH_MEMBERS                                                                   \
    HRESULT GetTypeInfoCount(UINT* count) override                                                   \
    {                                                                                                \
        RETURN_HR_IF(E_POINTER, count == nullptr);                                                   \
        *count = 0;                                                                                  \
        return S_OK;                                                                                 \
    }                                                                                                \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }                      \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; } \
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override    \
    {                                                                                                \
        return DISP_E_MEMBERNOTFOUND;                                                                \
    }
