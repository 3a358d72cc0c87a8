/*
 * Creates, publishes and tears down the resource cache, turns resource names into table keys and
 * drives expiry. CreateResourceCache ties a new cache to the resource manager and to one lock,
 * which guards both tables. ResolveCacheName builds keys from the manager's real names, so names
 * that resolve alike share one node. Update gathers elapsed time and hands it to ExpireObjects and
 * ExpireData under that lock, and the destructor empties both tables before they go.
 */
#include "Source/Storage/Cache/ResourceCache.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Registry.h"
#include "Source/Storage/Cache/ResourceCacheFactory.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

namespace Tessik
{

namespace
{

const _char* const _REGISTRY_NAME = L"TessikResourceCache";

// Stands in for the storage lock when the published resource manager comes
// from another module, whose lock this module cannot reach.
CriticalSection& ForeignManagerLock()
{
    static CriticalSection lock(_true);
    return lock;
}

}

IResourceCache* CreateResourceCache()
{
    if (IResourceCache* published = GetResourceCacheSingleton())
        return published;
    IResourceManager* manager = CreateResourceManager();
    CriticalSection* storageLock = GetOwnStorageLock();
    ResourceCache* cache = new ResourceCache(*manager, storageLock != _null ? *storageLock : ForeignManagerLock());
    SingletonProxy::SetSingleton(static_cast<IResourceCache*>(cache), _REGISTRY_NAME);
    Trace::Print(L"[KL] ResourceCache Created\r\n");
    return cache;
}

// Manager and lock are held by reference and must outlive the cache. The object keep time starts
// at 0, so a released object without the keep flag is forgotten at once.
ResourceCache::ResourceCache(IResourceManager& manager, CriticalSection& storageLock)
    : mManager(manager), mLock(storageLock), mObjects(_TABLE_BUCKETS), mData(_TABLE_BUCKETS), mObjectKeepTime(0),
      mObjectBytes(0), mDataKeepTime(_DEFAULT_DATA_KEEP_TIME), mDataBytes(0), mEnabled(_true),
      mObjectKeepFlag(_false), mClearing(_false), mObjectGroup(0), mObjectLookups(0), mObjectHits(0),
      mDataLookups(0), mDataHits(0), mIntervalLookups(0), mIntervalHits(0), mElapsed(0), mMonitor(_null),
      mMonitorPanel(0)
{
}

ResourceCache::~ResourceCache()
{
    // The panel's refresh names this cache: it goes first.
    if (mMonitor != _null)
        mMonitor->RemoveRecord(mMonitorPanel);
    ClearCache(0, _false);
    ClearData();
    // A cache that was never published must not clear another one's entry.
    if (GetResourceCacheSingleton() == this)
        SingletonProxy::SetSingleton(_null, _REGISTRY_NAME);
}

void ResourceCache::DeleteSingleton(_dword flags)
{
    if ((flags & 1) != 0)
        delete this;
    else
        this->~ResourceCache();
}

float ResourceCache::Rate(_dword hits, _dword lookups)
{
    return lookups == 0 ? 0.0f : (float) hits / (float) lookups;
}

// "<variant>name": the variant part stays in front of the resolved name.
String ResourceCache::ResolveCacheName(const _char* name)
{
    StringPtr text(name);
    String prefix;
    if (text.Length() > 0 && text.Text()[0] == L'<')
    {
        const _dword end = text.IndexOf(L'>');
        if (end != (_dword) -1)
        {
            // "<a>Dir" gives end 2: three characters go to the prefix and "Dir" is resolved.
            prefix.Copy(text.Text(), end + 1);
            text = StringPtr(text.Text() + end + 1);
        }
    }
    // Callers such as QueryObject already hold this lock, so it must be re-entrant.
    ScopedLock lock(mLock);
    String resolved(mManager.GetRealName(text, _null, _null, _null, _null));
    resolved.Lowercase();
    // Prepended after lower-casing, so the prefix keeps its case.
    resolved.Prepend(prefix);
    return resolved;
}

// Whole seconds only: the keep times fall by the time gathered since the
// last pass.
void ResourceCache::Update(_dword elapsed)
{
    mElapsed += elapsed;
    if (mElapsed < _UPDATE_PERIOD)
        return;
    // Steps of 700 and 400 ms pass on 1100, not 1000, so no time is lost.
    const _dword passed = mElapsed;
    mElapsed = 0;
    ScopedLock lock(mLock);
    ExpireObjects(passed);
    ExpireData(passed);
}

// Changes only the objects cached now; later additions take mObjectGroup.
void ResourceCache::SetAllObjectsGroup(_dword group)
{
    ScopedLock lock(mLock);
    for (ObjectTable::Iterator it = mObjects.GetHead(); it.Valid(); ++it)
        it->mGroup = group;
}

}
