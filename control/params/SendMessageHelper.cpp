#include "SendMessageHelper.h"

HRESULT SendMessageHelper::RunOnce(IvqFdtActiveX* control, bool* again)
{
    if (again)
        *again = false;
    RETURN_HR_IF(E_POINTER, control == nullptr);
    return control->ActiveXMessage(m_varMessageId, m_varData);
}

HRESULT SendMessageHelper::Run(IvqFdtActiveX* control) { return RunOnce(control, nullptr); }
