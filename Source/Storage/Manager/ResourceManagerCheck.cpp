/*
 * Verifies stored resources, one against a checksum, two against each other, or the whole manifest
 * at once. All three hold the storage lock throughout and reach the bytes through the manager's
 * own SearchResource, OpenResource and LoadResource. Depending on the call, a resource that fails
 * its checksum is deleted.
 */
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Manager/ResourceManager.h"

namespace Tessik
{

_bool ResourceManager::CheckResource(const _char* name, const MD5Code* checksum, _bool deleteOnFailure)
{
    ScopedLock lock(mLock);
    // Without a checksum to compare, the check only asks whether the resource exists.
    if (checksum == _null || *checksum == MD5Code())
        return SearchResource(name, _null, _null);
    const ManifestEntry* entry = mManifest.FindByRealName(ResolveName(name));
    // An entry of size 0 passes before anything is opened, so it needs no stored resource.
    if (entry != _null && entry->mSize == 0)
        return _true;
    IDataStream* stream = OpenResource(name);
    if (stream == _null)
        return _false;
    _dword result;
    // The manifest takes precedence: its content checksum if set, else its entry checksum. The
    // caller's checksum is compared only when the name has no entry.
    if (entry != _null && entry->mContentChecksum != MD5Code())
        result = AsyncIOManager::CheckResource(_null, stream, &entry->mContentChecksum, _false);
    else
        result = AsyncIOManager::CheckResource(_null, stream, entry != _null ? &entry->mChecksum : checksum, _true);
    // The stream is released before the resource under it may be deleted.
    stream->Destroy(1);
    if (result != _ASYNC_DONE_TRUE && deleteOnFailure)
        DeleteResource(name);
    return result == _ASYNC_DONE_TRUE;
}

_bool ResourceManager::CompareResource(const _char* name1, const _char* name2)
{
    ScopedLock lock(mLock);
    ByteBuffer first, second;
    if (!LoadResource(name1, first, 1) || !LoadResource(name2, second, 1) || first.GetSize() != second.GetSize())
        return _false;
    return first.GetSize() == 0 || Memory::MemCmp(first.GetData(), second.GetData(), first.GetSize());
}

_bool ResourceManager::CheckManifestResources(_bool neededOnly, _bool checkChecksums, const _char* excluded)
{
    ScopedLock lock(mLock);
    const StringPtr skipped(excluded);
    _bool intact = _true;
    // Every entry is visited, so one call removes every damaged file.
    for (Manifest::Node* node = mManifest.GetHead(); node != _null; node = node->mNext)
    {
        const ManifestEntry& entry = node->mElement;
        if ((neededOnly && entry.mNeeded == 0) ||
            (skipped.Length() > 0 && entry.mLogicName.IndexOf(skipped) != (_dword) -1))
            continue;
        MD5Code stored;
        // A missing resource fails the check even when checkChecksums is off.
        if (!SearchResource(entry.mLogicName, _null, &stored))
        {
            intact = _false;
            continue;
        }
        if (checkChecksums && stored != entry.mChecksum)
        {
            DeleteResource(entry.mLogicName);
            intact = _false;
        }
    }
    return intact;
}

}
