// Status-bar item 1024 of the control: added with its five states and translated through the DTM.
#include "control/translation/MethodStateItem.h"

#include <string>

#include "control/LumivexCtrl.h"

#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"

namespace {

// The trailing slash matters because "Name/" or "ToolTip/" is appended directly. For kMethod the
// result is "localization/ActiveXList/StatusBar/eStatusMethod/eStatusMethodMethod/".
std::wstring StatePath(const SMethodState& state)
{
    return std::wstring(MethodStates::kPathStart) + state.key + L"/";
}

}  // namespace

template <class T>
template <class Action>
void CMethodStateItem<T>::ForEachStatusBar(Action action)
{
    UINT count = 0;
    // The map ends at its count or at a zero id, whichever comes first, and a null map means no
    // bars. An id whose control can't be had as a status bar is skipped, so the remaining bars are
    // still served.
    const UINT* map = T::GetStatusBarMap(&count);
    for (UINT i = 0; map != nullptr && i < count && map[i] != 0; ++i) {
        CComPtr<IvqFdtStatusBar> bar;
        if (FAILED(Control().GetDlgControl(static_cast<int>(map[i]), __uuidof(IvqFdtStatusBar),
                                           reinterpret_cast<void**>(&bar))) ||
            !bar)
            continue;
        action(bar.p);
    }
}

template <class T>
HRESULT CMethodStateItem<T>::InitAdditionalStatusbarItems()
{
    bool added = false;
    // The built-in texts go in with the states, so a state that gets no translation later still
    // has its name and tooltip.
    ForEachStatusBar([&added](IvqFdtStatusBar* bar) {
        bar->AddItem(MethodStates::kItem, MethodStates::kItemStyle);
        bar->SetItemWidth(MethodStates::kItem, MethodStates::kWidthMode, MethodStates::kWidth, 0);
        for (const SMethodState& state : MethodStates::kAll)
            bar->AddItemState(MethodStates::kItem, state.state, 0, 0, CComBSTR(state.name),
                              CComBSTR(state.tooltip));
        added = true;
    });
    if (!added)
        return S_OK;
    TranslateAdditionalStatusbarItems();
    return Control().SetStatusbarFlag(LUMIVEX_STATUS_ITEM_METHOD, MethodStates::kIdle);
}

template <class T>
HRESULT CMethodStateItem<T>::TranslateAdditionalStatusbarItems()
{
    IvqFdtDataSet* dtm = Control().GetDataSet();
    CComPtr<IvqFdtTranslationService> service;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&service)) || !service)
        return S_OK;
    ForEachStatusBar([this](IvqFdtStatusBar* bar) {
        // Each state's result is dropped: one without a translation keeps its present text and
        // does not stop the others.
        for (const SMethodState& state : MethodStates::kAll)
            TranslateStatusbarItemState(MethodStates::kItem, state.state, CComBSTR(StatePath(state)), bar);
    });
    return S_OK;
}

template <class T>
HRESULT CMethodStateItem<T>::TranslateStatusbarItemState(LONG item, LONG state, BSTR path, IvqFdtStatusBar* bar)
{
    RETURN_HR_IF(E_POINTER, bar == nullptr);
    IvqFdtDataSet* dtm = Control().GetDataSet();
    CComPtr<IvqFdtTranslationService> service;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&service)) || !service)
        return S_OK;
    const std::wstring start = CComBSTR(path).Str();
    VARIANT_BOOL found = VARIANT_FALSE;
    CComBSTR name;
    RETURN_IF_FAILED(service->GetText(CComBSTR(start + L"Name/"), &name, &found));
    if (!found)
        return S_FALSE;
    CComBSTR tooltip;
    // Cleared again so that the name's success cannot pass for the tooltip's. The bar is touched
    // only once both texts are there, which avoids a translated name beside an untranslated
    // tooltip.
    found = VARIANT_FALSE;
    RETURN_IF_FAILED(service->GetText(CComBSTR(start + L"ToolTip/"), &tooltip, &found));
    if (!found)
        return S_FALSE;
    return bar->SetItemStateText(item, state, name, tooltip);
}

// The member bodies live in this .cpp, so other units link against this instantiation.
template class CMethodStateItem<CLumivexCtrl>;
