// Tessik::INetworkManager: the one object through which the process does
// network I/O, published in the named-object registry as
// "TessikNetworkManager". Other modules (the game library among them) call it
// by slot: the order below is a binary contract, every slot has its own name,
// slot 0 destroys the object, and arguments are plain 32-bit values. Every
// operation takes the manager's lock except the raw-callback setters (2 to 6),
// the Address builders (14 to 17) and slots 43 to 49.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sessions/SessionCallbacks.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/INetworkSocket.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

namespace Tessik
{

class CriticalSection;
class IBTSession;
class IFileDownloader;
class INetworkSession;
class Thread;

// Raw-socket callbacks, called on the network thread inside the manager lock.
// (socket): a listening socket accepted a connection; the callee owns the new
// socket and releases it through ReleaseTCPSocket.
typedef void (*TCPAcceptCallback)(ITCPSocket* socket);
// (socket, error): a connect finished; error 0 = connected, else the socket
// error code.
typedef void (*TCPConnectCallback)(ITCPSocket* socket, _dword error);
// (socket, error): a receive failed (error code) or the peer closed (0).
typedef void (*TCPErrorCallback)(ITCPSocket* socket, _dword error);
// (socket, data, length): bytes arrived; the data lives for the call.
typedef void (*TCPReceiveCallback)(ITCPSocket* socket, void* data, _dword length);
// (socket, sender, data, length): a datagram arrived from sender.
typedef void (*UDPReceiveCallback)(IUDPSocket* socket, const Address* sender, void* data, _dword length);
// (now in ms): called at the end of every manager update.
typedef void (*NetworkUpdateCallback)(_dword now);

class INetworkManager : public ISingletonObject
{
public:
    // Slot 0 (ISingletonObject): destroys the manager; flags 1 also frees it.

    // 1: delivers the events of deferred sessions (the argument is not used).
    virtual void ProcessCallbacks(int unused) = 0;
    // 2 to 6: the raw-socket callbacks.
    virtual void SetTCPAcceptCallback(TCPAcceptCallback function) = 0;
    virtual void SetTCPConnectCallback(TCPConnectCallback function) = 0;
    virtual void SetTCPErrorCallback(TCPErrorCallback function) = 0;
    virtual void SetTCPReceiveCallback(TCPReceiveCallback function) = 0;
    virtual void SetUDPReceiveCallback(UDPReceiveCallback function) = 0;
    // 7 to 12: the session callbacks of session id, or the defaults for id 0.
    virtual void SetCreateConnectionCallback(CreateConnectionCallback function, _dword session) = 0;
    virtual void SetDeleteConnectionCallback(DeleteConnectionCallback function, _dword session) = 0;
    virtual void SetReceivePacketCallback(ReceivePacketCallback function, _dword session) = 0;
    virtual void SetLatencyCallback(LatencyCallback function, _dword session) = 0;
    virtual void SetConnectFailedCallback(ConnectFailedCallback function, _dword session) = 0;
    virtual void SetUpdateSessionCallback(UpdateSessionCallback function, _dword session) = 0;
    // 13: the function called at the end of every manager update.
    virtual void SetUpdateCallback(NetworkUpdateCallback function) = 0;
    // 14 to 17: Address builders (see AddressParser); each fills result and
    // returns it.
    virtual Address* ParseAddress(Address* result, _word defaulttype, const String& text) = 0;
    virtual Address* ResolveAddress(Address* result, _word type, const String& host, _word port) = 0;
    virtual Address* MakeAddress(Address* result, _word type, _dword ip, _word port) = 0;
    virtual Address* GetLocalAddress(Address* result, _word type, _word port, int n) = 0;
    // 18 to 21: raw sockets bound at an Address (null on failure); a release
    // closes the socket, frees the wrapper and clears the caller's pointer.
    virtual ITCPSocket* CreateTCPSocket(const Address& bindaddress) = 0;
    virtual void ReleaseTCPSocket(ITCPSocket** socket) = 0;
    virtual IUDPSocket* CreateUDPSocket(const Address& bindaddress) = 0;
    virtual void ReleaseUDPSocket(IUDPSocket** socket) = 0;
    // 22 to 25: sessions by id (1 to 65535).
    virtual INetworkSession* CreateSession(_dword session, _dword maxconnections) = 0;
    virtual INetworkSession* GetSession(_dword session) = 0;
    virtual _dword GetFreeSessionID() = 0;
    virtual void ReleaseSession(INetworkSession** session) = 0;
    // 26 to 31: per-session settings.
    virtual void SetSessionTransferMode(_dword session, _dword mode) = 0;
    virtual _dword GetSessionTransferMode(_dword session) = 0;
    virtual void SetSessionUserData(_dword session, void* data) = 0;
    virtual void* GetSessionUserData(_dword session) = 0;
    // A non-zero flag also switches the network thread to its 20 ms interval
    // for the rest of the run. Returns the session's face, or null.
    virtual INetworkSession* SetSessionDeferred(_dword session, _dword flag) = 0;
    virtual _dword GetSessionDeferred(_dword session) = 0;
    // 32 to 36: peer-to-peer sessions and the file downloaders.
    virtual IBTSession* CreateBTSession(_dword session, _dword maxconnections) = 0;
    virtual IBTSession* GetBTSession(_dword session) = 0;
    virtual void ReleaseBTSession(IBTSession** session) = 0;
    virtual IFileDownloader* CreateBTDownloader(_dword session, _dword maxconnections) = 0;
    virtual IFileDownloader* CreateHTTPDownloader() = 0;
    // 37 to 42: the NAT and agent helpers.
    virtual void SetNATHelper(const Address& address) = 0;
    virtual _bool OpenNATHelper(const Address& address) = 0;
    virtual void CloseNATHelper() = 0;
    virtual void SetAgentHelper(const Address& address) = 0;
    virtual _bool OpenAgentHelper(const Address& address) = 0;
    virtual void CloseAgentHelper() = 0;
    // 43, 44: the network thread and the manager lock (recursive).
    virtual Thread* GetThread() = 0;
    virtual CriticalSection* GetLock() = 0;
    // 45, 46: simulated latency of UDP receives in ms (0 = off).
    virtual void SetLatency(_dword milliseconds) = 0;
    virtual _dword GetLatency() = 0;
    // 47 to 49: the process-wide counters.
    virtual NetworkStatistic* GetNetworkStatistic() = 0;
    virtual void PrintNetworkStatistic() = 0;
    virtual void ResetNetworkStatistic() = 0;
};

// The published network manager, or a new one (which starts the network
// thread) published under "TessikNetworkManager"; prints
// "[KL] NetworkManager Created\r\n" when it makes one. Main thread.
INetworkManager* CreateNetworkManager();

}
