/*
 * Turns a GUID into its braced text and back. GuidFromString walks the text once with ReadHex and
 * Expect, which share one position and move it past what they accept, so each call starts where
 * the last one stopped. The fields are gathered in a local GUID, and the caller's GUID is written
 * only after the whole text has matched.
 */
#include "Guid.h"

#include <cwchar>

std::wstring GuidToString(REFGUID guid)
{
    // The text takes 38 characters (32 digits, 4 dashes, 2 braces) plus the terminator.
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

namespace {
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Needs exactly the given number of digits; a shorter run fails.
bool ReadHex(const std::wstring& text, size_t& pos, int digits, unsigned long long& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        if (pos >= text.size())
            return false;
        const int d = HexDigit(text[pos]);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

bool Expect(const std::wstring& text, size_t& pos, wchar_t c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}
}  // namespace

bool GuidFromString(const std::wstring& text, GUID* guid)
{
    if (guid == nullptr)
        return false;
    size_t pos = 0;
    const bool braced = !text.empty() && text[0] == L'{';
    if (braced)
        ++pos;
    unsigned long long v = 0;
    GUID result{};
    if (!ReadHex(text, pos, 8, v))
        return false;
    result.Data1 = static_cast<DWORD>(v);
    if (!Expect(text, pos, L'-') || !ReadHex(text, pos, 4, v))
        return false;
    result.Data2 = static_cast<WORD>(v);
    if (!Expect(text, pos, L'-') || !ReadHex(text, pos, 4, v))
        return false;
    result.Data3 = static_cast<WORD>(v);
    if (!Expect(text, pos, L'-'))
        return false;
    for (int i = 0; i < 8; ++i) {
        // The last dash stands after the second byte of Data4, between the 4-digit and the
        // 12-digit group.
        if (i == 2 && !Expect(text, pos, L'-'))
            return false;
        if (!ReadHex(text, pos, 2, v))
            return false;
        result.Data4[i] = static_cast<BYTE>(v);
    }
    if (braced && !Expect(text, pos, L'}'))
        return false;
    // Text left over fails, so a closing brace without an opening one is refused too.
    if (pos != text.size())
        return false;
    *guid = result;
    return true;
}
