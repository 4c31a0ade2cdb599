#pragma once
// Small COM objects for the tests: a counted object and one whose default value is a given VARIANT.
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Locale.h"

// The default value (DISPID_VALUE) is the VARIANT it was made with; other members are unknown.
class ValueObject : public ComObject<IDispatch> {
public:
    explicit ValueObject(const CComVariant& value) : m_value(value) {}

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        ++invokeCount;
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (result == nullptr)
            return E_POINTER;
        return VariantCopy(result, &m_value);
    }

    int invokeCount = 0;

private:
    CComVariant m_value;
};

inline CComPtr<ValueObject> MakeValueObject(const CComVariant& value) { return MakeComObject<ValueObject>(value); }

inline CComVariant Text(const wchar_t* text) { return CComVariant(text); }

// Sets the user and system locales for one test and restores them afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(LCID lcid) : m_user(GetUserDefaultLCID()), m_system(GetSystemDefaultLCID())
    {
        SetUserDefaultLCID(lcid);
        SetSystemDefaultLCID(lcid);
    }
    ~ScopedLocale()
    {
        SetUserDefaultLCID(m_user);
        SetSystemDefaultLCID(m_system);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    LCID m_user;
    LCID m_system;
};
