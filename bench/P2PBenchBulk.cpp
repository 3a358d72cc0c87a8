// The engine's own one-connection bulk rate, the yardstick of the swarm: full
// packets sent as fast as the connection takes them from the driver to a
// receiver child ("P2PBench bulk"), which hosts TCP and reliable UDP on
// loopback, prints "ports UDP TCP" and answers the end marker once
// everything before it arrived (both transports deliver in order). The
// sender keeps the connection's queue bounded without letting it run dry.
#include "bench/P2PBench.h"

#include "bench/BenchClock.h"
#include "bench/BenchPace.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sessions/NetworkSession.h"

#include <stdio.h>

namespace P2PBench
{

namespace
{

const _dword _RECEIVER_SESSION = 1;
const _dword _SENDER_SESSION = 3;
const _dword _PAYLOAD = 1256;  // one full packet
const _dword _BULK_BYTES = 16 * 1024 * 1024;
const _dword _WARMUP_PAYLOADS = 256;
const _dword _QUEUED_PACKETS = 4096;
const _dword _WAITING_BYTES = 1024 * 1024;
const char _END = 'E';
const char _ANSWER[] = "ok";

Tessik::NetworkSession* gReceiver = nullptr;
Tessik::NetworkSession* gSender = nullptr;
volatile LONG gAnswers = 0;
volatile LONG gConnection = 0;

void OnReceiverPacket(_dword, _dword connection, void* data, _dword length)
{
    if (length == 1 && *static_cast<const char*>(data) == _END)
        gReceiver->SendNow(connection, _ANSWER, sizeof(_ANSWER));
}

void OnSenderCreated(_dword, _dword connection)
{
    InterlockedExchange(&gConnection, (LONG) connection);
}

void OnSenderPacket(_dword, _dword, void*, _dword)
{
    InterlockedIncrement(&gAnswers);
}

template <typename Condition>
bool WaitFor(Condition condition)
{
    return Bench::WaitFor(condition, _PATIENCE_MS);
}

// Seconds from the first of count payloads to the answer to the end marker;
// negative without an answer.
double Send(Tessik::NetworkManager& manager, _dword connection, _dword count)
{
    static char payload[_PAYLOAD];
    const Bench::TimedRun run = { payload, _PAYLOAD, count, _END, _QUEUED_PACKETS, _WAITING_BYTES, _PATIENCE_MS };
    return Bench::SendTimed(manager, *gSender, connection, run, gAnswers);
}

double MeasureOver(Tessik::NetworkManager& manager, const Tessik::Address& receiver)
{
    InterlockedExchange(&gConnection, 0);
    {
        Tessik::ScopedLock lock(*manager.GetLock());
        if (!gSender->Connect(receiver, 0, 0, _RECEIVER_SESSION))
            return 0.0;
    }
    if (!WaitFor([] { return gConnection != 0; }))
        return 0.0;
    const _dword connection = (_dword) gConnection;
    Send(manager, connection, _WARMUP_PAYLOADS);
    const _dword count = _BULK_BYTES / _PAYLOAD;
    const double seconds = Send(manager, connection, count);
    {
        Tessik::ScopedLock lock(*manager.GetLock());
        gSender->Close(connection, 1);
    }
    return seconds > 0 ? (double) count * _PAYLOAD / 1e6 / seconds : 0.0;
}

}

int RunBulkReceiver(int, wchar_t**)
{
    Tessik::NetworkManager& manager = static_cast<Tessik::NetworkManager&>(*Tessik::CreateNetworkManager());
    gReceiver = static_cast<Tessik::NetworkSession*>(manager.CreateSession(_RECEIVER_SESSION, 8));
    manager.SetReceivePacketCallback(OnReceiverPacket, _RECEIVER_SESSION);
    Tessik::Address udp = Loopback(Tessik::Address::_TYPE_UDP, 0), tcp = Loopback(Tessik::Address::_TYPE_TCP, 0);
    if (!gReceiver->Host(udp, 0) || !gReceiver->Host(tcp, 1) || !gReceiver->GetHostAddress(0, udp) ||
        !gReceiver->GetHostAddress(1, tcp))
        return 1;
    printf("ports %u %u\n", udp.mPort, tcp.mPort);
    fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) && read > 0)
    {
    }
    ExitProcess(0);
}

double MeasureBulkRate(const std::string& transport)
{
    Child receiver;
    std::string line;
    unsigned udp = 0, tcp = 0;
    if (!StartChild(L"bulk", receiver) || !ReadLine(receiver, line) || sscanf(line.c_str(), "ports %u %u", &udp, &tcp) != 2)
    {
        StopChild(receiver);
        return 0.0;
    }
    Tessik::NetworkManager& manager = static_cast<Tessik::NetworkManager&>(*Tessik::CreateNetworkManager());
    if (gSender == nullptr)
    {
        gSender = static_cast<Tessik::NetworkSession*>(manager.CreateSession(_SENDER_SESSION, 8));
        manager.SetCreateConnectionCallback(OnSenderCreated, _SENDER_SESSION);
        manager.SetReceivePacketCallback(OnSenderPacket, _SENDER_SESSION);
    }
    const _word type = TransportType(transport);
    const double rate = MeasureOver(manager, Loopback(type, (_word) (type == Tessik::Address::_TYPE_TCP ? tcp : udp)));
    StopChild(receiver);
    return rate;
}

}
