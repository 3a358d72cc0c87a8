/*
 * Keeps entries sorted in a row of small arrays, so that an insertion shifts few of them. BlockOf
 * picks the one block that can hold a name; Find, Insert and Remove then search inside it. All of
 * this relies on no block staying empty: callers of AddBlock fill the new block at once, and
 * Remove deletes a block along with its last entry.
 */
#include "Source/Storage/Pack/PackEntryBlocks.h"

#include "Source/Common/Text/String.h"

namespace Tessik
{

namespace
{

// The order of entries by name, code unit by code unit.
class EntryOrder
{
public:
    typedef const _char* Lookup;

    static Lookup KeyOf(const PackEntry& entry) { return entry.mName; }
    static int Compare(const PackEntry& entry, Lookup name) { return StringQuery::Compare(entry.mName, name); }
};

}

PackEntryBlocks::PackEntryBlocks() : mNumber(0)
{
}

PackEntryBlocks::~PackEntryBlocks()
{
    Clear();
}

void PackEntryBlocks::Clear()
{
    for (_dword b = 0; b < mBlocks.Number(); b++)
        delete mBlocks[b];
    mBlocks.Clear();
    mNumber = 0;
}

const PackEntry* PackEntryBlocks::Find(const _char* name) const
{
    // BlockOf gives 0 for an empty row too, where there is no block to read.
    if (mNumber == 0)
        return _null;
    const Block& block = *mBlocks[BlockOf(name)];
    const Block::ConstIterator found = block.SearchAscending<EntryOrder>(name);
    return found.Valid() ? &*found : _null;
}

const PackEntry* PackEntryBlocks::Last() const
{
    if (mNumber == 0)
        return _null;
    const Block& block = *mBlocks[mBlocks.Number() - 1];
    return &block[block.Number() - 1];
}

_bool PackEntryBlocks::Insert(const PackEntry& entry)
{
    // Names written in ascending order (a dictionary's, a sorted folder's)
    // fill the blocks instead of splitting them.
    const PackEntry* last = Last();
    // A name equal to the last one falls through to the search below and is rejected there.
    if (last == _null || StringQuery::Compare(last->mName, entry.mName) < 0)
    {
        Append(entry);
        return _true;
    }
    _dword index = BlockOf(entry.mName);
    // Tested before the split, so a duplicate leaves the row as it was.
    if (mBlocks[index]->SearchAscending<EntryOrder>(entry.mName).Valid())
        return _false;
    if (mBlocks[index]->Number() == _BLOCK_SIZE)
    {
        Split(index);
        // A name that falls between the halves goes to the end of the lower one.
        if (StringQuery::Compare((*mBlocks[index + 1])[0].mName, entry.mName) < 0)
            index++;
    }
    mBlocks[index]->InsertAscending<EntryOrder>(entry);
    mNumber++;
    return _true;
}

_bool PackEntryBlocks::Remove(const _char* name, PackEntry& removed)
{
    if (mNumber == 0)
        return _false;
    const _dword index = BlockOf(name);
    Block& block = *mBlocks[index];
    const Block::Iterator found = block.SearchAscending<EntryOrder>(name);
    if (!found.Valid())
        return _false;
    removed = *found;
    block.Remove(found.mIndex);
    mNumber--;
    // BlockOf reads first names and Last indexes Number() - 1, so neither could cope with an empty
    // block.
    if (block.Number() == 0)
    {
        delete mBlocks[index];
        mBlocks.Remove(index);
    }
    return _true;
}

void PackEntryBlocks::Append(const PackEntry& entry)
{
    const _dword number = mBlocks.Number();
    // A full last block is left full: 300 ascending names give blocks of 128, 128 and 44.
    Block& block = number == 0 || mBlocks[number - 1]->Number() == _BLOCK_SIZE ? AddBlock(number)
                                                                                : *mBlocks[number - 1];
    block.Append(entry);
    mNumber++;
}

_dword PackEntryBlocks::BlockOf(const _char* name) const
{
    // Blocks from hi on start after name, and lo is 0 or starts at or before it. For blocks
    // starting "a", "h", "q" and name "k", lo becomes 1, then hi 2, and 1 is returned.
    _dword lo = 0, hi = mBlocks.Number();
    while (lo + 1 < hi)
    {
        const _dword mid = (lo + hi) / 2;
        if (StringQuery::Compare((*mBlocks[mid])[0].mName, name) <= 0)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

PackEntryBlocks::Block& PackEntryBlocks::AddBlock(_dword index)
{
    Block* block = new Block(_BLOCK_SIZE, _BLOCK_SIZE);
    mBlocks.Insert(block, index);
    return *block;
}

void PackEntryBlocks::Split(_dword index)
{
    // Refers to the block itself, not its slot, so it stays valid when AddBlock shifts the row.
    Block& lower = *mBlocks[index];
    Block& upper = AddBlock(index + 1);
    const _dword kept = lower.Number() / 2;
    for (_dword i = kept; i < lower.Number(); i++)
        upper.Append(lower[i]);
    while (lower.Number() > kept)
        lower.Remove(lower.Number() - 1);
}

}
