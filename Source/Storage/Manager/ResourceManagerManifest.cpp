/*
 * Loads, saves, edits and queries the manifest, the list that ties real names to logic names with
 * their sizes, checksums and flags. LoadManifest reads a resource through storage, tells binary
 * from text by its content and hands it to the matching loader. Queries by name run the given name
 * through mPathMaps, then look it up by a lowercase key. Names come back as plain pointers, not as
 * copies.
 */
#include "Source/Common/Files/TextReader.h"
#include "Source/Storage/Manifests/ManifestBinary.h"
#include "Source/Storage/Manifests/ManifestFile.h"
#include "Source/Storage/Manifests/ManifestText.h"
#include "Source/Storage/Manager/ResourceManager.h"

namespace Tessik
{

namespace
{

// Turns a lookup result into the answer of the first/next calls: empty text marks the end and
// leaves the out values as they were. The name points into the entry itself, so it lasts no longer
// than that entry.
const _char* NameOrEmpty(const ManifestEntry* entry, _dword* size, MD5Code* checksum)
{
    if (entry == _null)
        return StringQuery::EmptyText();
    if (size != _null)
        *size = entry->mSize;
    if (checksum != _null)
        *checksum = entry->mChecksum;
    return entry->mLogicName;
}

void FillOuts(const ManifestEntry& entry, _dword* size, MD5Code* checksum, _dword* flagCode, _dword* needed)
{
    if (size != _null)
        *size = entry.mSize;
    if (checksum != _null)
        *checksum = entry.mChecksum;
    if (flagCode != _null)
        *flagCode = entry.mFlagCode;
    if (needed != _null)
        *needed = entry.mNeeded;
}

String LowercaseKey(const _char* name)
{
    String key(name);
    key.Lowercase();
    return key;
}

}

_bool ResourceManager::LoadBinaryManifest(ByteBuffer& buffer, _bool merge)
{
    ScopedLock lock(mLock);
    return ManifestBinary::Load(mManifest, buffer, merge);
}

_bool ResourceManager::LoadTextManifest(TextReader& reader, _bool merge)
{
    ScopedLock lock(mLock);
    // Start of the unread part: with 100 bytes and 40 remaining it is byte 60. The binary test
    // therefore looks at the current position, and a manifest may follow text that was already
    // read.
    const _byte* start = reader.GetData() + (reader.GetSize() - reader.GetRemaining());
    if (ManifestBinary::IsBinary(start, reader.GetRemaining()))
        return ManifestBinary::Load(mManifest, reader, merge);
    ManifestText::Load(mManifest, reader, merge);
    return _true;
}

_bool ResourceManager::LoadManifest(const _char* name, _bool* binary, _bool merge)
{
    // LoadResource and the loaders below enter mLock again on the same thread, so it has to be a
    // lock that its owner may re-enter.
    ScopedLock lock(mLock);
    TextReader data;
    if (!LoadResource(name, data, 1))
        return _false;
    const _bool isBinary = ManifestBinary::IsBinary(data.GetData(), data.GetSize());
    if (binary != _null)
        *binary = isBinary;
    return isBinary ? LoadBinaryManifest(data, merge) : LoadTextManifest(data, merge);
}

_bool ResourceManager::SaveManifest(const _char* fileName, _bool binary)
{
    ScopedLock lock(mLock);
    return ManifestFile::Save(mManifest, fileName, binary);
}

void ResourceManager::SetManifestEntry(const _char* name, _dword size, const MD5Code* checksum,
                                       const MD5Code* contentChecksum, _dword flagCode, _bool needed)
{
    ScopedLock lock(mLock);
    // A missing checksum is stored as a default MD5Code, which MatchesManifest takes as nothing to
    // compare.
    mManifest.Set(name, size, checksum != _null ? *checksum : MD5Code(),
                  contentChecksum != _null ? *contentChecksum : MD5Code(), flagCode, needed ? 1 : 0);
}

_bool ResourceManager::RemoveManifestEntry(const _char* name)
{
    ScopedLock lock(mLock);
    return mManifest.Remove(name);
}

void ResourceManager::ClearManifest()
{
    ScopedLock lock(mLock);
    mManifest.Clear();
}

_dword ResourceManager::GetPackageNumber()
{
    ScopedLock lock(mLock);
    return mManifest.GetPackageNumber();
}

const _char* ResourceManager::GetPackageName(_dword index)
{
    ScopedLock lock(mLock);
    return mManifest.GetPackageName(index);
}

_dword ResourceManager::EnumerateManifest(ManifestCallback callback, void* user1, void* user2, float* progress)
{
    ScopedLock lock(mLock);
    // Taken before the walk, so entries removed by the callback do not shift the fraction: with 4
    // entries, progress reads 0.25 after the first.
    const _dword total = mManifest.Number();
    if (callback == _null)
        return total;
    _dword visited = 0;
    for (Manifest::Node* node = mManifest.GetHead(); node != _null;)
    {
        // The callback may remove the entry it is given.
        Manifest::Node* next = node->mNext;
        const ManifestEntry& entry = node->mElement;
        visited++;
        const _bool more = callback(entry.mRealName, entry.mLogicName, entry.mSize, &entry.mChecksum,
                                    &entry.mContentChecksum, entry.mFlagCode, entry.mNeeded, user1, user2);
        if (progress != _null)
            *progress = (float) visited / (float) total;
        if (!more)
            break;
        node = next;
    }
    // Also set after an early stop or an empty manifest, so 1 signals the end of the walk and not
    // that all entries were seen.
    if (progress != _null)
        *progress = 1.0f;
    return visited;
}

// The position of a first/next walk is kept in the manifest and not with the caller, so two walks
// at once disturb each other; the lock covers a single call only.
const _char* ResourceManager::GetFirstManifestEntry(_dword* size, MD5Code* checksum)
{
    ScopedLock lock(mLock);
    return NameOrEmpty(mManifest.First(), size, checksum);
}

const _char* ResourceManager::GetNextManifestEntry(_dword* size, MD5Code* checksum)
{
    ScopedLock lock(mLock);
    return NameOrEmpty(mManifest.Next(), size, checksum);
}

const _char* ResourceManager::GetManifestVersion()
{
    return mManifest.GetVersion();
}

void ResourceManager::SetManifestVersion(const _char* version)
{
    ScopedLock lock(mLock);
    mManifest.SetVersion(version);
}

const _char* ResourceManager::GetManifestName()
{
    return mManifest.GetName();
}

void ResourceManager::SetManifestName(const _char* name)
{
    ScopedLock lock(mLock);
    mManifest.SetName(name);
}

const _char* ResourceManager::GetLogicName(const _char* realName, _dword* size, MD5Code* checksum, _dword* flagCode,
                                           _dword* needed)
{
    ScopedLock lock(mLock);
    // Cleared first, so a miss reads as zero size, default checksum and no flags; needed is
    // written only on a hit.
    if (size != _null)
        *size = 0;
    if (checksum != _null)
        *checksum = MD5Code();
    if (flagCode != _null)
        *flagCode = 0;
    const _char* mapped = mPathMaps.Map(realName);
    // LowercaseKey works on a copy, so a miss can still return the mapped name with its case
    // untouched.
    const ManifestEntry* entry = mManifest.FindByRealName(LowercaseKey(mapped));
    if (entry == _null)
        return mapped;
    FillOuts(*entry, size, checksum, flagCode, needed);
    return mPathMaps.Map(entry->mLogicName);
}

const _char* ResourceManager::GetRealName(const _char* logicName, _dword* size, MD5Code* checksum, _dword* flagCode,
                                          _dword* needed)
{
    ScopedLock lock(mLock);
    // Only flagCode is cleared here: after a miss, size, checksum and needed hold what the caller
    // put there.
    if (flagCode != _null)
        *flagCode = 0;
    const _char* mapped = mPathMaps.Map(logicName);
    const ManifestEntry* entry = mManifest.FindByLogicName(LowercaseKey(mapped));
    if (entry == _null)
        return mapped;
    FillOuts(*entry, size, checksum, flagCode, needed);
    return mPathMaps.Map(entry->mRealName);
}

// Unlike GetLogicName and GetRealName, this reports a miss as false instead of falling back to the
// mapped name.
_bool ResourceManager::GetResourceInfo(const _char* realName, _dword* size, MD5Code* checksum,
                                       MD5Code* contentChecksum)
{
    ScopedLock lock(mLock);
    if (size != _null)
        *size = 0;
    if (checksum != _null)
        *checksum = MD5Code();
    if (contentChecksum != _null)
        *contentChecksum = MD5Code();
    const ManifestEntry* entry = mManifest.FindByRealName(LowercaseKey(mPathMaps.Map(realName)));
    if (entry == _null)
        return _false;
    FillOuts(*entry, size, checksum, _null, _null);
    if (contentChecksum != _null)
        *contentChecksum = entry->mContentChecksum;
    return _true;
}

}
