/*
 * Builds the VARIANT arrays that the value tests pass in and reads single elements back out. The
 * builders fill a SAFEARRAY element by element and return a CComVariant that owns it; the readers
 * return copies, so a result outlives its array. Each element read or write is checked with
 * EXPECT, so a failure marks the running test without stopping it. For tests that depend on the
 * locale, a fixture member switches the user's default locale before the test body runs and puts
 * it back when the fixture is destroyed.
 */
#pragma once
// Small helpers of the value tests: locale scopes, arrays built from lists, and a counting IDispatch.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Locale.h"
#include "platform/com/SafeArray.h"

// Sets the user's default locale for one test and restores the former one.
class UserLocaleScope {
public:
    // The former locale is saved in the initializer list, before the body changes it.
    explicit UserLocaleScope(LCID lcid) : m_saved(GetUserDefaultLCID()) { SetUserDefaultLCID(lcid); }
    // A copy would restore the locale a second time, perhaps in the middle of another scope.
    UserLocaleScope(const UserLocaleScope&) = delete;
    UserLocaleScope& operator=(const UserLocaleScope&) = delete;
    ~UserLocaleScope() { SetUserDefaultLCID(m_saved); }

private:
    LCID m_saved;
};

// Runs each test once in the English and once in the German locale.
class BothLocales : public testing::TestWithParam<LCID> {
protected:
    bool German() const { return GetParam() == LCID_GERMAN; }
    // The locale's decimal separator in a number text written with '.'.
    std::wstring Localized(std::wstring text) const
    {
        // Every point becomes a comma, so 1.50 gives 1,50. Pass only texts whose points are
        // decimal separators.
        if (German())
            for (wchar_t& c : text)
                if (c == L'.')
                    c = L',';
        return text;
    }

private:
    // Set while the fixture is constructed, when the parameter is already known, and kept until
    // after TearDown.
    UserLocaleScope m_locale{GetParam()};
};

// GoogleTest appends this name to the test's, so it must be unique among the parameters and hold
// no blanks or punctuation.
inline std::string LocaleName(const testing::TestParamInfo<LCID>& info)
{
    return info.param == LCID_GERMAN ? "German" : "English";
}

// Use it once per suite, because the fixed prefix Locales would define the same names twice. A
// test then runs as Locales/EnumListFind.ByValueAndByExactText/German, for example.
#define VALUES_IN_BOTH_LOCALES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Locales, Suite, testing::Values(LCID_ENGLISH_US, LCID_GERMAN), LocaleName)

// A one-dimensional array (lower bound 0) of plain values, as VT_ARRAY | vt.
template <class T>
CComVariant VectorOf(VARTYPE vt, std::initializer_list<T> values)
{
    // T must have the size of an element of type vt, such as BYTE for VT_UI1, because the array
    // copies that many bytes from the address it is given. An empty list gives an array of no
    // elements, not a missing one.
    CComVariant result;
    result.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    result.parray = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(values.size()));
    LONG index = 0;
    for (const T& value : values) {
        T copy = value;
        EXPECT_EQ(SafeArrayPutElement(result.parray, &index, &copy), S_OK);
        ++index;
    }
    return result;
}

inline CComVariant TextVector(std::initializer_list<const wchar_t*> texts)
{
    CComVariant result;
    result.vt = VT_ARRAY | VT_BSTR;
    result.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    LONG index = 0;
    for (const wchar_t* text : texts) {
        CComBSTR copy(text);
        // For VT_BSTR the function takes the BSTR itself, not its address. It stores a copy, so
        // the local one can be freed after each pass.
        EXPECT_EQ(SafeArrayPutElement(result.parray, &index, copy.m_str), S_OK);
        ++index;
    }
    return result;
}

inline CComVariant VariantVector(std::initializer_list<CComVariant> values)
{
    CComVariant result;
    result.vt = VT_ARRAY | VT_VARIANT;
    result.parray = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    LONG index = 0;
    for (const CComVariant& value : values) {
        // The parameter is an untyped pointer, so the cast makes sure that it gets the address of
        // the VARIANT part. The element is a deep copy, nested arrays included.
        EXPECT_EQ(SafeArrayPutElement(result.parray, &index, static_cast<const VARIANT*>(&value)), S_OK);
        ++index;
    }
    return result;
}

// An array of the given bounds (dimension 1 first), elements left zero.
inline CComVariant ArrayWithBounds(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds)
{
    CComVariant result;
    result.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    // Each bound is {count, lower bound}, so {{2, 5}} makes two elements with the indices 5 and 6.
    result.parray = SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data());
    return result;
}

inline ULONG ElementCount(const VARIANT& array)
{
    // These starting values give a count of 0 if the bounds cannot be read. An empty array has the
    // same bounds, 0 and -1. Only dimension 1 is counted.
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array.parray, 1, &lower);
    SafeArrayGetUBound(array.parray, 1, &upper);
    return static_cast<ULONG>(upper - lower + 1);
}

template <class T>
T ElementAt(const VARIANT& array, std::vector<LONG> index)
{
    // Zeroed first, so a failed read returns zero and not a random value. The index needs one
    // number per dimension.
    T value{};
    EXPECT_EQ(SafeArrayGetElement(array.parray, index.data(), &value), S_OK);
    return value;
}

inline std::wstring TextAt(const VARIANT& array, std::vector<LONG> index)
{
    CComBSTR text;
    // The array hands out a new BSTR, which the local holder frees once its characters are in the
    // returned string.
    EXPECT_EQ(SafeArrayGetElement(array.parray, index.data(), &text), S_OK);
    return text.Str();
}

inline CComVariant VariantAt(const VARIANT& array, std::vector<LONG> index)
{
    CComVariant value;
    EXPECT_EQ(SafeArrayGetElement(array.parray, index.data(), &value), S_OK);
    return value;
}

inline std::wstring TextOf(const VARIANT& value)
{
    // Any other type gives a marker text, so a comparison fails with a readable message and
    // bstrVal is never read from a variant that holds something else.
    return value.vt == VT_BSTR ? CComBSTR(value.bstrVal).Str() : L"<not a text>";
}

// An object whose default value (DISPID_VALUE) is a number; its reference count shows ownership.
class NumberObject : public ComObject<IDispatch> {
public:
    explicit NumberObject(LONG value) : m_value(value) {}
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // No name can be resolved, so the number is reached only through DISPID_VALUE.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (id != DISPID_VALUE)
            return DISP_E_MEMBERNOTFOUND;
        // A caller that does not want the value may pass null and still gets S_OK.
        if (result != nullptr) {
            // Frees what the result held before it is overwritten. The caller must therefore have
            // initialized it, or random bytes would be freed as content.
            VariantClear(result);
            result->vt = VT_I4;
            result->lVal = m_value;
        }
        return S_OK;
    }

private:
    LONG m_value;
};
