// A source of the swarm: "P2PBench source MODE TRANSPORT TRACKERPORT PACK
// LIST..." opens the pack, logs in at the tracker, shares every file of the
// lists and prints "ready"; when its input closes it prints its traffic line
// and logs out. Mode 1, the
// seeder, links to the tracker over TCP (so that the tracker sees it leave at
// once) and announces peer links of the transport. Mode 2, a peer that holds
// the files, logs in as the launcher does, over the run's transport: its peer
// links hosted at its tracker link's own address, the one the peer exchange
// hands out, so that the client reaches it over that transport too. A
// peer's default upload budget is lifted: the swarm measures the transfer,
// not the budget.
#include "bench/P2PBench.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <stdio.h>

namespace P2PBench
{

namespace
{

// Waits until condition holds under the network lock.
template <typename Condition>
bool WaitLocked(Tessik::INetworkManager& network, Condition condition)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        {
            Tessik::ScopedLock lock(*network.GetLock());
            if (condition())
                return true;
        }
        if (GetTickCount() - start > _PATIENCE_MS)
            return false;
        Sleep(5);
    }
}

bool LogIn(Tessik::INetworkManager& network, Tessik::BTSession& session, _dword mode, _word type, _word tracker)
{
    const Tessik::Address address = Loopback(mode == 1 ? (_word) Tessik::Address::_TYPE_TCP : type, tracker);
    if (!session.ConnectTracker(&address, _TRACKER_SESSION) ||
        !WaitLocked(network, [&] { return session.IsTrackerConnected() != 0; }))
        return false;
    const Tessik::Address peers = Loopback(type, FreePort());
    if (mode == 1 ? !session.Login(0, mode, &peers) : !session.LoginAtTrackerAddress(0, mode))
        return false;
    session.SetMaxUploadSpeed(-1);
    return WaitLocked(network, [&] { return session.GetPeers().GetOwnEntry().mPublic.mType != 0; });
}

void ShareAll(Tessik::BTSession& session, const std::vector<FileEntry>& files)
{
    for (const FileEntry& file : files)
        session.ShareFile(_PRODUCT, file.mName.c_str(), &file.mHash, file.mSize);
}

// Blocks until the driver closes this process's input.
void WaitForStop()
{
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) && read > 0)
    {
    }
}

}

int RunSource(int argc, wchar_t** argv)
{
    if (argc < 7)
        return 2;
    const _dword mode = (_dword) _wtoi(argv[2]);
    const std::wstring transport(argv[3]);
    const _word tracker = (_word) _wtoi(argv[4]);
    Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
    if (!static_cast<Tessik::ResourceManager*>(resources)->OpenPackArchiveReadOnly(argv[5], _PACK_NAME))
    {
        printf("failed: the pack does not open\n");
        return 1;
    }
    Tessik::INetworkManager* network = Tessik::CreateNetworkManager();
    network->CreateBTSession(_TRACKER_SESSION, 256);
    Tessik::BTSession& session =
        *Tessik::BTSession::Find(static_cast<Tessik::NetworkManager&>(*network), _TRACKER_SESSION);
    session.GetPeers().SetAllowLoopbackPeers(1);
    if (mode != 1)
        session.SetMountPrefix(_PRODUCT);
    const _word type = TransportType(std::string(transport.begin(), transport.end()));
    if (!LogIn(*network, session, mode, type, tracker))
    {
        printf("failed: no login at the tracker\n");
        return 1;
    }
    for (int list = 6; list < argc; list++)
        ShareAll(session, ReadFileList(argv[list]));
    printf("ready\n");
    fflush(stdout);
    WaitForStop();
    printf("%s\n", TrafficLine(*network).c_str());
    fflush(stdout);
    session.Logout();
    session.DisconnectTracker();
    Sleep(200);
    ExitProcess(0);
}

}
