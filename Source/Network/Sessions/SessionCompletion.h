// Tessik::SessionCompletion: what a completed operation on a session's socket
// means for its session and connection: connects that finished, sends that
// completed, received bytes handed to their connection, failures that close
// it. Raw wrapped sockets never come here. Called by the network manager's
// completion dispatch under the network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/NetworkOperation.h"

namespace Tessik
{

class Connection;
class ISessionHost;
class NetworkSession;
struct SocketRecord;

class SessionCompletion
{
public:
    // A successful completion of a session socket's operation (no wrapper)
    // with the completion key and the bytes transferred.
    static void Process(ISessionHost& manager, NetworkOperation* operation, _dword key, _dword bytes);
    // A failed completion other than a datagram's: the owning connection is
    // closed (a connect that failed is left to its time-out); an accepted
    // socket nobody owns is released, and a failed accept is replaced.
    static void ProcessFailure(ISessionHost& manager, NetworkOperation* operation, _dword key);
    // A connect finished: the connection requests the handshake and starts
    // receiving. Also for connects finished through the event fallback.
    static void ConnectCompleted(ISessionHost& manager, _dword session, _dword connection);
    // Received bytes for a connection: counted, handed to its ProcessData,
    // and the next receive posted; rejected bytes close it as invalid.
    static void ReceiveCompleted(NetworkSession& session, Connection& connection, void* data, _dword bytes);

private:
    // The connection the operation names, when it still lives on the
    // operation's socket.
    static Connection* FindConnection(ISessionHost& manager, const NetworkOperation& operation,
                                      NetworkSession*& session);
    static void SendCompleted(ISessionHost& manager, const NetworkOperation& operation, _dword bytes);
    static void StreamReceived(ISessionHost& manager, const NetworkOperation& operation, _dword bytes);
    static void CloseWithReason(NetworkSession& session, Connection& connection, _dword reason);
};

}
