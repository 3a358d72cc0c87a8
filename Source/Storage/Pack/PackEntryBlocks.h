// Tessik::PackEntryBlocks: a pack directory's entries ascending by name
// (code-unit order), held in a row of blocks of at most _BLOCK_SIZE entries.
// Every block holds at least one entry and the blocks follow each other in
// name order; a name is found by a binary search over the blocks' first names
// and then one within its block. An entry that sorts last is appended (a
// dictionary's, a sorted folder's), any other one is inserted at its place and
// moves at most one block's entries; a full block splits in two, which moves
// the row of block pointers. So n entries written in any order cost
// O(n log n) comparisons and O(n x _BLOCK_SIZE) entry moves, not the O(n^2) of
// one array. The entries' names belong to the caller. Not thread-safe: the
// storage lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Storage/Pack/PackEntry.h"

namespace Tessik
{

class PackEntryBlocks
{
public:
    static constexpr _dword _BLOCK_SIZE = 128;

    PackEntryBlocks();
    ~PackEntryBlocks();

    PackEntryBlocks(const PackEntryBlocks&) = delete;
    PackEntryBlocks& operator=(const PackEntryBlocks&) = delete;

    _dword Number() const { return mNumber; }
    // Frees every block.
    void Clear();

    // The entry called name (compared exactly), or null; valid until the
    // next change.
    const PackEntry* Find(const _char* name) const;
    // The entry that sorts last, or null when there is none.
    const PackEntry* Last() const;
    // Inserts entry at its sorted place; 0 when its name is present already.
    _bool Insert(const PackEntry& entry);
    // Takes out the entry called name into removed; 0 when it is absent.
    _bool Remove(const _char* name, PackEntry& removed);

    // Calls visit with every entry in name order until it returns 0; 1 when
    // every entry was visited.
    template <typename Visit>
    _bool ForEach(Visit visit) const
    {
        for (_dword b = 0; b < mBlocks.Number(); b++)
        {
            const Array<PackEntry>& block = *mBlocks[b];
            for (_dword i = 0; i < block.Number(); i++)
            {
                if (!visit(block[i]))
                    return _false;
            }
        }
        return _true;
    }

private:
    typedef Array<PackEntry> Block;

    // The block where name is or would be placed: the last one whose first
    // name is not greater (the first block for a name before every block).
    _dword BlockOf(const _char* name) const;
    // Adds entry behind the last one, whose name sorts before entry's.
    void Append(const PackEntry& entry);
    // A new empty block put into the row at index.
    Block& AddBlock(_dword index);
    // Moves the upper half of the full block at index into a new block after it.
    void Split(_dword index);

    Array<Block*> mBlocks;
    _dword mNumber;
};

}
