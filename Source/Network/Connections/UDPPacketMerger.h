// Tessik::UDPPacketMerger: packs consecutive small data packets of a reliable
// UDP connection into one merged datagram. The merged datagram keeps the first
// packet's header (and so its sequence number) with framing flag 6, then the
// content of every packet as list divisions (a single payload gets its
// division size in front, a list packet's divisions are copied as they are),
// then a 4-byte trailer {uint16 packets merged, uint16 0}. The receiving side
// checks such a datagram with CountMerged. Runs under the network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

#pragma pack(push, 1)

// The end of a merged datagram.
struct MergeTrailer
{
    _word mPacketNumber;
    _word mZero;
};

#pragma pack(pop)

static_assert(sizeof(MergeTrailer) == 4, "the merge trailer is 4 bytes");

class UDPPacketMerger
{
public:
    explicit UDPPacketMerger(BufferManager& buffers);
    // Releases a merge still being built.
    ~UDPPacketMerger();

    UDPPacketMerger(const UDPPacketMerger&) = delete;
    UDPPacketMerger& operator=(const UDPPacketMerger&) = delete;

    // 1 for a data packet with a single payload or a list, uncompressed.
    static _bool IsMergeable(const Packet& packet);
    // The packets of a merged datagram as its trailer states them, after
    // checking the datagram: at least header and trailer, divisions that fill
    // the body exactly, and a count between 1 and the divisions present. 0
    // when any of that fails.
    static _dword CountMerged(const Packet& packet);

    // Starts a merge with packet (held, not copied, until a second joins).
    void Begin(const Packet* packet);
    // 1 when packet's content still fits the merged datagram.
    _bool Fits(const Packet& packet) const;
    // Adds packet's content; 0 when no buffer could be had (nothing changes).
    _bool Join(const Packet* packet);
    // Packets in the merge: 0 none started, 1 only the first held.
    _dword Number() const { return mNumber; }
    // The first packet of the merge.
    const Packet* GetFirst() const { return mFirst; }
    // Ends a merge of two or more packets: the trailer and the header are
    // written and the pooled buffer (one reference, now the caller's) is
    // returned. Null for a merge of fewer packets.
    Packet* Finish();
    // Forgets the merge; a buffer already taken is released.
    void Abandon();

private:
    static _dword ContentSize(const Packet& packet);
    void AppendContent(const Packet& packet);

    BufferManager& mBufferManager;
    const Packet* mFirst;
    _byte* mBuffer;
    _dword mIndex;
    _dword mNumber;
};

}
