#pragma once
// A progress report for the DTM: [VT_BSTR text, VT_I4 value, VT_BOOL flag].
#include "VAPacker.h"

struct SProgressEvent final : public CvqVAPacker {
    SProgressEvent() = default;
    SProgressEvent(const OLECHAR* text, SHORT value, bool flag) : m_bstrText(text), m_nValue(value), m_bFlag(flag) {}

    bool SerializeMembers() override;

    CComBSTR m_bstrText;
    LONG m_nValue = 0;
    bool m_bFlag = false;
};
