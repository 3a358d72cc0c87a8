// Tracker capacity: the tracker program runs as a child process on loopback;
// this process holds N clients on one engine session, each logged in (the
// first as the seeder), with a report every 60 s and a request every 10 s
// (spread evenly over the period) for the peers of a file that the tracker
// shares from its versions folder, so that every answer is a peer list
// naming the seeder. For N = 250, 500 and 1000 it holds the clients
// for 30 s and measures the time from each request to its answer; a load is
// held when every request was answered and no answer took more than 500 ms.
// Then it saturates the tracker (256 clients, 64 requests in flight each)
// and counts answers a second, beside the ceiling of raw Winsock under Wine
// for the same pipelined request and answer (a copy of this program that
// echoes fixed-size requests, driven by blocking sockets), measured before
// and after the tracker with the better figure kept. Prints the clients
// held, the latencies of each load and the ratios to the goals: 1,000
// clients held with a p99 below the flush interval that the tracker's
// answers may wait for (100 ms), and half the raw ceiling.
#define FD_SETSIZE 1024

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"

#include "bench/BenchClock.h"

#include <winsock2.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{

const _dword _LOAD_SESSION = 2;
const _dword _TRACKER_SESSION = 10;
const _dword _LINKS = 1100;
const double _REPORT_PERIOD = 60.0;
const double _REQUEST_PERIOD = 10.0;
const double _HOLD_SECONDS = 30.0;
const double _SETUP_SECONDS = 60.0;  // bound of connecting and logging in
const double _STALL_MS = 500.0;
const double _GOAL_P99_MS = 100.0;  // the session's flush interval
const _dword _SATURATING_CLIENTS = 256;
const _dword _IN_FLIGHT = 64;
const double _SATURATION_SECONDS = 5.0;
const int _ECHO_FRAME = 64;
// The file that the tracker shares from its versions folder, and the key
// that asks for it by name.
const wchar_t _KNOWN_FILE[] = L"vk\\bench.qlmf";
const wchar_t _KNOWN_KEY[] = L"vk:bench.qlmf";
const _dword _GOAL_CLIENTS = 1000;
const _dword _LOADS[] = { 250, 500, 1000 };

struct Client
{
    _dword mConnection = 0;
    bool mLoggedIn = false;
    double mNextReport = 0.0;
    double mNextRequest = 0.0;
};

struct Load
{
    std::vector<Client> mClients;
    std::vector<double> mSent;       // send time by task id
    std::vector<double> mLatencies;  // ms of every answer
    _dword mWithPeers = 0;           // answers that named peers
};

Tessik::INetworkManager* gManager = nullptr;
Load gLoad;
// While saturating: every answer is counted and replaced by a new request.
bool gSaturating = false;
_qword gSaturationAnswers = 0;

void SendRequestOn(_dword connection, _dword task);
bool WaitForTracker(_word port);

Tessik::INetworkSession& Session()
{
    return *gManager->GetSession(_LOAD_SESSION);
}

// A loopback TCP port that the system chose and that is free again.
_word FreePort()
{
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    int length = sizeof(address);
    _word port = 0;
    if (bind(probe, (sockaddr*) &address, sizeof(address)) == 0 &&
        getsockname(probe, (sockaddr*) &address, &length) == 0)
        port = ntohs(address.sin_port);
    closesocket(probe);
    return port;
}

void OnCreated(_dword, _dword connection)
{
    const _dword index = Session().GetConnectionUserData(connection);
    if (index >= gLoad.mClients.size())
        return;
    gLoad.mClients[index].mConnection = connection;
    _byte message[64];
    const Tessik::Address address = { 0x7F000001, Tessik::Address::_TYPE_TCP, 0 };
    // The first client is the seeder that the peer lists name.
    const _dword mode = index == 0 ? 1 : 2;
    const _dword size = Tessik::BTMessageBuilder::BuildLogin(message, sizeof(message), 0x42540701, mode, address, 2);
    Session().SendNow(connection, message, size);
}

void OnDeleted(_dword, _dword connection)
{
    const _dword index = Session().GetConnectionUserData(connection);
    if (index < gLoad.mClients.size())
        gLoad.mClients[index] = Client();
}

void OnAnswer(_dword connection, const void* data, _dword length)
{
    Tessik::BTHeader header;
    if (!Tessik::BTMessageParser::ParseHeader(data, length, header))
        return;
    const _dword index = Session().GetConnectionUserData(connection);
    if (header.mID == Tessik::BTMessage::_ID_SERVER_INFO && index < gLoad.mClients.size())
        gLoad.mClients[index].mLoggedIn = true;
    Tessik::BTPeerListMessage list;
    if (header.mID != Tessik::BTMessage::_ID_PEER_LIST || !Tessik::BTMessageParser::ParseFixed(data, length, list))
        return;
    if (list.mCount > 0)
        gLoad.mWithPeers++;
    if (gSaturating)
    {
        gSaturationAnswers++;
        SendRequestOn(connection, 1);
    }
    else if (list.mTaskID < gLoad.mSent.size())
        gLoad.mLatencies.push_back((Bench::Seconds() - gLoad.mSent[list.mTaskID]) * 1000.0);
}

void OnPacket(_dword, _dword connection, void* data, _dword length)
{
    OnAnswer(connection, data, length);
}

// Connects count clients (user data: their index); true once all are logged
// in within the set-up bound.
bool ConnectClients(const Tessik::Address& tracker, _dword count)
{
    {
        Tessik::ScopedLock lock(*gManager->GetLock());
        gLoad = Load();
        gLoad.mClients.resize(count);
        gLoad.mSent.push_back(0.0); // task id 0 is never used
        for (_dword index = 0; index < count; index++)
            Session().Connect(tracker, 1, index, _TRACKER_SESSION);
    }
    const double start = Bench::Seconds();
    while (Bench::Seconds() - start < _SETUP_SECONDS)
    {
        Sleep(50);
        Tessik::ScopedLock lock(*gManager->GetLock());
        const auto in = std::count_if(gLoad.mClients.begin(), gLoad.mClients.end(),
                                      [](const Client& client) { return client.mLoggedIn; });
        if ((_dword) in == count)
            return true;
    }
    Tessik::ScopedLock lock(*gManager->GetLock());
    const auto connected = std::count_if(gLoad.mClients.begin(), gLoad.mClients.end(),
                                         [](const Client& client) { return client.mConnection != 0; });
    printf("figure: tracker_connected_at_setup_end %u clients\n", (unsigned) connected);
    return false;
}

void SendRequestOn(_dword connection, _dword task)
{
    _byte message[1024];
    const _byte hash[16] = {};
    const _dword size = Tessik::BTMessageBuilder::BuildDownloadFile(message, sizeof(message), task, 2, hash,
                                                                     _KNOWN_KEY);
    Session().SendNow(connection, message, size);
}

void SendRequest(Client& client, double now)
{
    const _dword task = (_dword) gLoad.mSent.size();
    gLoad.mSent.push_back(now);
    SendRequestOn(client.mConnection, task);
}

void SendReport(Client& client)
{
    Tessik::BTClientInfoMessage report = {};
    report.mDLSpeed = 12.5f;
    _byte message[128];
    const _dword size = Tessik::BTMessageBuilder::BuildClientInfo(message, sizeof(message), report);
    Session().SendNow(client.mConnection, message, size);
}

// One pass over the clients: whatever is due goes out.
void SendDue(double now)
{
    Tessik::ScopedLock lock(*gManager->GetLock());
    for (Client& client : gLoad.mClients)
    {
        if (!client.mLoggedIn)
            continue;
        if (now >= client.mNextRequest)
        {
            SendRequest(client, now);
            client.mNextRequest += _REQUEST_PERIOD;
        }
        if (now >= client.mNextReport)
        {
            SendReport(client);
            client.mNextReport += _REPORT_PERIOD;
        }
    }
}

// Spreads the clients' first request and report evenly over their periods.
void Schedule(double start)
{
    Tessik::ScopedLock lock(*gManager->GetLock());
    const double count = (double) gLoad.mClients.size();
    for (size_t index = 0; index < gLoad.mClients.size(); index++)
    {
        gLoad.mClients[index].mNextRequest = start + _REQUEST_PERIOD * (double) index / count;
        gLoad.mClients[index].mNextReport = start + _REPORT_PERIOD * (double) index / count;
    }
}

// Latencies of every answer of a load, sorted; requests gets the number of
// requests sent.
std::vector<double> Hold(size_t& requests)
{
    const double start = Bench::Seconds();
    Schedule(start);
    while (Bench::Seconds() - start < _HOLD_SECONDS)
    {
        SendDue(Bench::Seconds());
        Sleep(5);
    }
    Sleep(1000); // the last answers
    Tessik::ScopedLock lock(*gManager->GetLock());
    std::vector<double> latencies = gLoad.mLatencies;
    std::sort(latencies.begin(), latencies.end());
    requests = gLoad.mSent.size() - 1;
    Session().CloseAll(0);
    return latencies;
}

// Answers a second of the tracker with every client keeping _IN_FLIGHT
// requests on its way; 0 when the clients did not log in.
double SaturatedRate(const Tessik::Address& tracker)
{
    if (!ConnectClients(tracker, _SATURATING_CLIENTS))
        return 0.0;
    double start = 0;
    {
        Tessik::ScopedLock lock(*gManager->GetLock());
        gSaturating = true;
        gSaturationAnswers = 0;
        for (const Client& client : gLoad.mClients)
            for (_dword i = 0; i < _IN_FLIGHT; i++)
                SendRequestOn(client.mConnection, 1);
        start = Bench::Seconds();
    }
    Sleep((DWORD) (_SATURATION_SECONDS * 1000));
    Tessik::ScopedLock lock(*gManager->GetLock());
    const double rate = (double) gSaturationAnswers / (Bench::Seconds() - start);
    gSaturating = false;
    Session().CloseAll(0);
    return rate;
}

// ------------------------------------------------ raw Winsock request/answer

// The echo role ("TrackerBench echo PORT"): answers every request frame
// with a frame of the same size, on every link at once, until killed.
int RunEcho(_word port)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    address.sin_port = htons(port);
    if (bind(listener, (sockaddr*) &address, sizeof(address)) != 0 || listen(listener, SOMAXCONN) != 0)
        return 1;
    std::vector<SOCKET> links;
    static char buffer[65536];
    for (;;)
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener, &readable);
        for (SOCKET link : links)
            FD_SET(link, &readable);
        if (select(0, &readable, nullptr, nullptr, nullptr) <= 0)
            return 1;
        if (FD_ISSET(listener, &readable))
            links.push_back(accept(listener, nullptr, nullptr));
        for (size_t i = 0; i < links.size();)
        {
            if (!FD_ISSET(links[i], &readable))
            {
                i++;
                continue;
            }
            const int got = recv(links[i], buffer, sizeof(buffer), 0);
            if (got <= 0 || send(links[i], buffer, got, 0) != got)
            {
                closesocket(links[i]);
                links.erase(links.begin() + (long) i);
                continue;
            }
            i++;
        }
    }
}

// Keeps _IN_FLIGHT frames on their way on every link for the saturation
// time: each answered frame is replaced by a new one. Answers a second.
double PipelineOver(const std::vector<SOCKET>& links)
{
    static char frames[_IN_FLIGHT * _ECHO_FRAME];
    static char buffer[65536];
    std::vector<int> partial(links.size(), 0);
    for (SOCKET link : links)
        send(link, frames, sizeof(frames), 0);
    _qword answers = 0;
    const double start = Bench::Seconds();
    while (Bench::Seconds() - start < _SATURATION_SECONDS)
    {
        fd_set readable;
        FD_ZERO(&readable);
        for (SOCKET link : links)
            FD_SET(link, &readable);
        timeval wait = { 1, 0 };
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
            return 0.0;
        for (size_t i = 0; i < links.size(); i++)
        {
            if (!FD_ISSET(links[i], &readable))
                continue;
            const int got = recv(links[i], buffer, sizeof(buffer), 0);
            if (got <= 0)
                return 0.0;
            partial[i] += got;
            const int whole = partial[i] / _ECHO_FRAME;
            partial[i] -= whole * _ECHO_FRAME;
            answers += (_qword) whole;
            send(links[i], frames, whole * _ECHO_FRAME, 0);
        }
    }
    return (double) answers / (Bench::Seconds() - start);
}

// Answers a second of the echo role with as many links and requests in
// flight as the tracker had; 0 when it could not be measured.
double RawCeiling()
{
    const _word port = FreePort();
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" echo " + std::to_string(port);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (port == 0 || !CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                     nullptr, &startup, &process))
        return 0.0;
    double rate = 0.0;
    std::vector<SOCKET> links;
    if (WaitForTracker(port))
    {
        for (_dword i = 0; i < _SATURATING_CLIENTS; i++)
        {
            SOCKET link = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(0x7F000001);
            address.sin_port = htons(port);
            const BOOL nodelay = TRUE;
            setsockopt(link, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nodelay), sizeof(nodelay));
            if (connect(link, (sockaddr*) &address, sizeof(address)) == 0)
                links.push_back(link);
            else
                closesocket(link);
        }
        rate = links.size() == _SATURATING_CLIENTS ? PipelineOver(links) : 0.0;
    }
    for (SOCKET link : links)
        closesocket(link);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return rate;
}

double Percentile(const std::vector<double>& sorted, double fraction)
{
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, (size_t) (fraction * (double) sorted.size()))];
}

// The versions folder with the one file the clients ask for.
bool WriteVersions(const std::wstring& versions)
{
    CreateDirectoryW(versions.c_str(), nullptr);
    CreateDirectoryW((versions + L"\\vk").c_str(), nullptr);
    HANDLE file = CreateFileW((versions + L"\\" + _KNOWN_FILE).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    static const char content[4096] = "a file the tracker knows";
    DWORD written = 0;
    const bool ok = WriteFile(file, content, sizeof(content), &written, nullptr) && written == sizeof(content);
    CloseHandle(file);
    return ok;
}

bool StartTracker(PROCESS_INFORMATION& process, _word port, const std::wstring& versions)
{
    if (!WriteVersions(versions))
        return false;
    std::wstring command = L"\"" TESSIK_WIDEN(TRACKER_PATH) L"\" --host tcp://127.0.0.1:" + std::to_wstring(port) +
                           L" --versions \"" + versions + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process) != FALSE;
}

// Waits until the tracker accepts links: a probe connect succeeds.
bool WaitForTracker(_word port)
{
    for (int attempt = 0; attempt < 200; attempt++)
    {
        SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7F000001);
        address.sin_port = htons(port);
        const bool up = connect(probe, (sockaddr*) &address, sizeof(address)) == 0;
        closesocket(probe);
        if (up)
            return true;
        Sleep(100);
    }
    return false;
}

}

int main(int argc, char** argv)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    if (argc == 3 && strcmp(argv[1], "echo") == 0)
        return RunEcho((_word) atoi(argv[2]));
    const double ceilingBefore = RawCeiling();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const _word port = FreePort();
    PROCESS_INFORMATION tracker = {};
    if (port == 0 || !StartTracker(tracker, port, std::wstring(temp) + L"velkor-tracker-bench") || !WaitForTracker(port))
    {
        printf("tracker did not start\n");
        return 1;
    }
    gManager = Tessik::CreateNetworkManager();
    gManager->CreateSession(_LOAD_SESSION, _LINKS);
    gManager->SetCreateConnectionCallback(OnCreated, _LOAD_SESSION);
    gManager->SetDeleteConnectionCallback(OnDeleted, _LOAD_SESSION);
    gManager->SetReceivePacketCallback(OnPacket, _LOAD_SESSION);
    const Tessik::Address address = { 0x7F000001, Tessik::Address::_TYPE_TCP, port };
    _dword held = 0;
    std::vector<double> atGoal;
    for (_dword count : _LOADS)
    {
        if (!ConnectClients(address, count))
        {
            printf("figure: tracker_login_failed_at %u clients\n", count);
            break;
        }
        size_t requests = 0;
        const std::vector<double> latencies = Hold(requests);
        const double worst = latencies.empty() ? 0.0 : latencies.back();
        printf("figure: tracker_requests_%u %u requests\n", count, (unsigned) requests);
        printf("figure: tracker_answers_%u %u answers\n", count, (unsigned) latencies.size());
        printf("figure: tracker_answers_with_peers_%u %u answers\n", count, gLoad.mWithPeers);
        printf("figure: tracker_p50_%u %.2f ms\n", count, Percentile(latencies, 0.50));
        printf("figure: tracker_p99_%u %.2f ms\n", count, Percentile(latencies, 0.99));
        printf("figure: tracker_max_%u %.2f ms\n", count, worst);
        if (!latencies.empty() && latencies.size() == requests && worst <= _STALL_MS)
            held = count;
        if (count == _GOAL_CLIENTS)
            atGoal = latencies;
        Sleep(2000); // the closed links leave
    }
    const double capacity = SaturatedRate(address);
    const double ceiling = std::max(ceilingBefore, RawCeiling());
    const double p99 = Percentile(atGoal, 0.99);
    printf("figure: tracker_clients_held %u clients\n", held);
    printf("figure: tracker_capacity %.0f answers/s\n", capacity);
    printf("figure: tracker_raw_winsock_ceiling %.0f answers/s\n", ceiling);
    printf("ratio: tracker_clients_held_to_goal %.3f goal>=1.0\n", (double) held / _GOAL_CLIENTS);
    printf("ratio: tracker_goal_to_p99_1000 %.3f goal>=1.0\n", atGoal.empty() ? 0.0 : _GOAL_P99_MS / std::max(p99, 0.001));
    if (capacity > 0 && ceiling > 0)
        printf("ratio: tracker_capacity_vs_raw_ceiling %.3f goal>=0.5\n", capacity / ceiling);
    gManager->DeleteSingleton(1);
    TerminateProcess(tracker.hProcess, 0);
    WaitForSingleObject(tracker.hProcess, 5000);
    CloseHandle(tracker.hProcess);
    CloseHandle(tracker.hThread);
    return 0;
}
