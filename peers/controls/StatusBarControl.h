#pragma once
// Stand-in for the maker's status-bar control: numbered panes with values, and added items whose states
// carry texts and tooltips; the value of an item's pane selects the state it shows.
#include <map>
#include <optional>
#include <string>

#include "ControlRecorder.h"
#include "FDT_Toolkit/interfaces/IvqFdtStatusBar.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "platform/com/ComObject.h"

class StatusBarControl : public ComObject<IvqFdtStatusBar> {
public:
    struct ItemState {
        LONG image = 0;
        LONG color = 0;
        std::wstring text;
        std::wstring tooltip;
    };
    struct Item {
        LONG style = 0;
        LONG widthMode = 0;
        LONG width = 0;
        LONG minimumWidth = 0;
        std::map<LONG, ItemState> states;
    };

    static HRESULT Create(REFIID riid, void** object);
    static CComPtr<StatusBarControl> FromUnknown(IUnknown* unknown);

    // IvqFdtStatusBar. States and texts of an item that was never added: E_INVALIDARG; a text for a state
    // the item lacks: E_INVALIDARG.
    HRESULT AddItem(LONG item, LONG style) override;
    HRESULT AddItemState(LONG item, LONG state, LONG image, LONG color, BSTR text, BSTR tooltip) override;
    HRESULT SetPaneValue(LONG pane, LONG value) override;
    HRESULT SetItemWidth(LONG item, LONG widthMode, LONG width, LONG minimumWidth) override;
    HRESULT SetItemStateText(LONG item, LONG state, BSTR text, BSTR tooltip) override;
    HRESULT ShowUserValuePane(VARIANT_BOOL show) override;
    HRESULT ShowAccessStatePane(VARIANT_BOOL show) override;
    HRESULT ShowReservedPane(VARIANT_BOOL show) override;
    HRESULT SetTranslationService(IvqFdtTranslationService* service) override;

    ControlRecorder& Recorder() { return m_recorder; }
    const ControlRecorder& Recorder() const { return m_recorder; }
    std::optional<LONG> PaneValue(LONG pane) const;
    const Item* FindItem(LONG item) const;
    // The state an item shows now (its pane value) with its texts; null when the item or that state is
    // missing or no value came yet.
    const ItemState* ShownState(LONG item) const;
    bool UserValuePaneShown() const { return m_userValuePane; }
    bool AccessStatePaneShown() const { return m_accessStatePane; }
    bool ReservedPaneShown() const { return m_reservedPane; }
    IvqFdtTranslationService* TranslationService() const { return m_translationService; }

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** object) override;

private:
    HRESULT Switch(std::wstring_view method, VARIANT_BOOL show, bool* pane);

    ControlRecorder m_recorder;
    std::map<LONG, LONG> m_panes;
    std::map<LONG, Item> m_items;
    bool m_userValuePane = false;
    bool m_accessStatePane = false;
    bool m_reservedPane = false;
    CComPtr<IvqFdtTranslationService> m_translationService;
};
