// Tessik::PacketStreamSplitter: cuts a received byte stream back into packets
// by the header's size field. Bytes of a packet whose end has not arrived yet
// are held in one pooled buffer of the maximal packet size until the next
// block completes it; whole packets inside a block are handed on in place.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class PacketStreamSplitter
{
public:
    // Where the packets go.
    class Sink
    {
    public:
        // One whole packet inside the pooled buffer (the buffer's data
        // address); 0 rejects it and with it the stream.
        virtual _bool OnPacket(Packet* packet, void* buffer) = 0;

    protected:
        ~Sink() {}
    };

    explicit PacketStreamSplitter(BufferManager& buffers);
    // Releases the held bytes.
    ~PacketStreamSplitter();

    PacketStreamSplitter(const PacketStreamSplitter&) = delete;
    PacketStreamSplitter& operator=(const PacketStreamSplitter&) = delete;

    // Splits one received block, data being a pooled buffer's data address.
    // A packet completed from held bytes is copied into a buffer of its own
    // first when copyheld is 1 (so that a queued event keeps its data while
    // the held buffer is reused). 0 when a packet was rejected or a size field
    // lies outside 24 to 1280.
    _bool Split(_byte* data, _dword length, _bool copyheld, Sink& sink);
    // Bytes of an unfinished packet held now.
    _dword GetHeldSize() const { return mUnprocessedSize; }

private:
    _dword Take(const _byte* data, _dword length, _dword wanted);
    _bool ProcessHeld(Sink& sink, _bool copyheld);
    _bool IsValidSize(_dword size) const;

    BufferManager& mBufferManager;
    _byte* mUnprocessedBuffer;
    _dword mUnprocessedSize;
};

}
