// Tessik::IBTTaskHost: what the task manager needs of its BT session to
// schedule downloads: the links' records and their LAN test, sending chunk
// and tracker requests, the streams that receive files, the storage that
// checks and keeps them, and what follows a stored or a bad file. The session
// implements it; tests may stand in for it. Called under the network
// manager's lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IDataStream;
class IResourceManager;
struct Address;
struct BTPeerLink;
struct BTTask;

class IBTTaskHost
{
public:
    // The record of a peer link, or null when the link has none.
    virtual BTPeerLink* GetPeerLink(_dword connection) = 0;
    // 1 when the link reaches a peer of the local network.
    virtual _bool IsLANLink(_dword connection) = 0;
    // Outgoing peer links (they widen the active set).
    virtual _dword GetOutgoingLinkNumber() = 0;
    // Asks the link of connection for length bytes of task's file at offset;
    // the link's timer waits 30 s for the answer.
    virtual void SendChunkRequest(_dword connection, const BTTask& task, _dword offset, _dword length) = 0;
    // Asks the tracker for a task's file with value (the request kind).
    virtual _bool SendTrackerRequest(BTTask& task, _dword value) = 0;
    // A new stream that receives task's file, or null when none can be made.
    virtual IDataStream* CreateTaskStream(const BTTask& task) = 0;
    // The public address of the peer on the link of connection.
    virtual void GetPeerAddress(_dword connection, Address& address) = 0;
    // Every byte of task's file is in its stream.
    virtual void OnDownloadComplete(BTTask& task) = 0;
    // The resource manager that checks and stores finished files, or null.
    virtual IResourceManager* GetResources() = 0;
    // task's file is in storage: it is shared, counted, and its owner hears
    // that it is ready.
    virtual void OnFileStored(BTTask& task) = 0;
    // The peer at address alone sent a file that failed its check: it is
    // black-listed and its links are closed.
    virtual void BlackListPeer(const Address& address) = 0;

protected:
    ~IBTTaskHost() {}
};

}
