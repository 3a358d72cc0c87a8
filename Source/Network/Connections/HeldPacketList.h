// Tessik::HeldPacketList: the payloads of one connection that arrived before
// their delivery tick, each a copy of its tick header and payload in a pooled
// buffer of its own, in arrival order. The peer chooses delivery ticks and
// hold keys, so the list keeps at most a set number of packets and bytes and
// drops the oldest beyond them. Runs under the network lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Connections/TickHeader.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class HeldPacketList
{
public:
    // One held packet: {hold key, delivery tick, data, length, buffer}; data
    // is the buffer itself, header first.
    struct Entry
    {
        _dword mHoldKey;
        _dword mDeliveryTick;
        _byte* mData;
        _dword mLength;
        void* mBuffer;
    };

    explicit HeldPacketList(BufferManager& buffers);
    // Releases every held packet.
    ~HeldPacketList();

    HeldPacketList(const HeldPacketList&) = delete;
    HeldPacketList& operator=(const HeldPacketList&) = delete;

    // Holds a copy of header and payload. With a hold key, every packet of
    // that key due later takes this packet's tick. Beyond maxnumber packets
    // or maxbytes bytes the oldest are released; returns how many were (0
    // also when the copy could not be made: then nothing is held).
    _dword Hold(const TickHeader& header, const void* payload, _dword length, _dword maxnumber, _dword maxbytes);
    // Takes out the first packet of holdkey (in arrival order); 0 when none.
    // The caller owns entry's buffer reference.
    _bool TakeByKey(_dword holdkey, Entry& entry);
    // Takes out the first packet due at tickcount, with that tick written
    // into its header; 0 when none is due.
    _bool TakeDue(_dword tickcount, Entry& entry);
    // Moves every delivery tick by delta, not below 0.
    void ShiftTicks(int delta);
    // Releases every held packet without delivering it.
    void ReleaseAll();

    _dword Number() const { return mEntries.Number(); }
    _dword Bytes() const { return mBytes; }

private:
    void Take(_dword index, Entry& entry);
    static void WriteTick(Entry& entry, _dword tick);

    BufferManager& mBufferManager;
    Array<Entry> mEntries;
    _dword mBytes;
};

}
