// Tessik::SessionAccept: the accepting side of a session's TCP hosting. Each
// hosted listening socket keeps its accepts posted; an accepted socket has no
// owner until its first packet names the session it wants, so its first
// bytes are gathered in the socket record (up to the maximal packet size)
// until a whole header is there. Then the session named by it, when it hosts
// on the listening socket, makes a connection for the socket. Runs under the
// network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/NetworkOperation.h"

namespace Tessik
{

class ISessionHost;
struct SocketRecord;

class SessionAccept
{
public:
    // Posts one accept on the listening socket for session, with a new
    // socket record of the usage code whose local Address is the listening
    // one; 1 when posted.
    static _bool Post(ISessionHost& manager, SocketRecord& listening, _dword session, int usage);
    // An accept completed: a new accept takes its place, the accepted socket
    // keeps the accept's addresses and starts gathering its first bytes.
    static void Accepted(ISessionHost& manager, NetworkOperation* operation, _dword key);
    // Bytes received on an accepted socket that has no owner yet.
    static void Gathered(ISessionHost& manager, SocketRecord& socket, void* data, _dword bytes);

private:
    static _bool PostGatherReceive(ISessionHost& manager, SocketRecord& socket);
    static void FirstPacket(ISessionHost& manager, SocketRecord& socket);
    static _bool FindHostingGroup(ISessionHost& manager, SocketRecord& socket, _dword session, _dword& group);
};

}
