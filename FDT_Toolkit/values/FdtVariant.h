#pragma once
// CFdtVariant: the system's owning VARIANT; the framework's wrapper with a virtual destructor, so that
// holders may delete it through a pointer to a derived value class.
#include "platform/com/ComVariant.h"

class CFdtVariant : public CComVariant {
public:
    CFdtVariant() noexcept = default;
    CFdtVariant(ULONG value) noexcept : CComVariant(value) {}
    CFdtVariant(LONG value) noexcept : CComVariant(static_cast<int>(value)) {}
    // A null text gives VT_BSTR without text; out of memory raises ComOutOfMemory.
    CFdtVariant(const OLECHAR* text) : CComVariant(text) {}
    CFdtVariant(const VARIANT& source) : CComVariant(source) {}
    CFdtVariant(const CFdtVariant& source) = default;
    CFdtVariant(CFdtVariant&& source) noexcept = default;
    virtual ~CFdtVariant() = default;

    CFdtVariant& operator=(const CFdtVariant& source) = default;
    CFdtVariant& operator=(CFdtVariant&& source) noexcept = default;
    using CComVariant::operator=;
};
