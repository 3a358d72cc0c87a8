// The share slots of a BT session and what its uploads ask of it: each slot
// takes the network manager's lock and hands the call to the uploads; sharing
// or unsharing a whole archive needs the tracker link.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

// Also called from inside the session, when a download without a target folder was stored or a
// checked file proved to be the same.
_bool BTSession::ShareFile(const _char* product, const _char* name, const MD5Code* hash, _dword size)
{
    ScopedLock lock(ManagerLock());
    return mUploads.ShareFile(product, name, hash, size);
}

_bool BTSession::ShareResource(const _char* product, const _char* name)
{
    ScopedLock lock(ManagerLock());
    return mUploads.ShareResource(product, name);
}

_bool BTSession::ShareMountedFile(const _char* product, const _char* file)
{
    ScopedLock lock(ManagerLock());
    return mUploads.ShareMountedFile(product, file);
}

_bool BTSession::ShareAllResources(const _char* product, const _char* archive, _dword count)
{
    ScopedLock lock(ManagerLock());
    // The link is tested first: without a tracker the uploads are not asked at all, and their
    // shares stay as they were.
    if (GetGroupFirstConnection(_LINK_TRACKER) == 0 || !mUploads.ShareAllResources(product, archive, count))
        return _false;
    // Reached only when the uploads accepted the archive, so a refused call flushes nothing.
    FlushBroadcast(0, 0);
    return _true;
}

_dword BTSession::ShareGameMainManifests(const _char* archive, const _char* product)
{
    ScopedLock lock(ManagerLock());
    return mUploads.ShareGameMainManifests(archive, product);
}

_bool BTSession::UnshareFile(const _char* name, const MD5Code* hash, _dword allowotherseeder)
{
    ScopedLock lock(ManagerLock());
    return mUploads.UnshareFile(name, hash, allowotherseeder);
}

_bool BTSession::UnshareResource(const _char* name, _dword allowotherseeder)
{
    ScopedLock lock(ManagerLock());
    return mUploads.UnshareResource(name, allowotherseeder);
}

_bool BTSession::UnshareAllResources(const _char* archive, _dword allowotherseeder)
{
    ScopedLock lock(ManagerLock());
    // Without a tracker link this returns false and unshares nothing, so the caller has to repeat
    // it once a link is up.
    return GetGroupFirstConnection(_LINK_TRACKER) != 0 && mUploads.UnshareAllResources(archive, allowotherseeder);
}

_dword BTSession::GetSharedFileNumber()
{
    ScopedLock lock(ManagerLock());
    return mUploads.GetSharedFileNumber();
}

// The file is looked up by hash together with the mount prefix. A null hash, an unknown file and a
// file without sharers all give 0, so the result cannot tell them apart.
_dword BTSession::GetSharerNumber(const MD5Code* hash)
{
    ScopedLock lock(ManagerLock());
    const BTSharedFile* file = hash != _null ? mUploads.FindSharedFile(*hash, mMountPrefix) : _null;
    return file != _null ? file->mSharers.Number() : 0;
}

// Valid indexes run from 0 to GetSharerNumber - 1: with three sharers, index 2 gives the last one
// and index 3 gives 0. The lock is taken anew for each call, so the list may change between the
// count and the read; the range test here covers a list that became shorter.
_dword BTSession::GetSharer(const MD5Code* hash, _dword index)
{
    ScopedLock lock(ManagerLock());
    const BTSharedFile* file = hash != _null ? mUploads.FindSharedFile(*hash, mMountPrefix) : _null;
    return file != _null && index < file->mSharers.Number() ? file->mSharers[index] : 0;
}

_dword BTSession::GetUploadStreamNumber()
{
    ScopedLock lock(ManagerLock());
    return mUploads.GetUploadStreamNumber();
}

// Takes no lock itself, unlike the share slots above.
_bool BTSession::IsLinkConnected(_dword connection)
{
    return GetConnectionPhase(connection) == INetworkSession::_PHASE_CONNECTED;
}

// Sent at once like the chunk requests, because deferred sends would leave a piece waiting for the
// flush interval.
_bool BTSession::SendPiece(_dword connection, const void* message, _dword size)
{
    return SendNow(connection, message, size);
}

}
