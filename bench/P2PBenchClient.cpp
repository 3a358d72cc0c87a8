// The client of the swarm: "P2PBench client TRANSPORT TRACKERPORT PACK LIST"
// makes an empty pack, links to the tracker over the transport (so that the
// seeder is dialled over it too), logs in as a peer, downloads every file of
// the list and prints "done SECONDS BYTES PEAKWORKINGSET PEAKPRIVATE IDLE TRANSFER" once
// every task reached progress 1.0 (checked and stored), the memory figures
// of this process in bytes, then the seconds its links had nothing asked and
// the seconds until every byte was in, its traffic line and the line of the
// stages its files held their places in. The clock runs from the first
// download call. A download in which nothing moved (no file stored, no file
// data accepted) for _STALL_MS ends with "stalled SECONDS STORED
// PEAKWORKINGSET PEAKPRIVATE", one that ran out of patience with
// "unfinished" and the same figures.
//
// Private memory is the process's PagefileUsage, which Wine fills with the
// process's anonymous resident memory and swap; its PeakPagefileUsage is
// only the current value there (and PrivateUsage stays 0), so the peak is
// the largest value sampled while the download runs. The peak working set
// is the system's own peak.
#include "bench/P2PBench.h"

#include "bench/BenchClock.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <psapi.h>

#include <algorithm>
#include <stdio.h>

namespace P2PBench
{

namespace
{

const _dword _CLIENT_LINKS = 256;
// The client ends before the driver's patience with it runs out, so that the
// driver always reads how far it came.
const DWORD _OWN_PATIENCE_MS = _PATIENCE_MS - 20000;
const double _MEMORY_SAMPLE_SECONDS = 0.01;
// Downloads looked at in one pass over those not yet at a progress.
const size_t _LOOKS_PER_PASS = 64;

struct Download
{
    _dword mTask = 0;
    float* mProgress = nullptr;
};

// The downloads whose progress has not yet reached a mark, a few of them
// looked at in each pass, so that a pass costs the same whatever the number
// of files; once few are left, every pass looks at all of them.
class Unreached
{
public:
    Unreached(const std::vector<Download>& downloads, float mark) : mMark(mark)
    {
        for (const Download& download : downloads)
            mProgress.push_back(download.mProgress);
    }

    // Drops those among the next ones that reached the mark (under the
    // network lock); true once none is left.
    bool Sweep()
    {
        for (size_t looks = 0; looks < _LOOKS_PER_PASS && !mProgress.empty(); looks++)
        {
            if (mNext >= mProgress.size())
                mNext = 0;
            if (mProgress[mNext] != nullptr && *mProgress[mNext] >= mMark)
            {
                mProgress[mNext] = mProgress.back();
                mProgress.pop_back();
            }
            else
                mNext++;
        }
        return mProgress.empty();
    }

    size_t Left() const
    {
        return mProgress.size();
    }

private:
    std::vector<const float*> mProgress;
    size_t mNext = 0;
    float mMark;
};

// What the wait saw: the seconds during which every link had nothing asked,
// those of each running task by stage, the time at which every byte was in,
// and the largest private memory sampled.
struct Watch
{
    double mIdle = 0;
    double mArrived = 0;
    Places mPlaces;
    double mPeakPrivate = 0;
    double mLastSample = 0;
};

// Whether the download moved since the last look: a file stored or file
// data accepted (under the network lock).
class Movement
{
public:
    explicit Movement(Tessik::BTSession& session) : mSession(session), mSince(GetTickCount())
    {
    }

    // The milliseconds since anything moved.
    DWORD Still()
    {
        const Tessik::BTStatistics& statistics = *mSession.GetStatistics();
        if (statistics.mFiles != mFiles || statistics.mDataDown != mData)
        {
            mFiles = statistics.mFiles;
            mData = statistics.mDataDown;
            mSince = GetTickCount();
        }
        return GetTickCount() - mSince;
    }

private:
    Tessik::BTSession& mSession;
    _dword mFiles = 0;
    _dword mData = 0;
    DWORD mSince;
};

bool WaitForLogin(Tessik::INetworkManager& network, Tessik::BTSession& session)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < _PATIENCE_MS)
    {
        {
            Tessik::ScopedLock lock(*network.GetLock());
            if (session.GetPeers().GetOwnEntry().mPublic.mType != 0)
                return true;
        }
        Sleep(5);
    }
    return false;
}

bool LogIn(Tessik::INetworkManager& network, Tessik::BTSession& session, _word type, _word tracker)
{
    const Tessik::Address address = Loopback(type, tracker);
    if (!session.ConnectTracker(&address, _TRACKER_SESSION))
        return false;
    const DWORD start = GetTickCount();
    while (!session.IsTrackerConnected())
    {
        if (GetTickCount() - start > _PATIENCE_MS)
            return false;
        Sleep(5);
    }
    const Tessik::Address peers = Loopback(Tessik::Address::_TYPE_UDP, FreePort());
    return session.Login(0, 2, &peers) && WaitForLogin(network, session);
}

std::vector<Download> StartAll(Tessik::BTSession& session, const std::vector<FileEntry>& files)
{
    std::vector<Download> downloads(files.size());
    for (size_t i = 0; i < files.size(); i++)
        downloads[i].mTask = session.DownloadFile(files[i].mName.c_str(), &files[i].mHash, files[i].mSize,
                                                  Tessik::BTTask::_MODE_NORMAL, &downloads[i].mProgress);
    return downloads;
}

PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return memory;
}

void SamplePrivate(Watch& watch, double now)
{
    if (now - watch.mLastSample < _MEMORY_SAMPLE_SECONDS)
        return;
    watch.mLastSample = now;
    watch.mPeakPrivate = std::max(watch.mPeakPrivate, (double) MemoryCounters().PagefileUsage);
}

// One look at the download (under the network lock): the sweeps of those
// not yet stored and not yet complete, the links and the tasks' stages.
bool LookAt(Tessik::BTSession& session, Unreached& stored, Unreached& complete, Watch& watch, double now,
            double elapsed)
{
    if (watch.mArrived == 0 && complete.Sweep())
        watch.mArrived = now;
    if (NothingAsked(session))
        watch.mIdle += elapsed;
    SamplePlaces(session, elapsed, watch.mPlaces);
    return stored.Sweep();
}

enum Outcome
{
    _DONE,
    _STALLED,
    _UNFINISHED,
};

// Waits until every download is stored, nothing moved for _STALL_MS or the
// deadline passed; left becomes the count of those not stored.
Outcome WaitForAll(Tessik::INetworkManager& network, Tessik::BTSession& session, const std::vector<Download>& downloads,
                   DWORD deadline, Watch& watch, size_t& left)
{
    Unreached stored(downloads, 1.0f), complete(downloads, 0.9999f);
    Movement movement(session);
    double last = Bench::Seconds();
    for (;;)
    {
        Sleep(2);
        const double now = Bench::Seconds();
        SamplePrivate(watch, now);
        Tessik::ScopedLock lock(*network.GetLock());
        const bool done = LookAt(session, stored, complete, watch, now, now - last);
        last = now;
        left = stored.Left();
        if (done)
            return _DONE;
        if (movement.Still() > _STALL_MS)
            return _STALLED;
        if ((LONG) (GetTickCount() - deadline) > 0)
            return _UNFINISHED;
    }
}

void PrintOutcome(Outcome outcome, Tessik::INetworkManager& network, const std::vector<FileEntry>& files, size_t left,
                  double seconds, double transfer, const Watch& watch)
{
    const PROCESS_MEMORY_COUNTERS memory = MemoryCounters();
    const double peakPrivate = std::max(watch.mPeakPrivate, (double) memory.PagefileUsage);
    if (outcome != _DONE)
    {
        printf("%s %.3f %u %lu %.0f\n", outcome == _STALLED ? "stalled" : "unfinished", seconds,
               (unsigned) (files.size() - left), (unsigned long) memory.PeakWorkingSetSize, peakPrivate);
        return;
    }
    double bytes = 0;
    for (const FileEntry& file : files)
        bytes += file.mSize;
    printf("done %.3f %.0f %lu %.0f %.3f %.3f\n%s\n%s\n", seconds, bytes, (unsigned long) memory.PeakWorkingSetSize,
           peakPrivate, watch.mIdle, transfer, TrafficLine(network).c_str(), PlacesLine(watch.mPlaces).c_str());
}

}

int RunClient(int argc, wchar_t** argv)
{
    const DWORD deadline = GetTickCount() + _OWN_PATIENCE_MS;
    if (argc < 6)
        return 2;
    const std::wstring transport(argv[2]);
    const _word tracker = (_word) _wtoi(argv[3]);
    DeleteFileW(argv[4]);
    Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
    const std::vector<FileEntry> files = ReadFileList(argv[5]);
    if (files.empty() || !resources->CreatePackArchive(argv[4], _PACK_NAME))
    {
        printf("failed: no files or no pack\n");
        return 1;
    }
    Tessik::INetworkManager* network = Tessik::CreateNetworkManager();
    network->CreateBTSession(_TRACKER_SESSION, _CLIENT_LINKS);
    Tessik::BTSession& session =
        *Tessik::BTSession::Find(static_cast<Tessik::NetworkManager&>(*network), _TRACKER_SESSION);
    session.GetPeers().SetAllowLoopbackPeers(1);
    session.SetMountPrefix(_PRODUCT);
    if (!LogIn(*network, session, TransportType(std::string(transport.begin(), transport.end())), tracker))
    {
        printf("failed: no login at the tracker\n");
        return 1;
    }
    const double start = Bench::Seconds();
    const std::vector<Download> downloads = StartAll(session, files);
    Watch watch;
    size_t left = files.size();
    const Outcome outcome = WaitForAll(*network, session, downloads, deadline, watch, left);
    const double seconds = Bench::Seconds() - start;
    PrintOutcome(outcome, *network, files, left, seconds, watch.mArrived > 0 ? watch.mArrived - start : seconds, watch);
    fflush(stdout);
    ExitProcess(outcome == _DONE ? 0 : 1);
}

}
