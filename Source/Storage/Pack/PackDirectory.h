// Tessik::PackDirectory: a pack archive's directory in memory: its entries
// ascending by name (code-unit order, PackEntryBlocks) and its free blocks
// ascending by offset. The entries' names live in a pool (the dictionary's
// unpacked data, kept while the directory lasts) or in blocks of their own.
// Offsets are file offsets. Not thread-safe: the storage lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Pack/PackEntry.h"
#include "Source/Storage/Pack/PackEntryBlocks.h"

namespace Tessik
{

struct PackFreeBlock
{
    _dword mOffset;
    _dword mLength;
};

class PackDirectory
{
public:
    static constexpr _dword _NONE = 0xFFFFFFFF;

    PackDirectory();
    ~PackDirectory();

    PackDirectory(const PackDirectory&) = delete;
    PackDirectory& operator=(const PackDirectory&) = delete;

    // The prefix rule applies to names under this mount prefix.
    void SetLogicName(StringPtr logicName);
    // Empties the entries, the free list and the name pool.
    void Clear();

    _dword GetEntryNumber() const { return mEntries.Number(); }
    // The entry called name (compared exactly), or null; valid until the
    // directory changes.
    const PackEntry* FindEntry(StringPtr name) const { return mEntries.Find(name); }
    // Calls visit with every entry in name order until it returns 0; 1 when
    // every entry was visited.
    template <typename Visit>
    _bool ForEachEntry(Visit visit) const
    {
        return mEntries.ForEach(visit);
    }

    // Adds an entry for a record (name as written, lower-cased here) at its
    // sorted place; 0 when the name is present already (a scan keeps the
    // first record of a name that way).
    _bool AddEntry(StringPtr name, const PackEntry& extent);
    // Adds an entry read from a dictionary whose name lies in the pool (not
    // lower-cased). 0 when the name is present already.
    _bool AddDictionaryEntry(const _char* name, const PackEntry& extent);
    // Takes out an entry that FindEntry gave.
    void RemoveEntry(const PackEntry* entry);
    // Puts back an entry taken out before: its fields as they were, its
    // directory name copied. 0 when the name is present.
    _bool RestoreEntry(const PackEntry& entry, StringPtr name);

    // The pool that dictionary names point into.
    ByteBuffer& GetNamePool() { return mNamePool; }

    _dword GetFreeNumber() const { return mFreeBlocks.Number(); }
    const PackFreeBlock& GetFree(_dword index) const { return mFreeBlocks[index]; }
    // Inserts block after every block whose offset is not greater; its index.
    _dword InsertFree(const PackFreeBlock& block);
    void AppendFree(const PackFreeBlock& block) { mFreeBlocks.Append(block); }
    void SetFree(_dword index, const PackFreeBlock& block) { mFreeBlocks[index] = block; }
    void RemoveFree(_dword index) { mFreeBlocks.Remove(index); }
    // The first block (by offset) whose L is at least length, or _NONE.
    _dword FindFirstFit(_dword length) const;
    const Array<PackFreeBlock>& GetFreeBlocks() const { return mFreeBlocks; }
    void SetFreeBlocks(const Array<PackFreeBlock>& blocks) { mFreeBlocks = blocks; }

    // 1 when every entry and free block lies in [begin, end) with consistent
    // fields (64-bit) and no two of them overlap.
    _bool HasConsistentExtents(_dword begin, _dword end) const;

private:
    // Writes the extent of every entry and free block to extents; 0 when one
    // of them does not fit [begin, end) or the free list is out of order.
    _bool CollectExtents(_dword begin, _dword end, PackFreeBlock* extents) const;
    // Sorts the extents (scratch has room for as many) and reports an overlap.
    static _bool Overlap(PackFreeBlock* extents, PackFreeBlock* scratch, _dword number);
    // Fills the name, prefix flag and item size of entry for name.
    void NameEntry(PackEntry& entry, const _char* name, _dword givenLength) const;
    _char* CopyLowercase(StringPtr name) const;
    void FreeName(const PackEntry& entry);

    String mLogicName;
    PackEntryBlocks mEntries;
    Array<PackFreeBlock> mFreeBlocks;
    ByteBuffer mNamePool;
};

}
