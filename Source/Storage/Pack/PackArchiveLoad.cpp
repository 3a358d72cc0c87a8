// Loading a pack archive's directory: from the dictionary record named by the
// trailer, or by scanning the records when there is no consistent dictionary.
#include "Source/Storage/Pack/PackArchive.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/Archives/FileMapping.h"
#include "Source/Storage/Pack/PackFormat.h"
#include "Source/Storage/Pack/PackSource.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// Opens a pack's file handles and rebuilds its directory in memory. Loading goes through a
// PackSource, set over a mapping of the file or else over plain reads. The dictionary is tried
// first; when it is refused, whatever it put into the directory is cleared and the records are
// walked one by one from the header on. Both ways leave mAppendOffset where the next appended
// record goes, and both turn offsets inside the pack into file offsets by adding mStartOffset.
const _dword _DICTIONARY_DATA_OFFSET = 2 * PackFormat::_DICTIONARY_NAME_LENGTH + PackFormat::_RECORD_FIXED_SIZE;

// The offset and data size of the dictionary record that a valid trailer
// names: a record of that name whose data ends before the trailer.
_bool FindDictionary(PackSource& source, _qword packSize, _dword& offset, _dword& size)
{
    // The size test comes first because packSize is unsigned: in a pack shorter than a trailer the
    // subtraction would wrap to a huge offset.
    const _byte* trailer = packSize > 2 * PackFormat::_TRAILER_SIZE
                               ? source.Bytes(packSize - PackFormat::_TRAILER_SIZE, PackFormat::_TRAILER_SIZE)
                               : _null;
    if (trailer == _null || !PackFormat::ReadTrailer(trailer, packSize, offset))
        return _false;
    const _byte* head = source.Bytes(offset, _DICTIONARY_DATA_OFFSET);
    if (head == _null || PackFormat::ReadDword(head + 8) != PackFormat::_DICTIONARY_NAME_LENGTH ||
        !PackFormat::IsDictionaryName(head + 12))
        return _false;
    const _dword length = PackFormat::ReadDword(head + 4);
    // The data follows 4 bytes of size and 16 bytes of checksum, so the size field starts 20 bytes
    // before it.
    size = PackFormat::ReadDword(head + _DICTIONARY_DATA_OFFSET - 20);
    // L may be larger than the fields need, but not smaller, and the record must end before the
    // trailer. The sum is made in 64 bits so that a damaged length cannot wrap past the test.
    return PackFormat::RecordLength(PackFormat::_DICTIONARY_NAME_LENGTH, size) <= length &&
           (_qword) offset + PackFormat::_RECORD_TAG_SIZE + length <= packSize - PackFormat::_TRAILER_SIZE;
}

// The dictionary's items in a block of pool's own: unpacked from a container,
// else copied (the source may be a mapping that ends after loading).
_bool UnpackDictionary(const _byte* data, _dword size, ByteBuffer& pool)
{
    if (Compression::IsCompressed(data, size))
    {
        pool.Refer(data, size);
        return Compression::Decompress(pool);
    }
    pool.Allocate(size);
    Memory::MemCpy(pool.GetData(), data, size);
    return _true;
}

// The length of the zero-terminated name in a field of units units; units
// when there is no terminator.
_dword FieldNameLength(const _char* field, _dword units)
{
    // Stops at units, so a field without a terminator is not read past its end; the caller takes a
    // result equal to units as a damaged item.
    _dword length = 0;
    while (length < units && field[length] != 0)
        length++;
    return length;
}

}

// Leaves two handles open on a writable pack: mFile for synchronous work and mWriteFile for queued
// writes. Both share reading and writing, since Windows would otherwise refuse the second open
// while the first handle exists. Only a failure of the first open falls back to reading; when the
// second fails, the whole open fails.
_bool PackArchive::OpenFiles(StringPtr path)
{
    // Opening for writing makes the attributes normal first.
    if (mFile.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING))
        return mWriteFile.Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (!OpenReadOnlyFile(path))
        return _false;
    Trace::Print(L"[RM] Open pack archive with read only mode : %s\r\n", (const _char*) path);
    return _true;
}

// Sets mReadOnly before the open is tried, so that IsWritable answers false from here on, whatever
// the open returns.
_bool PackArchive::OpenReadOnlyFile(StringPtr path)
{
    mReadOnly = _true;
    return mFile.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

_bool PackArchive::LoadDirectory(StringPtr path)
{
    _dword fileSize = 0;
    if (!mFile.GetSize(fileSize))
        return _false;
    // An mEndOffset of 0 stands for the end of the file.
    const _dword packEnd = mEndOffset != 0 ? mEndOffset : fileSize;
    // Past this test packEnd lies at least a header behind mStartOffset, so the subtraction below
    // cannot wrap.
    if (packEnd > fileSize || (_qword) mStartOffset + PackFormat::_HEADER_SIZE > packEnd)
    {
        Trace::PrintError(L"[RM] Pack archive extent outside its file : %s\r\n", (const _char*) path);
        return _false;
    }
    const _qword packSize = packEnd - mStartOffset;
    {
        // The mapping ends before the pack may be cut.
        FileMapping mapping;
        // Windows refuses to shorten a file while a view of it is mapped, so the inner block has
        // to end before ResetPack sets the file size.
        if (mapping.Open(path, sMappingLimit))
        {
            PackSource source(mapping.GetData(), mStartOffset, packSize);
            LoadFrom(source, packSize);
        }
        else
        {
            PackSource source(&mFile, mStartOffset, packSize);
            LoadFrom(source, packSize);
        }
    }
    // No entry was loaded, though free blocks may have been. ResetPack drops those and cuts a
    // writable pack back to its header; -1 records that no dictionary is due.
    if (mDirectory.GetEntryNumber() == 0)
    {
        mDictionaryOffset = -1;
        ResetPack();
    }
    return _true;
}

void PackArchive::LoadFrom(PackSource& source, _qword packSize)
{
    if (!ReadDictionary(source, packSize))
    {
        mDirectory.Clear();
        ScanRecords(source, packSize);
    }
}

// Takes the members over only after the last check. A refusal leaves mDictionaryOffset and
// mAppendOffset as they were, while items already added remain in the directory until LoadFrom
// clears it.
_bool PackArchive::ReadDictionary(PackSource& source, _qword packSize)
{
    _dword offset = 0, size = 0;
    if (!FindDictionary(source, packSize, offset, size))
        return _false;
    const _byte* data = source.Bytes((_qword) offset + _DICTIONARY_DATA_OFFSET, size);
    // Unpacked straight into the directory's own pool, because AddDictionaryEntry is handed names
    // as pointers into these bytes, and they must outlast the source.
    ByteBuffer& pool = mDirectory.GetNamePool();
    if (data == _null || !UnpackDictionary(data, size, pool) || !ReadDictionaryItems(pool, mStartOffset + offset))
        return _false;
    mDictionaryOffset = mStartOffset + offset;
    // New records start where the dictionary stands; MarkChanged cuts it off before the first of
    // them is written.
    mAppendOffset = mStartOffset + offset;
    return _true;
}

// Walks items of two kinds, told apart by their first word: a marker for a free block, or else the
// byte size F of an entry's name field. Each item moves the position on by its own size, so the
// loop ends. One bad item refuses the whole dictionary, and LoadFrom then scans the records.
_bool PackArchive::ReadDictionaryItems(const ByteBuffer& data, _dword recordsEnd)
{
    const _byte* bytes = data.GetData();
    const _qword size = data.GetSize();
    for (_qword at = 0; at < size;)
    {
        if (size - at < PackFormat::_FREE_ITEM_SIZE)
            return _false;
        const _dword word = PackFormat::ReadDword(bytes + at);
        // Added in 64 bits: a pack starting at 0x80000000 with a stored offset of 0x90000000 gives
        // 0x110000000, which is refused below instead of wrapping to 0x10000000.
        const _qword offset = (_qword) mStartOffset + PackFormat::ReadDword(bytes + at + 4);
        const _dword length = PackFormat::ReadDword(bytes + at + 8);
        if (word == PackFormat::_ITEM_RESERVED || offset > 0xFFFFFFFF)
            return _false;
        if (word == PackFormat::_ITEM_FREE)
        {
            const PackFreeBlock block = { (_dword) offset, length };
            mDirectory.AppendFree(block);
            at += PackFormat::_FREE_ITEM_SIZE;
            continue;
        }
        // An entry item: a name field of F bytes (whole units) behind 36 bytes.
        const _qword dataOffset = (_qword) mStartOffset + PackFormat::ReadDword(bytes + at + 12);
        if (size - at < PackFormat::_ENTRY_ITEM_FIXED + (_qword) word || word % 2 != 0 || dataOffset > 0xFFFFFFFF)
            return _false;
        const _char* field = (const _char*) (bytes + at + PackFormat::_ENTRY_ITEM_FIXED);
        // The name needs its zero inside the field, or reading it would run on into the next item.
        // With F = 12 the field has 6 units, so a name of up to 5 passes. An F of 0 is refused
        // here as well.
        if (FieldNameLength(field, word / 2) == word / 2)
            return _false;
        PackEntry entry = {};
        entry.mRecordOffset = (_dword) offset;
        entry.mRecordLength = length;
        entry.mDataOffset = (_dword) dataOffset;
        entry.mDataSize = PackFormat::ReadDword(bytes + at + 16);
        entry.mChecksum = PackFormat::ReadChecksum(bytes + at + 20);
        if (!mDirectory.AddDictionaryEntry(field, entry))
            return _false;
        at += PackFormat::_ENTRY_ITEM_FIXED + word;
    }
    // The extents must also fit between the header and the dictionary's own record.
    return mDirectory.HasConsistentExtents(mStartOffset + PackFormat::_HEADER_SIZE, recordsEnd);
}

// Follows the chain of records: one at offset 100 with L = 50 ends at 100 + 8 + 50 = 158, where
// the next begins. Even L = 0 moves on by 8 bytes, so the walk ends.
void PackArchive::ScanRecords(PackSource& source, _qword packSize)
{
    _qword offset = PackFormat::_HEADER_SIZE;
    while (offset + PackFormat::_RECORD_TAG_SIZE <= packSize)
    {
        const _byte* head = source.Bytes(offset, PackFormat::_RECORD_TAG_SIZE);
        if (head == _null)
            break;
        const _dword tag = PackFormat::ReadDword(head);
        const _dword length = PackFormat::ReadDword(head + 4);
        const _qword end = offset + PackFormat::_RECORD_TAG_SIZE + length;
        // A record reaching past the pack stops the walk in front of it. mAppendOffset then points
        // there, and the first change cuts the rest away.
        if (end > packSize)
            break;
        if (tag == PackFormat::_TAG_LIVE)
        {
            ScanLiveRecord(source, offset, length);
        }
        else
        {
            const PackFreeBlock block = { (_dword) (mStartOffset + offset), length };
            mDirectory.AppendFree(block);
        }
        offset = end;
    }
    mAppendOffset = (_dword) (mStartOffset + offset);
}

// Checks the fields in the order they are read, each against L before the next is trusted to be
// there. A record passed over becomes neither an entry nor a free block, so its space is not
// reused.
void PackArchive::ScanLiveRecord(PackSource& source, _qword offset, _dword length)
{
    const _byte* head = source.Bytes(offset, PackFormat::_RECORD_TAG_SIZE + 4);
    if (head == _null || length < PackFormat::_HEAD_PART_FIXED)
        return;
    const _dword nameLength = PackFormat::ReadDword(head + 8);
    // A record whose fields do not fit its extent is passed over.
    if (nameLength > PackFormat::_MAX_NAME_LENGTH || PackFormat::RecordLength(nameLength, 0) > length)
        return;
    const _byte* bytes = source.Bytes(offset, PackFormat::DataOffset(nameLength));
    if (bytes == _null)
        return;
    // Behind the name come its 2-byte zero, the size and the checksum. For a name of 5 units, the
    // name starts at 12, the size at 24, the checksum at 28 and the data at 44.
    const _dword size = PackFormat::ReadDword(bytes + 12 + 2 * nameLength + 2);
    if (PackFormat::RecordLength(nameLength, size) > length)
        return;
    _char name[PackFormat::_MAX_NAME_LENGTH + 1];
    Memory::MemCpy(name, bytes + 12, 2 * nameLength);
    name[nameLength] = 0;
    PackEntry entry = {};
    entry.mRecordOffset = (_dword) (mStartOffset + offset);
    entry.mRecordLength = length;
    entry.mDataOffset = entry.mRecordOffset + PackFormat::DataOffset(nameLength);
    entry.mDataSize = size;
    entry.mChecksum = PackFormat::ReadChecksum(bytes + 12 + 2 * nameLength + 6);
    mDirectory.AddEntry(name, entry);
}

}
