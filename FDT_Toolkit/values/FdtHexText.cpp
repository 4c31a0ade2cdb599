// Byte arrays as hexadecimal text and back: two digits per byte, high nibble first, no separators.
#include <climits>
#include <string>

#include "FdtVariantConversion.h"
#include "SafeArrayDataAccess.h"
#include "SafeArrayHolder.h"
#include "platform/com/Bstr.h"

namespace {

// The digits are upper case, while the reading direction accepts both cases.
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;
constexpr int kNotHexDigit = -1;

int HexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return kNotHexDigit;
}

HRESULT EmptyText(BSTR* text)
{
    *text = SysAllocString(L"");
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT ByteArrayToHexBSTR(const VARIANT* source, BSTR* text, bool lenient)
{
    RETURN_HR_IF(E_POINTER, source == nullptr || text == nullptr);
    *text = nullptr;
    // Lenient decides only this case: any other content, VT_EMPTY included, gives an empty text
    // instead of E_INVALIDARG.
    if (source->vt != kByteArray)
        return lenient ? EmptyText(text) : E_INVALIDARG;
    SAFEARRAY* array = source->parray;
    RETURN_HR_IF(E_UNEXPECTED, array == nullptr);
    RETURN_HR_IF(E_INVALIDARG, SafeArrayGetDim(array) != 1);

    // With a single dimension the first bound holds the whole element count.
    const ULONG count = array->rgsabound[0].cElements;
    if (count == 0 || array->pvData == nullptr)
        return EmptyText(text);
    // Each byte takes two characters and SysAllocStringLen counts in UINT, so a larger count would
    // wrap in count * 2.
    RETURN_HR_IF(E_OUTOFMEMORY, count > UINT_MAX / 2);

    SafeArrayDataAccess access(array);
    RETURN_IF_FAILED(access.Result());
    CComBSTR hex;
    hex.Attach(SysAllocStringLen(nullptr, count * 2));
    RETURN_HR_IF(E_OUTOFMEMORY, !hex);
    for (ULONG i = 0; i < count; ++i) {
        const BYTE value = access.Bytes()[i];
        // The high nibble goes first: 0x1F puts '1' at 2 * i and 'F' at 2 * i + 1.
        hex.m_str[2 * i] = kHexDigits[value >> 4];
        hex.m_str[2 * i + 1] = kHexDigits[value & 0x0F];
    }
    *text = hex.Detach();
    return S_OK;
}

HRESULT HexBSTRToByteArray(VARIANT* dest, BSTR text, bool emptyArrayFromEmptyText)
{
    RETURN_HR_IF(E_POINTER, dest == nullptr);
    const UINT length = SysStringLen(text);
    // A null BSTR has length 0 too. Without the flag, no text means no value, and dest becomes
    // VT_EMPTY.
    if (length == 0 && !emptyArrayFromEmptyText)
        return VariantClear(dest);
    RETURN_HR_IF(E_INVALIDARG, length % 2 != 0);
    // The whole text is checked before anything is allocated, so the loop below needs no error
    // path and a bad digit leaves dest as it was.
    for (UINT i = 0; i < length; ++i)
        RETURN_HR_IF(E_INVALIDARG, HexDigitValue(text[i]) == kNotHexDigit);

    const ULONG count = length / 2;
    SafeArrayHolder array(SafeArrayCreateVector(VT_UI1, 0, count));
    RETURN_HR_IF(E_FAIL, !array);
    if (count > 0) {
        SafeArrayDataAccess access(array.get());
        RETURN_IF_FAILED(access.Result());
        // The pair "1F" gives 1 << 4 | 15, which is 0x1F.
        for (ULONG i = 0; i < count; ++i)
            access.Bytes()[i] = static_cast<BYTE>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
    }
    MoveArrayInto(dest, array, VT_UI1);
    return S_OK;
}
