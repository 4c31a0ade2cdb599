#include "StartDelayedActionHelper.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "platform/apartment/ApartmentClock.h"

HRESULT StartDelayedActionHelper::RunOnce(IvqFdtActiveX* control, bool* again)
{
    if (again)
        *again = false;
    RETURN_HR_IF(E_POINTER, control == nullptr);
    const HRESULT hr = control->ActiveXMessage(CComVariant(static_cast<LONG>(LUMIVEX_MSG_DELAYED_ACTION)), m_varValue);
    if (again)
        *again = hr == S_FALSE;
    return hr;
}

HRESULT StartDelayedActionHelper::Run(IvqFdtActiveX* control)
{
    RETURN_HR_IF(E_POINTER, control == nullptr);
    HRESULT hr = S_FALSE;
    bool again = true;
    while (again) {
        hr = RunOnce(control, &again);
        Sleep(kRepeatPauseMs);
    }
    return hr;
}
