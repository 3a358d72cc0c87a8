// Tessik::DatagramRouter: hands each datagram that arrives on a session's UDP
// socket to the session and connection it belongs to. A datagram reaches a
// connection only when the connection lives on this socket, its peer is the
// datagram's sender and the packet carries its code; anything else is dropped
// without touching a connection. A connect request from a new sender opens a
// connection when the session hosts on the socket, a retransmitted one
// reaches the connection it opened before, and a refused one is answered so
// that the requester stops. Runs under the network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/NetworkOperation.h"

namespace Tessik
{

class Connection;
class ISessionHost;
class NetworkSession;
struct ConnectPacket;
struct Packet;
struct SocketRecord;

class DatagramRouter
{
public:
    // One datagram of bytes received by operation on socket.
    static void Route(ISessionHost& manager, SocketRecord& socket, const NetworkOperation& operation, _dword bytes);

private:
    // The connection of session on socket whose peer is sender, or null.
    static Connection* FindBySender(NetworkSession& session, const SocketRecord& socket, const Address& sender);
    static _bool Matches(const Connection& connection, const Packet& packet, const SocketRecord& socket,
                         const Address& sender);
    static void Deliver(NetworkSession& session, Connection& connection, void* data, _dword bytes);
    static void ConnectRequest(ISessionHost& manager, NetworkSession& session, SocketRecord& socket,
                               const Address& sender, void* data, _dword bytes);
    static void Refuse(ISessionHost& manager, SocketRecord& socket, const Address& sender,
                       const ConnectPacket& request);
};

}
