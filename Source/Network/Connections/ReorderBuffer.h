// Tessik::ReorderBuffer: the reliable packets that a UDP connection received
// ahead of the sequence number it expects, kept in sequence order as measured
// from that number (so order survives the wrap from 65535 to 0). Each entry
// holds one reference on the pooled buffer its packet lives in. Runs under
// the network lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class ReorderBuffer
{
public:
    enum
    {
        // A packet this far ahead of the expected number, or farther, is not kept.
        _MAX_AHEAD = 4095,
        _INITIAL_SIZE = 20,
        _GROW_SIZE = 10,
    };

    // What became of a packet offered to the buffer.
    enum InsertResult
    {
        _INSERTED,      // kept behind every packet held before
        _DISORDERED,    // kept in front of a packet held before
        _DUPLICATE,     // a packet of that number is held already
        _OUT_OF_RANGE,  // behind the expected number, equal to it, or too far ahead
    };

    explicit ReorderBuffer(BufferManager& buffers);
    // Releases every held buffer.
    ~ReorderBuffer();

    ReorderBuffer(const ReorderBuffer&) = delete;
    ReorderBuffer& operator=(const ReorderBuffer&) = delete;

    // Keeps packet (living in the pooled buffer, which gains a reference) at
    // its place when it is 1 to 4094 ahead of expected and not held yet.
    InsertResult Insert(_word expected, Packet* packet, void* buffer);
    // Takes the first held packet out when its number is expected: its
    // buffer's reference passes to the caller, who releases it. Null when the
    // first packet is another (or none is held).
    Packet* TakeNext(_word expected, void*& buffer);
    // Drops every packet that is no longer ahead of expected (the expected
    // number moved past it).
    void PurgeBehind(_word expected);
    // Drops every packet.
    void Clear();
    _dword Number() const { return mEntries.Number(); }

private:
    struct Entry
    {
        Packet* mPacket;
        void* mBuffer;
    };

    void RemoveAt(_dword index);

    BufferManager& mBufferManager;
    Array<Entry> mEntries;
};

}
