#pragma once
// CComVariant: the owning VARIANT wrapper (a VARIANT itself), cleared on destruction.
#include <string_view>

#include "Bstr.h"
#include "Unknown.h"
#include "Variant.h"

// Thrown where the framework raises its out-of-memory exception (a constructor cannot return an HRESULT).
struct ComOutOfMemory {
    HRESULT hr = E_OUTOFMEMORY;
};

// Constructors and assignments that copy (a text, a VARIANT, an array) leave VT_ERROR with the failure
// when the copy fails, and raise ComOutOfMemory as well when memory ran out.
class CComVariant : public VARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    CComVariant(const VARIANT& source);
    CComVariant(const CComVariant& source);
    CComVariant(CComVariant&& source) noexcept;
    CComVariant(const OLECHAR* text);  // VT_BSTR; a null text gives VT_BSTR without text
    CComVariant(const CComBSTR& text);
    CComVariant(std::wstring_view text);
    CComVariant(bool value) noexcept;  // VT_BOOL
    CComVariant(int value, VARTYPE vt = VT_I4) noexcept;  // VT_I4, VT_INT or VT_ERROR
    CComVariant(BYTE value) noexcept;
    CComVariant(SHORT value) noexcept;
    CComVariant(USHORT value) noexcept;
    CComVariant(ULONG value, VARTYPE vt = VT_UI4) noexcept;  // VT_UI4 or VT_UINT
    CComVariant(char value) noexcept;  // VT_I1
    CComVariant(LONGLONG value) noexcept;
    CComVariant(ULONGLONG value) noexcept;
    CComVariant(float value) noexcept;
    CComVariant(double value, VARTYPE vt = VT_R8) noexcept;  // VT_R8 or VT_DATE
    CComVariant(CY value) noexcept;
    CComVariant(IDispatch* dispatch) noexcept;
    CComVariant(IUnknown* unknown) noexcept;
    CComVariant(const SAFEARRAY* array);  // copies the array; vt is VT_ARRAY | its element type
    ~CComVariant() { VariantClear(this); }

    CComVariant& operator=(const CComVariant& source);
    CComVariant& operator=(CComVariant&& source) noexcept;
    CComVariant& operator=(const VARIANT& source);
    CComVariant& operator=(const OLECHAR* text);
    CComVariant& operator=(bool value);
    CComVariant& operator=(int value);
    CComVariant& operator=(ULONG value);
    CComVariant& operator=(double value);
    CComVariant& operator=(IDispatch* dispatch);
    CComVariant& operator=(IUnknown* unknown);

    // Same type and same value (texts compared exactly; arrays never equal unless both are null).
    bool operator==(const VARIANT& other) const noexcept;
    bool operator!=(const VARIANT& other) const noexcept { return !(*this == other); }
    // Two CComVariants: without it C++20 finds the comparison above both ways round and clang calls it
    // ambiguous.
    bool operator==(const CComVariant& other) const noexcept { return *this == static_cast<const VARIANT&>(other); }

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* source) { return VariantCopy(this, source); }
    HRESULT Attach(VARIANT* source);  // takes the content; source becomes VT_EMPTY
    HRESULT Detach(VARIANT* dest);  // hands the content out; this becomes VT_EMPTY
    HRESULT ChangeType(VARTYPE vt, const VARIANT* source = nullptr);
    HRESULT CopyTo(BSTR* out) const;  // only for VT_BSTR
};
