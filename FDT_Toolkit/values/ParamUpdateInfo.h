#pragma once
// A cyclically read parameter and its cycle time, as the DTM lists them: [VT_UI4 id, VT_UI4 cycle ms].
#include "VAPacker.h"

struct SParamUpdateInfo final : public CvqVAPacker {
    SParamUpdateInfo() = default;
    SParamUpdateInfo(ULONG paramId, ULONG cycleTime) : m_nParamId(paramId), m_nCycleTime(cycleTime) {}

    bool SerializeMembers() override;

    ULONG m_nParamId = 0;
    ULONG m_nCycleTime = 0;  // milliseconds
};
