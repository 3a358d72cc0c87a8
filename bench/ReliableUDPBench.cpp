// Throughput and message rate of one reliable UDP connection between two
// processes on loopback, through the test relay at 0 %, 1 % and 5 % loss,
// beside the engine's own TCP connection between the same processes. The
// program starts a copy of itself as the receiver; the sender times each run
// from its first payload to the receiver's answer to the end marker, which
// arrives behind every payload because both connections deliver in order.
// The design's limit of reliable UDP is one full window (81920 bytes) per
// round trip, where a one-way stream's round trip is the receiver's
// acknowledgement delay (100 ms after the last packet) plus a network-thread
// pass on each side.
#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Connections/UDPConnection.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "tests/Support/UdpRelay.h"

#include "bench/BenchClock.h"
#include "bench/BenchPace.h"

#include <stdio.h>
#include <windows.h>
#include <shellapi.h>

using Tessik::Address;

namespace
{

const _dword _RECEIVER = 1;
const _dword _SENDER = 2;
const _dword _BULK_PAYLOAD = 1256;    // one full packet each
const _dword _MESSAGE_PAYLOAD = 32;
const _dword _WARMUP_PAYLOADS = 256;  // opens the window before a timed run
const _dword _QUEUED_PACKETS = 4096;  // UDP payloads the sender keeps queued at most
const _dword _WAITING_BYTES = 1024 * 1024;  // TCP bytes the sender keeps waiting at most
const DWORD _WAIT_LIMIT_MS = 180000;
const char _END = 'E';
const char _QUIT = 'Q';
const char _ANSWER[] = "ok";

Tessik::NetworkSession* gSession = nullptr;
volatile LONG gAnswers = 0;
volatile LONG gQuit = 0;
_dword gUDPConnection = 0;
_dword gTCPConnection = 0;

Address Loopback(_word type, _word port = 0)
{
    const Address address = { 0x7F000001, type, port };
    return address;
}

// Waits for condition, polling every millisecond; false after the limit.
template <typename Condition>
bool WaitFor(Condition condition)
{
    return Bench::WaitFor(condition, _WAIT_LIMIT_MS);
}

// ---- receiver process ----

void OnReceiverPacket(_dword, _dword connection, void* data, _dword length)
{
    const char first = length == 1 ? *static_cast<const char*>(data) : 0;
    if (first == _END)
        gSession->SendNow(connection, _ANSWER, sizeof(_ANSWER));
    else if (first == _QUIT)
        ::InterlockedIncrement(&gQuit);
}

int RunReceiver(const wchar_t* portfile)
{
    Tessik::NetworkManager manager;
    manager.SetReceivePacketCallback(OnReceiverPacket, 0);
    gSession = static_cast<Tessik::NetworkSession*>(manager.CreateSession(_RECEIVER, 8));
    Address udp = Loopback(Address::_TYPE_UDP), tcp = Loopback(Address::_TYPE_TCP);
    if (!gSession->Host(udp, 0) || !gSession->Host(tcp, 1) || !gSession->GetHostAddress(0, udp) ||
        !gSession->GetHostAddress(1, tcp))
        return 1;
    FILE* file = _wfopen(portfile, L"w");
    if (file == nullptr)
        return 1;
    fprintf(file, "%u %u\n", udp.mPort, tcp.mPort);
    fclose(file);
    WaitFor([] { return gQuit >= 2; });
    return 0;
}

// ---- sender process ----

void OnSenderCreated(_dword, _dword connection)
{
    Tessik::Connection* created = gSession->GetConnection(connection);
    if (created != nullptr && created->GetProtocol() == Tessik::Connection::_PROTOCOL_UDP)
        gUDPConnection = connection;
    else
        gTCPConnection = connection;
}

void OnSenderPacket(_dword, _dword, void*, _dword)
{
    ::InterlockedIncrement(&gAnswers);
}

bool StartReceiver(const wchar_t* portfile, PROCESS_INFORMATION& process)
{
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t command[2 * MAX_PATH + 32];
    _snwprintf(command, sizeof(command) / sizeof(command[0]), L"\"%s\" receive \"%s\"", program, portfile);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return ::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) != 0;
}

bool ReadPorts(const wchar_t* portfile, unsigned& udp, unsigned& tcp)
{
    return WaitFor([&] {
        FILE* file = _wfopen(portfile, L"r");
        if (file == nullptr)
            return false;
        const bool read = fscanf(file, "%u %u", &udp, &tcp) == 2;
        fclose(file);
        return read;
    });
}

// Holds the sender back while the transport has enough to do, so that the
// queues stay bounded without ever running dry.
// Sends count payloads of size and the end marker, and waits for the answer;
// the seconds it took, or a negative value when no answer came.
double Run(Tessik::NetworkManager& manager, _dword connection, _dword size, _dword count)
{
    static char payload[_BULK_PAYLOAD];
    const Bench::TimedRun run = { payload, size, count, _END, _QUEUED_PACKETS, _WAITING_BYTES, _WAIT_LIMIT_MS };
    return Bench::SendTimed(manager, *gSession, connection, run, gAnswers);
}

struct Figures
{
    double mBulk;      // KB/s
    double mMessages;  // messages per second
};

Figures Measure(Tessik::NetworkManager& manager, _dword connection, _dword bulkpayloads, _dword messages)
{
    Run(manager, connection, _BULK_PAYLOAD, _WARMUP_PAYLOADS);
    const double bulk = Run(manager, connection, _BULK_PAYLOAD, bulkpayloads);
    const double small = Run(manager, connection, _MESSAGE_PAYLOAD, messages);
    Figures figures;
    figures.mBulk = bulk > 0 ? bulkpayloads * (double) _BULK_PAYLOAD / 1024.0 / bulk : 0.0;
    figures.mMessages = small > 0 ? messages / small : 0.0;
    return figures;
}

bool Connect(Tessik::NetworkManager& manager, const Address& udplocal, const Address& relay, const Address& tcp)
{
    Tessik::ScopedLock lock(*manager.GetLock());
    return gSession->ConnectFrom(udplocal, relay, 0, 0, _RECEIVER) && gSession->Connect(tcp, 0, 0, _RECEIVER);
}

// One window per acknowledgement delay and a network-thread pass on each
// side, in KB/s.
double DesignLimit()
{
    const double roundtrip = Tessik::UDPConnection::_ACKNOWLEDGE_DELAY + 2 * Tessik::NetworkManager::_FAST_INTERVAL;
    return Tessik::UDPSendQueue::_MAX_WINDOW / 1024.0 / (roundtrip / 1000.0);
}

void Report(const Figures udp[3], const Figures& tcp)
{
    const char* const names[3] = { "loss0", "loss1", "loss5" };
    for (int i = 0; i < 3; i++)
    {
        printf("figure: udp_bulk_%s %.1f KB/s\n", names[i], udp[i].mBulk);
        printf("figure: udp_messages_%s %.0f msg/s\n", names[i], udp[i].mMessages);
    }
    printf("figure: tcp_bulk %.1f KB/s\n", tcp.mBulk);
    printf("figure: tcp_messages %.0f msg/s\n", tcp.mMessages);
    printf("figure: udp_design_limit %.1f KB/s\n", DesignLimit());
    printf("ratio: udp_bulk_loss0_of_design_limit %.3f goal>=0.9\n", udp[0].mBulk / DesignLimit());
    printf("ratio: udp_bulk_loss1_of_loss0 %.3f goal>=0.5\n", udp[1].mBulk / udp[0].mBulk);
    printf("ratio: udp_bulk_loss0_of_tcp %.3f goal>=0\n", udp[0].mBulk / tcp.mBulk);
    printf("ratio: udp_messages_loss0_of_tcp %.3f goal>=0\n", udp[0].mMessages / tcp.mMessages);
}

// The sender's session, its UDP link through the relay and its TCP link.
bool OpenLinks(Tessik::NetworkManager& manager, TestSupport::UdpRelay& relay, unsigned udpport, unsigned tcpport)
{
    manager.SetCreateConnectionCallback(OnSenderCreated, 0);
    manager.SetReceivePacketCallback(OnSenderPacket, 0);
    gSession = static_cast<Tessik::NetworkSession*>(manager.CreateSession(_SENDER, 8));
    Address local = Loopback(Address::_TYPE_UDP);
    if (!gSession->Host(local, 0) || !gSession->GetHostAddress(0, local))
        return false;
    const Address tcp = Loopback(Address::_TYPE_TCP, (_word) tcpport);
    return relay.Start(local.mIP, local.mPort, local.mIP, (unsigned short) udpport, TestSupport::UdpRelay::Faults()) &&
           Connect(manager, local, Loopback(Address::_TYPE_UDP, relay.Port()), tcp) &&
           WaitFor([] { return gUDPConnection != 0 && gTCPConnection != 0; });
}

void MeasureAll(Tessik::NetworkManager& manager, TestSupport::UdpRelay& relay)
{
    const double losses[3] = { 0.0, 0.01, 0.05 };
    const _dword bulk[3] = { 3200, 1600, 800 };
    const _dword messages[3] = { 20000, 5000, 2500 };
    Figures udp[3];
    TestSupport::UdpRelay::Faults faults;
    for (int i = 0; i < 3; i++)
    {
        faults.mLoss = losses[i];
        relay.SetFaults(faults);
        udp[i] = Measure(manager, gUDPConnection, bulk[i], messages[i]);
    }
    Report(udp, Measure(manager, gTCPConnection, bulk[0], messages[0]));
}

int RunSender()
{
    wchar_t portfile[MAX_PATH];
    ::GetTempPathW(MAX_PATH, portfile);
    _snwprintf(portfile + wcslen(portfile), 64, L"ReliableUDPBench-%u.txt", (unsigned) ::GetCurrentProcessId());
    ::DeleteFileW(portfile);
    PROCESS_INFORMATION receiver = {};
    unsigned udpport = 0, tcpport = 0;
    if (!StartReceiver(portfile, receiver) || !ReadPorts(portfile, udpport, tcpport))
        return 1;
    ::DeleteFileW(portfile);
    Tessik::NetworkManager manager;
    TestSupport::UdpRelay relay;
    if (!OpenLinks(manager, relay, udpport, tcpport))
        return 1;
    MeasureAll(manager, relay);
    gSession->SendNow(gUDPConnection, &_QUIT, 1);
    gSession->SendNow(gTCPConnection, &_QUIT, 1);
    ::WaitForSingleObject(receiver.hProcess, 10000);
    ::CloseHandle(receiver.hProcess);
    ::CloseHandle(receiver.hThread);
    return 0;
}

}

int main()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const int result = argc == 3 && wcscmp(argv[1], L"receive") == 0 ? RunReceiver(argv[2]) : RunSender();
    ::LocalFree(argv);
    return result;
}
