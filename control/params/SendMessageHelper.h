#pragma once
// One message to the control through its own interface, a moment after it was handed over (the
// validation of a page edit, 0x417).
#include "CActXWorker.h"
#include "platform/com/ComVariant.h"

class SendMessageHelper final : public CActXWorker {
public:
    SendMessageHelper(const VARIANT& messageId, const VARIANT& data) : m_varMessageId(messageId), m_varData(data) {}

    HRESULT Run(IvqFdtActiveX* control) override;
    HRESULT RunOnce(IvqFdtActiveX* control, bool* again) override;

    const VARIANT& MessageId() const { return m_varMessageId; }
    const VARIANT& Data() const { return m_varData; }

private:
    CComVariant m_varMessageId;
    CComVariant m_varData;
};
