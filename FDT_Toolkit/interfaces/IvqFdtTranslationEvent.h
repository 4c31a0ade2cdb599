#pragma once
// A new language for a component's texts; answered by hosted controls and by the user interface itself.
#include "platform/com/Unknown.h"

struct IvqFdtTranslationEvent : IUnknown {
    LUMIVEX_INTERFACE_ID(0x6AC9EB54, 0x9982, 0x4851, 0x8B, 0x59, 0xF6, 0x83, 0x13, 0xE4, 0xD7, 0xA8);
    using BaseInterface = IUnknown;
    // language: an LCID; 0 releases the tooltips.
    virtual HRESULT OnLanguageChanged(LONG language) = 0;

protected:
    ~IvqFdtTranslationEvent() = default;
};
