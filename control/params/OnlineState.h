#pragma once
// Enabling and online state: the toolkit's enabled state carried into the page (its div elements, the
// embedded display controls, every parameter's element and picture), the DTM state with the Reconnect
// button, and the device parameters marked not read when the DTM leaves or repeats the connected state.
#include "platform/win/WinTypes.h"

template <class T>
class COnlineState {
public:
    // The control's EnableParamDisplays.
    HRESULT EnablePageDisplays(BOOL enable);
    // The control's SetDTMState.
    HRESULT ChangeDtmState(LONG state);
    // Online dialog: a new connection starts the cyclic update once the control is idle; otherwise the
    // device parameters are marked not read until values come again.
    virtual HRESULT SetOnlineParameterStatus(bool wasConnected);

protected:
    COnlineState() = default;
    ~COnlineState() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
};
