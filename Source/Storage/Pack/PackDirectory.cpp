/*
 * Holds the live records and free blocks of one pack and checks that their extents fit together.
 * Added entries pass through NameEntry, which strips the mount prefix, into the sorted mEntries;
 * RestoreEntry skips it, as its name is stripped already. A name points into mNamePool or into a
 * heap block kept in mNameBlock, which FreeName releases once the entry is gone. SetLogicName must
 * come before the adds it should affect, because stored entries are not renamed.
 */
#include "Source/Storage/Pack/PackDirectory.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/Pack/PackFormat.h"

namespace Tessik
{

namespace
{

// Sorts number extents by offset: four counting passes over the offset's
// bytes, each stable, between extents and scratch.
void SortByOffset(PackFreeBlock* extents, PackFreeBlock* scratch, _dword number)
{
    for (_dword shift = 0; shift < 32; shift += 8)
    {
        _dword counts[257] = {};
        // Counting each digit one slot up turns counts[d], after the running sum, into the number
        // of extents with a smaller digit, which is where the first one of digit d goes. Digits 1,
        // 0, 1 give counts[0] = 0 and counts[1] = 1, so they land at 1, 0 and 2.
        for (_dword i = 0; i < number; i++)
            counts[((extents[i].mOffset >> shift) & 0xFF) + 1]++;
        for (_dword digit = 1; digit < 257; digit++)
            counts[digit] += counts[digit - 1];
        for (_dword i = 0; i < number; i++)
            scratch[counts[(extents[i].mOffset >> shift) & 0xFF]++] = extents[i];
        PackFreeBlock* swapped = extents;
        extents = scratch;
        scratch = swapped;
    }
}

// 1 when the entry's fields fit its record and the record lies in [begin, end).
_bool EntryFits(const PackEntry& entry, _qword begin, _qword end)
{
    // Summed in 64 bits, or an offset near 4 GB could wrap to a small end and pass.
    const _qword recordEnd = (_qword) entry.mRecordOffset + PackFormat::_RECORD_TAG_SIZE + entry.mRecordLength;
    if (entry.mRecordOffset < begin || recordEnd > end || entry.mDataOffset < entry.mRecordOffset)
        return _false;
    // A head takes 2N + 34 bytes: a record at 16 with data at 60 has 44, so N is 5. An odd
    // remainder matches no name length.
    const _qword headBytes = (_qword) entry.mDataOffset - entry.mRecordOffset;
    if (headBytes < PackFormat::_RECORD_FIXED_SIZE || (headBytes - PackFormat::_RECORD_FIXED_SIZE) % 2 != 0 ||
        (headBytes - PackFormat::_RECORD_FIXED_SIZE) / 2 > PackFormat::_MAX_NAME_LENGTH)
        return _false;
    return (_qword) entry.mDataOffset + entry.mDataSize <= recordEnd;
}

_bool BlockFits(const PackFreeBlock& block, _qword begin, _qword end)
{
    return block.mOffset >= begin && (_qword) block.mOffset + PackFormat::_RECORD_TAG_SIZE + block.mLength <= end;
}

}

PackDirectory::PackDirectory() : mFreeBlocks(20, 10)
{
}

PackDirectory::~PackDirectory()
{
    Clear();
}

void PackDirectory::SetLogicName(StringPtr logicName)
{
    mLogicName = logicName;
}

void PackDirectory::Clear()
{
    // Names go first, while the entries still hold the pointers to their blocks.
    mEntries.ForEach([this](const PackEntry& entry) {
        FreeName(entry);
        return _true;
    });
    mEntries.Clear();
    mFreeBlocks.Clear();
    mNamePool.Clear();
}

_bool PackDirectory::AddEntry(StringPtr name, const PackEntry& extent)
{
    PackEntry entry = extent;
    _char* block = CopyLowercase(name);
    NameEntry(entry, block, name.Length());
    // Keeps the start of the allocation, as mName may now point behind the prefix.
    entry.mNameBlock = block;
    if (mEntries.Insert(entry))
        return _true;
    FreeName(entry);
    return _false;
}

_bool PackDirectory::AddDictionaryEntry(const _char* name, const PackEntry& extent)
{
    PackEntry entry = extent;
    NameEntry(entry, name, StringQuery::Length(name));
    // Replaces whatever extent carried, so that FreeName leaves pool memory alone.
    entry.mNameBlock = _null;
    return mEntries.Insert(entry);
}

void PackDirectory::RemoveEntry(const PackEntry* entry)
{
    // The entry lies in an array that shifts on removal, so its block is freed through this copy,
    // and after the search, which still reads the name.
    PackEntry removed = {};
    if (mEntries.Remove(entry->mName, removed))
        FreeName(removed);
}

_bool PackDirectory::RestoreEntry(const PackEntry& entry, StringPtr name)
{
    // The prefix flag and item size are kept; NameEntry would derive them from the shorter,
    // stripped name.
    PackEntry restored = entry;
    const _dword length = name.Length();
    _char* block = (_char*) Memory::Allocate((length + 1) * sizeof(_char));
    Memory::MemCpy(block, (const _char*) name, (length + 1) * sizeof(_char));
    restored.mName = block;
    restored.mNameBlock = block;
    if (mEntries.Insert(restored))
        return _true;
    FreeName(restored);
    return _false;
}

_dword PackDirectory::InsertFree(const PackFreeBlock& block)
{
    _dword index = 0;
    while (index < mFreeBlocks.Number() && mFreeBlocks[index].mOffset <= block.mOffset)
        index++;
    mFreeBlocks.Insert(block, index);
    return index;
}

_dword PackDirectory::FindFirstFit(_dword length) const
{
    for (_dword i = 0; i < mFreeBlocks.Number(); i++)
    {
        if (mFreeBlocks[i].mLength >= length)
            return i;
    }
    return _NONE;
}

_bool PackDirectory::HasConsistentExtents(_dword begin, _dword end) const
{
    const _dword number = mEntries.Number() + mFreeBlocks.Number();
    if (number == 0)
        return _true;
    // Two blocks for the sort; an even number of passes ends in the first.
    PackFreeBlock* extents = (PackFreeBlock*) Memory::Allocate(2 * number * sizeof(PackFreeBlock));
    // A failed allocation is reported as inconsistent.
    if (extents == _null)
        return _false;
    // Overlap runs after a complete collection, since a failed one leaves part of the array unset.
    const _bool consistent = CollectExtents(begin, end, extents) && !Overlap(extents, extents + number, number);
    Memory::Free(extents);
    return consistent;
}

_bool PackDirectory::CollectExtents(_dword begin, _dword end, PackFreeBlock* extents) const
{
    _dword count = 0;
    const _bool entriesFit = mEntries.ForEach([&](const PackEntry& entry) {
        if (!EntryFits(entry, begin, end))
            return _false;
        // Covers the tag and L as well, and cannot wrap because EntryFits has held the same sum to
        // end.
        const PackFreeBlock extent = { entry.mRecordOffset, PackFormat::_RECORD_TAG_SIZE + entry.mRecordLength };
        extents[count++] = extent;
        return _true;
    });
    if (!entriesFit)
        return _false;
    for (_dword i = 0; i < mFreeBlocks.Number(); i++)
    {
        const PackFreeBlock& block = mFreeBlocks[i];
        // Two free blocks at the same offset also count as out of order.
        if (!BlockFits(block, begin, end) || (i > 0 && mFreeBlocks[i - 1].mOffset >= block.mOffset))
            return _false;
        const PackFreeBlock extent = { block.mOffset, PackFormat::_RECORD_TAG_SIZE + block.mLength };
        extents[count++] = extent;
    }
    return _true;
}

_bool PackDirectory::Overlap(PackFreeBlock* extents, PackFreeBlock* scratch, _dword number)
{
    SortByOffset(extents, scratch, number);
    // Once sorted, an extent that reaches into a later one also reaches into its direct neighbour.
    // Touching is allowed: 50 bytes at 16 end at 66, where the next may start.
    for (_dword i = 1; i < number; i++)
    {
        if ((_qword) extents[i - 1].mOffset + extents[i - 1].mLength > extents[i].mOffset)
            return _true;
    }
    return _false;
}

void PackDirectory::NameEntry(PackEntry& entry, const _char* name, _dword givenLength) const
{
    entry.mItemSize = 2 * givenLength + 38;
    // The flag follows from the first unit alone, while mName moves on a full match with a
    // separator. With "data" as logic name, "data\a.txt" sets it and becomes "a.txt"; "dump.txt"
    // sets it and stays whole.
    entry.mHadPrefix = mLogicName.Length() > 0 && name[0] == mLogicName[0];
    entry.mName = name;
    if (!entry.mHadPrefix)
        return;
    const _dword length = mLogicName.Length();
    for (_dword i = 0; i < length; i++)
    {
        // A name shorter than the prefix leaves here at its zero unit, before anything behind it
        // is read.
        if (name[i] != mLogicName[i])
            return;
    }
    if (name[length] == L'\\' || name[length] == L'/')
        entry.mName = name + length + 1;
}

_char* PackDirectory::CopyLowercase(StringPtr name) const
{
    const _dword length = name.Length();
    _char* copy = (_char*) Memory::Allocate((length + 1) * sizeof(_char));
    for (_dword i = 0; i <= length; i++)
        copy[i] = StringQuery::ToLower(name[i]);
    return copy;
}

void PackDirectory::FreeName(const PackEntry& entry)
{
    Memory::Free(entry.mNameBlock);
}

}
