// Where a swarm's time goes: each process of a run reports the system calls
// its network layer made (completed sends and receives of both transports,
// with their bytes, and the bytes received over TCP, which tell the transport
// the sources spoke) and the client the time its links had nothing asked,
// the time a download waits for an update instead of data, and the stages
// its files held their places among the active tasks in. The driver turns
// the reports into figures per MiB of the data set and per file.
#include "bench/P2PBench.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/Tasks/BTTaskManager.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

#include <sstream>
#include <stdio.h>

namespace P2PBench
{

std::string TrafficLine(Tessik::INetworkManager& network)
{
    // The lock is taken here, so the caller need not hold it, and all five counters belong to the
    // same moment.
    Tessik::ScopedLock lock(*network.GetLock());
    const Tessik::NetworkStatistic& statistic = *network.GetNetworkStatistic();
    // The longest line is 62 characters: the word, then five times a space and ten digits.
    char line[160];
    snprintf(line, sizeof(line), "traffic %u %u %u %u %u", statistic.mTCPSend.mNumber + statistic.mUDPSend.mNumber,
             statistic.mTCPSend.mBytes + statistic.mUDPSend.mBytes,
             statistic.mTCPReceive.mNumber + statistic.mUDPReceive.mNumber,
             statistic.mTCPReceive.mBytes + statistic.mUDPReceive.mBytes, statistic.mTCPReceive.mBytes);
    return line;
}

bool ParseTraffic(const std::string& line, Traffic& traffic)
{
    // A line with fewer than five numbers gives false, but the fields read before the gap are
    // already overwritten.
    return sscanf(line.c_str(), "traffic %lf %lf %lf %lf %lf", &traffic.mSends, &traffic.mSendBytes,
                  &traffic.mReceives, &traffic.mReceiveBytes, &traffic.mTCPReceiveBytes) == 5;
}

// Looks at outgoing and incoming peer links alike and stops at the first with requested bytes.
// Without a link the answer is false, so the time before the first peer connects doesn't count as
// idle.
bool NothingAsked(Tessik::BTSession& session)
{
    const _dword kinds[] = { Tessik::BTSession::_LINK_PEER_OUT, Tessik::BTSession::_LINK_PEER_IN };
    bool linked = false;
    for (_dword kind : kinds)
        for (_dword cid = session.GetGroupFirstConnection(kind); cid != 0; cid = session.GetGroupNextConnection(cid))
        {
            const Tessik::BTPeerLink* link = session.GetPeerLink(cid);
            linked = linked || link != nullptr;
            if (link != nullptr && link->mRequestedBytes > 0)
                return false;
        }
    return linked;
}

void PrintTraffic(const std::string& run, const char* side, const Traffic& traffic, double bytes)
{
    // The divisor is the size of the data set, not the bytes on the wire: 6,400 sends for a set of
    // 64 MiB print as 100.0. It must not be zero.
    const double mib = bytes / 1024.0 / 1024.0;
    printf("figure: %s_%s_sends_per_mib %.1f calls\n", run.c_str(), side, traffic.mSends / mib);
    printf("figure: %s_%s_receives_per_mib %.1f calls\n", run.c_str(), side, traffic.mReceives / mib);
    printf("figure: %s_%s_bytes_per_send %.0f B\n", run.c_str(), side,
           traffic.mSends > 0 ? traffic.mSendBytes / traffic.mSends : 0.0);
    printf("figure: %s_%s_bytes_per_receive %.0f B\n", run.c_str(), side,
           traffic.mReceives > 0 ? traffic.mReceiveBytes / traffic.mReceives : 0.0);
    // The TCP bytes are part of the received total, so this is a share from 0 to 1.
    printf("figure: %s_%s_received_over_tcp %.3f of bytes\n", run.c_str(), side,
           traffic.mReceiveBytes > 0 ? traffic.mTCPReceiveBytes / traffic.mReceiveBytes : 0.0);
}

namespace
{

// Indexed by the stages of Places, so the order here must follow that enum.
const char* const _STAGE_NAMES[Places::_STAGES] = { "finding", "queued", "requested", "arriving",
                                                     "checking", "checked", "storing", "stored" };

_bool AnyChunkRequested(const Tessik::BTTask& task)
{
    for (_dword i = 0; i < task.mChunks.Number(); i++)
        if (task.mChunks[i].IsRequested())
            return _true;
    return _false;
}

// Tests the latest stages first and the earliest last, and the first match wins. A task with some
// bytes in and further chunks still asked therefore counts as arriving, not as requested.
int StageOf(Tessik::BTTaskManager& tasks, const Tessik::BTTask& task)
{
    if (task.Finished())
    {
        // A nonzero flag means that the check or the store is over and its result waits for an
        // update; IsStoring tells which of the two it was.
        const bool taken = task.mAsyncFlag != 0;
        if (tasks.IsStoring(task))
            return taken ? Places::_STORED : Places::_STORING;
        return taken ? Places::_CHECKED : Places::_CHECKING;
    }
    if (task.mReceived > 0)
        return Places::_ARRIVING;
    if (AnyChunkRequested(task))
        return Places::_REQUESTED;
    return task.mSharers.Number() > 0 ? Places::_QUEUED : Places::_FINDING;
}

}

// Every download gets the full interval, not a share of it: ten tasks with bytes arriving over
// 0.002 seconds add 0.02 to that stage. The sums can thus far exceed the run's duration.
void SamplePlaces(Tessik::BTSession& session, double seconds, Places& places)
{
    Tessik::BTTaskManager& tasks = session.GetTaskManager();
    Tessik::Array<Tessik::BTTask*> active(32, 32);
    tasks.CollectActiveTasks(active);
    // Tasks of other types and downloads whose size isn't known yet are left out.
    for (_dword i = 0; i < active.Number(); i++)
        if (active[i]->mType == Tessik::BTTask::_TYPE_DOWNLOAD && active[i]->mSize != Tessik::BTTask::_SIZE_UNKNOWN)
            places.mSeconds[StageOf(tasks, *active[i])] += seconds;
}

std::string PlacesLine(const Places& places)
{
    std::ostringstream line;
    line << "places";
    // The numbers carry no names; ParsePlaces assigns them by position, so both sides must agree
    // on the order of the stages.
    for (double seconds : places.mSeconds)
        line << " " << seconds;
    return line.str();
}

bool ParsePlaces(const std::string& line, Places& places)
{
    std::istringstream input(line);
    std::string word;
    if (!(input >> word) || word != "places")
        return false;
    // Too few numbers give false, with the stages before the gap already overwritten.
    for (double& seconds : places.mSeconds)
        if (!(input >> seconds))
            return false;
    return true;
}

void PrintPlaces(const std::string& run, const Places& places, double files)
{
    // Without files there is no mean to print, and the division below would fail.
    if (files <= 0)
        return;
    double total = 0;
    for (int stage = 0; stage < Places::_STAGES; stage++)
    {
        // Task seconds shared among the files: 30 seconds in a stage over 1,000 files are 30.00 ms
        // for each.
        const double ms = places.mSeconds[stage] * 1000.0 / files;
        total += ms;
        printf("figure: %s_place_%s_ms %.2f ms per file\n", run.c_str(), _STAGE_NAMES[stage], ms);
    }
    // The total adds the unrounded means, so it can differ in the last digit from the sum of the
    // printed stages.
    printf("figure: %s_place_ms %.2f ms per file\n", run.c_str(), total);
}

}
