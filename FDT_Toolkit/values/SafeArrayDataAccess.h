#pragma once
// Keeps an array's data accessible (and the array locked) for as long as it lives.
#include "platform/com/SafeArray.h"

class SafeArrayDataAccess {
public:
    explicit SafeArrayDataAccess(SAFEARRAY* array) : m_array(array) { m_hr = SafeArrayAccessData(array, &m_data); }
    SafeArrayDataAccess(const SafeArrayDataAccess&) = delete;
    SafeArrayDataAccess& operator=(const SafeArrayDataAccess&) = delete;
    ~SafeArrayDataAccess()
    {
        if (SUCCEEDED(m_hr))
            SafeArrayUnaccessData(m_array);
    }
    HRESULT Result() const { return m_hr; }
    BYTE* Bytes() const { return static_cast<BYTE*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
    HRESULT m_hr;
};
