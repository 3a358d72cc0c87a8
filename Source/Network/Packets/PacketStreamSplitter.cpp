/*
 * Rebuilds packets from stream blocks that may end anywhere. Split first completes a packet held
 * from earlier blocks, then hands on the whole packets inside the new block in place, and last
 * stores the unfinished tail for the next call. Between successful calls the held bytes are either
 * less than a header or less than the size their header names, which is why Take's subtraction
 * cannot wrap. A return of 0 leaves the rest of the block unprocessed.
 */
#include "Source/Network/Packets/PacketStreamSplitter.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

PacketStreamSplitter::PacketStreamSplitter(BufferManager& buffers)
    : mBufferManager(buffers), mUnprocessedBuffer(_null), mUnprocessedSize(0)
{
}

PacketStreamSplitter::~PacketStreamSplitter()
{
    if (mUnprocessedBuffer != _null)
        mBufferManager.ReleaseBuffer(mUnprocessedBuffer);
}

_bool PacketStreamSplitter::IsValidSize(_dword size) const
{
    return size >= sizeof(Packet) && size <= mBufferManager.GetMaxPacketSize();
}

// Moves up to wanted - held bytes of the block into the held buffer (wanted
// is never below what is held); returns the bytes taken.
_dword PacketStreamSplitter::Take(const _byte* data, _dword length, _dword wanted)
{
    const _dword missing = wanted - mUnprocessedSize;
    const _dword taken = length < missing ? length : missing;
    TESSIK_ASSERT( mUnprocessedSize + taken <= mBufferManager.GetMaxPacketSize( ) );
    Memory::MemCpy(mUnprocessedBuffer + mUnprocessedSize, data, taken);
    mUnprocessedSize += taken;
    return taken;
}

_bool PacketStreamSplitter::ProcessHeld(Sink& sink, _bool copyheld)
{
    Packet* packet = reinterpret_cast<Packet*>(mUnprocessedBuffer);
    const _dword size = packet->mPacketSize;
    // Marks the held buffer empty before the sink runs; the buffer itself stays allocated, and the
    // packet bytes stay readable in it.
    mUnprocessedSize = 0;
    // The sink gets the held buffer itself here. The tail of the current block may overwrite it
    // later in the same Split, so the packet must not be needed after OnPacket returns.
    if (!copyheld)
        return sink.OnPacket(packet, mUnprocessedBuffer);
    _byte* copy = static_cast<_byte*>(mBufferManager.AllocBuffer(size));
    if (copy == _null)
        return _false;
    Memory::MemCpy(copy, packet, size);
    const _bool accepted = sink.OnPacket(reinterpret_cast<Packet*>(copy), copy);
    // Gives up this method's own reference to the copy, whether or not the sink accepted the
    // packet.
    mBufferManager.ReleaseBuffer(copy);
    return accepted;
}

_bool PacketStreamSplitter::Split(_byte* data, _dword length, _bool copyheld, Sink& sink)
{
    // data moves forward while splitting, but the sink needs the start of the pooled buffer.
    _byte* const block = data;
    if (mUnprocessedSize > 0)
    {
        // The size field can be trusted to be there only once 24 bytes are held. With 10 bytes
        // held and a 100-byte block, 14 bytes complete the header; if it names 60 bytes, 36 more
        // are taken and 50 remain for the loop below.
        if (mUnprocessedSize < sizeof(Packet))
        {
            const _dword header = Take(data, length, sizeof(Packet));
            data += header;
            length -= header;
            if (mUnprocessedSize < sizeof(Packet))
                return _true;
        }
        const _dword size = reinterpret_cast<const Packet*>(mUnprocessedBuffer)->mPacketSize;
        // Checked before the body is taken, since the size bounds how much is copied into the held
        // buffer.
        if (!IsValidSize(size))
            return _false;
        const _dword body = Take(data, length, size);
        data += body;
        length -= body;
        if (mUnprocessedSize < size)
            return _true;
        if (!ProcessHeld(sink, copyheld))
            return _false;
    }
    while (length >= sizeof(Packet))
    {
        Packet* packet = reinterpret_cast<Packet*>(data);
        if (!IsValidSize(packet->mPacketSize))
            return _false;
        if (length < packet->mPacketSize)
            break;
        if (!sink.OnPacket(packet, block))
            return _false;
        data += packet->mPacketSize;
        length -= packet->mPacketSize;
    }
    // Nothing is left over, so an idle stream keeps no pooled buffer.
    if (length == 0)
    {
        if (mUnprocessedBuffer != _null)
            mBufferManager.ReleaseBuffer(mUnprocessedBuffer);
        mUnprocessedBuffer = _null;
        return _true;
    }
    if (mUnprocessedBuffer == _null)
        mUnprocessedBuffer = static_cast<_byte*>(mBufferManager.AllocBuffer(mBufferManager.GetMaxPacketSize()));
    TESSIK_ASSERT( mUnprocessedBuffer != _null );
    if (mUnprocessedBuffer == _null)
        return _false;
    // mUnprocessedSize is 0 at this point, so wanted equals the whole tail. The tail fits because
    // it is shorter than a header or than a packet size already checked.
    Take(data, length, length);
    return _true;
}

}
