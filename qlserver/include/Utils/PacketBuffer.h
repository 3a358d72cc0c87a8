// QLFC::Utils::PacketBuffer: the scratch buffer in which an outgoing lobby
// frame is assembled: 2048 bytes inside the object, or a heap block of exactly
// the size asked for when more is needed. Not thread-safe: one frame, one owner.
#pragma once

#include "Common/TessikTypes.h"

namespace QLFC
{
namespace Utils
{

class PacketBuffer
{
public:
    enum
    {
        // Bytes of the inline area.
        PACKETBUFFER_INLINE_SIZE = 2048,
    };

    // Room for size bytes (see Prepare).
    explicit PacketBuffer(_dword size = 0);
    // Releases a heap block.
    ~PacketBuffer();

    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    // Makes room for size bytes and returns it: the inline area (capacity 2048)
    // up to 2048 bytes, else a new heap block of exactly size bytes. Returns
    // null, with the buffer back at its inline area, when that block cannot be
    // had. The earlier contents are not kept.
    _byte* Prepare(_dword size);
    // Frees a heap block; the buffer points at its inline area again.
    void Free();

    // The buffer's bytes and how many there are.
    _byte* GetData() const { return m_Data; }
    _dword GetCapacity() const { return m_Capacity; }

private:
    _byte m_Inline[PACKETBUFFER_INLINE_SIZE];
    _byte* m_Data;
    _dword m_Capacity;
};

}
}
