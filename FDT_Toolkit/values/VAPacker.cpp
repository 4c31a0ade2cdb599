/*
 * Turns records into VARIANT arrays and back by one walk over their fields, whose effect depends
 * on the mode set by InitSerialize. ToVariant walks twice, first counting the fields to size the
 * array and then storing them; FromVariant walks once, fetching. Mode, index and the borrowed
 * array are the state shared by the steps of a walk, so a walk has to begin with InitSerialize.
 */
#include "VAPacker.h"

#include "SafeArrayHolder.h"

namespace {

constexpr VARTYPE kPackedType = VT_ARRAY | VT_VARIANT;
constexpr ULONG kPairElements = 2;

// Records come from the DTM: only a one-dimensional array is read, so one index always addresses an element.
// The array's own element type must agree with the VARIANT's, or its elements would be read as
// VARIANTs they are not.
bool IsPackedArray(const VARIANT& packed)
{
    VARTYPE elementType = VT_EMPTY;
    return packed.vt == kPackedType && packed.parray != nullptr && SafeArrayGetDim(packed.parray) == 1 &&
           SUCCEEDED(SafeArrayGetVartype(packed.parray, &elementType)) && elementType == VT_VARIANT;
}

}  // namespace

void CvqVAPacker::InitSerialize(DWORD mode, SAFEARRAY* array)
{
    m_nMode = mode;
    m_psaArray = array;
    m_nIndex = 0;
}

bool CvqVAPacker::Store(const VARIANT& element)
{
    // SafeArrayPutElement stores a copy, so the element passed in still frees its own text.
    return SUCCEEDED(SafeArrayPutElement(m_psaArray, &m_nIndex, &element));
}

bool CvqVAPacker::Fetch(VARTYPE type, CComVariant& element)
{
    // The type must match exactly and nothing is converted: a VT_I4 element where VT_UI4 is
    // expected fails the read.
    return SUCCEEDED(SafeArrayGetElement(m_psaArray, &m_nIndex, &element)) && element.vt == type;
}

template <class Pack, class Unpack>
bool CvqVAPacker::SerializeField(VARTYPE type, Pack pack, Unpack unpack)
{
    if (m_nMode == ModePack) {
        const CComVariant element = pack();
        if (element.vt != type || !Store(element))
            return false;
    }
    if (m_nMode == ModeUnpack) {
        CComVariant element;
        if (!Fetch(type, element))
            return false;
        unpack(element);
    }
    // In ModeCount this is the only step that runs, so a record of three fields ends at index 3,
    // the size ToVariant then creates.
    ++m_nIndex;
    return true;
}

bool CvqVAPacker::Serialize(ULONG& field)
{
    return SerializeField(
        VT_UI4, [&] { return CComVariant(field); }, [&](CComVariant& element) { field = element.ulVal; });
}

bool CvqVAPacker::Serialize(LONG& field)
{
    return SerializeField(
        VT_I4, [&] { return CComVariant(static_cast<int>(field)); },
        [&](CComVariant& element) { field = element.lVal; });
}

bool CvqVAPacker::Serialize(bool& field)
{
    return SerializeField(
        VT_BOOL, [&] { return CComVariant(field); },
        [&](CComVariant& element) { field = element.boolVal != VARIANT_FALSE; });
}

bool CvqVAPacker::Serialize(CComBSTR& field)
{
    return SerializeField(
        VT_BSTR, [&] { return CComVariant(field); },
        [&](CComVariant& element) {
            // The field takes over the fetched copy.
            field.Empty();
            field.Attach(element.bstrVal);
            // The VARIANT must forget the string, or its destructor would free the one the field
            // now holds.
            element.vt = VT_EMPTY;
        });
}

bool CvqVAPacker::ToVariant(VARIANT* packed)
{
    if (packed == nullptr)
        return false;
    InitSerialize(ModeCount, nullptr);
    if (!SerializeMembers())
        return false;
    SafeArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_nIndex)));
    if (!array)
        return false;
    InitSerialize(ModePack, array.get());
    const bool packedAll = SerializeMembers();
    // Dropped before the result is judged, so that on either outcome the record keeps no pointer
    // to an array it does not own.
    InitSerialize(ModeCount, nullptr);
    if (!packedAll)
        return false;
    MoveArrayInto(packed, array, VT_VARIANT);
    return true;
}

bool CvqVAPacker::FromVariant(const VARIANT& packed)
{
    if (!IsPackedArray(packed))
        return false;
    InitSerialize(ModeUnpack, packed.parray);
    // Fields read before a failure keep their new values; only the walk state is reset afterwards.
    const bool readAll = SerializeMembers();
    InitSerialize(ModeCount, nullptr);
    return readAll;
}

HRESULT CreatePackedList(size_t count, SAFEARRAY** list)
{
    // The cast below would cut a larger count to 32 bits, for example 0x100000001 to 1.
    RETURN_HR_IF(E_OUTOFMEMORY, count > ULONG{0xFFFFFFFF});
    *list = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    return *list != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CheckPackedList(const VARIANT& packed, ULONG* count)
{
    RETURN_HR_IF(E_INVALIDARG, !IsPackedArray(packed));
    *count = packed.parray->rgsabound[0].cElements;
    return S_OK;
}

bool PackAddressedMsgDoc(const VARIANT& first, const VARIANT& second, VARIANT* packed)
{
    if (packed == nullptr)
        return false;
    SafeArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, kPairElements));
    if (!array)
        return false;
    const LONG firstIndex = 0;
    const LONG secondIndex = 1;
    if (FAILED(SafeArrayPutElement(array.get(), &firstIndex, &first)) ||
        FAILED(SafeArrayPutElement(array.get(), &secondIndex, &second)))
        return false;
    // Both copies are already in the array, so clearing packed here does no harm even if first or
    // second is the same VARIANT.
    MoveArrayInto(packed, array, VT_VARIANT);
    return true;
}
