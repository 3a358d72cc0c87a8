// Tessik::ITrackerLinks: what the tracker role asks of the session that
// carries its client links (link kind 1): sending and closing, the link's
// addresses, the record kept with each link, the owner's callbacks and the
// tables the session holds for every role. Called under the session's lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class IResourceManager;
struct SharingClient;

class ITrackerLinks
{
public:
    virtual ~ITrackerLinks() {}

    // Sends one message on the link; the send result.
    virtual _bool SendToLink(_dword connection, const void* data, _dword length) = 0;
    // Closes the link; with notify its deletion event follows.
    virtual void CloseLink(_dword connection, _bool notify) = 0;
    // The link's local and remote address; 0 when there is no such link.
    virtual _bool GetLinkAddresses(_dword connection, Address& local, Address& remote) = 0;
    // Client links now up, and walking them (0 ends the walk).
    virtual _dword GetClientLinkNumber() = 0;
    virtual _dword GetFirstClientLink() = 0;
    virtual _dword GetNextClientLink(_dword connection) = 0;
    // The protocol id that logins must carry.
    virtual _dword GetProtocolId() = 0;
    // The link's record (null when it has none) and setting it.
    virtual SharingClient* GetSharingClient(_dword connection) = 0;
    virtual void SetSharingClient(_dword connection, SharingClient* client) = 0;
    // The resource manager that resolves file keys; may be null.
    virtual IResourceManager* GetResources() = 0;

    // The hash of a file the session shares under product and path with
    // that hash (16 bytes; its size into size), or null when it holds none.
    virtual const _byte* FindSharedFile(const _byte* hash, StringPtr product, StringPtr path, _dword& size) = 0;
    // Hands a peer exchange request (message id 48, 52 or 54) of a logged-in
    // client to the session's peer exchange.
    virtual void AnswerPeerExchange(_dword connection, _dword id, const void* data, _dword length) = 0;

    // The owner's callbacks.
    virtual void OnClientLogin(_dword connection) = 0;
    virtual void OnClientLogout(_dword connection) = 0;
    virtual void OnPeerRequest(_dword connection, StringPtr path, const _byte* hash, _dword entries) = 0;
};

}
