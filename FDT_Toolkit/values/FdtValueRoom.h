#pragma once
// Room for one value of the conversion table (at most a whole VARIANT), owning what the value owns, so
// that every fetched or converted text, interface or VARIANT is released exactly once.
#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

class CFdtValueRoom {
public:
    // The room starts zeroed: a null text or interface, a number 0, an empty VARIANT.
    explicit CFdtValueRoom(VARTYPE type) noexcept : m_type(type) { std::memset(&m_value, 0, sizeof(m_value)); }
    CFdtValueRoom(const CFdtValueRoom&) = delete;
    CFdtValueRoom& operator=(const CFdtValueRoom&) = delete;
    ~CFdtValueRoom() { Release(); }

    VARTYPE Type() const noexcept { return m_type; }
    void* Data() noexcept { return &m_value; }
    const void* Data() const noexcept { return &m_value; }

    // Moves the value into an empty VARIANT as its own type; the room is zeroed and owns nothing.
    void MoveInto(VARIANT* dest) noexcept
    {
        if (m_type == VT_VARIANT) {
            std::memcpy(static_cast<void*>(dest), &m_value, sizeof(VARIANT));
        } else {
            VariantInit(dest);
            if (m_type == VT_DECIMAL) {
                std::memcpy(static_cast<void*>(&dest->decVal), &m_value, sizeof(DECIMAL));
            } else {
                std::memcpy(static_cast<void*>(&dest->llVal), &m_value, sizeof(dest->llVal));
            }
            dest->vt = m_type;
        }
        std::memset(&m_value, 0, sizeof(m_value));
    }

private:
    void Release() noexcept
    {
        switch (m_type) {
        case VT_BSTR:
            SysFreeString(m_value.text);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (m_value.unknown)
                m_value.unknown->Release();
            break;
        case VT_VARIANT:
            VariantClear(&m_value.variant);
            break;
        default:
            break;
        }
        std::memset(&m_value, 0, sizeof(m_value));
    }

    union Value {
        BSTR text;
        IUnknown* unknown;
        DECIMAL decimal;
        VARIANT variant;
    };
    VARTYPE m_type;
    Value m_value;
};
