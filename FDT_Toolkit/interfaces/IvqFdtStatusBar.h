#pragma once
// The maker's status-bar control: numbered panes that show values, and items with texted states.
#include "platform/com/Unknown.h"

struct IvqFdtTranslationService;

struct IvqFdtStatusBar : IUnknown {
    LUMIVEX_INTERFACE_ID(0xF828859B, 0xE051, 0x48DC, 0xA4, 0xE3, 0xAF, 0x39, 0x86, 0xBD, 0x2A, 0xF1);
    using BaseInterface = IUnknown;
    virtual HRESULT AddItem(LONG item, LONG style) = 0;
    virtual HRESULT AddItemState(LONG item, LONG state, LONG image, LONG color, BSTR text, BSTR tooltip) = 0;
    // For an added item the value selects one of its states.
    virtual HRESULT SetPaneValue(LONG pane, LONG value) = 0;
    virtual HRESULT SetItemWidth(LONG item, LONG widthMode, LONG width, LONG minimumWidth) = 0;
    virtual HRESULT SetItemStateText(LONG item, LONG state, BSTR text, BSTR tooltip) = 0;
    // The optional panes, switched by the toolkit's status-bar options 0x100, 0x200 and 0x400.
    virtual HRESULT ShowUserValuePane(VARIANT_BOOL show) = 0;
    virtual HRESULT ShowAccessStatePane(VARIANT_BOOL show) = 0;
    virtual HRESULT ShowReservedPane(VARIANT_BOOL show) = 0;
    virtual HRESULT SetTranslationService(IvqFdtTranslationService* service) = 0;

protected:
    ~IvqFdtStatusBar() = default;
};
