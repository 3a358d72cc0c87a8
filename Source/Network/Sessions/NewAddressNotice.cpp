/*
 * Moves a waiting UDP connection to the address its peer really answers from. The notice names the
 * address the connection has been asking, and that address together with the receiving socket
 * finds the connection; the notice then goes through the connection's normal packet processing.
 */
#include "Source/Network/Sessions/NewAddressNotice.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/SocketRecord.h"

namespace Tessik
{

namespace
{

// Returns the first match whatever its phase; the caller checks the phase.
Connection* FindRequesting(NetworkSession& session, const SocketRecord& socket, const Address& target)
{
    for (_dword cid = session.GetFirstConnection(); cid != 0; cid = session.GetNextConnection(cid))
    {
        Connection* connection = session.GetConnection(cid);
        if (connection->mCurrentRemoteAddress == target && connection->mSocketIndex == socket.mIndex &&
            connection->GetProtocol() == Connection::_PROTOCOL_UDP)
            return connection;
    }
    return _null;
}

}

void NewAddressNotice::Route(NetworkSession& session, SocketRecord& socket, const Address& sender, void* data,
                             _dword bytes)
{
    if (bytes < sizeof(NewAddressPacket))
        return;
    const Address target = static_cast<const NewAddressPacket*>(data)->mAddress;
    Trace::Print(L"[NK] Some one you want to join give you an new address %s => %s\r\n", AddressText(sender).Get(),
                 AddressText(target).Get());
    Connection* connection = FindRequesting(session, socket, target);
    // A notice that names its own sender changes nothing and is dropped.
    if (connection == _null || connection->mPhase != INetworkSession::_PHASE_REQUESTED || target == sender)
        return;
    // The address changes before ProcessData runs, so the processing already sees the new peer.
    connection->mCurrentRemoteAddress = sender;
    connection->CountReceived(bytes);
    connection->ProcessData(data, bytes);
}

}
