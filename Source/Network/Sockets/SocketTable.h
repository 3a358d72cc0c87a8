// Tessik::SocketTable: the network manager's socket records by socket index
// (the completion key), and the hosted table that says which session accepts
// peers for which group on which bound socket. Indexes are handed out by the
// table, not taken from handle bits, so two handles never share a slot; they
// rotate through the 65535 slots, so a late completion of a closed socket never
// meets a new record in its old slot. Everything runs under the network lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pool.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/BufferManager.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

namespace Tessik
{

class SocketTable
{
public:
    enum
    {
        _POOL_SIZE = 65536,
    };

    // {socket index, session id, group id}; each entry holds one reference on
    // its socket.
    struct HostingEntry
    {
        _dword mSocket;
        _dword mSessionID;
        _dword mGroupID;
    };

    // An empty table whose slot 0 is never used.
    SocketTable(BufferManager& buffers, NetworkStatistic& statistic);
    // Closes every record (see CloseAll).
    ~SocketTable();

    SocketTable(const SocketTable&) = delete;
    SocketTable& operator=(const SocketTable&) = delete;

    // The completion port that new sockets are attached to.
    void SetCompletionPort(void* port) { mCompletionPort = port; }

    // A new record of kind 1 (TCP) or 2 (UDP) with no references, attached to
    // the completion port under its index; counts one socket. Null for another
    // kind or when the platform fails.
    SocketRecord* CreateSocket(_dword kind, int usage);
    // CreateSocket of the Address's type, bound at it; prints the created
    // socket's local Address, or the bind failure with the requested one and
    // returns null (nothing left behind).
    SocketRecord* OpenSocket(const Address& address, int usage);
    // The first record with references and a matching usage code (usage 0
    // matches any) bound at address; with unconnected, only one that has no
    // remote Address. 0.0.0.0:0 of type UDP matches the first UDP socket; type
    // 0, or port 0 with a type other than UDP, finds nothing.
    SocketRecord* FindSocket(const Address& address, _bool unconnected, int usage);
    // The record at index, or null (0, out of range, free slot).
    SocketRecord* GetSocket(_dword index);
    // Drops one reference (when above 0); at 0 the socket is closed: its slot
    // freed, its waiting sends and buffers released, the platform socket shut
    // down and closed, the record freed.
    void FreeSocket(_dword index);
    // Closes every record whatever its references (the manager's shutdown).
    void CloseAll();
    // Records in the table.
    _dword Number() const { return mSockets.Number() - 1; }

    // The local / remote Address, read from the platform once and cached.
    const Address& GetLocalAddress(SocketRecord& socket);
    const Address& GetRemoteAddress(SocketRecord& socket);

    // Adds an entry and a reference on the socket.
    void AddHosting(_dword socket, _dword session, _dword group);
    // For each unconnected socket bound at address: removes the session's
    // entries on it and drops their references (one socket for UDP, every one
    // for TCP).
    void RemoveHostingByAddress(_dword session, const Address& address);
    // Removes every entry of the session (of group, unless group is 0) and
    // drops its reference.
    void RemoveHostingByGroup(_dword session, _dword group);
    // The group the session hosts on the socket, 0 when none.
    _dword GetHostingGroup(_dword socket, _dword session) const;
    // The socket on which the session hosts group, 0 when none.
    _dword GetHostingSocket(_dword session, _dword group) const;
    const Array<HostingEntry>& GetHostings() const { return mHostings; }

private:
    _bool MatchesSearch(SocketRecord& socket, const Address& address, _bool unconnected, int usage);
    void CloseRecord(SocketRecord* socket);
    _bool RemoveHostingAt(_dword session, SocketRecord& socket);
    void RemoveHostingEntry(_dword index);

    Pool<SocketRecord*> mSockets;
    Array<HostingEntry> mHostings;
    BufferManager& mBufferManager;
    NetworkStatistic& mNetworkStatistic;
    void* mCompletionPort;
};

}
