/*
 * Serves small requests from the inline array and larger ones from the heap, with m_Data !=
 * m_Inline as the sole mark of an owned block.
 */
#include "Utils/PacketBuffer.h"

#include "Source/Common/Memory/Memory.h"

namespace QLFC
{
namespace Utils
{

PacketBuffer::PacketBuffer(_dword size) : m_Data(m_Inline), m_Capacity(PACKETBUFFER_INLINE_SIZE)
{
    Prepare(size);
}

PacketBuffer::~PacketBuffer()
{
    Free();
}

_byte* PacketBuffer::Prepare(_dword size)
{
    // Resets pointer and capacity first, so both early returns below leave them describing the
    // inline area.
    Free();
    if (size <= PACKETBUFFER_INLINE_SIZE)
        return m_Data;
    _byte* block = static_cast<_byte*>(Tessik::Memory::Allocate(size));
    if (block == _null)
        return _null;
    m_Data = block;
    m_Capacity = size;
    return m_Data;
}

void PacketBuffer::Free()
{
    if (m_Data != m_Inline)
        Tessik::Memory::Free(m_Data);
    // Without this reset, the destructor would free the same block again.
    m_Data = m_Inline;
    m_Capacity = PACKETBUFFER_INLINE_SIZE;
}

}
}
