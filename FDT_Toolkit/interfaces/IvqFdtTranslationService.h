#pragma once
// Lookups by XPath in the DTM's localization document of the current language.
#include "platform/com/Unknown.h"

struct IvqFdtTranslationService : IUnknown {
    LUMIVEX_INTERFACE_ID(0x8EDE340D, 0xD822, 0x4CEE, 0x9E, 0xDE, 0xD1, 0x2E, 0xF2, 0xCD, 0x33, 0x7B);
    using BaseInterface = IUnknown;
    // The text counts only when found is TRUE.
    virtual HRESULT GetText(BSTR xpath, BSTR* text, VARIANT_BOOL* found) = 0;
    virtual HRESULT NodeExists(BSTR xpath, VARIANT_BOOL* exists) = 0;

protected:
    ~IvqFdtTranslationService() = default;
};
