/*
 * Formats texts into new BSTRs and strips characters from existing ones. FormatFdtBSTR asks
 * FormatFdtBSTRRoom for a buffer size, lets FormatInRoom try it, and repeats with more room until
 * the text fits or the attempt at kFdtFormatRoomCap has failed. RemoveCharsFromBSTR works apart
 * from these and replaces the caller's BSTR.
 */
#include "FdtText.h"

#include <cstdarg>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "platform/com/WideFormat.h"

namespace {

constexpr size_t kFirstRoomAddition = 512;

// One attempt: fitted tells whether the whole text fitted into the room (then text holds it).
HRESULT FormatInRoom(size_t room, const OLECHAR* format, va_list args, CComBSTR& text, bool& fitted)
{
    fitted = false;
    std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[room]);
    RETURN_HR_IF(E_OUTOFMEMORY, !buffer);
    const int length = FormatWideV(buffer.get(), room, format, args);
    RETURN_HR_IF(E_INVALIDARG, length < 0);
    // A length equal to the room does not fit either, as the terminator needs a place: a room of
    // 522 holds at most 521 characters.
    if (static_cast<size_t>(length) >= room)
        return S_OK;
    text.Attach(SysAllocStringLen(buffer.get(), static_cast<UINT>(length)));
    RETURN_HR_IF(E_OUTOFMEMORY, !text);
    fitted = true;
    return S_OK;
}

}  // namespace

size_t FormatFdtBSTRRoom(size_t formatLength, unsigned attempt)
{
    size_t addition = kFirstRoomAddition;
    // Doubling stops at the cap, so no attempt number can overflow addition.
    for (unsigned i = 0; i < attempt && addition < kFdtFormatRoomCap; ++i)
        addition *= 2;
    // The first test keeps the subtraction from wrapping, and the subtraction replaces a sum that
    // might. A format of 10 characters gets 522, then 1034, then 2058.
    if (formatLength >= kFdtFormatRoomCap || addition >= kFdtFormatRoomCap - formatLength)
        return kFdtFormatRoomCap;
    return formatLength + addition;
}

HRESULT FormatFdtBSTR(BSTR* text, const OLECHAR* format, ...)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    RETURN_HR_IF(E_INVALIDARG, format == nullptr);
    const size_t formatLength = std::wcslen(format);
    for (unsigned attempt = 0;; ++attempt) {
        const size_t room = FormatFdtBSTRRoom(formatLength, attempt);
        CComBSTR formatted;
        bool fitted = false;
        va_list args;
        // Formatting uses up the argument list, so each attempt starts it afresh.
        va_start(args, format);
        const HRESULT hr = FormatInRoom(room, format, args, formatted, fitted);
        va_end(args);
        RETURN_IF_FAILED(hr);
        if (fitted) {
            *text = formatted.Detach();
            return S_OK;
        }
        // The rooms grow until they reach the cap, so this ends the loop.
        if (room == kFdtFormatRoomCap)
            return E_FAIL;
    }
}

HRESULT RemoveCharsFromBSTR(BSTR* text, const wchar_t* removeSet)
{
    RETURN_HR_IF(E_POINTER, text == nullptr);
    if (removeSet == nullptr || SysStringLen(*text) == 0)
        return S_OK;

    const BSTR old = *text;
    const UINT length = SysStringLen(old);
    std::wstring kept;
    kept.reserve(length);
    // Stopping at the null matters to wcschr as well, which would find it as the terminator of
    // removeSet.
    for (UINT i = 0; i < length && old[i] != L'\0'; ++i) {
        if (std::wcschr(removeSet, old[i]) == nullptr)
            kept.push_back(old[i]);
    }
    // kept has its own copy of the characters, so the old text may go before the new one is
    // allocated. If that allocation fails, *text is null.
    CComBSTR().Attach(old);  // frees the old text
    *text = SysAllocStringLen(kept.data(), static_cast<UINT>(kept.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}
