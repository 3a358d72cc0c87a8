// The data table: resource bytes loaded ahead of time, kept for the data keep
// time unless taken.
#include "Source/Storage/Cache/ResourceCache.h"

namespace Tessik
{

void ResourceCache::FreeData(DataTable::Iterator& node)
{
    mDataBytes -= node->mData->GetSize();
    delete node->mData;
    mData.Remove(node);
}

// Cached already as an object or as data: 1, and the data's keep time starts
// again.
_bool ResourceCache::RenewCached(const String& key)
{
    if (mObjects.Find(key).Valid())
        return _true;
    DataTable::Iterator node = mData.Find(key);
    if (!node.Valid())
        return _false;
    node->mKeepTime = mDataKeepTime;
    return _true;
}

// A data node with a copy of bytes; 0 when the copy failed.
_bool ResourceCache::StoreData(const String& name, const ByteBuffer& bytes)
{
    ByteBuffer* copy = new ByteBuffer();
    if (!copy->Copy(bytes))
    {
        delete copy;
        return _false;
    }
    const DataNode added = { copy, mDataKeepTime };
    mData.Insert(name, added);
    mDataBytes += copy->GetSize();
    return _true;
}

// The bytes of name (given, or loaded as stored) join the data cache unless
// it holds them already.
_bool ResourceCache::CacheData(const _char* name, const ByteBuffer* given)
{
    if (StringPtr(name).Length() == 0)
        return _false;
    ScopedLock lock(mLock);
    const String key = ResolveCacheName(name);
    if (RenewCached(key))
        return _true;
    if (given != _null)
        return StoreData(key, *given);
    ByteBuffer loaded;
    return mManager.LoadResource(name, loaded, _false) && StoreData(key, loaded);
}

_bool ResourceCache::PreloadData(const _char* name)
{
    return CacheData(name, _null);
}

_bool ResourceCache::AddData(const _char* name, const ByteBuffer& buffer)
{
    return CacheData(name, &buffer);
}

_bool ResourceCache::TakeData(const _char* name, ByteBuffer& buffer)
{
    ScopedLock lock(mLock);
    if (mData.Number() == 0)
        return _false;
    mDataLookups++;
    DataTable::Iterator node = mData.Find(ResolveCacheName(name));
    if (!node.Valid() || !buffer.Copy(*node->mData))
        return _false;
    mDataHits++;
    FreeData(node);
    return _true;
}

void ResourceCache::ClearData()
{
    ScopedLock lock(mLock);
    for (DataTable::Iterator it = mData.GetHead(); it.Valid(); ++it)
        delete it->mData;
    mData.Clear();
    mDataBytes = 0;
}

void ResourceCache::ExpireData(_dword elapsed)
{
    for (DataTable::Iterator it = mData.GetHead(); it.Valid();)
    {
        DataTable::Iterator node = it;
        ++it;
        if (node->mKeepTime == _KEEP_PINNED)
            continue;
        if ((int) elapsed < node->mKeepTime)
            node->mKeepTime -= (int) elapsed;
        else
            FreeData(node);
    }
}

}
