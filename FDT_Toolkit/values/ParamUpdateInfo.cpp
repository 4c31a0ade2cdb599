/*
 * Fixes the element order: parameter id at index 0, cycle time at 1.
 */
#include "ParamUpdateInfo.h"

bool SParamUpdateInfo::SerializeMembers()
{
    return Serialize(m_nParamId) && Serialize(m_nCycleTime);
}
