// Tessik::BigPacketAssembler: the receiving side of big packets. A payload
// larger than one packet travels as a first part (framing flag 4) whose body
// starts with the big header {total content length, division count}, then
// further parts (flag 5) that continue the content. The assembler collects
// the content in one pooled buffer of the announced size, which the peer
// chooses and a limit bounds; a content that is a compressed container is
// unpacked before delivery. The sending side is Connection::SendBigPacket.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class BigPacketAssembler
{
public:
    enum
    {
        // The content a peer may announce unless the session says otherwise.
        _DEFAULT_MAX_CONTENT = 1024 * 1024,
        // Bytes in front of the first part's content: header and big header.
        _FIRST_PART_OVERHEAD = sizeof(Packet) + sizeof(BigPacketHeader),
    };

    explicit BigPacketAssembler(BufferManager& buffers);
    // Releases the content buffer.
    ~BigPacketAssembler();

    BigPacketAssembler(const BigPacketAssembler&) = delete;
    BigPacketAssembler& operator=(const BigPacketAssembler&) = delete;

    // A first part's body (big header, then content): drops any unfinished
    // big packet and starts a new one. 0 when the body is shorter than the big
    // header, the total is 0, below the content at hand or above maximum, or
    // no buffer could be had.
    _bool Start(const _byte* body, _dword length, _dword maximum);
    // A further part's content; 0 when no big packet is being assembled or the
    // bytes do not fit into what remains of it.
    _bool Add(const _byte* data, _dword length);
    _bool IsComplete() const { return mIncompleteBuffer != _null && mIncompleteIndex == mIncompleteSize; }
    // A complete content that is a compressed container is replaced by its
    // unpacked bytes; 1 also when it is none. 0 when the stored size is above
    // maximum, no buffer could be had, or the stream does not give exactly
    // the stored size.
    _bool Unpack(_dword maximum);
    // Forgets the big packet and releases its buffer.
    void Clear();

    // The content gathered so far, its pooled buffer and the division count.
    _byte* GetContent() const { return mIncompleteBuffer; }
    _dword GetIndex() const { return mIncompleteIndex; }
    _dword GetSize() const { return mIncompleteSize; }
    _dword GetDivisionNumber() const { return mDivisionNumber; }

private:
    BufferManager& mBufferManager;
    _byte* mIncompleteBuffer;
    _dword mIncompleteIndex;
    _dword mIncompleteSize;
    _dword mDivisionNumber;
};

}
