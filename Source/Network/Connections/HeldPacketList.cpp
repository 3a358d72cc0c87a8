/*
 * Copies payloads that came too early into pooled buffers and gives them back by hold key or by
 * due tick. Hold appends first and then enforces the caller's limits. The take methods hand the
 * buffer over through Take, while the drop loop and ReleaseAll return it to the pool.
 */
#include "Source/Network/Connections/HeldPacketList.h"

#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

HeldPacketList::HeldPacketList(BufferManager& buffers) : mBufferManager(buffers), mEntries(20, 10), mBytes(0)
{
}

HeldPacketList::~HeldPacketList()
{
    ReleaseAll();
}

// The tick exists twice, in the entry for comparisons and in the header copy that leaves with the
// payload, so both must change together.
void HeldPacketList::WriteTick(Entry& entry, _dword tick)
{
    entry.mDeliveryTick = tick;
    Memory::MemCpy(entry.mData + offsetof(TickHeader, mDeliveryTick), &tick, sizeof(tick));
}

_dword HeldPacketList::Hold(const TickHeader& header, const void* payload, _dword length, _dword maxnumber,
                            _dword maxbytes)
{
    const _dword size = (_dword) sizeof(TickHeader) + length;
    _byte* copy = static_cast<_byte*>(mBufferManager.AllocBuffer(size));
    if (copy == _null)
        return 0;
    Memory::MemCpy(copy, &header, sizeof(header));
    Memory::MemCpy(copy + sizeof(header), payload, length);
    if (header.mHoldKey != 0)
    {
        // With ticks 50 and 80 held under one key, a new packet of that key at 60 leaves the 50
        // alone and pulls the 80 down to 60.
        for (_dword i = 0; i < mEntries.Number(); i++)
            if (mEntries[i].mHoldKey == header.mHoldKey && mEntries[i].mDeliveryTick > header.mDeliveryTick)
                WriteTick(mEntries[i], header.mDeliveryTick);
    }
    const Entry entry = { header.mHoldKey, header.mDeliveryTick, copy, size, copy };
    mEntries.Append(entry);
    mBytes += size;
    _dword dropped = 0;
    // The new packet counts too: if it alone exceeds maxbytes, everything goes, itself included.
    while (mEntries.Number() > 0 && (mEntries.Number() > maxnumber || mBytes > maxbytes))
    {
        Entry oldest;
        Take(0, oldest);
        mBufferManager.ReleaseBuffer(oldest.mBuffer);
        dropped++;
    }
    return dropped;
}

void HeldPacketList::Take(_dword index, Entry& entry)
{
    entry = mEntries[index];
    mEntries.Remove(index);
    mBytes -= entry.mLength;
}

_bool HeldPacketList::TakeByKey(_dword holdkey, Entry& entry)
{
    for (_dword i = 0; i < mEntries.Number(); i++)
    {
        if (mEntries[i].mHoldKey != holdkey)
            continue;
        Take(i, entry);
        return _true;
    }
    return _false;
}

_bool HeldPacketList::TakeDue(_dword tickcount, Entry& entry)
{
    for (_dword i = 0; i < mEntries.Number(); i++)
    {
        if (mEntries[i].mDeliveryTick > tickcount)
            continue;
        WriteTick(mEntries[i], tickcount);
        Take(i, entry);
        return _true;
    }
    return _false;
}

void HeldPacketList::ShiftTicks(int delta)
{
    for (_dword i = 0; i < mEntries.Number(); i++)
    {
        // Summed in 64 bits so that a result below 0 can be seen: tick 30 moved by -50 gives -20
        // and is stored as 0.
        const long long moved = (long long) mEntries[i].mDeliveryTick + delta;
        WriteTick(mEntries[i], moved < 0 ? 0 : (_dword) moved);
    }
}

void HeldPacketList::ReleaseAll()
{
    for (_dword i = 0; i < mEntries.Number(); i++)
        mBufferManager.ReleaseBuffer(mEntries[i].mBuffer);
    mEntries.RemoveAll();
    mBytes = 0;
}

}
