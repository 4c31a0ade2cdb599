#pragma once
// A stream over bytes in memory: the initialisation data of a hosted control.
#include <vector>

#include "OleControlInterfaces.h"
#include "platform/com/ComObject.h"

class MemoryStream : public ComObject<IStream, ISequentialStream> {
public:
    explicit MemoryStream(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;

    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_position = 0;
};

HRESULT CreateMemoryStream(const BYTE* bytes, ULONG size, IStream** stream);
