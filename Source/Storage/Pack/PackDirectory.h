// Tessik::PackDirectory: a pack archive's directory in memory: its entries
// ascending by name (code-unit order) and its free blocks ascending by offset.
// Entries are plain records so that inserting into a large directory moves
// bytes, not strings; their names live in a pool (the dictionary's unpacked
// data, kept while the directory lasts) or in blocks of their own. Offsets
// are file offsets. Not thread-safe: the storage lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

struct PackEntry
{
    // Lower-cased (unless it came from a dictionary), without the logic prefix.
    const _char* mName;
    // The name's own block (freed with the entry), or null for a pool name.
    void* mNameBlock;
    _dword mHadPrefix;
    // 2 x the length of the name as it was given + 38: its dictionary item.
    _dword mItemSize;
    _dword mRecordOffset;
    _dword mRecordLength;
    _dword mDataOffset;
    _dword mDataSize;
    MD5Code mChecksum;
};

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
    const PackEntry& GetEntry(_dword index) const { return mEntries[index]; }
    // The index of the entry called name (compared exactly), or _NONE.
    _dword FindEntry(StringPtr name) const;

    // Adds an entry for a record (name as written, lower-cased here) at its
    // sorted place; 0 when the name is present already.
    _bool AddEntry(StringPtr name, const PackEntry& extent);
    // Makes room for number entries in an empty directory (a dictionary's).
    void ReserveEntries(_dword number);
    // Adds an entry read from a dictionary whose name lies in the pool (not
    // lower-cased); appended when it sorts last, else inserted. 0 when the
    // name is present already.
    _bool AddDictionaryEntry(const _char* name, const PackEntry& extent);
    // Adds an entry met by a scan without keeping the order; SortScanned
    // restores it afterwards.
    void AddScannedEntry(StringPtr name, const PackEntry& extent);
    // Sorts the scanned entries by name and drops every later record of a
    // name met twice (the first record in the pack wins).
    void SortScanned();
    void RemoveEntry(_dword index);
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
    Array<PackEntry> mEntries;
    Array<PackFreeBlock> mFreeBlocks;
    ByteBuffer mNamePool;
};

}
