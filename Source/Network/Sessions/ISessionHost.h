// Tessik::ISessionHost: what the sessions, their accepts, completions and
// datagram routing reach of the network manager that holds them: its lock and
// counters, the pooled buffers, the socket table and socket calls, the NAT
// helper, the session pool, the session events and the command queue.
// Implemented by the network manager; everything runs under its lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class AsyncNetworkManager;
class BufferManager;
class CriticalSection;
class NATHelper;
class SessionEvents;
class SessionPool;
class SocketIO;
class SocketTable;
struct NetworkStatistic;

class ISessionHost
{
public:
    virtual CriticalSection* GetLock() = 0;
    virtual NetworkStatistic* GetNetworkStatistic() = 0;
    virtual BufferManager& GetBufferManager() = 0;
    virtual SocketTable& GetSocketTable() = 0;
    virtual SocketIO& GetSocketIO() = 0;
    virtual NATHelper& GetNATHelper() = 0;
    virtual SessionPool& GetSessionPool() = 0;
    virtual SessionEvents& GetSessionEvents() = 0;
    virtual AsyncNetworkManager& GetCommandQueue() = 0;

protected:
    ~ISessionHost() {}
};

}
