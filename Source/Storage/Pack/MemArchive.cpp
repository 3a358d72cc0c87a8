/*
 * Keeps resources in an array sorted by lower-cased name, so that lookups can search it in order.
 * Writing copies the caller's bytes into a block and goes through AddEntry, which replaces an
 * entry of the same name; opening wraps the entry's bytes in a stream. An entry's mOwned flag
 * decides whether removing it releases its bytes. The resource operations hold the storage lock,
 * while the private helpers take none and rely on their callers.
 */
#include "Source/Storage/Pack/MemArchive.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/Archives/MemStream.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Names/ArchiveNames.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

MemArchive::MemArchive(CriticalSection& storageLock, AsyncIOManager* async)
    : mStorageLock(storageLock), mAsync(async), mImage(_null), mImageSize(0)
{
}

MemArchive::~MemArchive()
{
    // Going through RemoveEntry releases the owned blocks; taking the last entry each time leaves
    // the other indexes alone.
    while (mEntries.Number() > 0)
        RemoveEntry(mEntries.Number() - 1);
}

_bool MemArchive::CreateArchive(StringPtr name, StringPtr logicName)
{
    SetNames(name, logicName);
    return _true;
}

_dword MemArchive::GetType()
{
    return _TYPE_MEM;
}

_dword MemArchive::GetResourceNumber()
{
    return mEntries.Number();
}

String MemArchive::EntryName(StringPtr name) const
{
    String lowered = ArchiveNames::Lowercase(name);
    if (mLogicName.Length() == 0 || !ResourceName::IsMountPrefix(mLogicName, lowered))
        return lowered;
    // The extra 1 skips the "\" that IsMountPrefix has confirmed: under "data", "Data\A.txt" is
    // stored as "a.txt".
    return String((const _char*) lowered + mLogicName.Length() + 1);
}

_dword MemArchive::FindEntry(StringPtr name) const
{
    // Only the case is folded here, the mount prefix is not removed, so name must be relative to
    // the archive to match.
    const String lowered = ArchiveNames::Lowercase(name);
    return mEntries.SearchAscending<EntryOrder>(lowered).mIndex;
}

void MemArchive::AddEntry(StringPtr name, const MD5Code& checksum, _dword size, _byte* data, _bool owned)
{
    Entry entry;
    entry.mName = EntryName(name);
    const _dword old = FindEntry(entry.mName);
    // The old entry goes before the new one is inserted, which keeps each name in the array once.
    // When a name is added twice, the later data wins.
    if (old != Array<Entry>::_INDEX_NONE)
        RemoveEntry(old);
    entry.mChecksum = checksum;
    entry.mSize = size;
    entry.mData = data;
    entry.mOwned = owned;
    mEntries.InsertAscending<EntryOrder>(entry);
}

void MemArchive::RemoveEntry(_dword index)
{
    // Bytes that lie in the image were not allocated by the archive and must not reach
    // ReleaseBuffer.
    if (mEntries[index].mOwned)
        Memory::ReleaseBuffer(mEntries[index].mData);
    mEntries.Remove(index);
}

IDataStream* MemArchive::OpenResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    const _dword index = FindEntry(name);
    if (index == Array<Entry>::_INDEX_NONE)
        return _null;
    const Entry& entry = mEntries[index];
    // The checksum pointer leads into the array, which a write or delete could shift, so the lock
    // has to be held until the stream is built.
    return new MemStream(mAsync, &entry.mChecksum, ArchiveNames::StreamName(mLogicName, name), entry.mData,
                         entry.mSize, entry.mOwned);
}

_bool MemArchive::WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                                volatile _dword* flag)
{
    ScopedLock lock(mStorageLock);
    // Written resources always live in blocks of the archive, also in an
    // archive over an image: the caller's data may go away.
    _byte* block = size > 0 ? static_cast<_byte*>(Memory::CreateBuffer(size)) : _null;
    // A null block is a failure only when bytes were wanted. A resource of size 0 is stored with
    // null data and marked as not owned.
    if (size > 0 && block == _null)
        return _false;
    if (block != _null && data != _null)
        Memory::MemCpy(block, data, size);
    AddEntry(name, checksum != _null ? *checksum : MD5Code(), size, block, block != _null);
    // The copy is finished at this point, so the flag can report success at once. When the
    // allocation fails, the flag is left untouched.
    AsyncIOManager::SetFlag(flag, IResourceManager::_ASYNC_DONE_TRUE);
    return _true;
}

_bool MemArchive::DeleteResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    const _dword index = FindEntry(name);
    if (index == Array<Entry>::_INDEX_NONE)
        return _false;
    RemoveEntry(index);
    return _true;
}

_bool MemArchive::SearchResource(const _char* name, _dword* size, MD5Code* checksum)
{
    ScopedLock lock(mStorageLock);
    const _dword index = FindEntry(name);
    if (index == Array<Entry>::_INDEX_NONE)
        return _false;
    if (size != _null)
        *size = mEntries[index].mSize;
    if (checksum != _null)
        *checksum = mEntries[index].mChecksum;
    return _true;
}

_dword MemArchive::EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress)
{
    ScopedLock lock(mStorageLock);
    const _dword number = mEntries.Number();
    SetProgressValue(progress, 0.0f);
    // The first bound leaves out entries beyond the starting count, and the second ends the walk
    // early if the callback has removed some. The returned number is still the count at the start.
    for (_dword index = 0; index < number && index < mEntries.Number(); index++)
    {
        // A copy: the callback may change the archive.
        const String name = mEntries[index].mName;
        if (callback != _null)
            callback(name, index + 1, user1, user2);
        SetProgress(progress, index, number);
    }
    SetProgressValue(progress, 1.0f);
    return number;
}

}
