/*
 * Builds, reads, resizes and frees multi-dimensional arrays that own both their descriptor and one
 * zero-filled block of elements. Creation fills the bounds first and then sizes the block from
 * them, and element access turns indices into a byte offset that is checked against those same
 * bounds. The element type stored in the descriptor decides how a slot is copied or released, so
 * texts, interfaces and VARIANTs keep correct ownership while plain values are moved as bytes. The
 * lock count ties the calls together: destroying and resizing are refused while it is above zero.
 */
#include "SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Bstr.h"
#include "Unknown.h"

namespace {
constexpr ULONG kMaxLocks = 0xFFFF;
// cDims is a USHORT, so a larger count would be cut off when AllocateDescriptor stores it.
constexpr UINT kMaxDims = 0xFFFF;

// Bytes per element; 0 marks a type that cannot be an element, which SafeArrayCreate uses as its
// type check. A type added here also needs a case in ReleaseElements and CopyElement if it owns
// something.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    default:
        return 0;
    }
}

USHORT FeaturesOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// The bound of dimension dim (1 = first); the platform keeps the last dimension in rgsabound[0].
const SAFEARRAYBOUND& BoundOf(const SAFEARRAY* array, UINT dim) { return array->rgsabound[array->cDims - dim]; }

// SAFEARRAY already contains one bound, so only dims - 1 are added: three dimensions need the
// struct plus two bounds. dims must be at least 1, or the subtraction wraps.
size_t DescriptorSize(UINT dims) { return sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND); }

// Total element count, or false when it does not fit in memory.
bool CountElements(const SAFEARRAY* array, size_t* count)
{
    size_t total = 1;
    for (UINT i = 0; i < array->cDims; ++i) {
        const size_t n = array->rgsabound[i].cElements;
        // Dividing the limit tests for overflow before the multiplication happens. An empty
        // dimension skips the test, which would divide by zero, and makes the total 0.
        if (n != 0 && total > std::numeric_limits<size_t>::max() / n)
            return false;
        total *= n;
    }
    // The byte size must fit as well, since callers multiply element positions by cbElements
    // without a further check.
    if (array->cbElements != 0 && total > std::numeric_limits<size_t>::max() / array->cbElements)
        return false;
    *count = total;
    return true;
}

// AllocateData and SafeArrayRedim accept only bounds whose count fits, so for their arrays 0 means
// that some dimension is empty.
size_t ElementCount(const SAFEARRAY* array)
{
    size_t count = 0;
    return CountElements(array, &count) ? count : 0;
}

// Releases the half-open range [first, end) and leaves each owning slot empty. It relies on
// pvData, cbElements and vt but not on the bounds, so SafeArrayRedim can call it after storing the
// new bound.
void ReleaseElements(SAFEARRAY* array, size_t first, size_t end)
{
    if (array->pvData == nullptr)
        return;
    char* data = static_cast<char*>(array->pvData);
    for (size_t i = first; i < end; ++i) {
        void* element = data + i * array->cbElements;
        switch (array->vt) {
        case VT_BSTR: {
            BSTR* text = static_cast<BSTR*>(element);
            SysFreeString(*text);
            *text = nullptr;
            break;
        }
        case VT_UNKNOWN:
        case VT_DISPATCH: {
            IUnknown** unknown = static_cast<IUnknown**>(element);
            if (*unknown)
                (*unknown)->Release();
            *unknown = nullptr;
            break;
        }
        case VT_VARIANT:
            VariantClear(static_cast<VARIANT*>(element));
            break;
        default:
            // The type is the same for the whole array, so the first element of a plain type ends
            // the loop.
            return;
        }
    }
}

// Copies one element of type vt from source into target, which holds no value yet.
HRESULT CopyElement(VARTYPE vt, void* target, const void* source, ULONG size)
{
    switch (vt) {
    case VT_BSTR: {
        const BSTR text = *static_cast<const BSTR*>(source);
        BSTR copy = nullptr;
        if (text) {
            // The length is passed explicitly because a BSTR may contain null characters; copying
            // up to the first one would shorten the text.
            copy = SysAllocStringLen(text, SysStringLen(text));
            RETURN_HR_IF_NULL(E_OUTOFMEMORY, copy);
        }
        *static_cast<BSTR*>(target) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = *static_cast<IUnknown* const*>(source);
        if (unknown)
            unknown->AddRef();
        *static_cast<IUnknown**>(target) = unknown;
        return S_OK;
    }
    case VT_VARIANT:
        // VariantCopy clears its target first. Without this, leftover bytes in the raw room would
        // be taken for a type and a value to release.
        VariantInit(static_cast<VARIANT*>(target));
        return VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(source));
    default:
        std::memcpy(target, source, size);
        return S_OK;
    }
}

// Turns one index per dimension into a byte offset by adding index times stride. With 3 elements
// from 0 in dimension 1 and 4 from 1 in dimension 2, indices (2, 3) give 2 * 1 + 2 * 3 = position
// 8, or byte 32 for VT_I4.
HRESULT OffsetOf(SAFEARRAY* array, const LONG* indices, size_t* offset)
{
    RETURN_HR_IF(E_INVALIDARG, array == nullptr || indices == nullptr);
    size_t position = 0;
    size_t stride = 1;
    // Dimension 1 varies fastest, so that Redim of the last dimension keeps every element in place.
    for (UINT dim = 1; dim <= array->cDims; ++dim) {
        const SAFEARRAYBOUND& bound = BoundOf(array, dim);
        // Widened before subtracting, because an index of 2147483647 with a lower bound of -1
        // gives a distance that no LONG can hold.
        const LONGLONG relative = static_cast<LONGLONG>(indices[dim - 1]) - bound.lLbound;
        RETURN_HR_IF(DISP_E_BADINDEX, relative < 0 || relative >= static_cast<LONGLONG>(bound.cElements));
        position += static_cast<size_t>(relative) * stride;
        stride *= bound.cElements;
    }
    // Callers add the offset to pvData straight away, so success must also mean that there is
    // data.
    RETURN_HR_IF(DISP_E_BADINDEX, array->pvData == nullptr);
    *offset = position * array->cbElements;
    return S_OK;
}

// The zeroed descriptor starts unlocked, without data and with empty bounds. The caller must fill
// in the bounds before calling AllocateData.
SAFEARRAY* AllocateDescriptor(VARTYPE vt, UINT dims)
{
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, DescriptorSize(dims)));
    if (array == nullptr)
        return nullptr;
    array->cDims = static_cast<USHORT>(dims);
    array->fFeatures = FeaturesOf(vt);
    array->cbElements = ElementSize(vt);
    array->vt = vt;
    return array;
}

// Zero bytes are a valid empty value for the owning types: a null BSTR, a null interface pointer
// or a VT_EMPTY VARIANT. That lets the array be destroyed at any moment, even when only partly
// filled.
bool AllocateData(SAFEARRAY* array)
{
    size_t count = 0;
    if (!CountElements(array, &count))
        return false;
    // An array without elements is a success with pvData left null, so null data alone does not
    // signal a failure.
    if (count == 0)
        return true;
    array->pvData = std::calloc(count, array->cbElements);
    return array->pvData != nullptr;
}
}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds)
{
    if (dims == 0 || dims > kMaxDims || bounds == nullptr || ElementSize(vt) == 0)
        return nullptr;
    SAFEARRAY* array = AllocateDescriptor(vt, dims);
    if (array == nullptr)
        return nullptr;
    // Reverses the order: with two dimensions, bounds[0] goes to rgsabound[1] and bounds[1] to
    // rgsabound[0], which is where BoundOf looks for them.
    for (UINT dim = 1; dim <= dims; ++dim)
        array->rgsabound[dims - dim] = bounds[dim - 1];
    if (!AllocateData(array)) {
        std::free(array);
        return nullptr;
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    const SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr)
        return S_OK;
    // Checked before anything is released, so a refused call leaves the array whole.
    RETURN_HR_IF(DISP_E_ARRAYISLOCKED, array->cLocks > 0);
    ReleaseElements(array, 0, ElementCount(array));
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, copy);
    *copy = nullptr;
    if (source == nullptr)
        return S_OK;
    // A new descriptor rather than a byte copy, so the copy starts with a lock count of 0 even
    // when the source is locked.
    SAFEARRAY* fresh = AllocateDescriptor(source->vt, source->cDims);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, fresh);
    // Both sides use the stored order, so the bounds are copied without reversing.
    std::memcpy(fresh->rgsabound, source->rgsabound, source->cDims * sizeof(SAFEARRAYBOUND));
    if (!AllocateData(fresh)) {
        std::free(fresh);
        return E_OUTOFMEMORY;
    }
    const size_t count = ElementCount(source);
    if (count > 0 && source->pvData != nullptr) {
        const char* from = static_cast<const char*>(source->pvData);
        char* to = static_cast<char*>(fresh->pvData);
        for (size_t i = 0; i < count; ++i) {
            const size_t offset = i * source->cbElements;
            const HRESULT hr = CopyElement(source->vt, to + offset, from + offset, source->cbElements);
            if (FAILED(hr)) {
                // Slots not reached yet are still zero, so destroying the partial copy releases
                // just the elements copied so far.
                SafeArrayDestroy(fresh);
                return hr;
            }
        }
    }
    *copy = fresh;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    RETURN_HR_IF(E_INVALIDARG, array == nullptr || vt == nullptr);
    *vt = array->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound)
{
    RETURN_HR_IF(E_INVALIDARG, array == nullptr || lowerBound == nullptr);
    RETURN_HR_IF(DISP_E_BADINDEX, dim == 0 || dim > array->cDims);
    *lowerBound = BoundOf(array, dim).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound)
{
    RETURN_HR_IF(E_INVALIDARG, array == nullptr || upperBound == nullptr);
    RETURN_HR_IF(DISP_E_BADINDEX, dim == 0 || dim > array->cDims);
    const SAFEARRAYBOUND& bound = BoundOf(array, dim);
    // An empty dimension answers lLbound - 1, as the platform does.
    *upperBound = static_cast<LONG>(static_cast<LONGLONG>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

// The room behind value is overwritten without being released, so a caller that reuses it must
// free the previous content first.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, value);
    size_t offset = 0;
    RETURN_IF_FAILED(OffsetOf(array, indices, &offset));
    return CopyElement(array->vt, value, static_cast<char*>(array->pvData) + offset, array->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value)
{
    size_t offset = 0;
    RETURN_IF_FAILED(OffsetOf(array, indices, &offset));
    void* element = static_cast<char*>(array->pvData) + offset;
    switch (array->vt) {
    case VT_BSTR: {
        // A BSTR element is passed as the BSTR itself; null stores no text.
        const BSTR text = static_cast<BSTR>(const_cast<void*>(value));
        // The copy is made before the old text is freed. A failed allocation then keeps the
        // element as it was, and storing an element's own BSTR back into it works.
        BSTR copy = nullptr;
        if (text) {
            copy = SysAllocStringLen(text, SysStringLen(text));
            RETURN_HR_IF_NULL(E_OUTOFMEMORY, copy);
        }
        BSTR* slot = static_cast<BSTR*>(element);
        SysFreeString(*slot);
        *slot = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        // An interface element is passed as the pointer itself.
        auto* unknown = static_cast<IUnknown*>(const_cast<void*>(value));
        // AddRef comes before the old pointer's Release, or storing the same object again could
        // destroy it in between. The slot is also updated first, so code run by that Release finds
        // the new pointer there.
        if (unknown)
            unknown->AddRef();
        IUnknown** slot = static_cast<IUnknown**>(element);
        IUnknown* old = *slot;
        *slot = unknown;
        if (old)
            old->Release();
        return S_OK;
    }
    case VT_VARIANT:
        RETURN_HR_IF_NULL(E_INVALIDARG, value);
        return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    default:
        RETURN_HR_IF_NULL(E_INVALIDARG, value);
        std::memcpy(element, value, array->cbElements);
        return S_OK;
    }
}

// Gives a pointer into the array's own block, not a copy, and takes no lock. It goes stale once
// the array is destroyed or SafeArrayRedim replaces the block.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, element);
    size_t offset = 0;
    RETURN_IF_FAILED(OffsetOf(array, indices, &offset));
    *element = static_cast<char*>(array->pvData) + offset;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, array);
    RETURN_HR_IF(E_UNEXPECTED, array->cLocks >= kMaxLocks);
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, array);
    RETURN_HR_IF(E_UNEXPECTED, array->cLocks == 0);
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    // Both pointers are checked before locking, so a refused call leaves no lock behind. For an
    // empty array the call succeeds with null data and still needs its matching unlock.
    RETURN_HR_IF(E_INVALIDARG, array == nullptr || data == nullptr);
    RETURN_IF_FAILED(SafeArrayLock(array));
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

// Stores the new bound first so that CountElements can judge the new shape, and puts the old one
// back if the size overflows or memory runs out.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* newBound)
{
    RETURN_HR_IF(E_INVALIDARG, array == nullptr || newBound == nullptr);
    RETURN_HR_IF(DISP_E_ARRAYISLOCKED, array->cLocks > 0);
    const size_t oldCount = ElementCount(array);
    const SAFEARRAYBOUND oldBound = array->rgsabound[0];
    array->rgsabound[0] = *newBound;
    size_t newCount = 0;
    if (!CountElements(array, &newCount)) {
        array->rgsabound[0] = oldBound;
        return E_OUTOFMEMORY;
    }
    // The block already has the right size, as when just the lower bound moves; elements keep
    // their positions and answer to the shifted indices.
    if (newCount == oldCount)
        return S_OK;
    if (newCount == 0) {
        ReleaseElements(array, 0, oldCount);
        std::free(array->pvData);
        array->pvData = nullptr;
        return S_OK;
    }
    // Allocated before any element is released, so running out of memory loses nothing.
    void* data = std::calloc(newCount, array->cbElements);
    if (data == nullptr) {
        array->rgsabound[0] = oldBound;
        return E_OUTOFMEMORY;
    }
    // Shrinking 2 x 3 to 2 x 2 goes from 6 elements to 4, so positions 4 and 5 are released here.
    if (newCount < oldCount)
        ReleaseElements(array, newCount, oldCount);
    const size_t kept = newCount < oldCount ? newCount : oldCount;
    // The bytes move together with the ownership of texts and interfaces, which is why the old
    // block is freed without releasing the kept elements. An array that was empty has no block to
    // copy from.
    if (kept > 0)
        std::memcpy(data, array->pvData, kept * array->cbElements);
    std::free(array->pvData);
    array->pvData = data;
    return S_OK;
}
