#pragma once
// Delayed action: message 0x10023 with the value, every 100 ms while the control answers that it is
// busy (S_FALSE).
#include "CActXWorker.h"
#include "platform/com/ComVariant.h"

class StartDelayedActionHelper final : public CActXWorker {
public:
    explicit StartDelayedActionHelper(const VARIANT& value) : m_varValue(value) {}

    HRESULT Run(IvqFdtActiveX* control) override;
    HRESULT RunOnce(IvqFdtActiveX* control, bool* again) override;

    const VARIANT& Value() const { return m_varValue; }

private:
    CComVariant m_varValue;
};
