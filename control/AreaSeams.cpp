// The seams of the areas still to come. Each says which area fills it; until then it answers as a page
// without such content would.
#include "control/LumivexCtrl.h"

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/win/WinUser.h"

template <class T>
HRESULT CAreaSeams<T>::SetOnlineParameterStatus()
{
    // The online-state area enables the parameters that the connected device offers.
    return S_OK;
}

template <class T>
void CAreaSeams<T>::EndTimedMethodCall(HWND dialog)
{
    if (m_nMethodTimer == 0)
        return;
    if (dialog)
        ::KillTimer(dialog, m_nMethodTimer);
    m_nMethodTimer = 0;
    m_nMethodRepeats = 0;
    m_nMethodItemId = 0;
    m_nMethodRequester = 0;
    m_varMethodData.Clear();
}

template class CAreaSeams<CLumivexCtrl>;
