// Sharing: files enter the share table and the table of shared names
// together, so that unsharing finds them again; a file whose checksum or size
// the resource manager does not know is not shared.
#include "Source/Network/BT/Uploads/BTUploads.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/GameMainManifestName.h"
#include "Source/Network/BT/Uploads/IUploadSession.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

namespace
{

// Marks a size as not known; a size of 0 still counts as known.
const _dword _SIZE_UNKNOWN = (_dword) -1;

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

// What an archive walk shares or unshares: the shares, the product, and the
// number of resources to share or the allow-other-seeder word of an unshare.
struct ShareWalk
{
    BTUploads* mUploads;
    const _char* mProduct;
    _dword mValue;
};

}

_bool BTUploads::ShareFile(const _char* product, const _char* name, const MD5Code* hash, _dword size)
{
    // Hash and size are taken as given only when both are known. Otherwise both come from the
    // resource manager, so a good size next to a null hash is ignored.
    if (hash != _null && IsKnownFile(*hash, size))
    {
        mShares.Add(product, name, *hash, size);
        return _true;
    }
    const String filename(name);
    TESSIK_ASSERT( filename != L"" );
    return filename.Length() > 0 && ShareResource(product, name);
}

_bool BTUploads::ShareResource(const _char* product, const _char* name)
{
    _dword size = 0;
    MD5Code hash;
    if (!FindResource(name, size, hash))
        return _false;
    // The table is searched by hash and OnFileDataReq checks a request's end against the size, so
    // a found file lacking either stays out.
    if (!IsKnownFile(hash, size))
    {
        Trace::PrintError(L"[BT] %s has no known checksum or size, not shared\r\n", TraceText(name).Get());
        return _false;
    }
    mShares.Add(product, name, hash, size);
    return _true;
}

_bool BTUploads::ShareMountedFile(const _char* product, const _char* file)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null)
        return _false;
    String path(resources->GetMountPath(product));
    // The parts are joined with nothing between them, so any separator must come from one of them.
    // The joined path, not the bare file, becomes the shared name, and unsharing needs that same
    // path.
    path += file;
    _dword size = 0;
    MD5Code hash;
    if (!resources->SearchResource(path, &size, &hash))
        return _false;
    mShares.Add(product, path, hash, size);
    return _true;
}

_bool BTUploads::ShareAllResources(const _char* product, const _char* archive, _dword count)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null)
        return _false;
    ShareWalk walk = { this, product, count };
    resources->EnumerateArchive(archive, ShareEnumerated, &walk, _null, _null);
    return _true;
}

_bool BTUploads::ShareEnumerated(const _char* name, _dword number, void* user1, void*)
{
    ShareWalk* walk = static_cast<ShareWalk*>(user1);
    walk->mUploads->ShareResource(walk->mProduct, name);
    // The entry is shared before its number is tested, and a failed share does not stop the walk:
    // with a count of 3, entry 3 is still shared and then ends it.
    return number < walk->mValue;
}

_dword BTUploads::ShareGameMainManifests(const _char* archive, const _char* product)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null)
        return 0;
    ShareWalk walk = { this, product, 0 };
    return resources->EnumerateArchive(archive, ShareManifestEnumerated, &walk, _null, _null);
}

// A file that cannot be shared ends the walk.
_bool BTUploads::ShareManifestEnumerated(const _char* name, _dword, void* user1, void*)
{
    ShareWalk* walk = static_cast<ShareWalk*>(user1);
    if (!walk->mUploads->ShareMountedFile(walk->mProduct, name))
        return _false;
    // The share comes first, so the tracker role hears only of manifests this session already
    // shares. Its answer is not looked at, and a manifest it does not take leaves the walk going.
    if (GameMainManifestName::IsManifestPath(name))
        walk->mUploads->mSession.RegisterGameMainManifest(walk->mProduct, name);
    return _true;
}

// The name leaves both tables, under every product that shares it; the
// tracker hears of it when there is a tracker link.
_bool BTUploads::UnshareFile(const _char* name, const MD5Code* hash, _dword allowotherseeder)
{
    MD5Code first;
    if (!mShares.RemoveName(name, first))
        return _true;
    // RemoveName has set first to the hash of the first record it found, used when the caller
    // gives none. One message goes out even when several products shared the name, perhaps with
    // differing hashes.
    const MD5Code unshared = hash != _null ? *hash : first;
    _byte message[sizeof(BTUnShareFileMessage)];
    const _dword size = BTMessageBuilder::BuildUnShareFile(message, sizeof(message),
                                                           reinterpret_cast<const _byte*>(&unshared), allowotherseeder);
    // The shares are already gone at this point, so a 0 means the tracker was not told, not that
    // the file is still shared.
    return mSession.SendToTracker(message, size);
}

_bool BTUploads::UnshareResource(const _char* name, _dword allowotherseeder)
{
    _dword size = 0;
    MD5Code hash;
    // The look-up runs first because it fills hash, which goes to the tracker in place of the
    // stored one. A name the resource manager does not find returns 0 and stays shared.
    return FindResource(name, size, hash) && UnshareFile(name, &hash, allowotherseeder);
}

_bool BTUploads::UnshareAllResources(const _char* archive, _dword allowotherseeder)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources == _null)
        return _false;
    ShareWalk walk = { this, _null, allowotherseeder };
    resources->EnumerateArchive(archive, UnshareEnumerated, &walk, _null, _null);
    return _true;
}

_bool BTUploads::UnshareEnumerated(const _char* name, _dword, void* user1, void*)
{
    ShareWalk* walk = static_cast<ShareWalk*>(user1);
    walk->mUploads->UnshareResource(name, walk->mValue);
    // Files that were not found or not shared do not stop the walk.
    return _true;
}

const BTSharedFile* BTUploads::FindSharedFile(const MD5Code& hash, StringPtr product)
{
    return mShares.FindSharedFile(hash, product);
}

const BTSharedFile* BTUploads::FindSharedFileByPath(const MD5Code& hash, StringPtr product, StringPtr path)
{
    return mShares.FindSharedFileByPath(hash, product, path);
}

_bool BTUploads::HoldsFile(const MD5Code& hash, StringPtr product, StringPtr path)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    _dword size = 0;
    MD5Code found;
    // A path found with another checksum does not settle the question: the share table is still
    // asked, so the answer can be 1 even without a resource manager.
    return (resources != _null && resources->SearchResource(path, &size, &found) && found == hash) ||
           mShares.FindSharedFileWith(hash, product, path) != _null;
}

}
