/*
 * Allocates, measures and frees length-prefixed wide strings, wraps them in an owning class and
 * converts them to and from UTF-8. Callers hold a pointer to the text, not to the malloc block, so
 * freeing and measuring step back over the prefix; a pointer from elsewhere must not be passed to
 * them. The wrapper's copying and appending methods build the new string before they free the old
 * one. UTF-8 input runs through one decoder, whether it ends in a std::wstring or directly in a
 * BSTR.
 */
#include "Bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>

namespace {
// The byte count sits in the four bytes before the text, as on the platform.
constexpr size_t kPrefix = sizeof(UINT);
// Keeps byte counts well inside UINT: with four-byte characters this is 0x0FFFFFFF, or 0x3FFFFFFC
// bytes, so adding the prefix and terminator cannot wrap.
constexpr UINT kMaxCharacters = 0x3FFFFFFFu / sizeof(OLECHAR);

// A block for byteCount bytes of text with its prefix and terminator; the text itself left unwritten.
BSTR AllocateUnwritten(UINT byteCount)
{
    char* block = static_cast<char*>(std::malloc(kPrefix + byteCount + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &byteCount, kPrefix);
    std::memset(block + kPrefix + byteCount, 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(block + kPrefix);
}

// A null source gives zeroed text, which is how a caller reserves room to fill later.
BSTR AllocateBytes(const void* source, UINT byteCount)
{
    char* block = static_cast<char*>(std::malloc(kPrefix + byteCount + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &byteCount, kPrefix);
    char* text = block + kPrefix;
    if (source)
        std::memcpy(text, source, byteCount);
    else
        std::memset(text, 0, byteCount);
    // The byte count may be odd, leaving the terminator unaligned, so it is written bytewise.
    std::memset(text + byteCount, 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(text);
}
}  // namespace

// Null stays null, while L"" gives a real block of length 0. The text ends at its first NUL; use
// SysAllocStringLen to keep embedded ones.
BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Checked before the multiplication, which could wrap: 0x40000001 characters of four bytes
    // would come out as 4 bytes.
    if (length > kMaxCharacters)
        return nullptr;
    return AllocateBytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

// The length counts bytes and need not fill whole characters; SysStringLen rounds down, so 5 bytes
// count as one four-byte character.
BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    if (length > 0x3FFFFFFFu)
        return nullptr;
    return AllocateBytes(bytes, length);
}

int SysReAllocString(BSTR* bstr, const OLECHAR* text)
{
    // Unlike SysAllocString, null text here produces an empty, non-null BSTR.
    return SysReAllocStringLen(bstr, text, text ? static_cast<UINT>(std::wcslen(text)) : 0);
}

int SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length)
{
    if (bstr == nullptr)
        return FALSE;
    // Allocated before the old string is freed, because text may point into it and a failure must
    // leave *bstr as it was.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr)
        return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr)
{
    if (bstr)
        std::free(reinterpret_cast<char*>(bstr) - kPrefix);
}

UINT SysStringByteLen(BSTR bstr)
{
    if (bstr == nullptr)
        return 0;
    UINT bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(bstr) - kPrefix, kPrefix);
    return bytes;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR)); }

CComBSTR::CComBSTR(const OLECHAR* text) : m_str(SysAllocString(text)) {}

// A negative length gives a null string rather than a huge unsigned one.
CComBSTR::CComBSTR(int length, const OLECHAR* text)
    : m_str(length >= 0 ? SysAllocStringLen(text, static_cast<UINT>(length)) : nullptr)
{
}

CComBSTR::CComBSTR(std::wstring_view text) : m_str(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}

CComBSTR::CComBSTR(const char* utf8)
{
    if (utf8) {
        const std::wstring wide = Utf8ToWide(utf8);
        m_str = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
}

CComBSTR::CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}

// The source is set to null so that its destructor does not free the block now owned here.
CComBSTR::CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }

CComBSTR::~CComBSTR() { SysFreeString(m_str); }

CComBSTR& CComBSTR::operator=(const CComBSTR& other)
{
    // The class overloads operator& to return the address of m_str, so the object's own address
    // needs std::addressof.
    if (this != std::addressof(other)) {
        BSTR copy = other.Copy();
        SysFreeString(m_str);
        m_str = copy;
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept
{
    if (this != std::addressof(other)) {
        SysFreeString(m_str);
        m_str = other.m_str;
        other.m_str = nullptr;
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(const OLECHAR* text)
{
    // Assigning the string's own pointer is a no-op. A pointer into the middle of it also works,
    // since the copy is made before the free.
    if (text != m_str) {
        BSTR copy = SysAllocString(text);
        SysFreeString(m_str);
        m_str = copy;
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(std::nullptr_t) noexcept
{
    Empty();
    return *this;
}

void CComBSTR::Empty() noexcept
{
    SysFreeString(m_str);
    m_str = nullptr;
}

// Takes ownership without copying, so the caller must not free bstr afterwards. Attaching the
// pointer already held is skipped; it would otherwise be freed and then kept.
void CComBSTR::Attach(BSTR bstr) noexcept
{
    if (bstr != m_str) {
        SysFreeString(m_str);
        m_str = bstr;
    }
}

// Ownership passes to the caller, who releases the result with SysFreeString.
BSTR CComBSTR::Detach() noexcept
{
    BSTR out = m_str;
    m_str = nullptr;
    return out;
}

BSTR CComBSTR::Copy() const
{
    if (m_str == nullptr)
        return nullptr;
    // Copies by byte count, which preserves embedded NULs and an odd trailing byte.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
}

HRESULT CComBSTR::CopyTo(BSTR* out) const
{
    if (out == nullptr)
        return E_POINTER;
    *out = Copy();
    // A null result is a success when there was no text; it means failed allocation only when
    // there was some.
    if (*out == nullptr && m_str != nullptr)
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT CComBSTR::Append(const OLECHAR* text, int length)
{
    if (length < 0)
        return E_INVALIDARG;
    if (text == nullptr && length > 0)
        return E_POINTER;
    const UINT old = Length();
    // Reserves zeroed room for both parts: "ab" plus "cde" takes 5 characters, the second part
    // starting at index 2. An oversized sum is refused by the allocator and reported as
    // E_OUTOFMEMORY.
    BSTR fresh = SysAllocStringLen(nullptr, old + static_cast<UINT>(length));
    if (fresh == nullptr)
        return E_OUTOFMEMORY;
    if (old)
        std::memcpy(fresh, m_str, old * sizeof(OLECHAR));
    if (length)
        std::memcpy(fresh + old, text, static_cast<size_t>(length) * sizeof(OLECHAR));
    // Freed last, since text may be this very string, as when it is appended to itself.
    SysFreeString(m_str);
    m_str = fresh;
    return S_OK;
}

HRESULT CComBSTR::Append(const OLECHAR* text)
{
    if (text == nullptr)
        return S_OK;
    return Append(text, static_cast<int>(std::wcslen(text)));
}

HRESULT CComBSTR::Append(const CComBSTR& other) { return AppendBSTR(other.m_str); }

// A null bstr has length 0 and passes as an empty append, which turns a null m_str into an empty
// block.
HRESULT CComBSTR::AppendBSTR(BSTR bstr) { return Append(bstr, static_cast<int>(SysStringLen(bstr))); }

CComBSTR& CComBSTR::operator+=(const OLECHAR* text)
{
    Append(text);
    return *this;
}

CComBSTR& CComBSTR::operator+=(const CComBSTR& other)
{
    Append(other);
    return *this;
}

HRESULT CComBSTR::ToLower()
{
    // Maps one character to one character in place, so the length prefix stays valid. The mapping
    // follows the C locale.
    for (UINT i = 0, n = Length(); i < n; ++i)
        m_str[i] = static_cast<OLECHAR>(std::towlower(static_cast<wint_t>(m_str[i])));
    return S_OK;
}

HRESULT CComBSTR::ToUpper()
{
    for (UINT i = 0, n = Length(); i < n; ++i)
        m_str[i] = static_cast<OLECHAR>(std::towupper(static_cast<wint_t>(m_str[i])));
    return S_OK;
}

// Views carry their length, so characters after an embedded NUL take part in the comparison.
bool CComBSTR::operator==(const CComBSTR& other) const noexcept { return View() == other.View(); }

bool CComBSTR::operator==(const OLECHAR* text) const noexcept
{
    return View() == std::wstring_view(text ? text : L"");
}

bool CComBSTR::operator<(const CComBSTR& other) const noexcept { return View() < other.View(); }

namespace {

// Decodes UTF-8 to code points, each ill-formed byte (or a cut-off sequence at the end) as U+FFFD.
template <class Put>
void DecodeUtf8(std::string_view utf8, Put put)
{
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned int cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            put(wchar_t{0xFFFD});
            ++i;
            continue;
        }
        // The sequence's last byte would sit at i + extra. If that is past the end, one U+FFFD
        // covers what remains: a final E2 82 gives a single mark.
        if (i + static_cast<size_t>(extra) >= utf8.size()) {
            put(wchar_t{0xFFFD});
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            put(wchar_t{0xFFFD});
            // Steps over the lead byte alone, so the byte that broke the sequence is decoded
            // afresh: E2 82 41 gives U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        put(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(extra) + 1;
    }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    DecodeUtf8(utf8, [&](wchar_t wc) { out.push_back(wc); });
    return out;
}

BSTR Utf8ToBstr(std::string_view utf8)
{
    // No text gives more characters than it has bytes: decoded once into a block of that size, which
    // is trimmed to the text when many bytes were multi-byte sequences.
    if (utf8.size() > kMaxCharacters)
        return nullptr;
    BSTR out = AllocateUnwritten(static_cast<UINT>(utf8.size() * sizeof(OLECHAR)));
    if (out == nullptr)
        return nullptr;
    OLECHAR* next = out;
    size_t i = 0;
    // Plain ASCII, the usual case, goes without the decoder.
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80)
        *next++ = static_cast<OLECHAR>(utf8[i++]);
    DecodeUtf8(utf8.substr(i), [&](wchar_t wc) { *next++ = wc; });
    const size_t length = static_cast<size_t>(next - out);
    // Equal counts mean the prefix and terminator set at allocation already fit.
    if (length == utf8.size())
        return out;
    // Copies to a smaller block when more than an eighth would go unused: for 800 bytes, 699
    // characters are trimmed and 750 stay in place.
    if (length < utf8.size() - utf8.size() / 8) {
        BSTR trimmed = SysAllocStringLen(out, static_cast<UINT>(length));
        SysFreeString(out);
        return trimmed;
    }
    const UINT byteCount = static_cast<UINT>(length * sizeof(OLECHAR));
    // The block keeps its unused tail, but SysStringLen reads the prefix, so that must be lowered
    // to the real length and the terminator moved up.
    std::memcpy(reinterpret_cast<char*>(out) - kPrefix, &byteCount, kPrefix);
    out[length] = 0;
    return out;
}

std::string WideToUtf8(std::wstring_view wide)
{
    // Surrogates and values above 0x10FFFF become U+FFFD. Both passes must use this same mapping,
    // or the measured size would not match the bytes written.
    auto codePoint = [](wchar_t wc) {
        unsigned int cp = static_cast<unsigned int>(wc);
        return (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? 0xFFFDu : cp;
    };
    // Sized once, then written in place: large documents pass here whole.
    size_t length = wide.size();
    for (wchar_t wc : wide) {
        if (static_cast<unsigned int>(wc) < 0x80)
            continue;
        const unsigned int cp = codePoint(wc);
        // Counts the bytes beyond the first: 'a', U+00E9 and U+20AC start at 3 and add 0, 1 and 2,
        // giving 6.
        length += cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    }
    std::string out(length, '\0');
    char* next = out.data();
    // Writes without bounds checks, relying on the first pass; a change to the size classes must
    // be made in both loops.
    for (wchar_t wc : wide) {
        if (static_cast<unsigned int>(wc) < 0x80) {
            *next++ = static_cast<char>(wc);
            continue;
        }
        const unsigned int cp = codePoint(wc);
        if (cp < 0x800) {
            *next++ = static_cast<char>(0xC0 | (cp >> 6));
            *next++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *next++ = static_cast<char>(0xE0 | (cp >> 12));
            *next++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *next++ = static_cast<char>(0xF0 | (cp >> 18));
            *next++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *next++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
