/*
 * Reads enumeration lists held as a one-dimensional array of strings in a VARIANT, where an entry
 * joins a number and a display text, as in "3;Open". GetEnumListCount validates the list,
 * GetEnumListEntry builds on it to fetch and parse one entry, and the two search functions step
 * through the entries by way of FindEntry. Positions count from 0 whatever the array's lower bound
 * is.
 */
#include "FdtEnumList.h"

#include <algorithm>
#include <string_view>

#include "platform/com/Locale.h"
#include "platform/com/OleAuto.h"
#include "platform/com/SafeArray.h"

namespace {

constexpr VARTYPE kEnumListType = VT_ARRAY | VT_BSTR;
constexpr ULONG kDecimal = 10;
constexpr ULONG kHexadecimal = 16;
// Lies outside the digit range 0 to 15, so it cannot be mistaken for a digit.
constexpr ULONG kNoDigit = 0xFF;

HRESULT CheckList(const VARIANT& list)
{
    RETURN_HR_IF(E_INVALIDARG, list.vt != kEnumListType);
    RETURN_HR_IF(E_UNEXPECTED, list.parray == nullptr);
    // With a single dimension, rgsabound[0] is the whole size of the list, which GetEnumListCount
    // relies on.
    RETURN_HR_IF(E_INVALIDARG, SafeArrayGetDim(list.parray) != 1);
    return S_OK;
}

ULONG DigitValue(wchar_t c, ULONG base)
{
    if (c >= L'0' && c <= L'9')
        return static_cast<ULONG>(c - L'0');
    if (base == kHexadecimal && c >= L'A' && c <= L'F')
        return static_cast<ULONG>(c - L'A' + 10);
    if (base == kHexadecimal && c >= L'a' && c <= L'f')
        return static_cast<ULONG>(c - L'a' + 10);
    return kNoDigit;
}

// The text is a view into the parsed string and is valid just as long as that string is.
struct EnumEntry {
    LONG value = 0;
    std::wstring_view text;
};

// The DTM's values wrap as 32-bit numbers: "xFFFFFFFF" is -1.
EnumEntry ParseEntry(std::wstring_view entry)
{
    // Whichever marker comes first decides the base. "12;On" is read as decimal 12, while
    // "0x1F;On" is read as hexadecimal from behind the x and gives 31. An entry without a marker
    // gives 0 and an empty text.
    const size_t marker = entry.find_first_of(L";xX");
    if (marker == std::wstring_view::npos)
        return {};
    ULONG base = kDecimal;
    size_t position = 0;
    if (entry[marker] != L';') {
        base = kHexadecimal;
        position = marker + 1;
    }
    ULONG value = 0;
    bool negative = false;
    for (; position < entry.size() && entry[position] != L';'; ++position) {
        const wchar_t c = entry[position];
        // Each minus sign flips the sign, and other characters that are not digits are skipped.
        if (c == L'-') {
            negative = !negative;
            continue;
        }
        const ULONG digit = DigitValue(c, base);
        if (digit != kNoDigit)
            value = value * base + digit;
    }
    // Negating as unsigned avoids signed overflow: 5 becomes 0xFFFFFFFB, which is -5 after the
    // cast.
    if (negative)
        value = 0u - value;
    EnumEntry parsed;
    parsed.value = static_cast<LONG>(value);
    // Just the first semicolon separates, so "1;a;b" has the text "a;b".
    if (position < entry.size())
        parsed.text = entry.substr(position + 1);
    return parsed;
}

}  // namespace

HRESULT GetEnumListCount(const VARIANT& list, ULONG* count)
{
    RETURN_HR_IF(E_POINTER, count == nullptr);
    *count = 0;
    RETURN_IF_FAILED(CheckList(list));
    *count = list.parray->rgsabound[0].cElements;
    return S_OK;
}

HRESULT GetEnumListEntry(const VARIANT& list, ULONG position, LONG* value, BSTR* text)
{
    RETURN_HR_IF(E_POINTER, value == nullptr || text == nullptr);
    ULONG count = 0;
    RETURN_IF_FAILED(GetEnumListCount(list, &count));
    RETURN_HR_IF(E_UNEXPECTED, position >= count);

    LONG lowerBound = 0;
    RETURN_IF_FAILED(SafeArrayGetLBound(list.parray, 1, &lowerBound));
    // With a lower bound of 1, position 2 is index 3. The unsigned sum also works for negative
    // bounds.
    const LONG index = static_cast<LONG>(static_cast<ULONG>(lowerBound) + position);
    CComBSTR entry;
    RETURN_IF_FAILED(SafeArrayGetElement(list.parray, &index, &entry));

    // The entry ends at its first null character, as the DTM writes it.
    const std::wstring_view whole = entry.View();
    const EnumEntry parsed = ParseEntry(whole.substr(0, std::min(whole.size(), whole.find(L'\0'))));
    // The outputs are set after this copy exists, so a failed call leaves them untouched.
    CComBSTR displayText(parsed.text);
    RETURN_HR_IF(E_OUTOFMEMORY, !displayText);
    *value = parsed.value;
    *text = displayText.Detach();
    return S_OK;
}

namespace {

// Reads the entries from position 0 upwards and answers the first that matches; a failing read ends the
// search with false.
template <class Match>
bool FindEntry(const VARIANT& list, ULONG* position, Match matches)
{
    ULONG count = 0;
    if (FAILED(GetEnumListCount(list, &count)))
        return false;
    for (ULONG i = 0; i < count; ++i) {
        LONG entryValue = 0;
        CComBSTR entryText;
        if (FAILED(GetEnumListEntry(list, i, &entryValue, &entryText)))
            return false;
        // The matcher may detach entryText, so it must not be read after a match.
        if (matches(entryValue, entryText)) {
            *position = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// If several entries have the value, the first one wins. On success the caller owns text and frees
// it; otherwise both outputs stay unchanged.
bool FindEnumListEntryByValue(const VARIANT& list, LONG value, ULONG* position, BSTR* text)
{
    if (position == nullptr || text == nullptr)
        return false;
    return FindEntry(list, position, [&](LONG entryValue, CComBSTR& entryText) {
        if (entryValue != value)
            return false;
        *text = entryText.Detach();
        return true;
    });
}

bool FindEnumListEntryByText(const VARIANT& list, BSTR text, ULONG* position, LONG* value)
{
    if (position == nullptr || value == nullptr)
        return false;
    return FindEntry(list, position, [&](LONG entryValue, CComBSTR& entryText) {
        // Compares by the rules of the user's locale, with no flag to ignore case.
        if (VarBstrCmp(entryText, text, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ)
            return false;
        *value = entryValue;
        return true;
    });
}
