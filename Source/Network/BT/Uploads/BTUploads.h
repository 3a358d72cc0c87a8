// Tessik::BTUploads: what a BT session shares and how it serves its peers:
// the shares (by product and hash, and by product and name) and the upload
// manager with its request queues and streams. A file is shared only with
// its checksum and size known; a peer's chunk request is queued only for a
// file shared under the name it asks for, and only for bytes inside that
// file. The session it serves is reached through IUploadSession. Not
// thread-safe: used under the network manager's lock.
#pragma once

#include "Source/Common/Hashing/MD5.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Uploads/BTShares.h"
#include "Source/Network/BT/Uploads/UploadManager.h"

namespace Tessik
{

class IUploadSession;

namespace BTMessageParser
{
template <typename Fixed>
struct WithStringPair;
}

class BTUploads
{
public:
    explicit BTUploads(IUploadSession& session) : mSession(session) {}

    // Shares name of product with hash and size; a file whose checksum or
    // size is not known is shared as the resource manager knows it.
    _bool ShareFile(const _char* product, const _char* name, const MD5Code* hash, _dword size);
    // Shares the resource name with the checksum and size the resource
    // manager has for it; 0 when it has none.
    _bool ShareResource(const _char* product, const _char* name);
    // Shares file under product's mount path; 0 when the resource manager
    // does not find it.
    _bool ShareMountedFile(const _char* product, const _char* file);
    // Shares the resources of archive, until one past count; 0 without a
    // resource manager.
    _bool ShareAllResources(const _char* product, const _char* archive, _dword count);
    // Shares the files of archive under product's mount path, the game
    // manifests among them also joining the tracker role's versions, until
    // one cannot be shared; the enumeration's result.
    _dword ShareGameMainManifests(const _char* archive, const _char* product);
    // Unshares name under every product; the tracker hears of it with hash
    // (else the hash it was shared with). 1 when it was not shared, else the
    // send result (0 without a tracker link).
    _bool UnshareFile(const _char* name, const MD5Code* hash, _dword allowotherseeder);
    // UnshareFile with the checksum the resource manager has; 0 when it has
    // none.
    _bool UnshareResource(const _char* name, _dword allowotherseeder);
    // Unshares the resources of archive; 0 without a resource manager.
    _bool UnshareAllResources(const _char* archive, _dword allowotherseeder);
    // Unshares everything.
    void Clear() { mShares.Clear(); }

    // Files shared over all products.
    _dword GetSharedFileNumber() const { return mShares.SharedFileCount(); }
    // The shared file of product with hash (null when none), and the
    // tracker role's search: the file of product with hash, else with path.
    const BTSharedFile* FindSharedFile(const MD5Code& hash, StringPtr product);
    const BTSharedFile* FindSharedFileByPath(const MD5Code& hash, StringPtr product, StringPtr path);
    // 1 when this session holds the file of product at path with hash: the
    // resource manager finds the path with that checksum, or a file of that
    // checksum is shared under the product and path; another product's file
    // of that checksum, or another file of it, is not the file asked for.
    _bool HoldsFile(const MD5Code& hash, StringPtr product, StringPtr path);

    // A peer's chunk request (message 33) on the link of connection.
    void OnFileDataReq(_dword connection, const void* data, _dword length);
    // Serves the queued requests within the budgets; every update.
    void ProcessRequests();
    // The link of connection is gone: its requests are dropped.
    void DropLinkRequests(_dword connection) { mUploadManager.DropLinkRequests(connection); }
    // Closes the streams unused for a minute; every second.
    void AgeCache() { mUploadManager.AgeCache(); }
    // Open streams of the upload manager.
    _dword GetUploadStreamNumber() const { return mUploadManager.GetUploadStreamNumber(); }

private:
    BTUploads(const BTUploads&) = delete;
    BTUploads& operator=(const BTUploads&) = delete;

    static _bool ShareEnumerated(const _char* name, _dword number, void* user1, void* user2);
    static _bool ShareManifestEnumerated(const _char* name, _dword number, void* user1, void* user2);
    static _bool UnshareEnumerated(const _char* name, _dword number, void* user1, void* user2);
    const BTSharedName* FindRequestedFile(_dword connection,
                                          const BTMessageParser::WithStringPair<BTFileDataMessage>& message);

    IUploadSession& mSession;
    BTShares mShares;
    UploadManager mUploadManager;
};

}
