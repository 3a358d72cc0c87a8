// Peer-to-peer download speed on loopback: the time until every task of a
// data set reaches progress 1.0 (checked and stored in the client's pack),
// for one file of 64 MiB, for 1,000 files of 64 KiB and for a mixed set (32
// files of 1 MiB and one of 32 MiB), from 1, 2 and 4 sources over TCP and
// over reliable UDP. The tracker role runs in this process and knows every
// file; it takes one seeder at a time, so the second to fourth sources are
// peers that hold the files, linked over the run's transport like the
// seeder and the client. Sources and the
// client are copies of this program, so the client's peak memory is its
// own process's. Beside the swarm, in the same run, the engine's own
// one-connection bulk rate of each transport. With P2PBENCH_TRACE set in the
// environment every process writes the engine's trace into log files beside
// the program (Log\), to see where a slow run spends its time; with
// P2PBENCH_ONLY only the runs it names (see Selected).
#include "bench/P2PBench.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/Core/NetworkManager.h"

#include <winsock2.h>
#include <shellapi.h>

#include <algorithm>
#include <stdio.h>
#include <string.h>

namespace P2PBench
{

namespace
{

const int _SOURCES[] = { 1, 2, 4 };
const char* const _TRANSPORTS[] = { "tcp", "udp" };
// The file plus 32 MiB, against the client's peak working set (its shared
// blocks and mapped pages included, which its private bytes leave out).
const double _MEMORY_BOUND = 96.0 * 1024 * 1024;
// Half as much again as the client's peak private bytes of the 64 MiB
// download before its transfer path was batched (13.6 MiB).
const double _PRIVATE_BOUND = 1.5 * 13.6 * 1024 * 1024;

// The client's peaks over every run of the big set.
struct BigPeaks
{
    double mWorkingSet = 0;
    double mPrivate = 0;
};

struct Result
{
    double mSeconds = 0;
    double mRate = 0;     // MB/s
    double mPeakWorkingSet = 0;  // bytes, mapped pack pages included
    double mPeakPrivate = 0;     // bytes of private memory (peak pagefile usage)
    double mBytes = 0;
    double mIdleSeconds = 0;     // the client's links had nothing asked
    double mTransferSeconds = 0; // until every byte was in (before the check and store)
    Traffic mClient;
    Traffic mSources;            // every source's together
    Places mPlaces;              // the client's running tasks by stage
    double mFiles = 0;
};

struct Tracker
{
    Tessik::INetworkManager* mNetwork = nullptr;
    Tessik::BTSession* mSession = nullptr;
    _word mPort = 0;
};

Tracker gTracker;

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The tracker role on a loopback port for TCP and UDP alike; it knows every
// file of both data sets.
bool HostTracker()
{
    gTracker.mNetwork = Tessik::CreateNetworkManager();
    gTracker.mNetwork->CreateBTSession(_TRACKER_SESSION, 1024);
    gTracker.mSession =
        Tessik::BTSession::Find(static_cast<Tessik::NetworkManager&>(*gTracker.mNetwork), _TRACKER_SESSION);
    gTracker.mPort = FreePort();
    Tessik::ScopedLock lock(*gTracker.mNetwork->GetLock());
    Tessik::BTSession& session = *gTracker.mSession;
    session.GetTrackerRole().GetAdmission().AllowLoopback(1);
    session.GetPeers().SetAllowLoopbackPeers(1);
    for (const char* set : _SETS)
    {
        for (const FileEntry& file : ReadFileList(WorkFolder() + Wide(set) + L".txt"))
            session.ShareFile(_PRODUCT, file.mName.c_str(), &file.mHash, file.mSize);
    }
    return gTracker.mPort != 0 && session.HostTrackerAt(0, Loopback(Tessik::Address::_TYPE_TCP, gTracker.mPort)) &&
           session.HostTrackerAt(0, Loopback(Tessik::Address::_TYPE_UDP, gTracker.mPort));
}

_dword TrackerClients()
{
    Tessik::ScopedLock lock(*gTracker.mNetwork->GetLock());
    return gTracker.mSession->GetClientNumber();
}

// The sources and client of the run before have left the tracker.
bool WaitForEmptyTracker()
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < _PATIENCE_MS)
    {
        {
            Tessik::ScopedLock lock(*gTracker.mNetwork->GetLock());
            if (gTracker.mSession->GetClientNumber() == 0 &&
                gTracker.mSession->GetTrackerRole().GetSeederConnection() == 0)
                return true;
        }
        Sleep(20);
    }
    return false;
}

bool StartSource(Child& child, int mode, const std::string& transport)
{
    const std::wstring folder = WorkFolder();
    std::wstring arguments = L"source " + std::to_wstring(mode) + L" " + Wide(transport) + L" " +
                             std::to_wstring(gTracker.mPort) + L" \"" + folder + L"source.qlp\"";
    for (const char* set : _SETS)
        arguments += L" \"" + folder + Wide(set) + L".txt\"";
    std::string line;
    if (StartChild(arguments, child) && ReadLine(child, line) && line == "ready")
        return true;
    printf("source %d over %s did not start: %s\n", mode, transport.c_str(), line.c_str());
    return false;
}

bool DownloadAsClient(const std::string& transport, const std::string& set, Result& result)
{
    const std::wstring folder = WorkFolder();
    const std::wstring arguments = L"client " + Wide(transport) + L" " + std::to_wstring(gTracker.mPort) + L" \"" +
                                   folder + L"client.qlp\" \"" + folder + Wide(set) + L".txt\"";
    Child client;
    std::string line;
    std::string traffic;
    std::string places;
    const bool done = StartChild(arguments, client) && ReadLine(client, line) &&
                      sscanf(line.c_str(), "done %lf %lf %lf %lf %lf %lf", &result.mSeconds, &result.mBytes,
                             &result.mPeakWorkingSet, &result.mPeakPrivate, &result.mIdleSeconds,
                             &result.mTransferSeconds) == 6 &&
                      ReadLine(client, traffic) && ParseTraffic(traffic, result.mClient) &&
                      ReadLine(client, places) && ParsePlaces(places, result.mPlaces);
    StopChild(client);
    if (!done)
    {
        printf("client over %s of %s did not finish: %s\n", transport.c_str(), set.c_str(), line.c_str());
        return false;
    }
    result.mRate = result.mBytes / 1e6 / result.mSeconds;
    result.mFiles = (double) ReadFileList(folder + Wide(set) + L".txt").size();
    return true;
}

// One swarm: the seeder, sources - 1 peers and the client.
bool RunSwarm(const std::string& transport, const std::string& set, int sources, Result& result)
{
    if (!WaitForEmptyTracker())
        printf("the tracker still holds %u clients of the run before\n", TrackerClients());
    std::vector<Child> children(sources);
    bool ready = true;
    for (int index = 0; ready && index < sources; index++)
        ready = StartSource(children[index], index == 0 ? 1 : 2, transport);
    const bool ran = ready && DownloadAsClient(transport, set, result);
    for (Child& child : children)
    {
        std::string line;
        Traffic traffic;
        StopChild(child, &line);
        if (ParseTraffic(line, traffic))
        {
            result.mSources.mSends += traffic.mSends;
            result.mSources.mSendBytes += traffic.mSendBytes;
            result.mSources.mReceives += traffic.mReceives;
            result.mSources.mReceiveBytes += traffic.mReceiveBytes;
            result.mSources.mTCPReceiveBytes += traffic.mTCPReceiveBytes;
        }
    }
    return ran;
}

void PrintRun(const std::string& transport, const std::string& set, int sources, const Result& result)
{
    const char* name = set.c_str();
    const char* over = transport.c_str();
    printf("figure: p2p_%s_%s_%dsrc_seconds %.2f s\n", name, over, sources, result.mSeconds);
    printf("figure: p2p_%s_%s_%dsrc_rate %.2f MB/s\n", name, over, sources, result.mRate);
    printf("figure: p2p_%s_%s_%dsrc_client_peak_working_set %.1f MiB\n", name, over, sources,
           result.mPeakWorkingSet / 1024.0 / 1024.0);
    printf("figure: p2p_%s_%s_%dsrc_client_peak_private %.1f MiB\n", name, over, sources,
           result.mPeakPrivate / 1024.0 / 1024.0);
    const std::string run = "p2p_" + set + "_" + transport + "_" + std::to_string(sources) + "src";
    printf("figure: %s_client_idle_seconds %.2f s\n", run.c_str(), result.mIdleSeconds);
    printf("figure: %s_transfer_seconds %.2f s\n", run.c_str(), result.mTransferSeconds);
    PrintTraffic(run, "client", result.mClient, result.mBytes);
    PrintTraffic(run, "sources", result.mSources, result.mBytes);
    PrintPlaces(run, result.mPlaces, result.mFiles);
    fflush(stdout);
}

// Without P2PBENCH_ONLY every run is measured; with it only the runs whose
// name (transport, set and sources, as "tcpbig1") it contains.
bool Selected(const std::string& name)
{
    char only[256] = {};
    GetEnvironmentVariableA("P2PBENCH_ONLY", only, sizeof(only));
    return only[0] == 0 || strstr(only, name.c_str()) != nullptr;
}

double Ratio(double value, double reference)
{
    return reference > 0 ? value / reference : 0.0;
}

// Every run of one transport, and its ratios.
void MeasureTransport(const std::string& transport, BigPeaks& peaks)
{
    if (!Selected(transport))
        return;
    const double bulk = MeasureBulkRate(transport);
    printf("figure: p2p_engine_bulk_%s %.2f MB/s\n", transport.c_str(), bulk);
    fflush(stdout);
    for (const char* set : _SETS)
    {
        double rates[3] = {};
        for (int i = 0; i < 3; i++)
        {
            if (!Selected(transport + set + std::to_string(_SOURCES[i])))
                continue;
            Result result;
            if (!RunSwarm(transport, set, _SOURCES[i], result))
                continue;
            PrintRun(transport, set, _SOURCES[i], result);
            rates[i] = result.mRate;
            if (strcmp(set, "big") == 0)
            {
                peaks.mWorkingSet = std::max(peaks.mWorkingSet, result.mPeakWorkingSet);
                peaks.mPrivate = std::max(peaks.mPrivate, result.mPeakPrivate);
            }
        }
        // A run that was skipped or failed has no ratio.
        if (rates[0] > 0 && bulk > 0)
            printf("ratio: p2p_%s_%s_1src_vs_engine_bulk %.3f goal>=0.8\n", set, transport.c_str(),
                   Ratio(rates[0], bulk));
        // More sources must never be slower. Over TCP the goal is what the
        // native reference gains from four seeders in the same run, which
        // bench/run knows: it prints that ratio.
        if (rates[0] > 0 && rates[2] > 0 && transport == "udp")
            printf("ratio: p2p_%s_%s_4src_vs_1src %.3f goal>=1.0\n", set, transport.c_str(), Ratio(rates[2], rates[0]));
        fflush(stdout);
    }
}

int RunDriver()
{
    const std::wstring folder = WorkFolder();
    if (!BuildSourcePack(folder + L"source.qlp") || !HostTracker())
    {
        printf("the sources' pack or the tracker could not be made\n");
        return 1;
    }
    BigPeaks peaks;
    for (const char* transport : _TRANSPORTS)
        MeasureTransport(transport, peaks);
    if (peaks.mWorkingSet > 0)
    {
        printf("figure: p2p_big_client_peak_working_set %.1f MiB\n", peaks.mWorkingSet / 1024.0 / 1024.0);
        printf("ratio: p2p_big_memory_bound_vs_client_peak %.3f goal>=1.0\n", Ratio(_MEMORY_BOUND, peaks.mWorkingSet));
        printf("figure: p2p_big_client_peak_private %.1f MiB\n", peaks.mPrivate / 1024.0 / 1024.0);
        printf("ratio: p2p_big_private_bound_vs_client_peak_private %.3f goal>=1.0\n",
               Ratio(_PRIVATE_BOUND, peaks.mPrivate));
    }
    fflush(stdout);
    ExitProcess(0);
}

}

}

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    if (GetEnvironmentVariableW(L"P2PBENCH_TRACE", nullptr, 0) != 0)
        Tessik::Trace::SetMode(Tessik::Trace::_MODE_LOGFILE);
    const std::wstring role = argc > 1 ? argv[1] : L"";
    if (role == L"source")
        return P2PBench::RunSource(argc, argv);
    if (role == L"client")
        return P2PBench::RunClient(argc, argv);
    if (role == L"bulk")
        return P2PBench::RunBulkReceiver(argc, argv);
    return P2PBench::RunDriver();
}
