/*
 * Fills, copies, moves, compares and converts VARIANTs through a wrapper that owns their content.
 * The constructors leave the writing to a few helpers: InitScalar for plain values, SetText for
 * texts, CopyInto for other VARIANTs, SetInterface for objects and TakeContent for moves.
 * Assignments from plain values, texts and objects build a fresh object with the matching
 * constructor and move it in. A failed copy ends in FailWith, which leaves VT_ERROR and throws
 * only when memory ran out, while Attach, Detach, ChangeType and CopyTo report through their
 * HRESULT.
 */
#include "ComVariant.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "SafeArray.h"

namespace {
// The VARIANT becomes VT_ERROR with the failure, and a failed allocation raises the out-of-memory exception.
void FailWith(VARIANT* v, HRESULT hr)
{
    // Clearing comes before vt is overwritten, because VariantClear reads vt to know what to free.
    // VT_ERROR owns nothing, so a throw out of a constructor, whose destructor then does not run,
    // leaks nothing.
    VariantClear(v);
    v->vt = VT_ERROR;
    v->scode = hr;
    if (hr == E_OUTOFMEMORY)
        throw ComOutOfMemory{hr};
}

// Clears v before it reads text, so text must not point into v's own BSTR. The explicit length
// keeps embedded null characters.
void SetText(VARIANT* v, const OLECHAR* text, size_t length)
{
    VariantClear(v);
    v->vt = VT_BSTR;
    if (text == nullptr)
        return;
    v->bstrVal = SysAllocStringLen(text, static_cast<UINT>(length));
    if (v->bstrVal == nullptr)
        FailWith(v, E_OUTOFMEMORY);
}

void CopyInto(VARIANT* v, const VARIANT& source)
{
    const HRESULT hr = VariantCopy(v, &source);
    if (FAILED(hr))
        FailWith(v, hr);
}

// Moves the content across; the source is left VT_EMPTY. The target holds nothing to clear.
void TakeContent(VARIANT* target, VARIANT* source)
{
    // The whole struct is copied, so it does not matter which union member the type uses.
    // Resetting the source afterwards leaves one owner; without it both destructors would free the
    // same content.
    std::memcpy(target, source, sizeof(VARIANT));
    VariantInit(source);
}

// A fresh VARIANT of one scalar type: vt and the union member that type keeps its value in.
template <class Member>
void InitScalar(VARIANT* v, VARTYPE vt, Member VARIANT::*member, std::type_identity_t<Member> value)
{
    // Nothing is cleared here, so v must not own anything yet. Member is deduced from the member
    // pointer alone, and value converts to it.
    VariantInit(v);
    v->vt = vt;
    v->*member = value;
}

void SetInterface(VARIANT* v, VARTYPE vt, IUnknown* unknown)
{
    // The new reference is taken before the old content goes, so an object that only v keeps alive
    // survives being set into v again.
    if (unknown)
        unknown->AddRef();
    VariantClear(v);
    v->vt = vt;
    v->punkVal = unknown;
}
}  // namespace

CComVariant::CComVariant(const VARIANT& source)
{
    VariantInit(this);
    CopyInto(this, source);
}

CComVariant::CComVariant(const CComVariant& source) : CComVariant(static_cast<const VARIANT&>(source)) {}

CComVariant::CComVariant(CComVariant&& source) noexcept { TakeContent(this, &source); }

CComVariant::CComVariant(const OLECHAR* text)
{
    VariantInit(this);
    SetText(this, text, text ? std::wcslen(text) : 0);
}

CComVariant::CComVariant(const CComBSTR& text)
{
    VariantInit(this);
    SetText(this, text.m_str, text.Length());
}

CComVariant::CComVariant(std::wstring_view text)
{
    VariantInit(this);
    // A view without data gets a non-null pointer, so SetText does not treat it as a null text.
    SetText(this, text.data() ? text.data() : L"", text.size());
}

CComVariant::CComVariant(bool value) noexcept
{
    InitScalar(this, VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
}

// Any type other than VT_ERROR and VT_INT falls back to VT_I4, so vt never names a type whose
// value is not in the member written.
CComVariant::CComVariant(int value, VARTYPE type) noexcept
{
    if (type == VT_ERROR)
        InitScalar(this, VT_ERROR, &VARIANT::scode, value);
    else
        InitScalar(this, type == VT_INT ? VT_INT : VT_I4, &VARIANT::lVal, value);
}

CComVariant::CComVariant(BYTE value) noexcept { InitScalar(this, VT_UI1, &VARIANT::bVal, value); }

CComVariant::CComVariant(SHORT value) noexcept { InitScalar(this, VT_I2, &VARIANT::iVal, value); }

CComVariant::CComVariant(USHORT value) noexcept { InitScalar(this, VT_UI2, &VARIANT::uiVal, value); }

CComVariant::CComVariant(ULONG value, VARTYPE type) noexcept
{
    InitScalar(this, type == VT_UINT ? VT_UINT : VT_UI4, &VARIANT::ulVal, value);
}

CComVariant::CComVariant(char value) noexcept { InitScalar(this, VT_I1, &VARIANT::cVal, value); }

CComVariant::CComVariant(LONGLONG value) noexcept { InitScalar(this, VT_I8, &VARIANT::llVal, value); }

CComVariant::CComVariant(ULONGLONG value) noexcept { InitScalar(this, VT_UI8, &VARIANT::ullVal, value); }

CComVariant::CComVariant(float value) noexcept { InitScalar(this, VT_R4, &VARIANT::fltVal, value); }

CComVariant::CComVariant(double value, VARTYPE type) noexcept
{
    InitScalar(this, type == VT_DATE ? VT_DATE : VT_R8, &VARIANT::dblVal, value);
}

CComVariant::CComVariant(CY value) noexcept { InitScalar(this, VT_CY, &VARIANT::cyVal, value); }

CComVariant::CComVariant(IDispatch* dispatch) noexcept
{
    VariantInit(this);
    SetInterface(this, VT_DISPATCH, dispatch);
}

CComVariant::CComVariant(IUnknown* unknown) noexcept
{
    VariantInit(this);
    SetInterface(this, VT_UNKNOWN, unknown);
}

// Null leaves VT_EMPTY. vt is set only once the copy exists, so the destructor never meets
// VT_ARRAY without an array behind it. An array of VT_I4 (3) gives 0x2000 | 3 = 0x2003.
CComVariant::CComVariant(const SAFEARRAY* array)
{
    VariantInit(this);
    if (array == nullptr)
        return;
    SAFEARRAY* copy = nullptr;
    const HRESULT hr = SafeArrayCopy(const_cast<SAFEARRAY*>(array), &copy);
    if (FAILED(hr)) {
        FailWith(this, hr);
        return;
    }
    vt = static_cast<VARTYPE>(VT_ARRAY | array->vt);
    parray = copy;
}

// The cast picks the VARIANT overload, which also handles self-assignment; without it this
// operator would call itself.
CComVariant& CComVariant::operator=(const CComVariant& source) { return *this = static_cast<const VARIANT&>(source); }

CComVariant& CComVariant::operator=(CComVariant&& source) noexcept
{
    // Moving an object into itself would otherwise clear the content it is about to take.
    if (this != &source) {
        VariantClear(this);
        TakeContent(this, &source);
    }
    return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& source)
{
    if (static_cast<const VARIANT*>(this) != &source)
        CopyInto(this, source);
    return *this;
}

CComVariant& CComVariant::operator=(const OLECHAR* text)
{
    // The text may live inside this VARIANT's own BSTR, so copy before clearing.
    CComVariant fresh(text);
    return *this = std::move(fresh);
}

// The constructors' values, moved in: the old content goes only once the new one stands.
CComVariant& CComVariant::operator=(bool value) { return *this = CComVariant(value); }

// Takes the constructor's default type, so the result is VT_I4 and never VT_INT or VT_ERROR.
CComVariant& CComVariant::operator=(int value) { return *this = CComVariant(value); }

CComVariant& CComVariant::operator=(ULONG value) { return *this = CComVariant(value); }

CComVariant& CComVariant::operator=(double value) { return *this = CComVariant(value); }

CComVariant& CComVariant::operator=(IDispatch* dispatch) { return *this = CComVariant(dispatch); }

CComVariant& CComVariant::operator=(IUnknown* unknown) { return *this = CComVariant(unknown); }

bool CComVariant::operator==(const VARIANT& other) const noexcept
{
    // No conversion takes place: a VT_I2 of 5 and a VT_I4 of 5 differ.
    if (vt != other.vt)
        return false;
    // Flag bits are dealt with before the switch, which knows bare types only. References are
    // equal when they point to the same address; the values behind them are not read.
    if (vt & VT_BYREF)
        return byref == other.byref;
    if (vt & VT_ARRAY)
        return parray == nullptr && other.parray == nullptr;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_I1:
    case VT_UI1:
        return bVal == other.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return iVal == other.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return lVal == other.lVal;
    case VT_R4:
        return fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE:
        return dblVal == other.dblVal;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        return llVal == other.llVal;
    case VT_BSTR: {
        // A null BSTR has length 0 and so equals an empty one. The length test also keeps wmemcmp
        // away from null pointers.
        const UINT length = SysStringLen(bstrVal);
        if (length != SysStringLen(other.bstrVal))
            return false;
        return length == 0 || std::wmemcmp(bstrVal, other.bstrVal, length) == 0;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return punkVal == other.punkVal;
    case VT_DECIMAL:
        // Compares the representation, not the number: 1 with scale 0 and 10 with scale 1 both
        // mean one, yet differ here.
        return decVal.scale == other.decVal.scale && decVal.sign == other.decVal.sign &&
               decVal.Hi32 == other.decVal.Hi32 && decVal.Lo64 == other.decVal.Lo64;
    default:
        return false;
    }
}

HRESULT CComVariant::Attach(VARIANT* source)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, source);
    if (source == static_cast<VARIANT*>(this))
        return S_OK;
    // If the old content cannot be released, source keeps its own and the caller still owns it.
    RETURN_IF_FAILED(VariantClear(this));
    TakeContent(this, source);
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest)
{
    RETURN_HR_IF_NULL(E_POINTER, dest);
    if (dest == static_cast<VARIANT*>(this))
        return S_OK;
    // dest must be an initialized VARIANT, since its vt decides what is freed here. On failure
    // this object keeps its content.
    RETURN_IF_FAILED(VariantClear(dest));
    TakeContent(dest, this);
    return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* source)
{
    // Without a source the object converts its own value in place.
    if (source == nullptr)
        source = this;
    return VariantChangeType(this, source, 0, type);
}

HRESULT CComVariant::CopyTo(BSTR* out) const
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, vt != VT_BSTR);
    // A VT_BSTR without text succeeds with a null result. Otherwise the caller receives its own
    // copy and must free it with SysFreeString.
    if (bstrVal == nullptr)
        return S_OK;
    *out = SysAllocStringLen(bstrVal, SysStringLen(bstrVal));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, *out);
    return S_OK;
}
