/*
 * Builds the serving side of a download test inside the test's own process: a pack of stored
 * files, one session in the tracker role and one that seeds those files. StoreFiles has to come
 * first, because both sessions share the names it gathers in mFiles. The tracker has to run before
 * the seeder starts, since ConnectSeeder dials the address that StartTracker read back. The
 * seeder's start ticks the network until the link and then the login are in place, so a caller
 * need not wait again.
 */
#include "tests/Storage/Download/Support/LoopbackSwarm.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "tests/Network/Support/NetworkTestSupport.h"
#include "tests/Storage/Download/Support/DownloadTestSupport.h"

namespace DownloadTest
{

using Tessik::Address;
using Tessik::BTSession;

namespace
{

const _dword _TRACKER_LINKS = 32;
const _dword _SEEDER_LINKS = 32;

}

LoopbackSwarm::LoopbackSwarm(Tessik::NetworkManager& network)
    : mNetwork(network), mFiles(), mTracker(nullptr), mSeeder(nullptr), mTrackerAddress(), mSeederAddress()
{
}

bool LoopbackSwarm::StoreFiles(Tessik::IResourceManager& resources, const std::wstring& pack,
                               const std::vector<SwarmFile>& files)
{
    if (!resources.CreatePackArchive(pack.c_str(), _SWARM_PRODUCT_FOLDER))
        return false;
    for (const SwarmFile& file : files)
    {
        const Tessik::MD5Code checksum = NamedChecksum(file.mRealName.c_str(), file.mBody);
        // The folder goes into the path but not into the checksum: vkgamemain\data\f0.dat is
        // stored as vk_ndx_xj\vkgamemain\data\f0.dat and hashed under its shorter name.
        const std::wstring path = std::wstring(_SWARM_PRODUCT_FOLDER) + L"\\" + file.mRealName;
        if (!resources.SaveResourceData(path.c_str(), file.mBody.data(), (_dword) file.mBody.size(), &checksum))
            return false;
        // A name is kept only once its file is stored, so a failure midway leaves no name in
        // mFiles that the sessions could not share.
        mFiles.push_back(file.mRealName);
    }
    resources.SetMountMode(1);
    return true;
}

bool LoopbackSwarm::StartTracker(_word port)
{
    mTracker = static_cast<BTSession*>(mNetwork.CreateBTSession(_TRACKER, _TRACKER_LINKS));
    // With port 0 the port is known only after hosting, so the bound address is read back; a
    // restart passes the old port to be found there again.
    if (mTracker == nullptr || !mTracker->HostTrackerAt(0, NetworkTest::Loopback(Address::_TYPE_UDP, port)) ||
        !mTracker->GetHostAddress(BTSession::_LINK_TRACKER_CLIENT, mTrackerAddress))
        return false;
    Tessik::ScopedLock lock(*mNetwork.GetLock());
    mTracker->GetTrackerRole().GetAdmission().AllowLoopback(1);
    for (const std::wstring& file : mFiles)
        if (!mTracker->ShareMountedFile(_SWARM_PRODUCT_FOLDER, file.c_str()))
            return false;
    return true;
}

void LoopbackSwarm::StopTracker()
{
    Release(mTracker);
}

bool LoopbackSwarm::StartSeeder()
{
    mSeeder = static_cast<BTSession*>(mNetwork.CreateBTSession(_SEEDER, _SEEDER_LINKS));
    // The address is settled before the login because Login announces it to the tracker; port 0
    // counts as a failed start.
    mSeederAddress = NetworkTest::Loopback(Address::_TYPE_TCP, NetworkTest::ReleasedPortOfBoth(mNetwork));
    if (mSeeder == nullptr || mSeederAddress.mPort == 0 || !ConnectSeeder() || !LogInSeeder())
        return false;
    Tessik::ScopedLock lock(*mNetwork.GetLock());
    for (const std::wstring& file : mFiles)
        if (!mSeeder->ShareMountedFile(_SWARM_PRODUCT_FOLDER, file.c_str()))
            return false;
    return true;
}

bool LoopbackSwarm::LogInSeederAgain()
{
    // The loss of the old link is awaited first, or ConnectSeeder's wait could end at once on the
    // state of the dead link. The session and mSeederAddress stay, so the same address is
    // announced again.
    return mSeeder != nullptr && NetworkTest::WaitTicking([&] { return !mSeeder->IsTrackerConnected(); }, &mNetwork) &&
           ConnectSeeder() && LogInSeeder();
}

void LoopbackSwarm::StopSeeder()
{
    Release(mSeeder);
}

Tessik::BTDownloader* LoopbackSwarm::CreateClient(_dword id, _dword maxconnections)
{
    Tessik::BTDownloader* downloader =
        static_cast<Tessik::BTDownloader*>(mNetwork.CreateBTDownloader(id, maxconnections));
    if (downloader == nullptr)
        return nullptr;
    downloader->SetTrackerSession(_TRACKER);
    static_cast<BTSession*>(downloader->GetSession())->GetPeers().SetAllowLoopbackPeers(_true);
    return downloader;
}

bool LoopbackSwarm::ConnectSeeder()
{
    return mSeeder->ConnectTracker(&mTrackerAddress, _TRACKER) &&
           NetworkTest::WaitTicking([&] { return mSeeder->IsTrackerConnected() != 0; }, &mNetwork);
}

bool LoopbackSwarm::LogInSeeder()
{
    // A login counts only when the tracker's role holds a seeder connection, not when Login
    // returns. The condition reads mTracker, so the tracker must be running.
    return mSeeder->Login(0, 1, &mSeederAddress) &&
           NetworkTest::WaitTicking(
               [&] {
                   mSeeder->FlushGroup(BTSession::_LINK_TRACKER, 0);
                   return mTracker->GetTrackerRole().GetSeederConnection() != 0;
               },
               &mNetwork);
}

void LoopbackSwarm::Release(BTSession*& session)
{
    // ReleaseBTSession takes the address of an interface pointer, hence the copy; the member is
    // cleared separately so that the getters don't return a released session.
    Tessik::IBTSession* face = session;
    mNetwork.ReleaseBTSession(&face);
    session = nullptr;
}

}
