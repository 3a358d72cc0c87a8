/*
 * Sorts each received datagram by its header. Helper types go to the NAT helper before a session
 * is looked up; all others must name a session that exists, whose statistics count them even if
 * they are then dropped. New-address notices and connect requests branch off early, since they may
 * come from an address that is not yet the peer of a connection. Connect requests and ordinary
 * packets that find their connection both end in Deliver, where the result of ProcessData decides
 * whether the connection lives on. The router keeps no state of its own.
 */
#include "Source/Network/Sessions/DatagramRouter.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/Helpers/NATHelper.h"
#include "Source/Network/Packets/NATHelperPackets.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Packets/PacketCheck.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sessions/NewAddressNotice.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

// Nothing of the datagram is read before it holds a whole header and the
// body of its type.
void DatagramRouter::Route(ISessionHost& manager, SocketRecord& socket, const NetworkOperation& operation,
                           _dword bytes)
{
    void* data = operation.mData;
    if (!PacketCheck::IsWellFormed(data, bytes))
        return;
    const Packet& packet = *static_cast<const Packet*>(data);
    const Address sender = SocketSystem::FromSocketAddress(operation.mAddress, Address::_TYPE_UDP);
    if (NATHelperPackets::IsHelperType(packet.mMagicCode))
    {
        manager.GetNATHelper().ProcessDatagram(socket, sender, data, bytes);
        return;
    }
    NetworkSession* session = NetworkSession::Find(manager, packet.mSessionID);
    if (session == _null)
        return;
    session->GetStatistics().CountReceived(bytes);
    if (packet.mMagicCode == Packet::_TYPE_NEW_ADDRESS)
    {
        NewAddressNotice::Route(*session, socket, sender, data, bytes);
        return;
    }
    if (packet.mMagicCode == Packet::_TYPE_CONNECT)
    {
        ConnectRequest(manager, *session, socket, sender, data, bytes);
        return;
    }
    // A packet that names a connection id goes straight to that slot; id 0 names none, so the
    // sender's address has to find the connection. An id is only a claim, which is why Matches
    // still checks socket, sender and code below.
    Connection* connection = packet.mConnectionID != 0 ? session->GetConnection(packet.mConnectionID)
                                                       : FindBySender(*session, socket, sender);
    if (connection != _null && Matches(*connection, packet, socket, sender))
        Deliver(*session, *connection, data, bytes);
}

Connection* DatagramRouter::FindBySender(NetworkSession& session, const SocketRecord& socket, const Address& sender)
{
    // Id 0 is never a connection, so it can end the walk. The cost grows with the number of
    // connections in the session.
    for (_dword cid = session.GetFirstConnection(); cid != 0; cid = session.GetNextConnection(cid))
    {
        Connection* connection = session.GetConnection(cid);
        // A closed connection can still sit in the pool. Passing over it lets a peer that connects
        // again from the same address get a new connection instead of reaching the dead one.
        if (connection->mSocketIndex == socket.mIndex && connection->mCurrentRemoteAddress == sender &&
            connection->mPhase != INetworkSession::_PHASE_CLOSED)
            return connection;
    }
    return _null;
}

_bool DatagramRouter::Matches(const Connection& connection, const Packet& packet, const SocketRecord& socket,
                              const Address& sender)
{
    // The connection's code is narrowed to a _word first, so its higher bits take no part.
    // Connection id 0 is accepted because such a packet was found by its address; any other id
    // must be this connection's own.
    return connection.mSocketIndex == socket.mIndex && connection.mCurrentRemoteAddress == sender &&
           packet.mSecretCode == (_word) connection.mSecretCode &&
           (packet.mConnectionID == 0 || packet.mConnectionID == connection.mLocalConnectionID);
}

// A rejection closes the connection as invalid, except one still requesting:
// it waits for a valid answer until its connecting time-out.
void DatagramRouter::Deliver(NetworkSession& session, Connection& connection, void* data, _dword bytes)
{
    // Counted before the packet is judged, so rejected bytes are in the connection's total too.
    connection.CountReceived(bytes);
    if (connection.ProcessData(data, bytes))
    {
        // The phase is read after ProcessData, so a change of phase made while handling this
        // packet already counts.
        if (connection.mPhase == INetworkSession::_PHASE_CONNECTED)
            connection.Received(Clock::GetTickCount());
        return;
    }
    if (connection.mPhase == INetworkSession::_PHASE_REQUESTED)
        return;
    // The reason has to be set before Close, which is given only the id and the notify flag.
    connection.SetCloseReason(INetworkSession::_CLOSE_INVALID_PACKET);
    session.Close(connection.mLocalConnectionID, _true);
}

void DatagramRouter::ConnectRequest(ISessionHost& manager, NetworkSession& session, SocketRecord& socket,
                                    const Address& sender, void* data, _dword bytes)
{
    const ConnectPacket& request = *static_cast<const ConnectPacket*>(data);
    Connection* existing = FindBySender(session, socket, sender);
    // Passing a repeated request to the connection it already opened keeps a resent one from
    // taking a second slot.
    if (existing != _null && Matches(*existing, request.mHeader, socket, sender))
    {
        Deliver(session, *existing, data, bytes);
        return;
    }
    SocketTable& sockets = manager.GetSocketTable();
    const _dword group = sockets.GetHostingGroup(socket.mIndex, session.GetSessionID());
    const _bool hosted = session.HasHostingEntry(socket.mIndex);
    // There is no return here: the connection stays null below, so a session that does not host
    // gives the same refusal as a full pool.
    if (!hosted)
    {
        Trace::Print(L"[NK] Not hosting SID: %d, GID %d\r\n", session.GetSessionID(), group);
        Trace::PrintError(L"[NK] Not hosting SID: %d, GID %d\r\n", session.GetSessionID(), group);
    }
    Connection* connection =
        hosted ? session.CreateConnection(&socket, sockets.GetLocalAddress(socket), sender) : _null;
    if (connection == _null)
    {
        Trace::Print(L"[NK] Create connection failed: %s\r\n", AddressText(sender).Get());
        Refuse(manager, socket, sender, request);
        return;
    }
    // Code, group and phase must be in place before Deliver. Matches compares the code on every
    // later packet, and since the phase is not the requesting one, a request that ProcessData
    // rejects closes the new connection at once.
    connection->mSecretCode = request.mHeader.mSecretCode;
    connection->mGroupID = group;
    connection->mPhase = INetworkSession::_PHASE_ACCEPTED;
    Deliver(session, *connection, data, bytes);
}

// An accept with session and connection ids 0 tells the requester that no
// connection was made.
void DatagramRouter::Refuse(ISessionHost& manager, SocketRecord& socket, const Address& sender,
                            const ConnectPacket& request)
{
    AcceptPacket answer;
    PacketBuilder::BuildAccept(answer, 0, 0, Clock::GetTickCount(), request.mSenderClock, 0, 0);
    // The answer carries the requester's own code and session id, because a receiver finds the
    // session by the id and compares the code in Matches.
    answer.mHeader.mSecretCode = request.mHeader.mSecretCode;
    answer.mHeader.mSessionID = request.mSenderSessionID;
    const BufferManager::Piece piece = { &answer, sizeof(answer) };
    NetworkOperation* operation = manager.GetBufferManager().AllocGatherOperation(&piece, 1, _true);
    // The operation is released here only when the send fails; after a successful send this method
    // must not touch it. When none can be allocated, no answer goes out.
    if (operation != _null && !manager.GetSocketIO().SendUDP(socket, operation, sender))
        manager.GetBufferManager().ReleaseOperation(operation);
}

}
