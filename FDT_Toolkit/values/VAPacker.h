#pragma once
// Records that travel to and from the DTM as VARIANT arrays: each record names its fields once, in
// SerializeMembers, and the same walk counts, packs and unpacks them. Records are held by value, never
// deleted through the base: derive them final.
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

class CvqVAPacker {
public:
    enum Mode : DWORD {
        ModeCount = 0,
        ModePack = 1,
        ModeUnpack = 2,
    };

    void InitSerialize(DWORD mode, SAFEARRAY* array);

    // One field at the current index: VT_UI4, VT_I4, VT_BOOL or VT_BSTR. False when packing or unpacking failed.
    bool Serialize(ULONG& field);
    bool Serialize(LONG& field);
    bool Serialize(bool& field);
    bool Serialize(CComBSTR& field);

    // The record's fields in packing order, each through Serialize; true when all succeeded.
    virtual bool SerializeMembers() = 0;

    // [field, field, ...] as VT_ARRAY|VT_VARIANT; out changes only on success.
    bool ToVariant(VARIANT* packed);
    // Reads every field from a one-dimensional VT_ARRAY|VT_VARIANT; extra elements are ignored.
    bool FromVariant(const VARIANT& packed);

protected:
    CvqVAPacker() = default;
    CvqVAPacker(const CvqVAPacker&) = default;
    CvqVAPacker& operator=(const CvqVAPacker&) = default;
    ~CvqVAPacker() = default;

private:
    // The one step of every field type: pack makes the element, unpack takes the fetched element's value.
    template <class Pack, class Unpack>
    bool SerializeField(VARTYPE type, Pack pack, Unpack unpack);
    bool Store(const VARIANT& element);
    bool Fetch(VARTYPE type, CComVariant& element);

    DWORD m_nMode = ModeCount;
    LONG m_nIndex = 0;
    SAFEARRAY* m_psaArray = nullptr;  // not owned
};

// Helpers of the list packing below.
HRESULT CreatePackedList(size_t count, SAFEARRAY** list);
HRESULT CheckPackedList(const VARIANT& packed, ULONG* count);

// Each record packed, one element per record. out changes only on success.
template <class Record>
HRESULT PackVector(std::vector<Record> records, VARIANT* packed)
{
    if (packed == nullptr)
        return E_POINTER;
    SAFEARRAY* created = nullptr;
    RETURN_IF_FAILED(CreatePackedList(records.size(), &created));
    CComVariant list;
    list.vt = VT_ARRAY | VT_VARIANT;
    list.parray = created;
    for (size_t i = 0; i < records.size(); ++i) {
        CComVariant record;
        const LONG index = static_cast<LONG>(i);
        if (!records[i].ToVariant(&record) || FAILED(SafeArrayPutElement(list.parray, &index, &record)))
            return E_FAIL;
    }
    VariantClear(packed);
    return list.Detach(packed);
}

// VT_EMPTY is the empty list. The records read before a failure stay in the list.
template <class Record>
HRESULT UnpackVector(std::vector<Record>& records, const VARIANT& packed)
{
    records.clear();
    if (packed.vt == VT_EMPTY)
        return S_OK;
    ULONG count = 0;
    RETURN_IF_FAILED(CheckPackedList(packed, &count));
    for (ULONG i = 0; i < count; ++i) {
        CComVariant element;
        const LONG index = static_cast<LONG>(i);
        RETURN_IF_FAILED(SafeArrayGetElement(packed.parray, &index, &element));
        Record record;
        if (!record.FromVariant(element))
            return E_FAIL;
        records.push_back(std::move(record));
    }
    return S_OK;
}

// [first, second] as VT_ARRAY|VT_VARIANT, each a copy; out changes only on success.
bool PackAddressedMsgDoc(const VARIANT& first, const VARIANT& second, VARIANT* packed);
