/*
 * Validates, copies, clears and converts VARIANT values. A source is first checked and, where
 * needed, read through its reference into a borrowed view; a new value is then built in a local
 * VARIANT, and as the last step it replaces the destination. That order keeps the destination
 * intact when a step fails and lets source and destination overlap.
 */
#include "Variant.h"

#include <cstring>

#include "Bstr.h"
#include "SafeArray.h"
#include "Unknown.h"
#include "Locale.h"
#include "OleAutoInternal.h"
#include "VariantInternal.h"

namespace {
constexpr VARTYPE kFlagBits = VT_ARRAY | VT_BYREF;

// Accepts 2 to 14 except VT_VARIANT (12), and 16 to 23. The gap at 15 and the types from VT_VOID
// (24) up are refused.
bool IsScalarType(VARTYPE base)
{
    return (base >= VT_I2 && base <= VT_DECIMAL && base != VT_VARIANT) || (base >= VT_I1 && base <= VT_UINT);
}
}  // namespace

bool IsValidVariantType(VARTYPE vt)
{
    // Bits outside the type mask and the two flags make the type unknown: 0x2008, an array of
    // BSTR, passes, while 0x1008 does not.
    if ((vt & ~(VT_TYPEMASK | kFlagBits)) != 0)
        return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    const bool isArray = (vt & VT_ARRAY) != 0;
    const bool isByRef = (vt & VT_BYREF) != 0;
    if (base == VT_EMPTY || base == VT_NULL)
        return !isArray && !isByRef;
    if (base == VT_VARIANT)
        return isArray || isByRef;
    return IsScalarType(base);
}

// The view is a shallow copy that borrows the texts, arrays and interfaces of src. It must not be
// cleared, and it is usable only while src keeps them alive.
HRESULT DereferenceVariant(const VARIANT* src, VARIANT* view)
{
    std::memset(view, 0, sizeof(VARIANT));
    if (!V_ISBYREF(src)) {
        std::memcpy(view, src, sizeof(VARIANT));
        return S_OK;
    }
    RETURN_HR_IF_NULL(E_INVALIDARG, src->byref);
    const VARTYPE target = src->vt & ~VT_BYREF;
    if (target & VT_ARRAY) {
        view->parray = *src->pparray;
    } else {
        // Values are read by width, not by meaning: a VT_R4 travels as the four bytes of a LONG,
        // bit for bit.
        switch (target) {
        case VT_I1:
        case VT_UI1:
            view->bVal = *src->pbVal;
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            view->iVal = *src->piVal;
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            view->lVal = *src->plVal;
            break;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            view->llVal = *src->pllVal;
            break;
        case VT_BSTR:
            view->bstrVal = *src->pbstrVal;
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            view->punkVal = *src->ppunkVal;
            break;
        case VT_DECIMAL:
            view->decVal = *src->pdecVal;
            break;
        case VT_VARIANT:
            // A variant reached through a reference holds a value, never another reference.
            RETURN_HR_IF(E_INVALIDARG, V_ISBYREF(src->pvarVal));
            // The inner VARIANT brings its own type, so this returns before the assignment below,
            // which would label it VT_VARIANT.
            std::memcpy(view, src->pvarVal, sizeof(VARIANT));
            return S_OK;
        default:
            return DISP_E_BADVARTYPE;
        }
    }
    // Set last because decVal shares its memory with vt, and storing a DECIMAL overwrites the
    // type.
    view->vt = target;
    return S_OK;
}

void VariantInit(VARIANT* v)
{
    if (v == nullptr)
        return;
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, v);
    RETURN_HR_IF(DISP_E_BADVARTYPE, !IsValidVariantType(v->vt));
    // A reference owns nothing, so just the VARIANT itself is reset and the value it points to
    // stays.
    if (!V_ISBYREF(v)) {
        if (V_ISARRAY(v)) {
            if (v->parray)
                RETURN_IF_FAILED(SafeArrayDestroy(v->parray));
        } else {
            switch (v->vt) {
            case VT_BSTR:
                SysFreeString(v->bstrVal);
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (v->punkVal)
                    v->punkVal->Release();
                break;
            default:
                break;
            }
        }
    }
    VariantInit(v);
    return S_OK;
}

namespace {
// Copies the value src holds into fresh (which is uninitialised); references stay references.
HRESULT CopyValue(VARIANT* fresh, const VARIANT* src)
{
    // After this fresh shares the pointers of src. Each owning type below must replace or AddRef
    // its pointer, and a failure resets fresh so that it cannot release what src owns.
    std::memcpy(fresh, src, sizeof(VARIANT));
    if (V_ISBYREF(src))
        return S_OK;
    if (V_ISARRAY(src)) {
        fresh->parray = nullptr;
        const HRESULT hr = SafeArrayCopy(src->parray, &fresh->parray);
        if (FAILED(hr))
            VariantInit(fresh);
        return hr;
    }
    switch (src->vt) {
    case VT_BSTR:
        if (src->bstrVal) {
            fresh->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (fresh->bstrVal == nullptr) {
                VariantInit(fresh);
                return E_OUTOFMEMORY;
            }
        }
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (fresh->punkVal)
            fresh->punkVal->AddRef();
        break;
    default:
        break;
    }
    return S_OK;
}

// Moves fresh into dest, which must hold an initialised VARIANT. If dest cannot be cleared, for
// instance because its array is locked, fresh is released instead and dest stays as it was. After
// a success the caller must not clear fresh.
HRESULT ReplaceWith(VARIANT* dest, VARIANT* fresh)
{
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(fresh);
        return hr;
    }
    std::memcpy(dest, fresh, sizeof(VARIANT));
    return S_OK;
}
}  // namespace

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    RETURN_HR_IF(E_INVALIDARG, dest == nullptr || src == nullptr);
    if (dest == src)
        return S_OK;
    RETURN_HR_IF(DISP_E_BADVARTYPE, !IsValidVariantType(src->vt));
    // The copy is complete before dest is cleared, because src may lie inside dest, for example as
    // an element of its array.
    VARIANT fresh;
    RETURN_IF_FAILED(CopyValue(&fresh, src));
    return ReplaceWith(dest, &fresh);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src)
{
    RETURN_HR_IF(E_INVALIDARG, dest == nullptr || src == nullptr);
    RETURN_HR_IF(DISP_E_BADVARTYPE, !IsValidVariantType(src->vt));
    if (!V_ISBYREF(src))
        return VariantCopy(dest, src);
    VARIANT view;
    RETURN_IF_FAILED(DereferenceVariant(src, &view));
    VARIANT fresh;
    // The view borrows its content, so a real copy is needed before dest may own it.
    RETURN_IF_FAILED(CopyValue(&fresh, &view));
    return ReplaceWith(dest, &fresh);
}

namespace {
bool IsValidTarget(VARTYPE vt)
{
    if (vt & VT_BYREF)
        return false;
    if (vt == VT_EMPTY || vt == VT_NULL)
        return true;
    return IsValidVariantType(vt);
}
}  // namespace

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt)
{
    RETURN_HR_IF(E_INVALIDARG, dest == nullptr || src == nullptr);
    RETURN_HR_IF(DISP_E_BADVARTYPE, !IsValidVariantType(src->vt) || !IsValidTarget(vt));
    // vt carries no VT_BYREF here, so an equal type means the value is already in place.
    if (dest == src && src->vt == vt)
        return S_OK;
    VARIANT value;
    RETURN_IF_FAILED(DereferenceVariant(src, &value));
    VARIANT fresh;
    // Equal types are handled before the refusals below, which is how an array or VT_NULL still
    // copies into its own type.
    if (value.vt == vt) {
        RETURN_IF_FAILED(CopyValue(&fresh, &value));
        return ReplaceWith(dest, &fresh);
    }
    // Arrays change only into themselves, so that callers can run their own element-wise rules.
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, V_ISARRAY(&value) || (vt & VT_ARRAY) != 0);
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, value.vt == VT_NULL);
    // The result goes into fresh, so a failed conversion leaves dest alone, and dest may be src.
    RETURN_IF_FAILED(ChangeScalarType(value, vt, lcid, flags, &fresh));
    return ReplaceWith(dest, &fresh);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt)
{
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}
