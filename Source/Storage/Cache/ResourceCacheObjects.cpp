// The object table: lookups, additions, releases, expiry and clearing.
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Storage/Cache/ResourceCache.h"

namespace Tessik
{

namespace
{

_bool IsBareName(StringPtr name)
{
    return name.IndexOf(L'\\') == (_dword) -1 && name.IndexOf(L'/') == (_dword) -1;
}

}

// An emptied node (user null) gets no call, so ExpireObjects can pass it here before removing it.
void ResourceCache::Call(const ObjectNode& node, _dword a, _dword b)
{
    if (node.mCallback != _null && node.mUser != _null)
        node.mCallback(node.mUser, a, b);
}

// The size is taken off first, because the node is gone after Remove. An emptied node has size 0
// and leaves the total alone.
void ResourceCache::Forget(ObjectTable::Iterator& node)
{
    mObjectBytes -= node->mSize;
    mObjects.Remove(node);
}

ResourceCache::ObjectTable::Iterator ResourceCache::FindObject(const _char* name)
{
    return mObjects.Find(ResolveCacheName(name));
}

void* ResourceCache::QueryObject(const _char* name, ReleaseCallback filter)
{
    if (StringPtr(name).Length() == 0 || !mEnabled)
        return _null;
    ScopedLock lock(mLock);
    // One call counts as one lookup, however many search paths are tried below.
    mObjectLookups++;
    mIntervalLookups++;
    ObjectTable::Iterator node = FindObject(name);
    if (!node.Valid() && IsBareName(name))
    {
        // Counting i down to 1 and using i - 1 keeps the unsigned index from wrapping: two paths
        // are tried as 1, then 0.
        for (_dword i = mManager.GetSearchPathNumber(); i > 0 && !node.Valid(); i--)
        {
            String path;
            path.Format(L"%s\\%s", mManager.GetSearchPath(i - 1), name);
            node = FindObject(path);
        }
    }
    if (!node.Valid() || (filter != _null && node->mCallback != filter))
        return _null;
    mObjectHits++;
    mIntervalHits++;
    // Pinning stops the countdown that an earlier ReleaseObject started.
    node->mKeepTime = _KEEP_PINNED;
    return node->mUser;
}

// Adding the object that is cached already only pins it again: its user
// object must not be released under the caller.
void ResourceCache::AddObject(const _char* name, void* user, ReleaseCallback callback, _dword size)
{
    if (!mEnabled)
        return;
    ScopedLock lock(mLock);
    const String key = ResolveCacheName(name);
    ObjectTable::Iterator node = mObjects.Find(key);
    if (!node.Valid())
    {
        const ObjectNode added = { user, mObjectKeepFlag, mObjectGroup, size, _KEEP_PINNED, callback };
        mObjects.Insert(key, added);
        mObjectBytes += size;
        return;
    }
    // Called before mUser is overwritten, so that the callback receives the old object.
    if (node->mUser != user)
        Call(*node, 1, 1);
    // With 1000 bytes in total, replacing a size of 300 by 500 gives 1200. The node keeps its
    // group and keep flag.
    mObjectBytes = mObjectBytes - node->mSize + size;
    node->mUser = user;
    node->mSize = size;
    node->mCallback = callback;
    node->mKeepTime = _KEEP_PINNED;
}

_bool ResourceCache::ReleaseObject(const _char* name, void* user)
{
    ScopedLock lock(mLock);
    ObjectTable::Iterator node = FindObject(name);
    if (!node.Valid() || (user != _null && user != node->mUser))
        return _false;
    // ClearCache switches mEnabled off, so releases made by its callbacks skip this branch and do
    // not start a keep time.
    if (mObjectKeepTime != 0 && mEnabled)
    {
        Call(*node, 0, 0);
        node->mKeepTime = mObjectKeepTime;
        return _true;
    }
    // Reached with keep time 0 or while disabled; the callback is not called. With 0 ms left, the
    // next ExpireObjects pass releases the object.
    if (node->mKeepFlag)
    {
        node->mKeepTime = mObjectKeepTime;
        return _true;
    }
    Call(*node, 0, 1);
    // While a table walk runs, its iterator may already stand on this node. It is therefore only
    // emptied here, and RemoveEmptied takes it out later.
    if (!mClearing)
    {
        Forget(node);
        return _true;
    }
    mObjectBytes -= node->mSize;
    node->mUser = _null;
    node->mSize = 0;
    return _true;
}

// Callbacks may release other objects meanwhile: as during ClearCache those
// are only emptied, and removed once the walk is over.
void ResourceCache::ExpireObjects(_dword elapsed)
{
    // The former value is put back afterwards, so a pass begun inside another walk does not end
    // that walk's protection.
    const _bool clearing = mClearing;
    mClearing = _true;
    for (ObjectTable::Iterator it = mObjects.GetHead(); it.Valid();)
    {
        ObjectTable::Iterator node = it;
        ++it;
        if (node->mKeepTime == _KEEP_PINNED && node->mUser != _null)
            continue;
        // With 1000 ms elapsed, 2500 left becomes 1500, while exactly 1000 left expires now.
        if (node->mUser != _null && (int) elapsed < node->mKeepTime)
        {
            node->mKeepTime -= (int) elapsed;
            continue;
        }
        Call(*node, 1, 1);
        Forget(node);
    }
    mClearing = clearing;
    RemoveEmptied(_false);
}

// A node whose callback agrees (or that has none) is released and removed;
// 1 when it was.
_bool ResourceCache::ReleaseByCallback(ObjectTable::Iterator& node, _bool force)
{
    // A forced clear passes a = 0 and an unforced one a = 1; in both, an answer of 0 leaves the
    // node in place here.
    if (node->mCallback != _null && node->mCallback(node->mUser, force ? 0 : 1, 1) == 0)
        return _false;
    Trace::Print(L"[RM] Released %s\r\n", node.Key().Text());
    Forget(node);
    return _true;
}

void ResourceCache::RemoveEmptied(_bool log)
{
    for (ObjectTable::Iterator it = mObjects.GetHead(); it.Valid();)
    {
        ObjectTable::Iterator node = it;
        ++it;
        if (node->mUser != _null)
            continue;
        if (log)
            Trace::Print(L"[RM] Released %s\r\n", node.Key().Text());
        Forget(node);
    }
}

void ResourceCache::ClearCache(_dword group, _bool force)
{
    Trace::Print(L"[RM] ClearCache\r\n");
    ScopedLock lock(mLock);
    const _bool enabled = mEnabled;
    // While disabled, QueryObject finds nothing and AddObject adds nothing, so callbacks cannot
    // put new nodes into the table being walked.
    mEnabled = _false;
    mClearing = _true;
    for (ObjectTable::Iterator it = mObjects.GetHead(); it.Valid();)
    {
        ObjectTable::Iterator node = it;
        ++it;
        // Nodes emptied by an earlier callback are skipped, since their callback must not be given
        // a null user.
        if (node->mUser != _null && (group == 0 || node->mGroup == group))
            ReleaseByCallback(node, force);
    }
    mEnabled = enabled;
    mClearing = _false;
    if (!force)
    {
        RemoveEmptied(_true);
        return;
    }
    // Drops what is left without further callbacks: nodes whose callbacks answered 0, emptied ones
    // and those of other groups.
    mObjectBytes = 0;
    mObjects.Clear();
}

}
