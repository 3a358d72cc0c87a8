// Waiting and pacing for the benchmark programs that drive engine
// connections: a bounded poll, and the room a connection's send queue has.
#pragma once

#include "bench/BenchClock.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Connections/UDPConnection.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sessions/NetworkSession.h"

#include <windows.h>

namespace Bench
{

// Polls condition every millisecond; false once limit ms passed first.
template <typename Condition>
bool WaitFor(Condition condition, DWORD limit)
{
    const DWORD start = ::GetTickCount();
    while (!condition())
    {
        if (::GetTickCount() - start > limit)
            return false;
        ::Sleep(1);
    }
    return true;
}

// True while the connection's queue holds fewer than packets reliable UDP
// packets or bytes TCP bytes waiting (held by the connection or by its
// socket), or the connection is gone or closed, so that a sender keeps it
// busy without letting the queue grow.
inline bool HasRoomToSend(Tessik::NetworkManager& manager, Tessik::NetworkSession& session, _dword connection,
                          _dword packets, _dword bytes)
{
    Tessik::ScopedLock lock(*manager.GetLock());
    Tessik::Connection* link = session.GetConnection(connection);
    if (link == nullptr || link->mPhase == Tessik::INetworkSession::_PHASE_CLOSED)
        return true;
    if (link->GetProtocol() == Tessik::Connection::_PROTOCOL_UDP)
        return static_cast<Tessik::UDPConnection*>(link)->GetSendQueue().Number() < packets;
    const Tessik::TCPConnection& tcp = *static_cast<Tessik::TCPConnection*>(link);
    return tcp.GetSocket()->mWaitingBytes + tcp.GetHeldSendBytes() < bytes;
}

// What a timed one-way run sends: count payloads of size, the queue kept
// below packets or bytes, then the one-byte end marker, which the receiver
// answers once everything arrived (answers grows).
struct TimedRun
{
    const void* mPayload;
    _dword mSize;
    _dword mCount;
    char mEnd;
    _dword mPackets;
    _dword mBytes;
    DWORD mLimit;  // ms to wait for the answer
};

// Seconds from the first payload to the answer; negative without one.
inline double SendTimed(Tessik::NetworkManager& manager, Tessik::NetworkSession& session, _dword connection,
                        const TimedRun& run, volatile LONG& answers)
{
    const LONG before = answers;
    const double start = Seconds();
    for (_dword i = 0; i < run.mCount; i++)
    {
        if (i % 32 == 0)
            WaitFor([&] { return HasRoomToSend(manager, session, connection, run.mPackets, run.mBytes); },
                    run.mLimit);
        session.SendNow(connection, run.mPayload, run.mSize);
    }
    session.SendNow(connection, &run.mEnd, 1);
    if (!WaitFor([&] { return answers > before; }, run.mLimit))
        return -1.0;
    return Seconds() - start;
}

}
