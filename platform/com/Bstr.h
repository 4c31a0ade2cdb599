#pragma once
// BSTR: a length-prefixed wide string. A null BSTR counts as the empty text; embedded NULs are kept.
#include <string>
#include <string_view>

#include "ComTypes.h"
#include "HResult.h"

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be null: room of length characters
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
int SysReAllocString(BSTR* bstr, const OLECHAR* text);
int SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

// Owning BSTR wrapper. Holds no text (m_str null) or one BSTR that it frees.
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    CComBSTR(const OLECHAR* text);
    CComBSTR(int length, const OLECHAR* text);
    CComBSTR(std::wstring_view text);
    CComBSTR(const std::wstring& text) : CComBSTR(std::wstring_view(text)) {}
    CComBSTR(const char* utf8);
    CComBSTR(const CComBSTR& other);
    CComBSTR(CComBSTR&& other) noexcept;
    ~CComBSTR();

    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    CComBSTR& operator=(const OLECHAR* text);
    CComBSTR& operator=(std::nullptr_t) noexcept;

    operator BSTR() const noexcept { return m_str; }
    BSTR* operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }

    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
    bool IsEmpty() const noexcept { return Length() == 0; }
    void Empty() noexcept;
    void Attach(BSTR bstr) noexcept;
    BSTR Detach() noexcept;
    BSTR Copy() const;
    HRESULT CopyTo(BSTR* out) const;
    HRESULT Append(const OLECHAR* text);
    HRESULT Append(const OLECHAR* text, int length);
    HRESULT Append(const CComBSTR& other);
    HRESULT Append(wchar_t c) { return Append(&c, 1); }
    HRESULT AppendBSTR(BSTR bstr);
    CComBSTR& operator+=(const OLECHAR* text);
    CComBSTR& operator+=(const CComBSTR& other);
    HRESULT ToLower();
    HRESULT ToUpper();

    // Texts are equal when they hold the same characters; null equals the empty text.
    bool operator==(const CComBSTR& other) const noexcept;
    bool operator==(const OLECHAR* text) const noexcept;
    bool operator!=(const CComBSTR& other) const noexcept { return !(*this == other); }
    bool operator!=(const OLECHAR* text) const noexcept { return !(*this == text); }
    bool operator<(const CComBSTR& other) const noexcept;

    std::wstring_view View() const noexcept { return std::wstring_view(m_str ? m_str : L"", Length()); }
    std::wstring Str() const { return std::wstring(View()); }

    BSTR m_str = nullptr;
};

// UTF-8 <-> wide text (wchar_t holds one code point here).
std::wstring Utf8ToWide(std::string_view utf8);
// The same text straight into a new BSTR (null when out of memory or too long), without a wide copy.
BSTR Utf8ToBstr(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
inline std::string WideToUtf8(BSTR bstr) { return WideToUtf8(std::wstring_view(bstr ? bstr : L"", SysStringLen(bstr))); }
