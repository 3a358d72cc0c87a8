// Hosting: the sockets on which the session lets peers connect, through the
// manager's hosted table.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/SessionAccept.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

// Lets peers in on a local Address by finding or opening a socket and recording in the manager's
// SocketTable that this session hosts on it under a group. Host works in a fixed order: get the
// socket, make a new TCP one listen, add the entry, and only then post accepts or receives.
// Sockets can be shared between sessions, so a socket counts as hosted here only if an entry
// matches both its index and this session's id. Stopping removes entries from the same table that
// the address queries read.
_bool NetworkSession::HasHostingEntry(_dword socket) const
{
    const Array<SocketTable::HostingEntry>& hostings = mManager.GetSocketTable().GetHostings();
    for (_dword i = 0; i < hostings.Number(); i++)
        if (hostings[i].mSocket == socket && hostings[i].mSessionID == SessionCore::GetSessionID())
            return _true;
    return _false;
}

// A newly opened TCP socket listens and posts its accepts; a new UDP socket
// posts its receives. An existing socket is shared.
_bool NetworkSession::Host(const Address& local, _dword group)
{
    ScopedLock lock(Lock());
    SocketTable& sockets = mManager.GetSocketTable();
    SocketRecord* socket = sockets.FindSocket(local, _true, (int) mTransferMode);
    // Remembered because listening and posting are done only for a socket opened by this call.
    const _bool opened = socket == _null;
    if (opened)
        socket = sockets.OpenSocket(local, (int) mTransferMode);
    if (socket == _null)
        return _false;
    if (opened && local.mType == Address::_TYPE_TCP && !SocketSystem::Listen(socket->mHandle, _HOST_BACKLOG))
    {
        // Given back before any hosting entry refers to it, so a failed Host leaves nothing
        // behind.
        sockets.FreeSocket(socket->mIndex);
        return _false;
    }
    // Hosting the same socket again succeeds without a second entry; the group of the first call
    // stays in force and the new one is ignored.
    if (!HasHostingEntry(socket->mIndex))
        sockets.AddHosting(socket->mIndex, GetSessionID(), group);
    // Posted last, so the hosting entry is already in the table when the first operation can
    // complete.
    if (opened && local.mType == Address::_TYPE_TCP)
        PostAccepts(*socket);
    else if (opened)
        PostReceives(*socket, _UDP_RECEIVES);
    return _true;
}

// Tries all _HOST_ACCEPTS posts even if some fail, as |= does not skip the call, and returns true
// if at least one succeeded.
_bool NetworkSession::PostAccepts(SocketRecord& listening)
{
    _bool posted = _false;
    for (_dword i = 0; i < _HOST_ACCEPTS; i++)
        posted |= SessionAccept::Post(mManager, listening, GetSessionID(), (int) mTransferMode);
    return posted;
}

// Stops at the first failure; receives posted before it stay posted, so the socket may run with
// fewer than number.
void NetworkSession::PostReceives(SocketRecord& socket, _dword number)
{
    BufferManager& buffers = mManager.GetBufferManager();
    for (_dword i = 0; i < number; i++)
    {
        NetworkOperation* operation = buffers.AllocReceiveOperation();
        if (operation == _null)
            return;
        operation->mSessionID = GetSessionID();
        if (!mManager.GetSocketIO().Receive(socket, operation))
        {
            // An operation that Receive refused still belongs to this method and has to go back to
            // the buffers.
            buffers.ReleaseOperation(operation);
            return;
        }
    }
}

// A nonzero group also has its connected members closed, with notification; group 0 leaves the
// connections open. The entries go first, so hosting has ended by the time the handlers run.
void NetworkSession::StopHost(_dword group)
{
    ScopedLock lock(Lock());
    mManager.GetSocketTable().RemoveHostingByGroup(GetSessionID(), group);
    if (group != 0)
        CloseGroup(group, _true);
}

// Ends hosting only: connections already made through that Address stay open.
void NetworkSession::StopHostAddress(const Address& local)
{
    ScopedLock lock(Lock());
    mManager.GetSocketTable().RemoveHostingByAddress(GetSessionID(), local);
}

// address is written only on success; on false the caller's value is unchanged.
_bool NetworkSession::GetHostAddress(_dword group, Address& address)
{
    ScopedLock lock(Lock());
    SocketTable& sockets = mManager.GetSocketTable();
    SocketRecord* socket = sockets.GetSocket(sockets.GetHostingSocket(GetSessionID(), group));
    if (socket == _null)
        return _false;
    address = sockets.GetLocalAddress(*socket);
    return _true;
}

_bool NetworkSession::IsHosting(const Address& local, _dword& group)
{
    ScopedLock lock(Lock());
    SocketTable& sockets = mManager.GetSocketTable();
    SocketRecord* socket = sockets.FindSocket(local, _true, 0);
    // A socket at local is not enough, since it may be there for another session only.
    if (socket == _null || !HasHostingEntry(socket->mIndex))
        return _false;
    group = sockets.GetHostingGroup(socket->mIndex, GetSessionID());
    return _true;
}

}
