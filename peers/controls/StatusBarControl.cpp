/*
 * Keeps the panes and items of a status bar as two maps, pane values by pane number and items by
 * item number. ShownState joins them by using one number as the key for both. An item must be
 * added before its states and width, and a state before its text can be changed, while pane values
 * may come at any time. Calls pass through the recorder first, and the maps change only when
 * carryOut is true.
 */
#include "StatusBarControl.h"

#include "PeerObject.h"

namespace {

constexpr IID IID_PeerStatusBarControl = {0xF43B60C9, 0x5DFA, 0x4251, {0x90, 0x5F, 0xE5, 0x59, 0xDF, 0xF8, 0x8E, 0x4B}};

CComVariant LongArgument(LONG value) { return CComVariant(static_cast<int>(value)); }

}  // namespace

HRESULT StatusBarControl::Create(REFIID riid, void** object)
{
    return CreatePeerObject<StatusBarControl>(riid, object);
}

CComPtr<StatusBarControl> StatusBarControl::FromUnknown(IUnknown* unknown)
{
    return PeerObjectFromUnknown<StatusBarControl, IvqFdtStatusBar>(unknown, IID_PeerStatusBarControl);
}

HRESULT StatusBarControl::QueryExtraInterface(REFIID riid, void** object)
{
    return AnswerPeerId<IvqFdtStatusBar>(this, riid, IID_PeerStatusBarControl, object);
}

HRESULT StatusBarControl::AddItem(LONG item, LONG style)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"AddItem", {LongArgument(item), LongArgument(style)}, &carryOut);
    // Adding an item again changes only its style; the states and widths it already has stay.
    if (carryOut)
        m_items[item].style = style;
    return hr;
}

HRESULT StatusBarControl::AddItemState(LONG item, LONG state, LONG image, LONG color, BSTR text, BSTR tooltip)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"AddItemState",
                                         {LongArgument(item), LongArgument(state), LongArgument(image),
                                          LongArgument(color), TextArgument(text), TextArgument(tooltip)},
                                         &carryOut);
    if (!carryOut)
        return hr;
    auto found = m_items.find(item);
    // The lookup does not create the item. A state for item 3 before AddItem(3) gives E_INVALIDARG
    // in place of the recorder's answer.
    RETURN_HR_IF(E_INVALIDARG, found == m_items.end());
    // A state given again is replaced as a whole, image and color included; null texts are kept as
    // empty ones.
    found->second.states.insert_or_assign(state, ItemState{image, color, text ? text : L"", tooltip ? tooltip : L""});
    return hr;
}

HRESULT StatusBarControl::SetPaneValue(LONG pane, LONG value)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(L"SetPaneValue", {LongArgument(pane), LongArgument(value)}, &carryOut);
    // The pane needs no item of the same number, so a value may come before AddItem and takes
    // effect in ShownState later.
    if (carryOut)
        m_panes.insert_or_assign(pane, value);
    return hr;
}

HRESULT StatusBarControl::SetItemWidth(LONG item, LONG widthMode, LONG width, LONG minimumWidth)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(
        L"SetItemWidth", {LongArgument(item), LongArgument(widthMode), LongArgument(width), LongArgument(minimumWidth)},
        &carryOut);
    if (!carryOut)
        return hr;
    auto found = m_items.find(item);
    RETURN_HR_IF(E_INVALIDARG, found == m_items.end());
    found->second.widthMode = widthMode;
    found->second.width = width;
    found->second.minimumWidth = minimumWidth;
    return hr;
}

HRESULT StatusBarControl::SetItemStateText(LONG item, LONG state, BSTR text, BSTR tooltip)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(
        L"SetItemStateText", {LongArgument(item), LongArgument(state), TextArgument(text), TextArgument(tooltip)},
        &carryOut);
    if (!carryOut)
        return hr;
    auto found = m_items.find(item);
    RETURN_HR_IF(E_INVALIDARG, found == m_items.end());
    // The state must exist as well as the item. Only the two texts are replaced here; image and
    // color keep what AddItemState gave them.
    auto itemState = found->second.states.find(state);
    RETURN_HR_IF(E_INVALIDARG, itemState == found->second.states.end());
    itemState->second.text = text ? text : L"";
    itemState->second.tooltip = tooltip ? tooltip : L"";
    return hr;
}

// Does the work of the three Show methods, which differ only in the recorded name and the flag
// they pass. Whatever is not VARIANT_FALSE counts as shown, so 1 works as well as VARIANT_TRUE,
// which is -1. The flag keeps its old value when the call is not carried out.
HRESULT StatusBarControl::Switch(std::wstring_view method, VARIANT_BOOL show, bool* pane)
{
    bool carryOut = false;
    const HRESULT hr = m_recorder.Answer(method, {CComVariant(show != VARIANT_FALSE)}, &carryOut);
    if (carryOut)
        *pane = show != VARIANT_FALSE;
    return hr;
}

HRESULT StatusBarControl::ShowUserValuePane(VARIANT_BOOL show)
{
    return Switch(L"ShowUserValuePane", show, &m_userValuePane);
}

HRESULT StatusBarControl::ShowAccessStatePane(VARIANT_BOOL show)
{
    return Switch(L"ShowAccessStatePane", show, &m_accessStatePane);
}

HRESULT StatusBarControl::ShowReservedPane(VARIANT_BOOL show)
{
    return Switch(L"ShowReservedPane", show, &m_reservedPane);
}

HRESULT StatusBarControl::SetTranslationService(IvqFdtTranslationService* service)
{
    bool carryOut = false;
    // The record gets just the address. The reference that keeps the service alive is the one in
    // m_translationService, and passing null lets go of the former service.
    const HRESULT hr = m_recorder.Answer(L"SetTranslationService", {InterfaceArgument(service)}, &carryOut);
    if (carryOut)
        m_translationService = service;
    return hr;
}

std::optional<LONG> StatusBarControl::PaneValue(LONG pane) const
{
    // No value stays distinct from the value 0, which can be a state number of its own.
    auto found = m_panes.find(pane);
    if (found == m_panes.end())
        return std::nullopt;
    return found->second;
}

const StatusBarControl::Item* StatusBarControl::FindItem(LONG item) const
{
    auto found = m_items.find(item);
    return found == m_items.end() ? nullptr : &found->second;
}

// With item 3 holding states 0 and 1, SetPaneValue(3, 1) makes state 1 the shown one, while
// SetPaneValue(3, 2) makes this null. The choice is made at each call, so a pointer kept from
// before does not follow a later pane value.
const StatusBarControl::ItemState* StatusBarControl::ShownState(LONG item) const
{
    const Item* found = FindItem(item);
    const std::optional<LONG> value = PaneValue(item);
    if (found == nullptr || !value)
        return nullptr;
    auto state = found->states.find(*value);
    return state == found->states.end() ? nullptr : &state->second;
}
