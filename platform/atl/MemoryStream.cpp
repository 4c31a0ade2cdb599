/*
 * Keeps a byte vector and one position shared by reading and writing, so a read after a write goes
 * on where the write ended.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

HRESULT MemoryStream::Read(void* buffer, ULONG size, ULONG* read)
{
    RETURN_HR_IF(E_POINTER, buffer == nullptr && size != 0);
    // Neither method moves the position past the end of the vector, so this subtraction cannot
    // wrap. With 10 bytes and position 8, a read of 4 copies 2 and answers S_FALSE.
    const size_t count = std::min<size_t>(size, m_bytes.size() - m_position);
    if (count)
        std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    if (read)
        *read = static_cast<ULONG>(count);
    return count == size ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    RETURN_HR_IF(E_POINTER, buffer == nullptr && size != 0);
    const auto* bytes = static_cast<const BYTE*>(buffer);
    if (m_position + size > m_bytes.size())
        m_bytes.resize(m_position + size);
    std::copy(bytes, bytes + size, m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position));
    m_position += size;
    if (written)
        *written = size;
    return S_OK;
}

HRESULT CreateMemoryStream(const BYTE* bytes, ULONG size, IStream** stream)
{
    RETURN_HR_IF(E_POINTER, stream == nullptr);
    *stream = nullptr;
    RETURN_HR_IF(E_POINTER, bytes == nullptr && size != 0);
    CComPtr<MemoryStream> created = MakeComObject<MemoryStream>(std::vector<BYTE>(bytes, bytes + size));
    RETURN_HR_IF(E_OUTOFMEMORY, !created);
    // The caller's reference comes from QueryInterface; the local one is released on return.
    return created->QueryInterface(stream);
}
