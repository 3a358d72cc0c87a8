/*
 * Serves resources from a pack file through a directory of its entries held in memory. Creating
 * writes a fresh header, while both ways of opening meet in OpenWithFiles, which checks the header
 * and then loads the directory. Lookups, opens and enumeration take the storage lock and answer
 * from the directory; reading the data is left to a PackStream, which is given the same lock and
 * the archive's file.
 */
#include "Source/Storage/Pack/PackArchive.h"

#include "Common/Array.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Storage/Names/ArchiveNames.h"
#include "Source/Storage/Pack/PackFormat.h"
#include "Source/Storage/Pack/PackStream.h"

#include <windows.h>

namespace Tessik
{

// One limit for all pack archives of the process, not one for each.
_dword PackArchive::sMappingLimit = 0xFFFFFFFF;

PackArchive::PackArchive(CriticalSection& storageLock, AsyncIOManager* async)
    : mStorageLock(storageLock), mAsync(async), mReadOnly(_false), mOpened(_false), mStartOffset(0), mEndOffset(0),
      mDictionaryOffset(-1), mAppendOffset(PackFormat::_HEADER_SIZE), mSizeLimit(0xFFFFFFFF), mQueuedWrites(0), mLendData(_false)
{
}

PackArchive::~PackArchive()
{
    // ClosePack runs first, while the directory and both files are still there for it.
    ClosePack();
    mDirectory.Clear();
    mWriteFile.Close();
    mFile.Close();
}

void PackArchive::SetMappingLimit(_dword bytes)
{
    sMappingLimit = bytes;
}

// CREATE_ALWAYS empties a file that already exists, and the second open then finds it with
// OPEN_EXISTING. Both opens share reading and writing; without that Windows would refuse the
// second handle.
_bool PackArchive::CreateArchive(StringPtr path, StringPtr logicName)
{
    SetNames(path, logicName);
    // Takes the stored member instead of the argument, so SetNames has to run before this.
    mDirectory.SetLogicName(mLogicName);
    mStartOffset = 0;
    mEndOffset = 0;
    // Opening for writing makes the attributes normal first.
    if (!mFile.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS) ||
        !mWriteFile.Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING))
        return _false;
    _byte header[PackFormat::_HEADER_SIZE];
    PackFormat::BuildHeader(header);
    if (!mFile.Write(header, sizeof(header)))
        return _false;
    // The first record goes right behind the header. The pack counts as open only once that header
    // has been written.
    mAppendOffset = PackFormat::_HEADER_SIZE;
    mOpened = _true;
    return _true;
}

_bool PackArchive::OpenArchive(StringPtr path, StringPtr logicName, _dword startOffset, _dword endOffset)
{
    return OpenWithFiles(path, logicName, startOffset, endOffset, _false);
}

_bool PackArchive::OpenArchiveReadOnly(StringPtr path, StringPtr logicName)
{
    return OpenWithFiles(path, logicName, 0, 0, _true);
}

// The order is files, header, directory: LoadDirectory runs only after the bytes at startOffset
// have proved to be a pack header, so a foreign file is turned away before that.
_bool PackArchive::OpenWithFiles(StringPtr path, StringPtr logicName, _dword startOffset, _dword endOffset,
                                 _bool readOnly)
{
    SetNames(path, logicName);
    mDirectory.SetLogicName(mLogicName);
    if (!(readOnly ? OpenReadOnlyFile(path) : OpenFiles(path)))
        return _false;
    mStartOffset = startOffset;
    mEndOffset = endOffset;
    _byte header[PackFormat::_HEADER_SIZE];
    _dword read = 0;
    // A read can succeed and still deliver less than was asked for, so the count is tested before
    // IsHeader looks at the buffer.
    if (!mFile.Seek(startOffset) || !mFile.Read(header, sizeof(header), &read) || read < 8 ||
        !PackFormat::IsHeader(header))
        return _false;
    // Loading may cut a pack without a complete record to its header: from
    // here on the file is known to be a pack.
    mOpened = _true;
    if (LoadDirectory(path))
        return _true;
    // Takes back the mark set before loading, so that a failed load does not leave the archive
    // marked as open.
    mOpened = _false;
    return _false;
}

_dword PackArchive::GetType()
{
    return _TYPE_PACK;
}

_dword PackArchive::GetResourceNumber()
{
    return mDirectory.GetEntryNumber();
}

IDataStream* PackArchive::OpenResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    // The entry belongs to the directory, so the pointer is used only while the lock is held.
    const PackEntry* entry = mDirectory.FindEntry(ArchiveNames::Lowercase(name));
    if (entry == _null)
        return _null;
    // The stream gets the address of mFile, not a handle of its own, so it must not read after the
    // archive is destroyed.
    return new PackStream(mStorageLock, &mFile, ArchiveNames::StreamName(mLogicName, name), entry->mChecksum,
                          entry->mDataSize, entry->mDataOffset);
}

_bool PackArchive::SearchResource(const _char* name, _dword* size, MD5Code* checksum)
{
    ScopedLock lock(mStorageLock);
    const PackEntry* entry = mDirectory.FindEntry(ArchiveNames::Lowercase(name));
    if (entry == _null)
        return _false;
    // Either output may be null when the caller does not want it; for an unknown name both stay as
    // they were.
    if (size != _null)
        *size = entry->mDataSize;
    if (checksum != _null)
        *checksum = entry->mChecksum;
    return _true;
}

_dword PackArchive::EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress)
{
    ScopedLock lock(mStorageLock);
    // The callback may change the pack (a move deletes what it copied): walk a
    // copy of the names.
    const _dword number = mDirectory.GetEntryNumber();
    Array<String> names(number + 1, 10);
    // The count and this walk happen under one lock, so the loop below can index names up to
    // number.
    mDirectory.ForEachEntry([&names](const PackEntry& entry) {
        names.Append(String(entry.mName));
        return _true;
    });
    SetProgressValue(progress, 0.0f);
    for (_dword i = 0; i < number; i++)
    {
        // Positions are given from 1. A name is still reported when an earlier callback has
        // deleted its entry, so a callback that looks it up must expect to find nothing.
        if (callback != _null)
            callback(names[i], i + 1, user1, user2);
        SetProgress(progress, i, number);
    }
    SetProgressValue(progress, 1.0f);
    return number;
}

}
