/*
 * Turns finished socket operations into steps of a connection's life. Process picks the handler by
 * operation type, and ProcessFailure deals with those that failed. Operations carry ids rather
 * than pointers, so the session and connection are looked up again on completion, and a result
 * whose connection is gone is dropped. Errors on a live connection meet in CloseWithReason, which
 * records the reason and then closes.
 */
#include "Source/Network/Sessions/SessionCompletion.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Sessions/DatagramRouter.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sessions/SessionAccept.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

// session is filled in even when the connection is not found, so callers can still count the bytes
// for the session. The socket comparison rejects a completion from a socket that the connection no
// longer uses.
Connection* SessionCompletion::FindConnection(ISessionHost& manager, const NetworkOperation& operation,
                                              NetworkSession*& session)
{
    session = NetworkSession::Find(manager, operation.mSessionID);
    if (session == _null)
        return _null;
    Connection* connection = session->GetConnection(operation.mConnectionID);
    return connection != _null && connection->mSocketIndex == operation.mSocket ? connection : _null;
}

void SessionCompletion::Process(ISessionHost& manager, NetworkOperation* operation, _dword key, _dword bytes)
{
    SocketRecord* socket = manager.GetSocketTable().GetSocket(operation->mSocket);
    switch (operation->mType)
    {
    case NetworkOperation::_TYPE_TCP_ACCEPT:
        SessionAccept::Accepted(manager, operation, key);
        break;
    case NetworkOperation::_TYPE_TCP_CONNECT:
    {
        NetworkSession* session = _null;
        // A connect that completes after its connection has gone ends here, before the socket's
        // handle is used.
        if (FindConnection(manager, *operation, session) == _null)
            break;
        SocketSystem::UpdateConnectContext(socket->mHandle);
        ConnectCompleted(manager, operation->mSessionID, operation->mConnectionID);
        break;
    }
    case NetworkOperation::_TYPE_TCP_SEND:
    case NetworkOperation::_TYPE_UDP_SEND:
        SendCompleted(manager, *operation, bytes);
        break;
    case NetworkOperation::_TYPE_TCP_RECEIVE:
        // Receives posted by SessionAccept carry this id because no connection owns the socket
        // yet.
        if (operation->mSessionID == NetworkOperation::_SESSION_UNKNOWN)
            SessionAccept::Gathered(manager, *socket, operation->mData, bytes);
        else
            StreamReceived(manager, *operation, bytes);
        break;
    case NetworkOperation::_TYPE_UDP_RECEIVE:
        DatagramRouter::Route(manager, *socket, *operation, bytes);
        break;
    }
}

void SessionCompletion::StreamReceived(ISessionHost& manager, const NetworkOperation& operation, _dword bytes)
{
    NetworkSession* session = _null;
    Connection* connection = FindConnection(manager, operation, session);
    if (session != _null)
        session->GetStatistics().CountReceived(bytes);
    if (connection != _null)
        ReceiveCompleted(*session, *connection, operation.mData, bytes);
}

void SessionCompletion::ConnectCompleted(ISessionHost& manager, _dword session, _dword connection)
{
    NetworkSession* owner = NetworkSession::Find(manager, session);
    Connection* link = owner != _null ? owner->GetConnection(connection) : _null;
    // A connection closed in the meantime is a normal case and is ignored quietly; any phase other
    // than connecting trips the assertion below.
    if (link == _null || link->mPhase == INetworkSession::_PHASE_CLOSED)
        return;
    TESSIK_ASSERT( link->mPhase == INetworkSession::_PHASE_CONNECTING );
    if (link->mPhase != INetworkSession::_PHASE_CONNECTING)
        return;
    // The phase moves on before the request goes out and the first receive is posted, so an answer
    // finds the connection already in the requested phase.
    link->mPhase = INetworkSession::_PHASE_REQUESTED;
    link->SendConnectRequest();
    if (!link->PostReceive())
        CloseWithReason(*owner, *link, INetworkSession::_CLOSE_RECEIVE_ERROR);
}

// A send that completed short lost part of the stream: the link is broken;
// one that completed whole lets the connection send what waited behind it.
void SessionCompletion::SendCompleted(ISessionHost& manager, const NetworkOperation& operation, _dword bytes)
{
    NetworkSession* session = _null;
    Connection* connection = FindConnection(manager, operation, session);
    if (session != _null)
        session->GetStatistics().CountSent(bytes);
    if (connection == _null)
        return;
    if (bytes != 0)
        connection->CountSent(bytes);
    // If 100 of 400 bytes went out, the first test closes the connection and OnSendCompleted is
    // not called.
    if (bytes < operation.mLength || !connection->OnSendCompleted())
        CloseWithReason(*session, *connection, INetworkSession::_CLOSE_SEND_ERROR);
}

void SessionCompletion::ReceiveCompleted(NetworkSession& session, Connection& connection, void* data, _dword bytes)
{
    connection.CountReceived(bytes);
    // Bytes that ProcessData rejects close the connection, and no further receive is posted.
    if (!connection.ProcessData(data, bytes))
    {
        CloseWithReason(session, connection, INetworkSession::_CLOSE_INVALID_PACKET);
        return;
    }
    // The phase is read after processing, so the packet that completes the connection already
    // counts as a sign of life.
    if (connection.mPhase == INetworkSession::_PHASE_CONNECTED)
        connection.Received(Clock::GetTickCount());
    // Processing may itself have closed the connection, and a closed one must not get another
    // receive.
    if (connection.mPhase != INetworkSession::_PHASE_CLOSED && !connection.PostReceive())
        CloseWithReason(session, connection, INetworkSession::_CLOSE_RECEIVE_ERROR);
}

void SessionCompletion::CloseWithReason(NetworkSession& session, Connection& connection, _dword reason)
{
    // The reason is stored first so that it is in place while Close runs.
    connection.SetCloseReason(reason);
    session.Close(connection.mLocalConnectionID, _true);
}

void SessionCompletion::ProcessFailure(ISessionHost& manager, NetworkOperation* operation, _dword key)
{
    SocketTable& sockets = manager.GetSocketTable();
    SocketRecord* socket = sockets.GetSocket(operation->mSocket);
    if (socket == _null)
        return;
    // No connection owns this socket, so its record is freed here. A failed accept is first
    // replaced, provided that the listening socket named by key still exists.
    if (socket->mRefCount == 0)
    {
        SocketRecord* listening = sockets.GetSocket(key);
        if (operation->mType == NetworkOperation::_TYPE_TCP_ACCEPT && listening != _null)
            SessionAccept::Post(manager, *listening, operation->mSessionID, SocketRecord::_USAGE_HELPER);
        sockets.FreeSocket(socket->mIndex);
        return;
    }
    NetworkSession* session = _null;
    Connection* connection = FindConnection(manager, *operation, session);
    // A connection still in its connecting phase is left as it is.
    if (connection == _null || connection->mPhase == INetworkSession::_PHASE_CONNECTING)
        return;
    // Anything other than a TCP send is reported as a receive error.
    const _bool send = operation->mType == NetworkOperation::_TYPE_TCP_SEND;
    CloseWithReason(*session, *connection,
                    send ? INetworkSession::_CLOSE_SEND_ERROR : INetworkSession::_CLOSE_RECEIVE_ERROR);
}

}
