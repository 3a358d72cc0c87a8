// Connecting out: the socket choice, the connection's creation and code, and
// the retry through an alternate Address.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Connections/ConnectionCode.h"
#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Connections/UDPConnection.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

// A TCP connection gets a fresh socket; a UDP one shares a socket at local
// (one this session hosts first) unless that one is bound at the remote
// Address itself.
SocketRecord* NetworkSession::ChooseSocket(const Address& local, const Address& remote)
{
    SocketTable& sockets = mManager.GetSocketTable();
    SocketRecord* socket = local.mType == Address::_TYPE_UDP ? FindHostedUDPSocket(local, remote) : _null;
    if (socket == _null)
        socket = sockets.FindSocket(local, _false, (int) mTransferMode);
    if (socket != _null && sockets.GetLocalAddress(*socket) != remote)
        return local.mType == Address::_TYPE_UDP ? socket : _null;
    socket = sockets.OpenSocket(local, (int) mTransferMode);
    if (socket != _null && local.mType == Address::_TYPE_UDP)
        PostReceives(*socket, _UDP_RECEIVES);
    return socket;
}

// A UDP socket this session hosts that serves local (any address and port
// for {0, UDP, 0}) and is not bound at remote.
SocketRecord* NetworkSession::FindHostedUDPSocket(const Address& local, const Address& remote)
{
    SocketTable& sockets = mManager.GetSocketTable();
    const Array<SocketTable::HostingEntry>& hostings = sockets.GetHostings();
    const Address any = { 0, Address::_TYPE_UDP, 0 };
    for (_dword i = 0; i < hostings.Number(); i++)
    {
        SocketRecord* socket = sockets.GetSocket(hostings[i].mSocket);
        if (hostings[i].mSessionID != GetSessionID() || socket == _null || socket->mKind != SocketRecord::_KIND_UDP)
            continue;
        const Address& bound = sockets.GetLocalAddress(*socket);
        if ((local == any || bound == local) && bound != remote)
            return socket;
    }
    return _null;
}

// A socket opened for a connection that could not be made closes again; a
// shared one stays with its users.
void NetworkSession::ReleaseUnused(SocketRecord& socket)
{
    if (socket.mRefCount == 0)
        mManager.GetSocketTable().FreeSocket(socket.mIndex);
}

Connection* NetworkSession::NewConnection(SocketRecord* socket, const Address& local, const Address& remote)
{
    if (local.mType == Address::_TYPE_TCP)
        return new TCPConnection(*this, socket, local, remote);
    if (local.mType == Address::_TYPE_UDP)
        return new UDPConnection(*this, socket, local, remote, &mManager.GetNATHelper());
    Trace::PrintError(L"[NK] No connection of type %d can be made\r\n", local.mType);
    return _null;
}

_bool NetworkSession::Connect(const Address& remote, _dword group, _dword userdata, _dword remotesession)
{
    Address local = {};
    local.mType = remote.mType;
    return ConnectFrom(local, remote, group, userdata, remotesession);
}

_bool NetworkSession::ConnectFrom(const Address& local, const Address& remote, _dword group, _dword userdata,
                                  _dword remotesession)
{
    ScopedLock lock(Lock());
    _dword code = 0;
    if (!ConnectionCode::Draw(code))
        return _false;
    SocketRecord* socket = ChooseSocket(local, remote);
    if (socket == _null)
        return _false;
    Connection* connection = CreateConnection(socket, mManager.GetSocketTable().GetLocalAddress(*socket), remote);
    if (connection == _null)
    {
        ReleaseUnused(*socket);
        return _false;
    }
    connection->mSecretCode = code;
    if (remotesession != 0)
        connection->mRemoteSessionID = remotesession;
    connection->mGroupID = group;
    connection->mUserData = userdata;
    connection->Connect();
    return _true;
}

_bool NetworkSession::SetAlternateAddress(_dword cid, const Address& address)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    if (connection == _null)
        return _false;
    connection->mAlternateAddress = address;
    const Address none = {};
    if (address != none && connection->mConnectingTimeout == Connection::_CONNECTING_TIMEOUT)
        connection->mConnectingTimeout = _ALTERNATE_CONNECTING_TIMEOUT;
    return _true;
}

// A connect that failed tries the alternate Address once, under the same id:
// a UDP connection of the same protocol reconnects itself; otherwise a new
// connection on a fresh socket replaces it in its pool slot (a TCP socket
// whose connect failed cannot connect again).
_bool NetworkSession::RetryAlternate(_dword cid, Connection* connection)
{
    const Address none = {};
    const _dword phase = connection->mPhase;
    if ((phase != INetworkSession::_PHASE_CONNECTING && phase != INetworkSession::_PHASE_REQUESTED) ||
        connection->mAlternateAddress == none)
        return _false;
    const Address alternate = connection->mAlternateAddress;
    connection->mAlternateAddress = none;
    connection->mCloseReason = INetworkSession::_CLOSE_NONE;
    if (alternate.mType == Address::_TYPE_UDP && connection->GetProtocol() == Connection::_PROTOCOL_UDP)
    {
        connection->mRemoteAddress = alternate;
        connection->mCurrentRemoteAddress = alternate;
        return connection->Connect();
    }
    Address local = {};
    local.mType = alternate.mType;
    SocketRecord* socket = ChooseSocket(local, alternate);
    if (socket == _null)
        return _false;
    Connection* replacement = NewConnection(socket, mManager.GetSocketTable().GetLocalAddress(*socket), alternate);
    if (replacement == _null || !ConnectionCode::Draw(replacement->mSecretCode))
    {
        delete replacement;
        ReleaseUnused(*socket);
        return _false;
    }
    socket->mRefCount++;
    replacement->mSerial = connection->mSerial;
    replacement->mLocalSessionID = connection->mLocalSessionID;
    replacement->mRemoteSessionID = connection->mRemoteSessionID;
    replacement->mLocalConnectionID = cid;
    replacement->mFlags = connection->mFlags & ~Connection::_FLAG_INITIATOR;
    replacement->mTransferMode = connection->mTransferMode;
    replacement->mUserData = connection->mUserData;
    replacement->mGroupID = connection->mGroupID;
    mManager.GetSocketTable().FreeSocket(connection->mSocketIndex);
    mConnectionPool[cid] = replacement;
    delete connection;
    return replacement->Connect();
}

}
