// Changing a pack archive: placing, writing and queuing records, deleting and
// merging free blocks, and the dictionary written at close.
#include "Source/Storage/Pack/PackArchive.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Names/ArchiveNames.h"
#include "Source/Storage/Pack/PackFormat.h"

#include <string.h>
#include <windows.h>

namespace Tessik
{

namespace
{

// Changes a pack in place while keeping three things in step: the bytes on disk, the directory in
// memory and mAppendOffset. A write picks a placement, writes or queues the record, and only then
// commits the placement and adds the entry; a failure undoes what may have reached the file.
// Replacing a resource is a delete followed by a write, with a snapshot for putting the old record
// back. The first change cuts the old dictionary off, so until ClosePack writes a new one the pack
// can be loaded only by scanning its records. Deleting, rewriting, resetting and closing first
// wait for queued writes.
const _dword _ZERO_CHUNK = 65536;

}

// Runs under the storage lock from the lookup to the flag. A name not found is written as the
// caller spelled it, while a rewrite passes on the lower-case name. Without a checksum a default
// MD5Code is stored. True means written, or merely queued when there is a flag and an I/O manager.
_bool PackArchive::WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                                 volatile _dword* flag)
{
    ScopedLock lock(mStorageLock);
    const MD5Code sum = checksum != _null ? *checksum : MD5Code();
    const String lowered = ArchiveNames::Lowercase(name);
    _bool written = _false;
    ::SetLastError(ERROR_SUCCESS);
    if (IsWritable())
    {
        const PackEntry* entry = mDirectory.FindEntry(lowered);
        written = entry == _null ? WriteRecord(name, data, size, sum, _true, flag)
                                 : RewriteRecord(*entry, lowered, data, size, sum, flag);
    }
    // A queued write sets the flag itself; every other outcome is known now.
    if (!written)
    {
        // The last error was cleared before the work began, so an error left by some earlier call
        // is not reported as the cause of this failure.
        DiskSpace::NoteFailure(flag, ::GetLastError());
        AsyncIOManager::SetFlag(flag, IResourceManager::_ASYNC_DONE_FALSE);
    }
    else if (mAsync == _null)
        AsyncIOManager::SetFlag(flag, IResourceManager::_ASYNC_DONE_TRUE);
    return written;
}

// Lends the data by way of mLendData, which QueueRecord looks at. The storage lock is held around
// the whole call, so no other thread's write can see the flag set; WriteResource enters the same
// lock again on this thread. data must be a block from Memory's shared buffers, since a reference
// may be taken on it.
_bool PackArchive::WriteSharedResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                                       volatile _dword* flag)
{
    ScopedLock lock(mStorageLock);
    mLendData = _true;
    const _bool written = WriteResource(name, data, size, checksum, flag);
    mLendData = _false;
    return written;
}

_bool PackArchive::DeleteResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    if (!IsWritable())
        return _false;
    const PackEntry* entry = mDirectory.FindEntry(ArchiveNames::Lowercase(name));
    // With _true, deleting the last entry cuts the pack back to its header instead of leaving a
    // free block.
    return entry != _null && DeleteRecord(*entry, _true);
}

_bool PackArchive::IsWritable() const
{
    // A pack opened with an extent inside a larger file is refused, because appending to it or
    // cutting it would hit the bytes that follow.
    return mOpened && !mReadOnly && mStartOffset == 0 && mEndOffset == 0;
}

// Has to succeed before the first byte of a change is written. The file is cut at mAppendOffset,
// which after loading is the dictionary's offset or the place where the scan stopped. If the cut
// fails, mDictionaryOffset keeps its value and the next change tries again.
_bool PackArchive::MarkChanged()
{
    if (mDictionaryOffset == 0)
        return _true;
    // Cut the old dictionary and trailer, or what a scan could not read.
    _dword size = 0;
    // The file may be shorter than mAppendOffset while appended records are still queued, so it is
    // only ever cut here, not extended.
    if (!mFile.GetSize(size) || (size > mAppendOffset && !mFile.SetSize(mAppendOffset)))
        return _false;
    mDictionaryOffset = 0;
    return _true;
}

void PackArchive::ResetPack()
{
    // A write still in the queue would land after the cut and make the file grow again.
    CompleteQueuedWrites();
    mDirectory.Clear();
    // A read-only pack loses its directory contents in memory, but its file is left alone.
    if (!IsWritable())
        return;
    mAppendOffset = PackFormat::_HEADER_SIZE;
    mFile.SetSize(PackFormat::_HEADER_SIZE);
}

// Frees the old record, then writes the new one, which may land in the space just freed. If that
// fails, the old record comes back unless the new one was placed over it; in that case its space
// stays free and the resource is gone. entry lives in the directory and must not be used after
// DeleteRecord.
_bool PackArchive::RewriteRecord(const PackEntry& entry, StringPtr name, const void* data, _dword size,
                                 const MD5Code& checksum, volatile _dword* flag)
{
    CompleteQueuedWrites();
    // Copies taken before the delete changes the directory: the entry, its name, the free list and
    // the append position.
    Rewrite rewrite = { entry, String(entry.mName), mDirectory.GetFreeBlocks(), mAppendOffset };
    // An entry whose stored name carried the archive's prefix gets the prefix back, so that the
    // record is written under the same form of name.
    const String target = rewrite.mEntry.mHadPrefix ? mLogicName + L"\\" + name : String(name);
    // The old record is freed first so that its space is the first fit, but
    // the pack is not reset when it was the only one: its bytes must survive
    // a failed write.
    if (!DeleteRecord(entry, _false))
        return _false;
    // A length of 0 means that no place was chosen, as with a name too long or a full pack; the
    // old record is then untouched and can be restored.
    Placement placement = { 0, 0, PackDirectory::_NONE, _false };
    if (WriteRecord(target, data, size, checksum, _true, flag, &placement))
        return _true;
    const _qword oldEnd = (_qword) rewrite.mEntry.mRecordOffset + PackFormat::_RECORD_TAG_SIZE +
                          rewrite.mEntry.mRecordLength;
    const _qword newEnd = (_qword) placement.mOffset + PackFormat::_RECORD_TAG_SIZE + placement.mLength;
    // Two ranges overlap when each starts before the other ends. An old record from 100 to 158 and
    // a new one placed at 158 do not, so the old one is restored.
    const _bool overlaps = placement.mLength > 0 && placement.mOffset < oldEnd &&
                           rewrite.mEntry.mRecordOffset < newEnd;
    if (!overlaps)
        RestoreRewrite(rewrite);
    return _false;
}

_bool PackArchive::WriteRecord(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                               _bool reuse, volatile _dword* flag, Placement* used)
{
    const _dword nameLength = name.Length();
    if (nameLength > PackFormat::_MAX_NAME_LENGTH)
    {
        Trace::Assert(L"pointer - headerbuffer < 1024", TESSIK_WIDEN(__FILE__), __LINE__);
        return _false;
    }
    // Queued only with both a flag and an I/O manager; otherwise the write is finished on return.
    const _bool async = flag != _null && mAsync != _null;
    Placement placement;
    // A queued record passes split as false and takes a free block whole.
    if (!MarkChanged() || !PlaceRecord(PackFormat::RecordLength(nameLength, size), reuse, !async, placement))
        return _false;
    if (used != _null)
        *used = placement;
    const _bool written = async ? QueueRecord(name, data, size, checksum, placement, flag)
                                : WriteSynchronous(name, data, size, checksum, placement);
    if (!written)
    {
        UndoPlacement(placement);
        return _false;
    }
    // Reached only on success, so after a failure the free list and mAppendOffset still describe
    // the pack as it was before. For a queued record the entry exists before its bytes are on
    // disk.
    CommitPlacement(placement, PackFormat::DataOffset(nameLength) + size);
    PackEntry entry = {};
    entry.mRecordOffset = placement.mOffset;
    entry.mRecordLength = placement.mLength;
    entry.mDataOffset = placement.mOffset + PackFormat::DataOffset(nameLength);
    entry.mDataSize = size;
    entry.mChecksum = checksum;
    mDirectory.AddEntry(name, entry);
    return _true;
}

// Only chooses a place and changes nothing; CommitPlacement or UndoPlacement follows. A free block
// is preferred, and the end of the pack is used when none fits.
_bool PackArchive::PlaceRecord(_qword length, _bool reuse, _bool split, Placement& placement) const
{
    const _dword fit =
        reuse && length <= 0xFFFFFFFF ? mDirectory.FindFirstFit((_dword) length) : PackDirectory::_NONE;
    if (fit != PackDirectory::_NONE)
    {
        const PackFreeBlock& block = mDirectory.GetFree(fit);
        placement.mOffset = block.mOffset;
        placement.mFreeIndex = fit;
        placement.mSplit = split && block.mLength - length >= PackFormat::_SPLIT_SPARE;
        // Unsplit, the record takes over the block's full L, because the scan finds the next
        // record through it. A queued record that needs 60 bytes in a block of 200 is written with
        // L = 200.
        placement.mLength = placement.mSplit ? (_dword) length : block.mLength;
        return _true;
    }
    // Summed in 64 bits, so a record near the 4 GiB border is refused instead of wrapping to a
    // small offset.
    if ((_qword) mAppendOffset + PackFormat::_RECORD_TAG_SIZE + length > mSizeLimit)
    {
        Trace::PrintError(L"[RM] Pack archive full, record of %u bytes refused : %s\r\n", (_dword) length,
                          (const _char*) mArchiveName);
        return _false;
    }
    placement.mOffset = mAppendOffset;
    placement.mLength = (_dword) length;
    placement.mFreeIndex = PackDirectory::_NONE;
    placement.mSplit = _false;
    return _true;
}

_bool PackArchive::WriteSynchronous(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                                    const Placement& placement)
{
    // The head of the remainder is written first. Until the record's own head replaces the old
    // one, the old free head still spans the whole block, so a scan would step over both. With a
    // block of 200 at offset 100 and a record of L = 60, the remainder's head goes to 168 with a
    // length of 200 - 60 - 8 = 132.
    if (placement.mSplit)
    {
        const PackFreeBlock& block = mDirectory.GetFree(placement.mFreeIndex);
        const _dword rest = block.mLength - placement.mLength - PackFormat::_RECORD_TAG_SIZE;
        if (!WriteHead(placement.mOffset + PackFormat::_RECORD_TAG_SIZE + placement.mLength, PackFormat::_TAG_FREE,
                       rest))
            return _false;
    }
    _byte head[PackFormat::_RECORD_TAG_SIZE + PackFormat::_MAX_HEAD_PART];
    const _dword headBytes = PackFormat::BuildRecordHead(head, name, placement.mLength, size, checksum);
    // The seek is needed even after a split, since WriteHead has moved the file position.
    if (!mFile.Seek(placement.mOffset) || !mFile.Write(head, headBytes))
        return _false;
    // Null data stands for a resource of size zero bytes in value, written in full length.
    return data != _null ? mFile.Write(data, size) : WriteZeros(size);
}

_bool PackArchive::WriteZeros(_dword size)
{
    if (size == 0)
        return _true;
    // 150000 bytes go out as two chunks of 65536 and one of 18928; a smaller size allocates no
    // more than it needs.
    const _dword chunk = size < _ZERO_CHUNK ? size : _ZERO_CHUNK;
    _byte* zeros = (_byte*) Memory::Allocate(chunk);
    if (zeros == _null)
        return _false;
    memset(zeros, 0, chunk);
    _bool written = _true;
    for (_dword left = size; written && left > 0; left -= (left < chunk ? left : chunk))
        written = mFile.Write(zeros, left < chunk ? left : chunk);
    Memory::Free(zeros);
    return written;
}

// Hands a record to the asynchronous writer. False comes only from a failed allocation, before
// anything was queued, so the caller can still undo the placement. Empty or null data takes the
// copying path even when lending is on.
_bool PackArchive::QueueRecord(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                               const Placement& placement, volatile _dword* flag)
{
    if (mLendData && data != _null && size > 0)
        return QueueLentRecord(name, data, size, checksum, placement, flag);
    // The record goes out as one shared block of its own: the caller's bytes
    // may be gone before the writer runs.
    const _dword headBytes = PackFormat::DataOffset(name.Length());
    _byte* block = (_byte*) Memory::CreateBuffer(headBytes + size);
    if (block == _null)
        return _false;
    PackFormat::BuildRecordHead(block, name, placement.mLength, size, checksum);
    if (data != _null)
        Memory::MemCpy(block + headBytes, data, size);
    else
        memset(block + headBytes, 0, size);
    ::InterlockedIncrement(&mQueuedWrites);
    // mQueuedWrites was raised before this call, so the writer cannot finish and count the record
    // down before it was counted up.
    mAsync->AsyncWriteResource(&mWriteFile, flag, placement.mOffset, block, headBytes + size, _null, 0,
                               &mQueuedWrites);
    return _true;
}

// The head goes out as a block of its own, the data as the caller's shared
// block, which the queue holds a reference on until it is written.
_bool PackArchive::QueueLentRecord(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                                   const Placement& placement, volatile _dword* flag)
{
    const _dword headBytes = PackFormat::DataOffset(name.Length());
    _byte* head = (_byte*) Memory::CreateBuffer(headBytes);
    if (head == _null)
        return _false;
    PackFormat::BuildRecordHead(head, name, placement.mLength, size, checksum);
    void* lent = const_cast<void*>(data);
    // This reference must be taken before the call below, because the caller may drop its own as
    // soon as the write returns.
    Memory::AddRefBuffer(lent);
    ::InterlockedIncrement(&mQueuedWrites);
    mAsync->AsyncWriteResource(&mWriteFile, flag, placement.mOffset, head, headBytes, lent, size, &mQueuedWrites);
    return _true;
}

// Brings the free list or mAppendOffset in line with a record that was written or queued. A split
// block shrinks from the front: one of 200 at offset 100 that gives up L = 60 loses 68 bytes and
// goes on as 132 at offset 168, matching the head WriteSynchronous wrote there.
void PackArchive::CommitPlacement(const Placement& placement, _dword recordBytes)
{
    if (placement.mFreeIndex == PackDirectory::_NONE)
    {
        mAppendOffset += recordBytes;
        return;
    }
    const PackFreeBlock block = mDirectory.GetFree(placement.mFreeIndex);
    if (!placement.mSplit)
    {
        mDirectory.RemoveFree(placement.mFreeIndex);
        return;
    }
    const _dword taken = placement.mLength + PackFormat::_RECORD_TAG_SIZE;
    const PackFreeBlock rest = { block.mOffset + taken, block.mLength - taken };
    mDirectory.SetFree(placement.mFreeIndex, rest);
}

// Works because the placement has not been committed: the directory still holds the free block at
// full length, and mAppendOffset still marks the end of the last good record. Rewriting the full
// head also hides a remainder's head that a split may have left inside the block.
void PackArchive::UndoPlacement(const Placement& placement)
{
    // What a failed write may have left: a live tag over the free block, or a
    // partial record behind the last one.
    if (placement.mFreeIndex != PackDirectory::_NONE)
    {
        const PackFreeBlock& block = mDirectory.GetFree(placement.mFreeIndex);
        WriteHead(block.mOffset, PackFormat::_TAG_FREE, block.mLength);
        return;
    }
    _dword size = 0;
    if (mFile.GetSize(size) && size > mAppendOffset)
        mFile.SetSize(mAppendOffset);
}

// Turns a record into a free block by rewriting its 8-byte head; the name and data stay on disk,
// which RestoreRewrite depends on. The head is written before the directory changes, so a failed
// write leaves the entry in place.
_bool PackArchive::DeleteRecord(const PackEntry& entry, _bool resetWhenEmpty)
{
    // If the record itself were still queued, the writer would later put its live tag back over
    // the free one.
    CompleteQueuedWrites();
    if (!MarkChanged())
        return _false;
    // Copied now because entry refers into the directory and is gone after RemoveEntry.
    const PackFreeBlock freed = { entry.mRecordOffset, entry.mRecordLength };
    if (resetWhenEmpty && mDirectory.GetEntryNumber() == 1)
    {
        ResetPack();
        return _true;
    }
    if (!WriteHead(freed.mOffset, PackFormat::_TAG_FREE, freed.mLength))
        return _false;
    mDirectory.RemoveEntry(&entry);
    MergeFree(mDirectory.InsertFree(freed));
    return _true;
}

// Joins a free block with the one behind it, then with the one in front, when they touch in the
// file. It relies on the free list being in offset order. A merge absorbs the second block's head:
// 50 bytes at 100 and 20 at 158 become 50 + 8 + 20 = 78 at 100, ending at 186 as before. If the
// head cannot be written, the two blocks stay separate in memory too.
void PackArchive::MergeFree(_dword index)
{
    PackFreeBlock block = mDirectory.GetFree(index);
    if (index + 1 < mDirectory.GetFreeNumber())
    {
        const PackFreeBlock& next = mDirectory.GetFree(index + 1);
        const _dword merged = block.mLength + PackFormat::_RECORD_TAG_SIZE + next.mLength;
        if ((_qword) block.mOffset + PackFormat::_RECORD_TAG_SIZE + block.mLength == next.mOffset &&
            WriteHead(block.mOffset, PackFormat::_TAG_FREE, merged))
        {
            block.mLength = merged;
            mDirectory.SetFree(index, block);
            mDirectory.RemoveFree(index + 1);
        }
    }
    // Done second, with block already grown, so that three touching blocks end up as one. Removing
    // index + 1 above did not move index.
    if (index > 0)
    {
        PackFreeBlock previous = mDirectory.GetFree(index - 1);
        const _dword merged = previous.mLength + PackFormat::_RECORD_TAG_SIZE + block.mLength;
        if ((_qword) previous.mOffset + PackFormat::_RECORD_TAG_SIZE + previous.mLength == block.mOffset &&
            WriteHead(previous.mOffset, PackFormat::_TAG_FREE, merged))
        {
            previous.mLength = merged;
            mDirectory.SetFree(index - 1, previous);
            mDirectory.RemoveFree(index);
        }
    }
}

// Puts disk and directory back as they were before the delete. Must be called only when the new
// record did not overlap the old one. The cut dictionary does not come back, so a new one is still
// due at close.
void PackArchive::RestoreRewrite(const Rewrite& rewrite)
{
    // The failed write stayed clear of the old record, whose bytes are intact
    // under a free tag. Besides that tag, the delete changed only the length
    // of a free block merged with it: the one in front of it.
    const Array<PackFreeBlock>& before = rewrite.mFreeBlocks;
    for (_dword i = 0; i < before.Number(); i++)
    {
        // Only the free block ending exactly where the old record starts can have absorbed it; its
        // shorter length is written back so that a scan meets the old record again.
        if ((_qword) before[i].mOffset + PackFormat::_RECORD_TAG_SIZE + before[i].mLength ==
            rewrite.mEntry.mRecordOffset)
            WriteHead(before[i].mOffset, PackFormat::_TAG_FREE, before[i].mLength);
    }
    // Also gives back the old L. If the delete had merged a free block behind the record, that
    // block's own head was never overwritten and is reached again from here.
    WriteHead(rewrite.mEntry.mRecordOffset, PackFormat::_TAG_LIVE, rewrite.mEntry.mRecordLength);
    mDirectory.SetFreeBlocks(before);
    mAppendOffset = rewrite.mAppendOffset;
    mDirectory.RestoreEntry(rewrite.mEntry, rewrite.mName);
}

// Overwrites just the tag and L of a record and leaves the file position behind them.
_bool PackArchive::WriteHead(_dword offset, _dword tag, _dword length)
{
    _byte head[PackFormat::_RECORD_TAG_SIZE];
    PackFormat::WriteDword(head, tag);
    PackFormat::WriteDword(head + 4, length);
    return mFile.Seek(offset) && mFile.Write(head, sizeof(head));
}

void PackArchive::CompleteQueuedWrites()
{
    if (mQueuedWrites > 0 && mAsync != _null)
        mAsync->CompleteWrites(&mWriteFile);
}

// Queued records must be on disk first, since the dictionary goes behind them. A pack that was
// only read has mDictionaryOffset at -1 or above 0 and is left as it is.
void PackArchive::ClosePack()
{
    ScopedLock lock(mStorageLock);
    CompleteQueuedWrites();
    if (!IsWritable())
        return;
    if (mDirectory.GetEntryNumber() == 0)
        ResetPack();
    else if (mDictionaryOffset == 0)
        WriteDictionary();
}

// Appends the directory as a record under the reserved name, followed by a trailer that holds its
// offset. The trailer goes last, so a dictionary cut short is not named by one. On failure the
// file ends behind the last record again, and the next load scans it.
_bool PackArchive::WriteDictionary()
{
    ByteBuffer data;
    BuildDictionary(data);
    // UnpackDictionary accepts packed and plain bytes alike.
    Compression::Compress(data, 1.0f);
    Trace::Print(L"[RM] Build Resource Dictionary OK : %s\r\n", (const _char*) mArchiveName);
    const _dword offset = mAppendOffset;
    const _qword length = PackFormat::RecordLength(PackFormat::_DICTIONARY_NAME_LENGTH, data.GetSize());
    const _qword end = (_qword) offset + PackFormat::_RECORD_TAG_SIZE + length + PackFormat::_TRAILER_SIZE;
    _byte head[PackFormat::_RECORD_TAG_SIZE + PackFormat::_MAX_HEAD_PART];
    _byte trailer[PackFormat::_TRAILER_SIZE];
    PackFormat::BuildTrailer(trailer, offset);
    const _dword headBytes =
        PackFormat::BuildRecordHead(head, PackFormat::_DICTIONARY_NAME, (_dword) length, data.GetSize(), MD5Code());
    // The limit is tested before the first write, which also ensures that length was not shortened
    // by its cast to _dword above.
    if (end <= mSizeLimit && mFile.Seek(offset) && mFile.Write(head, headBytes) &&
        mFile.Write(data.GetData(), data.GetSize()) && mFile.Write(trailer, sizeof(trailer)))
        return _true;
    // Without its trailer a partial dictionary would be read as a record.
    mFile.SetSize(offset);
    Trace::PrintError(L"[RM] Write Resource Dictionary failed : %s\r\n", (const _char*) mArchiveName);
    return _false;
}

// Two passes over the entries: the first adds up the sizes, the second fills the block, and free
// blocks follow at the end. Both passes must see the same directory, or the items would overrun
// the block. The layout has to match what ReadDictionaryItems takes apart.
void PackArchive::BuildDictionary(ByteBuffer& data) const
{
    _dword size = mDirectory.GetFreeNumber() * PackFormat::_FREE_ITEM_SIZE;
    mDirectory.ForEachEntry([&size](const PackEntry& entry) {
        size += entry.mItemSize;
        return _true;
    });
    data.Allocate(size);
    _byte* at = data.GetData();
    // Zeroing the block supplies the terminator and padding of each name field, as only the name's
    // own units are copied below.
    if (size > 0)
        memset(at, 0, size);
    mDirectory.ForEachEntry([&at](const PackEntry& entry) {
        const _dword field = entry.mItemSize - PackFormat::_ENTRY_ITEM_FIXED;
        // Offsets are stored as they are, though the reader adds mStartOffset to them; a writable
        // pack starts at 0, so both agree.
        const _dword values[9] = { field, entry.mRecordOffset, entry.mRecordLength, entry.mDataOffset,
                                   entry.mDataSize, entry.mChecksum.mA, entry.mChecksum.mB, entry.mChecksum.mC,
                                   entry.mChecksum.mD };
        for (_dword v = 0; v < 9; v++)
            PackFormat::WriteDword(at + 4 * v, values[v]);
        // The name and its zero fill the field; a field is never shorter.
        const _dword units = StringQuery::Length(entry.mName);
        // One unit is kept for the zero that the reader insists on. A field of 12 bytes has 6
        // units: a name of 5 is copied whole, a longer one would be cut to 5.
        const _dword copied = units < field / 2 ? units : field / 2 - 1;
        Memory::MemCpy(at + PackFormat::_ENTRY_ITEM_FIXED, entry.mName, 2 * copied);
        at += entry.mItemSize;
        return _true;
    });
    for (_dword i = 0; i < mDirectory.GetFreeNumber(); i++)
    {
        const PackFreeBlock& block = mDirectory.GetFree(i);
        PackFormat::WriteDword(at, PackFormat::_ITEM_FREE);
        PackFormat::WriteDword(at + 4, block.mOffset);
        PackFormat::WriteDword(at + 8, block.mLength);
        at += PackFormat::_FREE_ITEM_SIZE;
    }
}

}
