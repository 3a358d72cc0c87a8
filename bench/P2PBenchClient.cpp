// The client of the swarm: "P2PBench client TRANSPORT TRACKERPORT PACK LIST"
// makes an empty pack, links to the tracker over the transport (so that the
// seeder is dialled over it too), logs in as a peer, downloads every file of
// the list and prints "done SECONDS BYTES PEAKWORKINGSET PEAKPAGEFILE IDLE TRANSFER" once
// every task reached progress 1.0 (checked and stored), the memory figures
// of this process in bytes, then the seconds its links had nothing asked and
// the seconds until every byte was in, its traffic line and the line of the
// stages its files held their places in. The clock runs from the first
// download call.
#include "bench/P2PBench.h"

#include "bench/BenchClock.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <psapi.h>
#include <stdio.h>

namespace P2PBench
{

namespace
{

const _dword _CLIENT_LINKS = 256;

struct Download
{
    _dword mTask = 0;
    float* mProgress = nullptr;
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

// Every task reached progress (0.9999 once every byte is in, 1.0 once
// checked and stored).
bool AllReached(Tessik::INetworkManager& network, const std::vector<Download>& downloads, float progress)
{
    Tessik::ScopedLock lock(*network.GetLock());
    for (const Download& download : downloads)
    {
        if (download.mProgress == nullptr || *download.mProgress < progress)
            return false;
    }
    return true;
}

// Seconds during which every link had nothing asked of it, sampled at each
// look at the progress, are added to idle, and those of each running task
// to its stage; arrived becomes the time at which every byte was in.
bool WaitForAll(Tessik::INetworkManager& network, Tessik::BTSession& session, const std::vector<Download>& downloads,
                double& idle, double& arrived, Places& places)
{
    const DWORD start = GetTickCount();
    double last = Bench::Seconds();
    arrived = 0;
    while (!AllReached(network, downloads, 1.0f))
    {
        if (arrived == 0 && AllReached(network, downloads, 0.9999f))
            arrived = Bench::Seconds();
        if (GetTickCount() - start > _PATIENCE_MS)
            return false;
        Sleep(2);
        const double now = Bench::Seconds();
        {
            Tessik::ScopedLock lock(*network.GetLock());
            if (NothingAsked(session))
                idle += now - last;
            SamplePlaces(session, now - last, places);
        }
        last = now;
    }
    return true;
}

}

int RunClient(int argc, wchar_t** argv)
{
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
    double idle = 0, arrived = 0;
    Places places;
    const bool done = WaitForAll(*network, session, downloads, idle, arrived, places);
    const double seconds = Bench::Seconds() - start;
    const double transfer = arrived > 0 ? arrived - start : seconds;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    double bytes = 0;
    for (const FileEntry& file : files)
        bytes += file.mSize;
    if (done)
        printf("done %.3f %.0f %lu %lu %.3f %.3f\n%s\n%s\n", seconds, bytes, (unsigned long) memory.PeakWorkingSetSize,
               (unsigned long) memory.PeakPagefileUsage, idle, transfer, TrafficLine(*network).c_str(),
               PlacesLine(places).c_str());
    else
        printf("failed: not every file arrived within the patience\n");
    fflush(stdout);
    ExitProcess(done ? 0 : 1);
}

}
