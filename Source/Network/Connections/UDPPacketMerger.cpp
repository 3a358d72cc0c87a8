/*
 * Builds one merged datagram out of several small packets. Begin only keeps a pointer to the first
 * packet, so that packet must stay alive until a second joins; the first Join then takes a pooled
 * buffer and copies the held header and content, and later ones append at mIndex. Join does not
 * check the size, so Fits has to be asked first. Finish writes the trailer and hands the buffer
 * over, while CountMerged checks the same layout in a finished datagram.
 */
#include "Source/Network/Connections/UDPPacketMerger.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

UDPPacketMerger::UDPPacketMerger(BufferManager& buffers)
    : mBufferManager(buffers), mFirst(_null), mBuffer(_null), mIndex(0), mNumber(0)
{
}

UDPPacketMerger::~UDPPacketMerger()
{
    Abandon();
}

_bool UDPPacketMerger::IsMergeable(const Packet& packet)
{
    return packet.mMagicCode == Packet::_TYPE_DATA && packet.mCompressed == 0 &&
           (packet.mPacketFlag == Packet::_FRAME_SINGLE || packet.mPacketFlag == Packet::_FRAME_LIST);
}

_dword UDPPacketMerger::CountMerged(const Packet& packet)
{
    const _dword size = packet.mPacketSize;
    if (size < sizeof(Packet) + sizeof(MergeTrailer))
        return 0;
    const _byte* bytes = reinterpret_cast<const _byte*>(&packet);
    const _dword end = size - (_dword) sizeof(MergeTrailer);
    _dword divisions = 0;
    for (_dword index = sizeof(Packet); index < end; divisions++)
    {
        if (end - index < sizeof(PacketDivision))
            return 0;
        _dword division;
        Memory::MemCpy(&division, bytes + index, sizeof(division));
        // The length counts its own division header. A smaller value is refused, since zero would
        // keep index in place forever, and so is one that would run into the trailer.
        if (division < sizeof(PacketDivision) || division > end - index)
            return 0;
        index += division;
    }
    MergeTrailer trailer;
    Memory::MemCpy(&trailer, bytes + end, sizeof(trailer));
    return trailer.mPacketNumber >= 1 && trailer.mPacketNumber <= divisions ? trailer.mPacketNumber : 0;
}

_dword UDPPacketMerger::ContentSize(const Packet& packet)
{
    const _dword body = packet.mPacketSize - (_dword) sizeof(Packet);
    return packet.mPacketFlag == Packet::_FRAME_SINGLE ? body + (_dword) sizeof(PacketDivision) : body;
}

void UDPPacketMerger::Begin(const Packet* packet)
{
    Abandon();
    mFirst = packet;
    // Counts the size as if the first packet were already copied, so Fits works before a buffer
    // exists. Join restarts from sizeof(Packet) and AppendContent brings mIndex back to this
    // value.
    mIndex = sizeof(Packet) + ContentSize(*packet);
    mNumber = 1;
}

_bool UDPPacketMerger::Fits(const Packet& packet) const
{
    return mIndex + ContentSize(packet) + sizeof(MergeTrailer) <= mBufferManager.GetMaxPacketSize();
}

_bool UDPPacketMerger::Join(const Packet* packet)
{
    if (mBuffer == _null)
    {
        mBuffer = static_cast<_byte*>(mBufferManager.AllocBuffer(mBufferManager.GetMaxPacketSize()));
        // mIndex and mNumber are still untouched here, so the caller can send the first packet
        // alone.
        if (mBuffer == _null)
            return _false;
        Memory::MemCpy(mBuffer, mFirst, sizeof(Packet));
        mIndex = sizeof(Packet);
        AppendContent(*mFirst);
    }
    AppendContent(*packet);
    mNumber++;
    return _true;
}

void UDPPacketMerger::AppendContent(const Packet& packet)
{
    const _dword body = packet.mPacketSize - (_dword) sizeof(Packet);
    if (packet.mPacketFlag == Packet::_FRAME_SINGLE)
    {
        const PacketDivision division = { body + (_dword) sizeof(PacketDivision) };
        Memory::MemCpy(mBuffer + mIndex, &division, sizeof(division));
        mIndex += sizeof(division);
    }
    Memory::MemCpy(mBuffer + mIndex, reinterpret_cast<const _byte*>(&packet) + sizeof(Packet), body);
    mIndex += body;
}

Packet* UDPPacketMerger::Finish()
{
    if (mNumber < 2 || mBuffer == _null)
        return _null;
    const MergeTrailer trailer = { (_word) mNumber, 0 };
    Memory::MemCpy(mBuffer + mIndex, &trailer, sizeof(trailer));
    mIndex += sizeof(trailer);
    const _dword bufferindex = mIndex;
    TESSIK_ASSERT( bufferindex <= mBufferManager.GetMaxPacketSize( ) );
    Packet* merged = reinterpret_cast<Packet*>(mBuffer);
    merged->mPacketFlag = Packet::_FRAME_MERGED;
    merged->mPacketSize = (_word) mIndex;
    // Dropping the pointer without a release passes the reference to the caller; otherwise a later
    // Abandon would release the returned datagram.
    mBuffer = _null;
    mFirst = _null;
    mNumber = 0;
    return merged;
}

void UDPPacketMerger::Abandon()
{
    if (mBuffer != _null)
        mBufferManager.ReleaseBuffer(mBuffer);
    mBuffer = _null;
    mFirst = _null;
    mIndex = 0;
    mNumber = 0;
}

}
