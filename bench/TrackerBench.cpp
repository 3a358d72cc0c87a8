// Tracker capacity: the tracker program runs as a child process on loopback;
// this process holds N clients on one engine session, each logged in, with a
// report every 60 s and a request for a file's peers every 10 s (spread
// evenly over the period). For N = 250, 500 and 1000 it holds the clients
// for 30 s and measures the time from each request to its answer; a load is
// held when no answer took more than 500 ms. Prints the clients held, the
// answer latencies of each load, and the ratios to the goal (1,000 clients
// held with a p99 under 50 ms). The tracker's answers leave through its
// session's buffered sends (flushed every 100 ms), which sets the floor of
// the latencies.
#include "Network/BT/BTMessageBuilder.h"
#include "Network/BT/BTMessageParser.h"
#include "Network/INetworkManager.h"
#include "Network/INetworkSession.h"
#include "Common/Lock.h"
#include "Common/Trace.h"

#include "BenchClock.h"

#include <winsock2.h>

#include <algorithm>
#include <stdio.h>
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
const double _GOAL_P99_MS = 50.0;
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
};

Tessik::INetworkManager* gManager = nullptr;
Load gLoad;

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
    const _dword size = Tessik::BTMessageBuilder::BuildLogin(message, sizeof(message), 0x42540701, 2, address, 2);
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
    if (header.mID == Tessik::BTMessage::_ID_PEER_LIST && Tessik::BTMessageParser::ParseFixed(data, length, list) &&
        list.mTaskID < gLoad.mSent.size())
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

void SendRequest(Client& client, double now)
{
    _byte message[1024];
    const _byte hash[16] = {};
    const _dword task = (_dword) gLoad.mSent.size();
    const _dword size = Tessik::BTMessageBuilder::BuildDownloadFile(message, sizeof(message), task, 2, hash,
                                                                     L"vk:data\\file.pak");
    gLoad.mSent.push_back(now);
    Session().SendNow(client.mConnection, message, size);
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

std::vector<double> Hold()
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
    Session().CloseAll(0);
    return latencies;
}

double Percentile(const std::vector<double>& sorted, double fraction)
{
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, (size_t) (fraction * (double) sorted.size()))];
}

bool StartTracker(PROCESS_INFORMATION& process, _word port, const std::wstring& versions)
{
    CreateDirectoryW(versions.c_str(), nullptr);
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

int main()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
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
        const std::vector<double> latencies = Hold();
        const double worst = latencies.empty() ? 0.0 : latencies.back();
        printf("figure: tracker_answers_%u %u answers\n", count, (unsigned) latencies.size());
        printf("figure: tracker_p50_%u %.2f ms\n", count, Percentile(latencies, 0.50));
        printf("figure: tracker_p99_%u %.2f ms\n", count, Percentile(latencies, 0.99));
        printf("figure: tracker_max_%u %.2f ms\n", count, worst);
        if (!latencies.empty() && worst <= _STALL_MS)
            held = count;
        if (count == _GOAL_CLIENTS)
            atGoal = latencies;
        Sleep(2000); // the closed links leave
    }
    const double p99 = Percentile(atGoal, 0.99);
    printf("figure: tracker_clients_held %u clients\n", held);
    printf("ratio: tracker_clients_held_to_goal %.3f goal>=1.0\n", (double) held / _GOAL_CLIENTS);
    printf("ratio: tracker_goal_to_p99_1000 %.3f goal>=1.0\n", atGoal.empty() ? 0.0 : _GOAL_P99_MS / std::max(p99, 0.001));
    gManager->DeleteSingleton(1);
    TerminateProcess(tracker.hProcess, 0);
    WaitForSingleObject(tracker.hProcess, 5000);
    CloseHandle(tracker.hProcess);
    CloseHandle(tracker.hThread);
    return 0;
}
