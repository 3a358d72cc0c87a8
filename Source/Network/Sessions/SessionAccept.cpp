/*
 * Takes an incoming TCP connection from the posted accept to a session's connection. Accepted
 * replaces the used accept and starts a receive, Gathered collects bytes until a packet header is
 * complete, and FirstPacket finds the session that header names and passes everything gathered to
 * SessionCompletion. Until then the socket record alone holds the gather and accept buffers, and a
 * failure on the way ends in FreeSocket.
 */
#include "Source/Network/Sessions/SessionAccept.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sessions/SessionCompletion.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

// Once the accept is posted, the new record and the operation stay in use until the completion. On
// failure both are given back here, the operation first.
_bool SessionAccept::Post(ISessionHost& manager, SocketRecord& listening, _dword session, int usage)
{
    SocketTable& sockets = manager.GetSocketTable();
    SocketRecord* accepting = sockets.CreateSocket(SocketRecord::_KIND_TCP, usage);
    if (accepting == _null)
        return _false;
    accepting->mLocalAddress = sockets.GetLocalAddress(listening);
    NetworkOperation* operation = manager.GetBufferManager().AllocReceiveOperation();
    if (operation != _null)
    {
        // Accepted reads this id back to find the session that the accept was posted for.
        operation->mSessionID = session;
        if (manager.GetSocketIO().Accept(listening, *accepting, operation))
            return _true;
        manager.GetBufferManager().ReleaseOperation(operation);
    }
    sockets.FreeSocket(accepting->mIndex);
    return _false;
}

void SessionAccept::Accepted(ISessionHost& manager, NetworkOperation* operation, _dword key)
{
    SocketTable& sockets = manager.GetSocketTable();
    SocketRecord* accepted = sockets.GetSocket(operation->mSocket);
    SocketRecord* listening = sockets.GetSocket(key);
    NetworkSession* session = NetworkSession::Find(manager, operation->mSessionID);
    // With the listening socket or the session gone, no new accept is posted, so the chain of
    // accepts ends here.
    if (listening == _null || session == _null)
    {
        sockets.FreeSocket(accepted->mIndex);
        return;
    }
    // The replacement is posted before the steps that can fail for this socket, so a failure below
    // doesn't cost the listening socket an accept.
    Post(manager, *listening, operation->mSessionID, SocketRecord::_USAGE_HELPER);
    SocketSystem::UpdateAcceptContext(accepted->mHandle, listening->mHandle);
    accepted->mAcceptBuffer = operation->mData;
    // The record keeps its own reference to the accept's buffer, which FirstPacket releases once
    // the connection exists.
    manager.GetBufferManager().AddRefBuffer(operation->mData);
    accepted->mSessionID = operation->mSessionID;
    accepted->mRemoteAddress = SocketSystem::GetAcceptRemoteAddress(operation->mData);
    if (!PostGatherReceive(manager, *accepted))
    {
        sockets.FreeSocket(accepted->mIndex);
        return;
    }
    session->TrackAccepted(*accepted);
}

// The receive asks only for what still fits into the gather buffer.
_bool SessionAccept::PostGatherReceive(ISessionHost& manager, SocketRecord& socket)
{
    BufferManager& buffers = manager.GetBufferManager();
    NetworkOperation* operation = buffers.AllocReceiveOperation();
    if (operation == _null)
        return _false;
    // With a maximal packet size of 1000 and 12 bytes gathered, this asks for 988.
    operation->mLength = buffers.GetMaxPacketSize() - socket.mGatheredBytes;
    // This mark makes SessionCompletion::Process send the bytes to Gathered instead of looking for
    // a connection.
    operation->mSessionID = NetworkOperation::_SESSION_UNKNOWN;
    if (manager.GetSocketIO().Receive(socket, operation))
        return _true;
    buffers.ReleaseOperation(operation);
    return _false;
}

void SessionAccept::Gathered(ISessionHost& manager, SocketRecord& socket, void* data, _dword bytes)
{
    BufferManager& buffers = manager.GetBufferManager();
    // The buffer is made when the first bytes arrive and then reused, so the parts of a split
    // header end up side by side.
    if (socket.mGatherBuffer == _null)
        socket.mGatherBuffer = buffers.AllocBuffer(buffers.GetMaxPacketSize());
    const _dword room = buffers.GetMaxPacketSize() - socket.mGatheredBytes;
    const _dword taken = bytes < room ? bytes : room;
    if (socket.mGatherBuffer == _null)
    {
        manager.GetSocketTable().FreeSocket(socket.mIndex);
        return;
    }
    Memory::MemCpy(static_cast<_byte*>(socket.mGatherBuffer) + socket.mGatheredBytes, data, taken);
    socket.mGatheredBytes += taken;
    if (socket.mGatheredBytes >= sizeof(Packet))
        FirstPacket(manager, socket);
    else if (!PostGatherReceive(manager, socket))
        manager.GetSocketTable().FreeSocket(socket.mIndex);
}

// The hosting entry of session on the listening socket this one came from
// (same local Address, TCP).
_bool SessionAccept::FindHostingGroup(ISessionHost& manager, SocketRecord& socket, _dword session, _dword& group)
{
    SocketTable& sockets = manager.GetSocketTable();
    const Array<SocketTable::HostingEntry>& hostings = sockets.GetHostings();
    for (_dword i = 0; i < hostings.Number(); i++)
    {
        SocketRecord* listening = sockets.GetSocket(hostings[i].mSocket);
        if (hostings[i].mSessionID != session || listening == _null || listening->mKind != SocketRecord::_KIND_TCP ||
            sockets.GetLocalAddress(*listening) != socket.mLocalAddress)
            continue;
        group = hostings[i].mGroupID;
        return _true;
    }
    return _false;
}

// The first header names the session; a socket no hosting session wants is
// released.
void SessionAccept::FirstPacket(ISessionHost& manager, SocketRecord& socket)
{
    SocketTable& sockets = manager.GetSocketTable();
    BufferManager& buffers = manager.GetBufferManager();
    TESSIK_ASSERT( socket.mGatheredBytes >= sizeof( Packet ) );
    _byte* gathered = static_cast<_byte*>(socket.mGatherBuffer);
    const _dword length = socket.mGatheredBytes;
    // The session comes from the packet, so it may differ from the one whose accept brought the
    // socket in.
    NetworkSession* session = NetworkSession::Find(manager, reinterpret_cast<const Packet*>(gathered)->mSessionID);
    _dword group = 0;
    Connection* connection = _null;
    if (session != _null && FindHostingGroup(manager, socket, session->GetSessionID(), group))
        connection = session->CreateConnection(&socket, socket.mLocalAddress, socket.mRemoteAddress);
    if (connection == _null)
    {
        sockets.FreeSocket(socket.mIndex);
        return;
    }
    // The buffer leaves the record before its bytes are processed. From here the local pointer
    // holds it, and the release at the end is the only one.
    socket.mGatherBuffer = _null;
    socket.mGatheredBytes = 0;
    socket.mSessionID = 0;
    buffers.ReleaseBuffer(socket.mAcceptBuffer);
    socket.mAcceptBuffer = _null;
    connection->mGroupID = group;
    connection->mPhase = INetworkSession::_PHASE_ACCEPTED;
    // ReceiveCompleted counts on the connection only, so the session's statistics are updated
    // here, as StreamReceived does for later bytes.
    session->GetStatistics().CountReceived(length);
    // All gathered bytes go on, including those behind the first header. This call also posts the
    // connection's next receive.
    SessionCompletion::ReceiveCompleted(*session, *connection, gathered, length);
    buffers.ReleaseBuffer(gathered);
}

}
