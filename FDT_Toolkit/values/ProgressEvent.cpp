/*
 * Fixes the element order: text at index 0, value at 1, flag at 2.
 */
#include "ProgressEvent.h"

bool SProgressEvent::SerializeMembers()
{
    return Serialize(m_bstrText) && Serialize(m_nValue) && Serialize(m_bFlag);
}
