// Throughput and message rate of one engine TCP connection between two
// processes on loopback, beside references between the same two kinds of
// process: raw blocking Winsock with sends of one packet and of 64 KiB, and
// the engine's per-packet I/O pattern without the engine (its socket
// options, up to 256 posted sends of one packet, one receive of one packet
// at a time, completions polled once per pass of the cadence), which the
// engine's gathered sends and block receives are to beat; and the design's
// own limit for a connection: the posted sends a socket may have (256 at the
// default transfer mode) times the packet size, per network-thread pass at
// the 1 ms and the 20 ms cadence. Every reference runs before and after the
// engine and counts with its better figure.
//
// The program is its own peer: "TCPBench peer engine|deferred|raw|patternN
// PORTFILE" hosts on a loopback port, writes the port into PORTFILE and
// counts what arrives (patternN receives at a cadence of N ms). Each run
// starts with a start record {'T', expected bytes, reply interval}; the
// engine peer answers 'D' once everything arrived and, in the runs with
// replies, 'A' every 256 KiB; the raw peers answer one byte. The driver
// keeps at most 2 MiB in flight, counted by the peer's answers or by the
// connection's completed sends.
#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/SocketRecord.h"

#include "bench/BenchClock.h"

#include <winsock2.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

const _dword _PEER_SESSION = 1;
const _dword _DRIVER_SESSION = 2;
const _dword _PACKET = 1280;
const _dword _BULK_PAYLOAD = _PACKET - 24;       // one whole packet per send
const _dword _SMALL_PAYLOAD = 64;
const _dword _LARGE_SEND = 64 * 1024;            // the raw reference's large sends
const _dword _REPLY_EVERY = 256 * 1024;         // the peer's answers in the runs with replies
const _qword _WINDOW = 2 * 1024 * 1024;          // bytes the driver keeps in flight
const _qword _BULK_BYTES = 48ull * 1024 * 1024;
const _dword _SMALL_MESSAGES = 60000;
const DWORD _PATIENCE = 120000;                  // bound of every wait
const int _SEND_LIMIT = 256;                     // posted sends at transfer mode 2
const int _CADENCES[] = { 1, 20 };               // network-thread ms per pass
const int _RECEIVE_BUFFER = 81920;               // the engine's TCP receive buffer

#pragma pack(push, 1)
struct StartRecord
{
    char mTag;           // 'T'
    _qword mExpected;    // payload bytes that follow
    _dword mReplyEvery;  // the peer answers 'A' after this many bytes; 0 never
};
struct AckRecord
{
    char mTag;        // 'A' acknowledged so far, 'D' all arrived
    _qword mReceived;
};
#pragma pack(pop)

// ---------------------------------------------------------------- peer side

struct PeerCount
{
    _qword mExpected;
    _qword mReceived;
    _qword mAcknowledged;
    _dword mReplyEvery;
    volatile LONG mClosed;
};

PeerCount gPeer = {};
Tessik::INetworkManager* gManager = _null;

void SendAck(_dword session, _dword connection, char tag)
{
    const AckRecord ack = { tag, gPeer.mReceived };
    gManager->GetSession(session)->SendNow(connection, &ack, sizeof(ack));
}

void PeerOnPacket(_dword session, _dword connection, void* data, _dword length)
{
    if (length == sizeof(StartRecord) && static_cast<const char*>(data)[0] == 'T')
    {
        gPeer.mExpected = static_cast<const StartRecord*>(data)->mExpected;
        gPeer.mReplyEvery = static_cast<const StartRecord*>(data)->mReplyEvery;
        gPeer.mReceived = 0;
        gPeer.mAcknowledged = 0;
        return;
    }
    gPeer.mReceived += length;
    if (gPeer.mReceived >= gPeer.mExpected)
        SendAck(session, connection, 'D');
    else if (gPeer.mReplyEvery != 0 && gPeer.mReceived - gPeer.mAcknowledged >= gPeer.mReplyEvery)
    {
        gPeer.mAcknowledged = gPeer.mReceived;
        SendAck(session, connection, 'A');
    }
}

void PeerOnDeleted(_dword, _dword)
{
    gPeer.mClosed = 1;
}

bool WritePort(const char* file, _word port)
{
    char temporary[MAX_PATH];
    _snprintf(temporary, MAX_PATH, "%s.tmp", file);
    temporary[MAX_PATH - 1] = 0;
    FILE* out = fopen(temporary, "w");
    if (out == _null)
        return false;
    fprintf(out, "%u\n", port);
    fclose(out);
    return MoveFileA(temporary, file) != 0;
}

int RunEnginePeer(const char* portfile, bool deferred)
{
    gManager = Tessik::CreateNetworkManager();
    gManager->SetReceivePacketCallback(PeerOnPacket, 0);
    gManager->SetDeleteConnectionCallback(PeerOnDeleted, 0);
    Tessik::INetworkSession* session = gManager->CreateSession(_PEER_SESSION, 4);
    if (deferred)
        gManager->SetSessionDeferred(_PEER_SESSION, 1);
    const Tessik::Address local = { 0x7F000001, Tessik::Address::_TYPE_TCP, 0 };
    Tessik::Address hosted = {};
    if (!session->Host(local, 0) || !session->GetHostAddress(0, hosted) || !WritePort(portfile, hosted.mPort))
        return 1;
    const DWORD start = GetTickCount();
    while (gPeer.mClosed == 0 && GetTickCount() - start < _PATIENCE)
    {
        gManager->ProcessCallbacks(0);
        Sleep(deferred ? 1 : 10);
    }
    gManager->DeleteSingleton(1);
    return 0;
}

bool ReadAll(SOCKET socket, void* data, int length)
{
    char* to = static_cast<char*>(data);
    while (length > 0)
    {
        const int received = recv(socket, to, length, 0);
        if (received <= 0)
            return false;
        to += received;
        length -= received;
    }
    return true;
}

SOCKET OpenRawListener(const char* portfile)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000001);
    int length = sizeof(local);
    if (bind(listener, (sockaddr*) &local, sizeof(local)) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, (sockaddr*) &local, &length) != 0 || !WritePort(portfile, ntohs(local.sin_port)))
    {
        closesocket(listener);
        return INVALID_SOCKET;
    }
    return listener;
}

bool ReceiveBlocking(SOCKET peer, _qword expected)
{
    static char buffer[65536];
    for (_qword received = 0; received < expected;)
    {
        const int got = recv(peer, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        received += (_qword) got;
    }
    return true;
}

// Receives the way the engine's connections do: one overlapped receive of
// one packet's size at a time, completions polled without waiting once per
// pass of cadence milliseconds, each one re-posted at once.
bool ReceiveAsEngine(SOCKET peer, _qword expected, DWORD cadence)
{
    const int receivebuffer = _RECEIVE_BUFFER;
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receivebuffer), sizeof(receivebuffer));
    HANDLE port = CreateIoCompletionPort(reinterpret_cast<HANDLE>(peer), _null, 1, 0);
    static char buffer[_PACKET];
    OVERLAPPED operation = {};
    DWORD flags = 0;
    bool ok = port != _null;
    for (_qword received = 0; ok && received < expected;)
    {
        memset(&operation, 0, sizeof(operation));
        WSABUF piece = { _PACKET, buffer };
        DWORD bytes = 0;
        flags = 0;
        if (WSARecv(peer, &piece, 1, &bytes, &flags, &operation, _null) != 0 && WSAGetLastError() != WSA_IO_PENDING)
            break;
        OVERLAPPED* done = _null;
        ULONG_PTR key = 0;
        while (!GetQueuedCompletionStatus(port, &bytes, &key, &done, 0) && done == _null)
            SleepEx(cadence, TRUE);
        ok = done == &operation && bytes > 0;
        received += bytes;
    }
    if (port != _null)
        CloseHandle(port);
    return ok;
}

// One run per accepted connection: the expected byte count, the bytes, one
// byte back; a cadence of 0 receives with plain blocking calls, any other
// as the engine does at that cadence.
int RunRawPeer(const char* portfile, DWORD cadence, int runs)
{
    SOCKET listener = OpenRawListener(portfile);
    if (listener == INVALID_SOCKET)
        return 1;
    for (int run = 0; run < runs; run++)
    {
        SOCKET peer = accept(listener, _null, _null);
        _qword expected = 0;
        const bool received = ReadAll(peer, &expected, sizeof(expected)) &&
                              (cadence == 0 ? ReceiveBlocking(peer, expected) : ReceiveAsEngine(peer, expected, cadence));
        if (received)
            send(peer, "D", 1, 0);
        closesocket(peer);
        if (!received)
            break;
    }
    closesocket(listener);
    WSACleanup();
    return 0;
}

// -------------------------------------------------------------- driver side

class Peer
{
public:
    // Starts this program as the peer of kind and reads its port.
    bool Start(const char* kind)
    {
        char self[MAX_PATH];
        GetModuleFileNameA(_null, self, MAX_PATH);
        GetTempPathA(MAX_PATH, mPortFile);
        _snprintf(mPortFile + strlen(mPortFile), 64, "tcpbench-%lu-%s.port", GetCurrentProcessId(), kind);
        DeleteFileA(mPortFile);
        char command[3 * MAX_PATH];
        _snprintf(command, sizeof(command), "\"%s\" peer %s \"%s\"", self, kind, mPortFile);
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessA(_null, command, _null, _null, FALSE, 0, _null, _null, &startup, &mProcess))
            return false;
        CloseHandle(mProcess.hThread);
        return ReadPort();
    }

    // Waits for the peer's end and removes its port file.
    void Finish()
    {
        if (WaitForSingleObject(mProcess.hProcess, _PATIENCE) != WAIT_OBJECT_0)
            TerminateProcess(mProcess.hProcess, 1);
        CloseHandle(mProcess.hProcess);
        DeleteFileA(mPortFile);
    }

    _word GetPort() const { return mPort; }

private:
    bool ReadPort()
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < _PATIENCE)
        {
            FILE* in = fopen(mPortFile, "r");
            unsigned port = 0;
            if (in != _null && fscanf(in, "%u", &port) == 1)
                mPort = (_word) port;
            if (in != _null)
                fclose(in);
            if (mPort != 0)
                return true;
            Sleep(5);
        }
        return false;
    }

    PROCESS_INFORMATION mProcess = {};
    char mPortFile[MAX_PATH] = {};
    _word mPort = 0;
};

struct DriverState
{
    volatile LONG mConnected;
    volatile LONG mDone;
    volatile _qword mAcknowledged;
};

DriverState gDriver = {};

void DriverOnCreated(_dword, _dword)
{
    gDriver.mConnected = 1;
}

void DriverOnPacket(_dword, _dword, void* data, _dword length)
{
    if (length != sizeof(AckRecord))
        return;
    const AckRecord& ack = *static_cast<const AckRecord*>(data);
    gDriver.mAcknowledged = ack.mReceived;
    if (ack.mTag == 'D')
        gDriver.mDone = 1;
}

// Waits for flag, delivering the session's queued events meanwhile.
bool WaitFor(volatile LONG& flag)
{
    const DWORD start = GetTickCount();
    while (flag == 0 && GetTickCount() - start < _PATIENCE)
    {
        gManager->ProcessCallbacks(0);
        Sleep(0);
    }
    return flag != 0;
}

// Bytes of a run still in flight: by the peer's answers when it gives them,
// else by what the connection's sends completed against the packets posted
// (each SendNow is one packet: the payload behind a header).
_qword InFlight(Tessik::INetworkSession& session, _dword cid, _dword replyevery, _qword payload, _qword wire,
                _dword wirebase)
{
    if (replyevery != 0)
        return payload - gDriver.mAcknowledged;
    const _qword completed = (_dword) (session.GetTotalBytesSent(cid) - wirebase);
    return wire > completed ? wire - completed : 0;
}

// One engine run: connects to a new peer, sends count payloads of size
// bytes (deferred through the list buffer or each at once; deferred sends
// need the peer's answers) and returns the seconds until the peer had them
// all; negative on failure.
double EngineRun(bool deferredsession, bool deferredsend, _dword size, _qword count, _dword replyevery)
{
    Peer peer;
    if (!peer.Start(deferredsession ? "deferred" : "engine"))
        return -1.0;
    gDriver = DriverState();
    Tessik::INetworkSession* session = gManager->CreateSession(_DRIVER_SESSION, 4);
    gManager->SetSessionDeferred(_DRIVER_SESSION, deferredsession ? 1 : 0);
    const Tessik::Address remote = { 0x7F000001, Tessik::Address::_TYPE_TCP, peer.GetPort() };
    session->Connect(remote, 0, 0, _PEER_SESSION);
    const _dword cid = session->GetLastConnectionID();
    double seconds = -1.0;
    if (WaitFor(gDriver.mConnected))
    {
        const StartRecord start = { 'T', count * size, replyevery };
        const _dword wirebase = session->GetTotalBytesSent(cid);
        session->SendNow(cid, &start, sizeof(start));
        _byte* payload = static_cast<_byte*>(Tessik::Memory::Allocate(size));
        memset(payload, 0x5A, size);
        const double began = Bench::Seconds();
        _qword sent = 0, wire = sizeof(start) + sizeof(Tessik::Packet);
        for (_qword i = 0; i < count; i++)
        {
            while (InFlight(*session, cid, replyevery, sent, wire, wirebase) > _WINDOW)
            {
                gManager->ProcessCallbacks(0);
                Sleep(0);
            }
            const _bool ok = deferredsend ? session->Send(cid, payload, size) : session->SendNow(cid, payload, size);
            if (!ok)
                break;
            sent += size;
            wire += size + sizeof(Tessik::Packet);
        }
        session->Flush(cid);
        if (WaitFor(gDriver.mDone))
            seconds = Bench::Seconds() - began;
        Tessik::Memory::Free(payload);
    }
    session->Close(cid, _true);
    gManager->ReleaseSession(&session);
    peer.Finish();
    return seconds;
}

SOCKET RawConnect(_word port)
{
    SOCKET link = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in remote = {};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(0x7F000001);
    remote.sin_port = htons(port);
    if (connect(link, (sockaddr*) &remote, sizeof(remote)) != 0)
    {
        closesocket(link);
        return INVALID_SOCKET;
    }
    return link;
}

// One raw run: count blocking sends of size bytes; seconds until the peer
// answered, negative on failure.
double RawRun(_word port, _dword size, _qword count)
{
    SOCKET link = RawConnect(port);
    if (link == INVALID_SOCKET)
        return -1.0;
    const _qword expected = count * size;
    send(link, reinterpret_cast<const char*>(&expected), sizeof(expected), 0);
    static char payload[_LARGE_SEND];
    memset(payload, 0x5A, sizeof(payload));
    const double began = Bench::Seconds();
    for (_qword i = 0; i < count; i++)
        if (send(link, payload, (int) size, 0) != (int) size)
            break;
    char answer = 0;
    const bool done = recv(link, &answer, 1, 0) == 1;
    const double seconds = Bench::Seconds() - began;
    closesocket(link);
    return done ? seconds : -1.0;
}

// One run of the engine's per-packet sending pattern without the engine: an
// overlapped socket with the engine's options (the system's send buffer,
// small sends not coalesced), up to _SEND_LIMIT sends of one packet posted at once,
// completions polled without waiting once per pass of cadence milliseconds
// and each one replaced at once. Seconds until the peer had count packets,
// negative on failure.
double RawPatternRun(_word port, DWORD cadence, _qword count)
{
    SOCKET link = RawConnect(port);
    if (link == INVALID_SOCKET)
        return -1.0;
    const BOOL nodelay = TRUE;
    setsockopt(link, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nodelay), sizeof(nodelay));
    HANDLE completion = CreateIoCompletionPort(reinterpret_cast<HANDLE>(link), _null, 1, 0);
    const _qword expected = count * _PACKET;
    send(link, reinterpret_cast<const char*>(&expected), sizeof(expected), 0);
    static char payload[_PACKET];
    memset(payload, 0x5A, sizeof(payload));
    static OVERLAPPED operations[_SEND_LIMIT];
    OVERLAPPED* idle[_SEND_LIMIT];
    int idlecount = 0;
    for (int i = 0; i < _SEND_LIMIT; i++)
        idle[idlecount++] = &operations[i];
    const double began = Bench::Seconds();
    bool ok = completion != _null;
    for (_qword posted = 0, completed = 0; ok && completed < count;)
    {
        for (; ok && idlecount > 0 && posted < count; posted++)
        {
            OVERLAPPED* operation = idle[--idlecount];
            memset(operation, 0, sizeof(*operation));
            WSABUF piece = { _PACKET, payload };
            DWORD bytes = 0;
            ok = WSASend(link, &piece, 1, &bytes, 0, operation, _null) == 0 || WSAGetLastError() == WSA_IO_PENDING;
        }
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* done = _null;
        if (GetQueuedCompletionStatus(completion, &bytes, &key, &done, 0))
        {
            ok = bytes == _PACKET;
            idle[idlecount++] = done;
            completed++;
        }
        else if (done != _null)
            ok = false;
        else
            SleepEx(cadence, TRUE);
    }
    char answer = 0;
    const bool done = ok && recv(link, &answer, 1, 0) == 1;
    const double seconds = Bench::Seconds() - began;
    closesocket(link);
    if (completion != _null)
        CloseHandle(completion);
    return done ? seconds : -1.0;
}

double MegabytesPerSecond(_qword bytes, double seconds)
{
    return seconds > 0.0 ? (double) bytes / seconds / 1e6 : 0.0;
}

// The engine's I/O pattern at one cadence on both sides, without the engine:
// bulk MB/s.
double PatternRate(int cadence)
{
    char kind[16];
    _snprintf(kind, sizeof(kind), "pattern%d", cadence);
    Peer peer;
    double seconds = -1.0;
    if (peer.Start(kind))
        seconds = RawPatternRun(peer.GetPort(), (DWORD) cadence, _BULK_BYTES / _PACKET);
    peer.Finish();
    return MegabytesPerSecond(_BULK_BYTES, seconds);
}

// Every figure of one run of the driver, in MB/s or messages per second.
struct Results
{
    double mRawBulk;
    double mRawLarge;
    double mRawSmall;
    double mPattern[2];
    double mBulk1;
    double mBulkReplies;
    double mBulk20;
    double mSmallDeferred;
    double mSmallNow;
    double mLimits[2];
};

// a / b, 0 when b is no measurement.
double Ratio(double a, double b)
{
    return b > 0.0 ? a / b : 0.0;
}

// The raw references, each in its own peer process; a figure measured
// better than before is kept, so that a quiet moment favours the
// references, never the engine.
void MeasureReferences(Results& results)
{
    Peer raw;
    double rawbulk = -1.0, rawlarge = -1.0, rawsmall = -1.0;
    if (raw.Start("raw"))
    {
        rawbulk = RawRun(raw.GetPort(), _PACKET, _BULK_BYTES / _PACKET);
        rawlarge = RawRun(raw.GetPort(), _LARGE_SEND, _BULK_BYTES / _LARGE_SEND);
        rawsmall = RawRun(raw.GetPort(), _SMALL_PAYLOAD, _SMALL_MESSAGES);
    }
    raw.Finish();
    results.mRawBulk = std::max(results.mRawBulk, MegabytesPerSecond(_BULK_BYTES, rawbulk));
    results.mRawLarge = std::max(results.mRawLarge, MegabytesPerSecond(_BULK_BYTES, rawlarge));
    results.mRawSmall = std::max(results.mRawSmall, rawsmall > 0.0 ? _SMALL_MESSAGES / rawsmall : 0.0);
    for (int i = 0; i < 2; i++)
    {
        results.mPattern[i] = std::max(results.mPattern[i], PatternRate(_CADENCES[i]));
        results.mLimits[i] = _SEND_LIMIT * _PACKET / (_CADENCES[i] / 1000.0) / 1e6;
    }
}

// The engine at the 1 ms cadence, then with deferred sessions (20 ms).
void MeasureEngine(Results& results)
{
    const _qword bulkcount = _BULK_BYTES / _BULK_PAYLOAD;
    const _qword bulkbytes = bulkcount * _BULK_PAYLOAD;
    results.mBulk1 = MegabytesPerSecond(bulkbytes, EngineRun(false, false, _BULK_PAYLOAD, bulkcount, 0));
    results.mBulkReplies =
        MegabytesPerSecond(bulkbytes, EngineRun(false, false, _BULK_PAYLOAD, bulkcount, _REPLY_EVERY));
    results.mSmallDeferred = _SMALL_MESSAGES / EngineRun(false, true, _SMALL_PAYLOAD, _SMALL_MESSAGES, _REPLY_EVERY);
    results.mSmallNow = _SMALL_MESSAGES / EngineRun(false, false, _SMALL_PAYLOAD, _SMALL_MESSAGES, _REPLY_EVERY);
    results.mBulk20 = MegabytesPerSecond(bulkbytes, EngineRun(true, false, _BULK_PAYLOAD, bulkcount, 0));
}

void PrintFigures(const Results& r)
{
    printf("figure: tcp_raw_bulk %.1f MB/s\n", r.mRawBulk);
    printf("figure: tcp_raw_bulk_64k %.1f MB/s\n", r.mRawLarge);
    printf("figure: tcp_raw_pattern_bulk_1ms %.1f MB/s\n", r.mPattern[0]);
    printf("figure: tcp_raw_pattern_bulk_20ms %.1f MB/s\n", r.mPattern[1]);
    printf("figure: tcp_engine_bulk_1ms %.1f MB/s\n", r.mBulk1);
    printf("figure: tcp_engine_bulk_1ms_with_replies %.1f MB/s\n", r.mBulkReplies);
    printf("figure: tcp_engine_bulk_20ms %.1f MB/s\n", r.mBulk20);
    printf("figure: tcp_design_limit_1ms %.1f MB/s\n", r.mLimits[0]);
    printf("figure: tcp_design_limit_20ms %.1f MB/s\n", r.mLimits[1]);
    printf("figure: tcp_raw_small64 %.0f msg/s\n", r.mRawSmall);
    printf("figure: tcp_engine_small64_deferred %.0f msg/s\n", r.mSmallDeferred > 0.0 ? r.mSmallDeferred : 0.0);
    printf("figure: tcp_engine_small64_sendnow %.0f msg/s\n", r.mSmallNow > 0.0 ? r.mSmallNow : 0.0);
}

// The goals: gathering beats the per-packet pattern at the 1 ms cadence and
// keeps up with it at 20 ms, and the engine reaches half of raw blocking
// Winsock with 64 KiB sends. The per-packet design's limit is shown as a
// figure only.
void PrintRatios(const Results& r)
{
    printf("ratio: tcp_bulk_vs_raw_pattern_1ms %.3f goal>=1.5\n", Ratio(r.mBulk1, r.mPattern[0]));
    printf("ratio: tcp_bulk_vs_raw_pattern_20ms %.3f goal>=0.9\n", Ratio(r.mBulk20, r.mPattern[1]));
    printf("ratio: tcp_bulk_vs_raw %.3f goal>=0.4\n", Ratio(r.mBulk1, r.mRawBulk));
    printf("ratio: tcp_bulk_vs_raw_64k %.3f goal>=0.5\n", Ratio(r.mBulk1, r.mRawLarge));
    printf("ratio: tcp_bulk_of_design_limit_1ms %.3f goal>=0\n", Ratio(r.mBulk1, r.mLimits[0]));
    printf("ratio: tcp_bulk_of_design_limit_20ms %.3f goal>=0\n", Ratio(r.mBulk20, r.mLimits[1]));
    printf("ratio: tcp_raw_pattern_of_design_limit_1ms %.3f goal>=0\n", Ratio(r.mPattern[0], r.mLimits[0]));
    printf("ratio: tcp_raw_pattern_of_design_limit_20ms %.3f goal>=0\n", Ratio(r.mPattern[1], r.mLimits[1]));
    printf("ratio: tcp_bulk_with_replies_vs_one_way_1ms %.3f goal>=0\n", Ratio(r.mBulkReplies, r.mBulk1));
    printf("ratio: tcp_small64_vs_raw %.3f goal>=0\n", Ratio(r.mSmallDeferred, r.mRawSmall));
}

int RunDriver()
{
    gManager = Tessik::CreateNetworkManager();
    gManager->SetCreateConnectionCallback(DriverOnCreated, 0);
    gManager->SetReceivePacketCallback(DriverOnPacket, 0);
    Results results = {};
    MeasureReferences(results);
    MeasureEngine(results);
    MeasureReferences(results);
    PrintFigures(results);
    PrintRatios(results);
    gManager->DeleteSingleton(1);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "peer") == 0)
    {
        if (strcmp(argv[2], "raw") == 0)
            return RunRawPeer(argv[3], 0, 3);
        if (strncmp(argv[2], "pattern", 7) == 0)
            return RunRawPeer(argv[3], (DWORD) atoi(argv[2] + 7), 1);
        return RunEnginePeer(argv[3], strcmp(argv[2], "deferred") == 0);
    }
    return RunDriver();
}
