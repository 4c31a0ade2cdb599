// The extended type change and element-wise conversion of arrays.
#include <vector>

#include "FdtValueRoom.h"
#include "FdtVariantConversion.h"
#include "SafeArrayHolder.h"
#include "platform/com/ComVariant.h"

namespace {

// VariantChangeTypeEx takes only the low five flag bits.
constexpr ULONG kPlatformFlagMask = 0x1F;

// The scalar types that ConvertFdtValue converts among each other. It guards the source of
// ScalarToOneElementArray and the target of FirstElementToScalar.
bool IsTableType(VARTYPE type)
{
    switch (type) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_DISPATCH: case VT_BOOL: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4:
        return true;
    default:
        return false;
    }
}

// Targets for which an empty text means 0, or false for VT_BOOL. VT_DECIMAL is not among them.
bool IsZeroFromEmptyText(VARTYPE type)
{
    switch (type) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// A by-reference array is no array to these steps: its parray is not the array.
bool HoldsArray(const VARIANT* value)
{
    return (value->vt & VT_ARRAY) != 0 && (value->vt & VT_BYREF) == 0;
}

VARTYPE ElementType(VARTYPE arrayType)
{
    return static_cast<VARTYPE>(arrayType & ~VT_ARRAY);
}

// Elements are fetched into a room as the array holds them: a type that disagrees with the stated one would
// be misread (and what it owns lost), and no room holds more than a VARIANT.
HRESULT CheckFetchable(SAFEARRAY* array, VARTYPE elementType)
{
    VARTYPE heldType = VT_EMPTY;
    // An array that cannot name its element type is judged by the element size alone.
    if (SUCCEEDED(SafeArrayGetVartype(array, &heldType)))
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, heldType != elementType);
    RETURN_HR_IF(DISP_E_BADVARTYPE, SafeArrayGetElemsize(array) > sizeof(VARIANT));
    return S_OK;
}

// Where a VARIANT keeps a value of a table type.
const void* ValueOf(const VARIANT* value)
{
    // A DECIMAL covers the VARIANT from its first byte, overlapping vt, while the other values
    // start at llVal.
    if (value->vt == VT_DECIMAL)
        return &value->decVal;
    return &value->llVal;
}

// Clears dest (which may be the source) and moves the converted value in.
void Replace(VARIANT* dest, CComVariant& value)
{
    VariantClear(dest);
    value.Detach(dest);
}

HRESULT EmptyArrayInto(VARIANT* dest, VARTYPE elementType)
{
    SafeArrayHolder array(SafeArrayCreateVector(elementType, 0, 0));
    RETURN_HR_IF(E_OUTOFMEMORY, !array);
    MoveArrayInto(dest, array, elementType);
    return S_OK;
}

HRESULT ScalarToOneElementArray(VARIANT* dest, const VARIANT* source, VARTYPE elementType, LCID lcid,
                                ULONG flags)
{
    SafeArrayHolder array(SafeArrayCreateVector(elementType, 0, 1));
    RETURN_HR_IF(E_OUTOFMEMORY, !array);
    CFdtValueRoom element(elementType);
    // The converted value belongs to the room, which releases it on each way out.
    RETURN_IF_FAILED(ConvertFdtValue(ValueOf(source), element.Data(), source->vt, elementType, lcid, flags));
    const LONG index = 0;
    // The array stores its own copy of a text, interface or VARIANT; the room releases the converted one.
    const void* stored = element.Data();
    // SafeArrayPutElement wants a BSTR or interface pointer itself, and for other types the
    // address of the value.
    if (elementType == VT_BSTR || elementType == VT_DISPATCH || elementType == VT_UNKNOWN)
        stored = *static_cast<void* const*>(element.Data());
    RETURN_IF_FAILED(SafeArrayPutElement(array.get(), &index, stored));
    MoveArrayInto(dest, array, elementType);
    return S_OK;
}

HRESULT FirstElementToScalar(VARIANT* dest, const VARIANT* source, VARTYPE type, LCID lcid, ULONG flags)
{
    SAFEARRAY* array = source->parray;
    RETURN_HR_IF(E_POINTER, array == nullptr);
    const UINT dimensions = SafeArrayGetDim(array);
    RETURN_HR_IF(E_INVALIDARG, dimensions == 0);
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, !IsTableType(type));

    // The first element sits at the lower bound of each dimension, which need not be 0: an array
    // running from 3 to 7 is read at 3. Dimensions count from 1, the vector from 0.
    std::vector<LONG> first(dimensions);
    for (UINT dimension = 1; dimension <= dimensions; ++dimension)
        RETURN_IF_FAILED(SafeArrayGetLBound(array, dimension, &first[dimension - 1]));
    const VARTYPE elementType = ElementType(source->vt);
    RETURN_IF_FAILED(CheckFetchable(array, elementType));
    CFdtValueRoom element(elementType);
    RETURN_IF_FAILED(SafeArrayGetElement(array, first.data(), element.Data()));
    CFdtValueRoom converted(type);
    RETURN_IF_FAILED(ConvertFdtValue(element.Data(), converted.Data(), elementType, type, lcid, flags));
    // The result is complete before dest is cleared, because dest may be the source whose array
    // was just read.
    CComVariant value;
    converted.MoveInto(&value);
    Replace(dest, value);
    return S_OK;
}

// Reaches a date by way of VT_R8, as a DATE is a count of days from 30 December 1899: a source
// that reads as 1.5 becomes noon on 31 December 1899. dest changes only when both steps succeed.
HRESULT DateThroughNumber(VARIANT* dest, const VARIANT* source, LCID lcid, USHORT platformFlags)
{
    CComVariant number;
    RETURN_IF_FAILED(VariantChangeTypeEx(&number, source, lcid, platformFlags, VT_R8));
    CComVariant date;
    RETURN_IF_FAILED(VariantChangeTypeEx(&date, &number, lcid, platformFlags, VT_DATE));
    Replace(dest, date);
    return S_OK;
}

}  // namespace

// Tries the conversions in a fixed order: same type, empty text, hexadecimal text, the platform,
// and only then the array and date steps. An earlier step hides the later ones, so moving one
// changes results. dest may be the source itself.
HRESULT ChangeFdtVariantType(VARIANT* dest, const VARIANT* source, VARTYPE type, LCID lcid, ULONG flags)
{
    RETURN_HR_IF(E_INVALIDARG, dest == nullptr || source == nullptr);
    const bool inPlace = dest == source;

    if (source->vt == type)
        return inPlace ? S_OK : VariantCopy(dest, source);

    // A null BSTR counts as empty too.
    if (source->vt == VT_BSTR && SysStringLen(source->bstrVal) == 0) {
        if (IsZeroFromEmptyText(type)) {
            // The zero is a variable of its own, so dest may be overwritten even when it is the
            // source.
            CComVariant zero(0);
            return VariantChangeType(dest, &zero, 0, type);
        }
        if (type == (VT_ARRAY | VT_VARIANT))
            return EmptyArrayInto(dest, VT_VARIANT);
    }

    if (type == VT_BSTR && source->vt == (VT_ARRAY | VT_UI1)) {
        // The text is made first, so a failure leaves the destination as it was.
        CComBSTR hex;
        RETURN_IF_FAILED(ByteArrayToHexBSTR(source, &hex, false));
        VariantClear(dest);
        dest->vt = VT_BSTR;
        dest->bstrVal = hex.Detach();
        return S_OK;
    }

    // The flag makes an empty text an array without elements rather than VT_EMPTY.
    if (type == (VT_ARRAY | VT_UI1) && source->vt == VT_BSTR)
        return HexBSTRToByteArray(dest, source->bstrVal, true);

    // Only the platform call gets the cut flags; the steps built on ConvertFdtValue receive all of
    // them.
    const auto platformFlags = static_cast<USHORT>(flags & kPlatformFlagMask);
    const HRESULT platformResult = VariantChangeTypeEx(dest, source, lcid, platformFlags, type);
    if (SUCCEEDED(platformResult))
        return platformResult;

    // From here on the platform has refused, and each step starts again from source.
    if (type & VT_ARRAY) {
        const VARTYPE elementType = ElementType(type);
        // No value becomes an array without elements.
        if (source->vt == VT_EMPTY || source->vt == VT_NULL)
            return EmptyArrayInto(dest, elementType);
        if (HoldsArray(source)) {
            SAFEARRAY* converted = nullptr;
            // On failure converted is still null, so the holder is needed only after this call.
            RETURN_IF_FAILED(ConvertFdtSafeArray(source->parray, &converted, ElementType(source->vt), elementType,
                                                 lcid, flags));
            SafeArrayHolder array(converted);
            MoveArrayInto(dest, array, elementType);
            return S_OK;
        }
        // A single value becomes an array of one: a VT_I4 of 5 into an array of texts gives one
        // element "5".
        if (IsTableType(source->vt))
            return ScalarToOneElementArray(dest, source, elementType, lcid, flags);
        return DISP_E_TYPEMISMATCH;
    }

    // The reverse direction keeps the first element and drops the others.
    if (HoldsArray(source))
        return FirstElementToScalar(dest, source, type, lcid, flags);

    if (type == VT_DATE && (source->vt & VT_ARRAY) == 0 && SUCCEEDED(DateThroughNumber(dest, source, lcid, platformFlags)))
        return S_OK;
    // The caller gets the platform's error, not that of the attempt through a number.
    return platformResult;
}

HRESULT ConvertFdtSafeArray(SAFEARRAY* source, SAFEARRAY** result, VARTYPE sourceElementType,
                            VARTYPE destElementType, LCID lcid, ULONG flags)
{
    RETURN_HR_IF(E_INVALIDARG, source == nullptr || result == nullptr);
    *result = nullptr;
    const UINT dimensions = SafeArrayGetDim(source);
    RETURN_HR_IF(E_INVALIDARG, dimensions == 0);
    RETURN_IF_FAILED(CheckFetchable(source, sourceElementType));

    std::vector<LONG> lower(dimensions);
    std::vector<LONG> upper(dimensions);
    std::vector<SAFEARRAYBOUND> bounds(dimensions);
    for (UINT dimension = 1; dimension <= dimensions; ++dimension) {
        const UINT i = dimension - 1;
        RETURN_IF_FAILED(SafeArrayGetLBound(source, dimension, &lower[i]));
        RETURN_IF_FAILED(SafeArrayGetUBound(source, dimension, &upper[i]));
        // The subtraction is done in 64 bits, as the distance between two LONG bounds may exceed a
        // LONG. Bounds 2 and 5 give 4 elements.
        const LONGLONG count = LONGLONG{upper[i]} - lower[i] + 1;
        bounds[i].lLbound = lower[i];
        bounds[i].cElements = count > 0 ? static_cast<ULONG>(count) : 0;
    }
    // The new array keeps the lower bounds, so one index addresses the same element in both. Until
    // the end the holder owns it, and a failing element discards the whole array while *result
    // stays null.
    SafeArrayHolder converted(SafeArrayCreate(destElementType, dimensions, bounds.data()));
    RETURN_HR_IF(E_OUTOFMEMORY, !converted);

    const bool storesPointer =
        destElementType == VT_BSTR || destElementType == VT_DISPATCH || destElementType == VT_UNKNOWN;
    std::vector<LONG> index = lower;
    for (;;) {
        // Both rooms live for one round, so the fetched and the converted value are released
        // before the next element; the array has stored its own copy.
        CFdtValueRoom element(sourceElementType);
        RETURN_IF_FAILED(SafeArrayGetElement(source, index.data(), element.Data()));
        CFdtValueRoom value(destElementType);
        RETURN_IF_FAILED(ConvertFdtValue(element.Data(), value.Data(), sourceElementType, destElementType, lcid, flags));
        const void* stored = storesPointer ? *static_cast<void* const*>(value.Data()) : value.Data();
        RETURN_IF_FAILED(SafeArrayPutElement(converted.get(), index.data(), stored));

        // Dimension 1 counts fastest; the walk ends when the last dimension wraps.
        UINT dimension = 0;
        // Works like a counter with carry: a dimension at its upper bound returns to its lower one
        // and the next is raised. Bounds 0 to 1 and 0 to 2 give (0,0), (1,0), (0,1), (1,1), (0,2),
        // (1,2), after which both wrap and dimension reaches 2.
        while (dimension < dimensions) {
            if (index[dimension] < upper[dimension]) {
                ++index[dimension];
                break;
            }
            index[dimension] = lower[dimension];
            ++dimension;
        }
        if (dimension == dimensions)
            break;
    }
    *result = converted.release();
    return S_OK;
}
