/*
 * Fronts the resource manager's helper objects: the search folder list, the path maps, the
 * aliases, the product mounts and the I/O counter. Each method hands its arguments to one helper
 * and returns what that helper gives. Changes to the folders, maps and aliases are made under
 * mLock, the same lock name resolution holds while it reads the maps and aliases. The counter
 * methods go straight to mCounter without it.
 */
#include "Source/Storage/Manager/ResourceManager.h"

namespace Tessik
{

void ResourceManager::ClearSearchPath()
{
    ScopedLock lock(mLock);
    mSearchPaths.Clear();
    // The last found name goes with the folders, so no result of a search through them lingers.
    mFoundName = L"";
}

void ResourceManager::AddSearchPath(const _char* path)
{
    ScopedLock lock(mLock);
    mSearchPaths.Add(path);
}

void ResourceManager::RemoveSearchPath(const _char* path)
{
    ScopedLock lock(mLock);
    // Removal drops one reference: a folder added twice stays listed after the first call and goes
    // with the second.
    mSearchPaths.Remove(path);
}

_dword ResourceManager::GetSearchPathNumber()
{
    return mSearchPaths.Number();
}

const _char* ResourceManager::GetSearchPath(_dword index)
{
    // The index is a position in the current list, so it may name another folder once an entry has
    // gone.
    return mSearchPaths.Get(index);
}

void ResourceManager::ClearPathMap()
{
    ScopedLock lock(mLock);
    mPathMaps.Clear();
}

void ResourceManager::AddPathMap(const _char* source, const _char* target)
{
    ScopedLock lock(mLock);
    mPathMaps.Add(source, target);
}

void ResourceManager::RemovePathMap(const _char* source)
{
    ScopedLock lock(mLock);
    mPathMaps.Remove(source);
}

const _char* ResourceManager::MapPath(const _char* name)
{
    ScopedLock lock(mLock);
    return mPathMaps.Map(name);
}

void ResourceManager::ClearAlias()
{
    ScopedLock lock(mLock);
    mAliases.Clear();
}

void ResourceManager::AddAlias(const _char* name, const _char* value)
{
    ScopedLock lock(mLock);
    mAliases.Add(name, value);
}

void ResourceManager::RemoveAlias(const _char* name)
{
    ScopedLock lock(mLock);
    mAliases.Remove(name);
}

const _char* ResourceManager::GetAlias(const _char* name)
{
    ScopedLock lock(mLock);
    return mAliases.Get(name);
}

const _char* ResourceManager::ExpandAlias(const _char* text, _char* buffer, _dword size)
{
    ScopedLock lock(mLock);
    // ResolveName makes the same call with its own buffer, one character larger than a name may
    // be.
    return mAliases.Expand(text, buffer, size);
}

void ResourceManager::SetMountMode(_dword mode)
{
    mProductMount.SetMode(mode);
}

const _char* ResourceManager::GetMountPath(const _char* product)
{
    const StringPtr name(product);
    // A product without a folder gives the empty text and returns before mLock is taken.
    if (!mProductMount.HasFolder(name))
        return StringQuery::EmptyText();
    ScopedLock lock(mLock);
    return mProductMount.FolderOf(name);
}

void ResourceManager::AddIOOpen()
{
    mCounter.CountOpen();
}

_dword ResourceManager::AddIORead(_dword bytes)
{
    return mCounter.CountRead(bytes);
}

_dword ResourceManager::AddIOWrite(_dword bytes)
{
    return mCounter.CountWrite(bytes);
}

// The Ex getters ignore their argument and return the same totals as the plain getters below.
_dword ResourceManager::GetIOOpenNumberEx(_dword)
{
    return mCounter.GetOpenNumber();
}

_dword ResourceManager::GetIOReadNumberEx(_dword)
{
    return mCounter.GetReadNumber();
}

_dword ResourceManager::GetIOReadSizeEx(_dword)
{
    return mCounter.GetReadSize();
}

_dword ResourceManager::GetIOWriteNumberEx(_dword)
{
    return mCounter.GetWriteNumber();
}

_dword ResourceManager::GetIOWriteSizeEx(_dword)
{
    return mCounter.GetWriteSize();
}

_dword ResourceManager::GetIOOpenNumber()
{
    return mCounter.GetOpenNumber();
}

_dword ResourceManager::GetIOReadNumber()
{
    return mCounter.GetReadNumber();
}

_dword ResourceManager::GetIOReadSize()
{
    return mCounter.GetReadSize();
}

_dword ResourceManager::GetIOWriteNumber()
{
    return mCounter.GetWriteNumber();
}

_dword ResourceManager::GetIOWriteSize()
{
    return mCounter.GetWriteSize();
}

}
