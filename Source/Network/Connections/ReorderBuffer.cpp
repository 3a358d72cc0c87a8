/*
 * Holds early reliable packets until the gap before them closes. Insert sorts each by its distance
 * from the expected number, and TakeNext gives them out from the front as the caller advances that
 * number. When the number jumps past held packets, PurgeBehind must run, because one left at the
 * front would block TakeNext.
 */
#include "Source/Network/Connections/ReorderBuffer.h"

#include "Source/Network/Connections/SequenceNumber.h"

namespace Tessik
{

ReorderBuffer::ReorderBuffer(BufferManager& buffers)
    : mBufferManager(buffers), mEntries(_INITIAL_SIZE, _GROW_SIZE)
{
}

ReorderBuffer::~ReorderBuffer()
{
    Clear();
}

ReorderBuffer::InsertResult ReorderBuffer::Insert(_word expected, Packet* packet, void* buffer)
{
    // Expected 65534 and packet 1 give 3, which is in range; packet 65533 gives 65535, so old
    // packets fail the same test as distant ones.
    const _word ahead = SequenceNumber::Distance(packet->mSequence, expected);
    if (ahead == 0 || ahead >= _MAX_AHEAD)
        return _OUT_OF_RANGE;
    _dword index = 0;
    for (; index < mEntries.Number(); index++)
    {
        const _word held = SequenceNumber::Distance(mEntries[index].mPacket->mSequence, expected);
        if (held == ahead)
            return _DUPLICATE;
        if (held > ahead)
            break;
    }
    const Entry entry = { packet, buffer };
    mEntries.Insert(entry, index);
    mBufferManager.AddRefBuffer(buffer);
    // The count already includes the new entry, so this asks whether a later packet stands behind
    // it.
    return index + 1 < mEntries.Number() ? _DISORDERED : _INSERTED;
}

Packet* ReorderBuffer::TakeNext(_word expected, void*& buffer)
{
    if (mEntries.Number() == 0 || mEntries[0].mPacket->mSequence != expected)
        return _null;
    Packet* packet = mEntries[0].mPacket;
    buffer = mEntries[0].mBuffer;
    mEntries.Remove(0);
    return packet;
}

// Everything held was less than _MAX_AHEAD ahead; once the expected number
// moves on, what it passed measures as a distance near 65536.
void ReorderBuffer::PurgeBehind(_word expected)
{
    for (_dword i = 0; i < mEntries.Number();)
    {
        // A packet equal to expected measures 0 and stays for TakeNext.
        if (SequenceNumber::Distance(mEntries[i].mPacket->mSequence, expected) >= _MAX_AHEAD)
            RemoveAt(i);
        else
            i++;
    }
}

void ReorderBuffer::Clear()
{
    while (mEntries.Number() != 0)
        RemoveAt(mEntries.Number() - 1);
}

void ReorderBuffer::RemoveAt(_dword index)
{
    mBufferManager.ReleaseBuffer(mEntries[index].mBuffer);
    mEntries.Remove(index);
}

}
