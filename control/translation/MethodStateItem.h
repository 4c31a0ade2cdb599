#pragma once
// The control's own status-bar item 1024: whether a method, an action, an up- or download or a time-based
// storage runs. Its five states with their built-in texts, and those texts translated through the DTM.
// Which state shows when is the busy handling's (SetStatusbarFlag).
#include "FDT_Toolkit/interfaces/IvqFdtStatusBar.h"
#include "control/LumivexConstants.h"
#include "platform/com/Bstr.h"
#include "platform/win/WinTypes.h"

// One state of item 1024: its value, built-in name and tooltip, and its key in the localisation document.
struct SMethodState {
    LONG state;
    const wchar_t* name;
    const wchar_t* tooltip;
    const wchar_t* key;
};

namespace MethodStates {

inline constexpr LONG kItem = static_cast<LONG>(LUMIVEX_STATUS_ITEM_METHOD);
inline constexpr LONG kItemStyle = 7;
inline constexpr LONG kWidthMode = 2;
inline constexpr LONG kWidth = 250;
inline constexpr LONG kIdle = 0;
inline constexpr LONG kMethod = 20000;
inline constexpr LONG kAction = 20001;
inline constexpr LONG kUpDownload = 20002;
inline constexpr LONG kTimedStorage = 20003;
// The path of a state is this, its key and "/", followed by "Name/" or "ToolTip/".
inline constexpr const wchar_t* kPathStart = L"localization/ActiveXList/StatusBar/eStatusMethod/";

inline constexpr SMethodState kAll[] = {
    {kIdle, L"", L"No Method running", L"eStatusMethodIdle"},
    {kMethod, L"Method execution running", L"Method is currently executed", L"eStatusMethodMethod"},
    {kAction, L"Action execution running", L"Action is currently executed", L"eStatusMethodAction"},
    {kUpDownload, L"Up- or download running. No changes possible!",
     L"An Up- or Download is currently running. During this process no changes to dataset or device must be "
     L"applied!",
     L"eStatusMethodUpDownload"},
    {kTimedStorage, L"Time Based Storage currently running.",
     L"Control specific function starts automatically and invokes a storage of control specific values. Change of "
     L"displayed Menu aborts this operation!",
     L"eStatusUserControlFunctionRunning"},
};

}  // namespace MethodStates

template <class T>
class CMethodStateItem {
public:
    // Adds item 1024 with its states to every status bar of the dialog, translates them and shows idle.
    virtual HRESULT InitAdditionalStatusbarItems();
    // The states' texts from the DTM's localisation document; always S_OK.
    HRESULT TranslateAdditionalStatusbarItems();
    // One state re-texted when the document has both its name and its tooltip; S_FALSE when one is missing.
    HRESULT TranslateStatusbarItemState(LONG item, LONG state, BSTR path, IvqFdtStatusBar* bar);

protected:
    CMethodStateItem() = default;
    ~CMethodStateItem() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    template <class Action>
    void ForEachStatusBar(Action action);
};
