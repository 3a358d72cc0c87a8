#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Registry.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "Source/Storage/Manager/ResourceManagerHook.h"

namespace Tessik
{

namespace
{

const _char* const _REGISTRY_NAME = L"TessikResourceManager";

// The manager that this module's factory made, while it lives.
ResourceManager* sMadeHere = _null;

}

IResourceManager* CreateResourceManager()
{
    // Another module may have published the manager: this module's foundation
    // counts through it all the same.
    RegisterResourceManagerHook();
    if (IResourceManager* published = GetResourceManagerSingleton())
        return published;
    ResourceManager* manager = new ResourceManager();
    sMadeHere = manager;
    SingletonProxy::SetSingleton(static_cast<IResourceManager*>(manager), _REGISTRY_NAME);
    Trace::Print(L"[KL] ResourceManager Created\r\n");
    return manager;
}

CriticalSection* GetOwnStorageLock()
{
    ResourceManager* manager = sMadeHere;
    return manager != _null && GetResourceManagerSingleton() == manager ? &manager->GetLock() : _null;
}

ResourceManager::ResourceManager()
    : mLock(_true), mDefaultArchive(mLock), mAsyncIO(new AsyncIOManager()), mSearchRootArchives(_true),
      mLoadFromDisk(_false),
      mProductMount(), mMonitorPanel(mCounter)
{
}

ResourceManager::~ResourceManager()
{
    SetMonitorWindow(_null);
    // Each pack completes its own queued writes before it writes its
    // dictionary, so the archives close while the writer still exists.
    mDefaultArchive.Close();
    while (mArchives.Number() > 0)
        DestroyArchive(0);
    DestroyLibraries();
    delete mAsyncIO;
    mAsyncIO = _null;
    if (GetResourceManagerSingleton() == this)
        SingletonProxy::SetSingleton(_null, _REGISTRY_NAME);
    if (sMadeHere == this)
        sMadeHere = _null;
}

void ResourceManager::DeleteSingleton(_dword flags)
{
    if ((flags & 1) != 0)
        delete this;
    else
        this->~ResourceManager();
}

void ResourceManager::Update(_dword)
{
}

ResourceManager::Operation::Operation(_dword kind)
    : mKind(kind), mData(_null), mSize(0), mChecksum(_null), mSizeOut(_null), mChecksumOut(_null), mStream(_null)
{
}

void ResourceManager::SetSearchRootArchives(_bool search)
{
    mSearchRootArchives = search;
}

void ResourceManager::SetLoadFromDisk(_bool fromDisk)
{
    mLoadFromDisk = fromDisk;
}

void ResourceManager::SetLoadLibraryFromDisk(_bool fromDisk)
{
    mLibraries.SetLoadFromDisk(fromDisk);
}

// The copies always go into a folder of this process (see LibraryCopy).
void ResourceManager::SetLibraryTempCopy(_bool copy, _bool)
{
    mLibraries.SetTempCopy(copy);
}

}
