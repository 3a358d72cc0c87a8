// Tessik::NewAddressNotice: the requester's side of an introduction through
// the NAT helper. The target answers an introduction with a new-address
// notice (0x61) from the Address it is really reachable at; the requesting
// connection whose current remote Address is the target Address the notice
// carries moves to the notice's sender when that differs, resets and asks
// again. Runs under the network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class NetworkSession;
struct SocketRecord;

class NewAddressNotice
{
public:
    // A notice of bytes at data (a pooled buffer's data, at least the 32
    // bytes of a notice) that arrived on socket from sender for session.
    static void Route(NetworkSession& session, SocketRecord& socket, const Address& sender, void* data,
                      _dword bytes);
};

}
