// One swarm of a driver: the tracker role in the driver's process, the
// sources (the seeder and peers that hold the files) and the client as child
// processes, and the figures the client and the sources report.
#include "bench/P2PBench.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/Core/NetworkManager.h"

#include <stdio.h>
#include <string.h>

namespace P2PBench
{

namespace
{

// State of the tracker hosted in the driver's process. HostTracker fills it once and the functions
// below read it, so HostTracker has to run before RunSwarm: the pointers are used without a null
// check.
struct Tracker
{
    Tessik::INetworkManager* mNetwork = nullptr;
    Tessik::BTSession* mSession = nullptr;
    _word mPort = 0;
    std::vector<std::string> mSets;  // what the tracker knows and the sources share
};

Tracker gTracker;

_dword TrackerClients()
{
    Tessik::ScopedLock lock(*gTracker.mNetwork->GetLock());
    return gTracker.mSession->GetClientNumber();
}

// The sources and client of the run before have left the tracker.
bool WaitForEmptyTracker()
{
    // The unsigned difference of two tick counts stays right when GetTickCount wraps to 0 during
    // the wait.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < _PATIENCE_MS)
    {
        {
            // The lock covers both checks, so they describe the same moment, and it is released
            // before the sleep so that the network can process the departures.
            Tessik::ScopedLock lock(*gTracker.mNetwork->GetLock());
            if (gTracker.mSession->GetClientNumber() == 0 &&
                gTracker.mSession->GetTrackerRole().GetSeederConnection() == 0)
                return true;
        }
        Sleep(20);
    }
    return false;
}

// The argument order is the one RunSource reads: mode, transport, port, pack, then the lists. A
// source shares the files of every set, whichever set the run downloads. ReadLine waits for
// "ready", which a source prints only after its login and after sharing its lists, so the client
// never starts ahead of the files.
bool StartSource(Child& child, int mode, const std::string& transport)
{
    std::wstring arguments = L"source " + std::to_wstring(mode) + L" " + Wide(transport) + L" " +
                             std::to_wstring(gTracker.mPort) + L" \"" + WorkFolder() + L"source.qlp\"";
    for (const std::string& set : gTracker.mSets)
        arguments += L" \"" + ListPath(set) + L"\"";
    std::string line;
    if (StartChild(arguments, child) && ReadLine(child, line) && line == "ready")
        return true;
    // The line holds the source's own reason, such as "failed: no login at the tracker".
    printf("source %d over %s did not start: %s\n", mode, transport.c_str(), line.c_str());
    return false;
}

// "done SECONDS BYTES PEAKWORKINGSET PEAKPRIVATE IDLE TRANSFER", or "stalled"
// or "unfinished" with "SECONDS STORED PEAKWORKINGSET PEAKPRIVATE".
bool ParseOutcome(const std::string& line, SwarmResult& result)
{
    // A "stalled" line fails at the literal word and converts nothing. A "done" line with only
    // four numbers returns 4, then matches the second format with 5 fields, but is still refused
    // because its word is neither "stalled" nor "unfinished".
    result.mFinished = sscanf(line.c_str(), "done %lf %lf %lf %lf %lf %lf", &result.mSeconds, &result.mBytes,
                              &result.mPeakWorkingSet, &result.mPeakPrivate, &result.mIdleSeconds,
                              &result.mTransferSeconds) == 6;
    if (result.mFinished)
        return true;
    char word[16] = {};
    const bool stopped = sscanf(line.c_str(), "%15s %lf %lf %lf %lf", word, &result.mSeconds, &result.mStored,
                                &result.mPeakWorkingSet, &result.mPeakPrivate) == 5;
    result.mStalled = stopped && strcmp(word, "stalled") == 0;
    return stopped && (result.mStalled || strcmp(word, "unfinished") == 0);
}

// Why a client did not finish: how far a client that stopped came, or its
// line.
void PrintStop(const std::string& transport, const std::string& set, bool reported, const std::string& line,
               const SwarmResult& result)
{
    const char* over = transport.c_str();
    // A finished result gets here when the "done" line was good but the traffic or places line
    // after it was not.
    if (!reported || result.mFinished)
        printf("client over %s of %s did not finish: %s\n", over, set.c_str(), line.c_str());
    else if (result.mStalled)
        printf("client over %s of %s stalled after %.1f s: %.0f of %.0f files stored, then no file stored and no "
               "file data for %u s\n",
               over, set.c_str(), result.mSeconds, result.mStored, result.mFiles, (unsigned) (_STALL_MS / 1000));
    else
        printf("client over %s of %s ran out of patience after %.1f s: %.0f of %.0f files stored\n", over,
               set.c_str(), result.mSeconds, result.mStored, result.mFiles);
}

bool DownloadAsClient(const std::string& transport, const std::string& set, SwarmResult& result)
{
    const std::wstring folder = WorkFolder();
    const std::wstring arguments = L"client " + Wide(transport) + L" " + std::to_wstring(gTracker.mPort) + L" \"" +
                                   folder + L"client.qlp\" \"" + ListPath(set) + L"\"";
    Child client;
    std::string line;
    std::string traffic;
    std::string places;
    // The && chains keep the order in which the client prints: the outcome first, then, only after
    // "done", its traffic and its places.
    const bool reported = StartChild(arguments, client) && ReadLine(client, line) && ParseOutcome(line, result);
    const bool done = reported && result.mFinished && ReadLine(client, traffic) &&
                      ParseTraffic(traffic, result.mClient) && ReadLine(client, places) &&
                      ParsePlaces(places, result.mPlaces);
    StopChild(client);
    // Set before the failure branch, because PrintStop reports the stored files out of this total.
    result.mFiles = (double) ReadFileList(ListPath(set)).size();
    if (!done)
    {
        PrintStop(transport, set, reported, line, result);
        // Without this reset, a run lacking its traffic or places would count as finished in the
        // medians.
        result.mFinished = false;
        return false;
    }
    result.mStored = result.mFiles;
    // Megabytes of 1,000,000 bytes per second: 50,000,000 bytes in 2 s give 25.
    result.mRate = result.mBytes / 1e6 / result.mSeconds;
    return true;
}

void AddTraffic(Traffic& sum, const Traffic& traffic)
{
    sum.mSends += traffic.mSends;
    sum.mSendBytes += traffic.mSendBytes;
    sum.mReceives += traffic.mReceives;
    sum.mReceiveBytes += traffic.mReceiveBytes;
    sum.mTCPReceiveBytes += traffic.mTCPReceiveBytes;
}

}

// Widens char by char without decoding, which is enough for ASCII such as the transport names.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The sets' list files must exist already, since they are read here.
bool HostTracker(const std::vector<std::string>& sets)
{
    gTracker.mSets = sets;
    gTracker.mNetwork = Tessik::CreateNetworkManager();
    gTracker.mNetwork->CreateBTSession(_TRACKER_SESSION, 1024);
    gTracker.mSession =
        Tessik::BTSession::Find(static_cast<Tessik::NetworkManager&>(*gTracker.mNetwork), _TRACKER_SESSION);
    gTracker.mPort = FreePort();
    // Held to the end of the function, over the sharing and the hosting alike.
    Tessik::ScopedLock lock(*gTracker.mNetwork->GetLock());
    Tessik::BTSession& session = *gTracker.mSession;
    session.GetTrackerRole().GetAdmission().AllowLoopback(1);
    session.GetPeers().SetAllowLoopbackPeers(1);
    for (const std::string& set : sets)
    {
        // A shortened set such as "many4k_1000" needs no sharing of its own: its files are the
        // first ones of the full set.
        for (const FileEntry& file : ReadFileList(ListPath(set)))
            session.ShareFile(_PRODUCT, file.mName.c_str(), &file.mHash, file.mSize);
    }
    // TCP and UDP use the same port number, so a source needs only one port argument whatever its
    // transport. The seeder links over TCP even in a UDP run.
    return gTracker.mPort != 0 && session.HostTrackerAt(0, Loopback(Tessik::Address::_TYPE_TCP, gTracker.mPort)) &&
           session.HostTrackerAt(0, Loopback(Tessik::Address::_TYPE_UDP, gTracker.mPort));
}

// Returns true only when every source started and the client finished with all its lines read.
bool RunSwarm(const std::string& transport, const std::string& set, int sources, SwarmResult& result)
{
    // A tracker that does not empty in time is reported, but the run goes on.
    if (!WaitForEmptyTracker())
        printf("the tracker still holds %u clients of the run before\n", TrackerClients());
    std::vector<Child> children(sources);
    bool ready = true;
    // The first source is the seeder, the rest are peers: three sources get modes 1, 2, 2. The
    // first failure ends the loop and skips the client.
    for (int index = 0; ready && index < sources; index++)
        ready = StartSource(children[index], index == 0 ? 1 : 2, transport);
    const bool ran = ready && DownloadAsClient(transport, set, result);
    for (Child& child : children)
    {
        std::string line;
        Traffic traffic;
        // A source prints its traffic line only once its input closes, so its figures are
        // collected here, after the client has ended.
        StopChild(child, &line);
        if (ParseTraffic(line, traffic))
            AddTraffic(result.mSources, traffic);
    }
    return ran;
}

}
