/*
 * Holds at most one brush handle, which it deletes on destruction or before taking another.
 */
#pragma once
// CBrush: owns a solid brush and deletes it.
#include "platform/win/Gdi.h"

class CBrush {
public:
    CBrush() = default;
    // Takes ownership, so the caller must not delete the brush as well.
    explicit CBrush(HBRUSH brush) : m_hBrush(brush) {}
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;
    ~CBrush() { DeleteObject(); }

    operator HBRUSH() const { return m_hBrush; }
    bool IsNull() const { return m_hBrush == nullptr; }

    HBRUSH CreateSolidBrush(COLORREF color)
    {
        // The old brush goes first, so a failed creation leaves the object null.
        DeleteObject();
        m_hBrush = ::CreateSolidBrush(color);
        return m_hBrush;
    }
    BOOL DeleteObject()
    {
        if (m_hBrush == nullptr)
            return FALSE;
        const BOOL deleted = ::DeleteObject(m_hBrush);
        m_hBrush = nullptr;
        return deleted;
    }
    void Attach(HBRUSH brush)
    {
        DeleteObject();
        m_hBrush = brush;
    }
    // Ownership passes to the caller, who must then delete the brush.
    HBRUSH Detach()
    {
        HBRUSH brush = m_hBrush;
        m_hBrush = nullptr;
        return brush;
    }

    HBRUSH m_hBrush = nullptr;
};
