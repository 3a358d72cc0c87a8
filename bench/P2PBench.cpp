// Peer-to-peer download speed on loopback: the time until every task of a
// data set reaches progress 1.0 (checked and stored in the client's pack),
// for one file of 64 MiB, for 1,000 files of 64 KiB and for a mixed set (32
// files of 1 MiB and one of 32 MiB), from 1, 2 and 4 sources over TCP and
// over reliable UDP, each figure that of the run of median rate of three.
// The tracker role runs in this process and knows every file; it takes one
// seeder at a time, so the second to fourth sources are peers that hold the
// files, linked over the run's transport like the seeder and the client.
// Sources and the client are copies of this program, so the client's peak
// memory is its own process's. Beside the swarm, in the same run, the engine's own
// one-connection bulk rate of each transport. With P2PBENCH_TRACE set in the
// environment every process writes the engine's trace into log files beside
// the program (Log\), to see where a slow run spends its time; with
// P2PBENCH_ONLY only the runs it names (see Selected). "P2PBench scale"
// runs the scale driver instead (P2PBenchScale.cpp).
#include "bench/P2PBench.h"

#include "Source/Common/Diagnostics/Trace.h"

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
const int _RUNS = 3;
const char* const _TRANSPORTS[] = { "tcp", "udp" };
// The file plus 32 MiB, against the client's peak working set (its shared
// blocks and mapped pages included, which its private bytes leave out).
const double _MEMORY_BOUND = 96.0 * 1024 * 1024;
// The file plus 32 MiB, against the client's peak private bytes: the file
// being fetched is held in memory until it is complete, and the rest of the
// client may not need more than the working set's allowance.
const double _PRIVATE_BOUND = 96.0 * 1024 * 1024;

// The client's peaks over every run of the big set.
struct BigPeaks
{
    double mWorkingSet = 0;
    double mPrivate = 0;
};

void PrintRun(const std::string& transport, const std::string& set, int sources, const SwarmResult& result)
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

double Ratio(double value, double reference)
{
    return reference > 0 ? value / reference : 0.0;
}

// The run of median rate among _RUNS of one swarm, a run that did not
// finish counting with rate 0; false when most of them did not finish. The
// client's peaks of every run of the big set go to peaks.
bool MedianRun(const std::string& transport, const char* set, int sources, SwarmResult& median, BigPeaks& peaks)
{
    std::vector<SwarmResult> runs(_RUNS);
    for (SwarmResult& run : runs)
    {
        if (!RunSwarm(transport, set, sources, run))
            run.mRate = 0;
        if (strcmp(set, "big") == 0)
        {
            peaks.mWorkingSet = std::max(peaks.mWorkingSet, run.mPeakWorkingSet);
            peaks.mPrivate = std::max(peaks.mPrivate, run.mPeakPrivate);
        }
    }
    std::sort(runs.begin(), runs.end(), [](const SwarmResult& a, const SwarmResult& b) { return a.mRate < b.mRate; });
    median = runs[runs.size() / 2];
    return median.mFinished;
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
            SwarmResult result;
            if (!MedianRun(transport, set, _SOURCES[i], result, peaks))
                continue;
            PrintRun(transport, set, _SOURCES[i], result);
            rates[i] = result.mRate;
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
    const std::vector<std::string> sets(std::begin(_SETS), std::end(_SETS));
    if (!BuildSourcePack(WorkFolder() + L"source.qlp", sets) || !HostTracker(sets))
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
    if (role == L"scale")
        return P2PBench::RunScaleDriver();
    return P2PBench::RunDriver();
}
