/*
 * Keeps opened streams by path so that requests for one file share a stream. Acquire finds or
 * opens an entry and adds a use, and one EndUse must follow for each successful Acquire. Age
 * closes only entries without uses, and their time starts anew when the last use ends.
 */
#include "Source/Network/BT/Uploads/UploadStreamCache.h"

#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Clock.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

UploadStreamCache::~UploadStreamCache()
{
    // Entries are closed whatever their use count, so the owner has to end its uses first, as
    // ~UploadManager does by emptying its queues.
    for (_dword i = 0; i < mEntries.Number(); i++)
        Close(mEntries[i].mObject2);
}

void UploadStreamCache::Close(Entry* entry)
{
    if (IResourceManager* resources = GetResourceManagerSingleton())
        resources->CloseResource(entry->mStream);
    else
        entry->mStream->Destroy(1);
    delete entry;
}

UploadStreamCache::Entry* UploadStreamCache::Acquire(StringPtr path, _bool verify)
{
    // verify counts only when the stream is opened; an entry already held is handed out without
    // another check.
    Array<Named>::Iterator found = mEntries.SearchAscending(path.Text());
    Entry* entry = found.Valid() ? found->mObject2 : _null;
    if (entry == _null)
    {
        IDataStream* stream = Open(path, verify);
        if (stream == _null)
            return _null;
        entry = new Entry();
        entry->mStream = stream;
        entry->mUses = 0;
        entry->mExpiry = Clock::GetTickCount() + _KEEP_MS;
        mEntries.InsertAscending(Named(String(path.Text()), entry));
    }
    entry->mUses++;
    return entry;
}

IDataStream* UploadStreamCache::Open(StringPtr path, _bool verify)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    IDataStream* stream = resources != _null ? resources->OpenResource(path) : _null;
    if (stream == _null || !verify || Verify(*stream, path))
        return stream;
    resources->CloseResource(stream);
    return _null;
}

// The content checksum when the resource manager has one, else the named one.
_bool UploadStreamCache::Verify(IDataStream& stream, StringPtr path)
{
    _dword size = 0;
    MD5Code checksum, content;
    const MD5Code zero;
    if (!GetResourceManagerSingleton()->GetResourceInfo(path, &size, &checksum, &content))
        return _true;
    if (content != zero)
        return stream.CheckChecksum(&content, _false, _null);
    if (checksum != zero)
        return stream.CheckChecksum(&checksum, _true, _null);
    return _true;
}

void UploadStreamCache::EndUse(Entry& entry)
{
    if (entry.mUses > 0 && --entry.mUses == 0)
        entry.mExpiry = Clock::GetTickCount() + _KEEP_MS;
}

void UploadStreamCache::Age()
{
    const _dword now = Clock::GetTickCount();
    // Walks from the end so that removing an entry does not shift those still to be visited.
    for (_dword i = mEntries.Number(); i-- > 0;)
    {
        Entry* entry = mEntries[i].mObject2;
        // The signed difference holds across a wrap of the tick counter: now 0xFFFFFFF0 and expiry
        // 0x10 give -32, so the entry stays.
        if (entry->mUses == 0 && (int) (now - entry->mExpiry) > 0)
        {
            Close(entry);
            mEntries.Remove(i);
        }
    }
}

}
