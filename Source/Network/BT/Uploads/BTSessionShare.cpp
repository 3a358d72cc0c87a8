// The share slots of a BT session: files enter the share table and the table
// of shared names together, so that unsharing finds them again; a file whose
// checksum or size the resource manager does not know is not shared.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/GameMainManifestName.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

namespace
{

// The largest _dword marks a size nobody knows, so it cannot be used as a real file size.
const _dword _SIZE_UNKNOWN = (_dword) -1;

// A default-constructed hash counts as unknown. A size of 0 passes, so an empty file with a known
// hash can be shared.
_bool IsKnownFile(const MD5Code& hash, _dword size)
{
    return size != _SIZE_UNKNOWN && hash != MD5Code();
}

// 1 when the published resource manager finds name, with its size and hash.
_bool FindResource(const _char* name, _dword& size, MD5Code& hash)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    return resources != _null && resources->SearchResource(name, &size, &hash);
}

// What an archive walk shares or unshares: the session, the product, and the
// number of resources to share or the allow-other-seeder word of an unshare.
struct ShareWalk
{
    BTSession* mSession;
    const _char* mProduct;
    _dword mValue;
};

}

// A caller that knows both hash and size has the file added without a lookup; if either is
// unknown, both are taken from the resource manager instead. ShareResource takes the manager lock
// again while it is held here, so the lock must let its owning thread enter twice.
_bool BTSession::ShareFile(const _char* product, const _char* name, const MD5Code* hash, _dword size)
{
    ScopedLock lock(ManagerLock());
    if (hash != _null && IsKnownFile(*hash, size))
    {
        mShares.Add(product, name, *hash, size);
        return _true;
    }
    const String filename(name);
    TESSIK_ASSERT( filename != L"" );
    // The length test comes first, so an empty name returns false without a resource search even
    // where the assertion is compiled out.
    return filename.Length() > 0 && ShareResource(product, name);
}

_bool BTSession::ShareResource(const _char* product, const _char* name)
{
    ScopedLock lock(ManagerLock());
    _dword size = 0;
    MD5Code hash;
    // A name that is not found fails silently here; one that is found without a usable hash or
    // size is traced below.
    if (!FindResource(name, size, hash))
        return _false;
    if (!IsKnownFile(hash, size))
    {
        Trace::PrintError(L"[BT] %s has no known checksum or size, not shared\r\n", TraceText(name).Get());
        return _false;
    }
    mShares.Add(product, name, hash, size);
    return _true;
}

_bool BTSession::ShareMountedFile(const _char* product, const _char* file)
{
    ScopedLock lock(ManagerLock());
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null)
        return _false;
    // Path and file are joined with nothing between them, so any separator has to come from one of
    // the two. The joined path is the name that gets shared, and FindRequestedFile tries a
    // product's mount path plus file name first.
    String path(resources->GetMountPath(product));
    path += file;
    _dword size = 0;
    MD5Code hash;
    if (!resources->SearchResource(path, &size, &hash))
        return _false;
    mShares.Add(product, path, hash, size);
    return _true;
}

// Needs a resource manager and a tracker link before it starts. After that the result is true
// whatever became of the single files, since ShareEnumerated ignores their failures.
_bool BTSession::ShareAllResources(const _char* product, const _char* archive, _dword count)
{
    ScopedLock lock(ManagerLock());
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null || GetGroupFirstConnection(_LINK_TRACKER) == 0)
        return _false;
    ShareWalk walk = { this, product, count };
    resources->EnumerateArchive(archive, ShareEnumerated, &walk, _null, _null);
    // Flushed once after the whole walk rather than after each file.
    FlushBroadcast(0, 0);
    return _true;
}

_bool BTSession::ShareEnumerated(const _char* name, _dword number, void* user1, void*)
{
    ShareWalk* walk = static_cast<ShareWalk*>(user1);
    walk->mSession->ShareResource(walk->mProduct, name);
    // Returning false ends the walk, and the test comes after the sharing. With a count of 3 the
    // walk goes on after number 2 and stops after number 3, which has been shared by then. The
    // number comes from the enumeration, so files that could not be shared count too.
    return number < walk->mValue;
}

_dword BTSession::ShareGameMainManifests(const _char* archive, const _char* product)
{
    ScopedLock lock(ManagerLock());
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null)
        return 0;
    // ShareManifestEnumerated does not read the walk's value, so 0 is only a filler.
    ShareWalk walk = { this, product, 0 };
    return resources->EnumerateArchive(archive, ShareManifestEnumerated, &walk, _null, _null);
}

// A file that cannot be shared ends the walk.
_bool BTSession::ShareManifestEnumerated(const _char* name, _dword, void* user1, void*)
{
    ShareWalk* walk = static_cast<ShareWalk*>(user1);
    if (!walk->mSession->ShareMountedFile(walk->mProduct, name))
        return _false;
    // Registration follows a successful share, so a manifest is not registered unless its file is
    // in the share tables.
    if (GameMainManifestName::IsManifestPath(name))
        walk->mSession->RegisterGameMainManifest(walk->mProduct, name);
    return _true;
}

// The name leaves both tables, under every product that shares it; the
// tracker hears of it when there is a tracker link.
_bool BTSession::UnshareFile(const _char* name, const MD5Code* hash, _dword allowotherseeder)
{
    ScopedLock lock(ManagerLock());
    MD5Code first;
    // A name that was not shared counts as done: the result is true and the tracker is sent
    // nothing.
    if (!mShares.RemoveName(name, first))
        return _true;
    // The caller's hash wins; without one, the tracker is told the hash that RemoveName handed
    // back.
    const MD5Code unshared = hash != _null ? *hash : first;
    // False here means only that the tracker was not told. The name has already left both tables.
    if (GetGroupFirstConnection(_LINK_TRACKER) == 0)
        return _false;
    // The message is built in the session's send buffer, which uploads use as well, so the lock
    // has to be held until it is sent.
    const _dword size = BTMessageBuilder::BuildUnShareFile(
        mSendBuffer, _SEND_BUFFER_SIZE, reinterpret_cast<const _byte*>(&unshared), allowotherseeder);
    return SendToTracker(mSendBuffer, size);
}

// The hash sent to the tracker is the resource manager's present one. If the manager does not find
// the name, UnshareFile is not called and the name stays shared.
_bool BTSession::UnshareResource(const _char* name, _dword allowotherseeder)
{
    ScopedLock lock(ManagerLock());
    _dword size = 0;
    MD5Code hash;
    return FindResource(name, size, hash) && UnshareFile(name, &hash, allowotherseeder);
}

_bool BTSession::UnshareAllResources(const _char* archive, _dword allowotherseeder)
{
    ScopedLock lock(ManagerLock());
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null || GetGroupFirstConnection(_LINK_TRACKER) == 0)
        return _false;
    // No product is needed, because UnshareFile removes a name under every product. The value
    // carries the allow-other-seeder word here, not a count.
    ShareWalk walk = { this, _null, allowotherseeder };
    resources->EnumerateArchive(archive, UnshareEnumerated, &walk, _null, _null);
    return _true;
}

_bool BTSession::UnshareEnumerated(const _char* name, _dword, void* user1, void*)
{
    ShareWalk* walk = static_cast<ShareWalk*>(user1);
    walk->mSession->UnshareResource(name, walk->mValue);
    // One file that fails to unshare does not stop the walk.
    return _true;
}

_dword BTSession::GetSharedFileNumber()
{
    ScopedLock lock(ManagerLock());
    return mShares.SharedFileCount();
}

// The mount prefix serves as the product name in the lookup. A null hash or an unknown file gives
// 0, the same as a file without sharers.
_dword BTSession::GetSharerNumber(const MD5Code* hash)
{
    ScopedLock lock(ManagerLock());
    const BTSharedFile* file = hash != _null ? mShares.FindSharedFile(*hash, mMountPrefix) : _null;
    return file != _null ? file->mSharers.Number() : 0;
}

// The lock is released between calls, so the sharers may change after GetSharerNumber was asked.
// An index past the end therefore gives 0, the value that also stands for no connection elsewhere
// in the session.
_dword BTSession::GetSharer(const MD5Code* hash, _dword index)
{
    ScopedLock lock(ManagerLock());
    const BTSharedFile* file = hash != _null ? mShares.FindSharedFile(*hash, mMountPrefix) : _null;
    return file != _null && index < file->mSharers.Number() ? file->mSharers[index] : 0;
}

}
