// End to end: a game version's files fetched through the resource downloader
// and the BT downloader, as the launcher fetches them, from a swarm of this
// process whose tracker goes away in the middle of the download and comes
// back on its port. A client that logged in before logs in again on every
// new tracker link, and so does a seeder that stayed, keeping the peer links
// they host: the tracker that came back answers only clients that logged in
// on their link. With the seeder gone too and back on a new port, the
// tracker names it anew. Either way every file arrives and checks.
#include "tests/Storage/Download/Support/DownloadTestSupport.h"
#include "tests/Storage/Download/Support/LoopbackSwarm.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Downloader/BTDownloader.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/Tasks/BTTask.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"
#include "tests/Network/Support/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using DownloadTest::HexOf;
using DownloadTest::LoopbackSwarm;
using DownloadTest::NamedChecksum;
using Tessik::BTSession;
using Tessik::IResourceDownloader;

namespace
{

const _dword _CLIENT = 10;
const _dword _CLIENT_CONNECTIONS = 10240;
// Bytes per second of the engine clock: a file a second, so that the swarm
// goes away with files still to fetch.
const int _BUDGET = 4096;
const _dword _FILES = 5;

// The connections that logged in at the tracker, in order; written on the
// network thread, read under the manager's lock.
std::vector<_dword> sLogins;

void OnClientLogin(_dword, _dword connection)
{
    sLogins.push_back(connection);
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::wstring LogicName(_dword index)
{
    return L"data\\f" + std::to_wstring(index) + L".dat";
}

// Files of one budget's size each, of bytes that differ from file to file.
std::vector<DownloadTest::SwarmFile> Files()
{
    std::vector<DownloadTest::SwarmFile> files;
    for (_dword index = 0; index < _FILES; index++)
    {
        std::string body(_BUDGET, '\0');
        for (size_t at = 0; at < body.size(); at++)
            body[at] = (char) ((at * 131 + index * 17 + (at >> 8)) % 251);
        files.push_back({ L"vkgamemain\\" + LogicName(index), body });
    }
    return files;
}

// The launcher's storage and network manager, the client's pack, the swarm
// and a resource downloader over the BT downloader with the budget; the
// download of the manifest's files starts at once.
class TrackerRestartDownloadTest : public DownloadTest::StorageFixture
{
protected:
    void SetUp() override
    {
        mNetwork = static_cast<Tessik::NetworkManager*>(Tessik::CreateNetworkManager());
        ASSERT_NE(nullptr, mNetwork);
        ASSERT_TRUE(mResources->CreatePackArchive((Scratch() + L"\\vkgamemain.qlp").c_str(), L"vkgamemain"));
        mSwarm.reset(new LoopbackSwarm(*mNetwork));
        ASSERT_TRUE(mSwarm->StoreFiles(*mResources, Scratch() + L"\\seeder.qlp", mFiles));
        ASSERT_TRUE(StartTracker(0));
        ASSERT_TRUE(mSwarm->StartSeeder());
        LoadManifest();
        mDownloader = Tessik::CreateResourceDownloader(CreateClient());
        ASSERT_NE(nullptr, mDownloader);
        mDownloader->SetMountPrefix(DownloadTest::_SWARM_PRODUCT);
        mDownloader->SetMaxDownloadSpeed(_BUDGET);
        mDownloader->AddServer((L"udp://127.0.0.1:" + std::to_wstring(TrackerPort())).c_str());
        mTask = mDownloader->CreateDownloadTask(L"VKGameMain", 1, IResourceDownloader::_FLAG_INSERTION_ORDER);
        ASSERT_TRUE(mDownloader->AddManifestFiles(mTask, L"", 0));
    }
    // The launcher's order: the network manager goes first.
    void TearDown() override
    {
        if (mNetwork != nullptr)
            mNetwork->DeleteSingleton(1);
        if (mDownloader != nullptr)
            mDownloader->DeleteSingleton(1);
    }

    std::wstring Scratch() { return std::wstring((const wchar_t*) mScratch.Path()); }
    _word TrackerPort() const { return mSwarm->GetTrackerAddress().mPort; }

    Tessik::IFileDownloader* CreateClient()
    {
        Tessik::BTDownloader* downloader = mSwarm->CreateClient(_CLIENT, _CLIENT_CONNECTIONS);
        if (downloader != nullptr)
            mClient = static_cast<BTSession*>(downloader->GetSession());
        return downloader;
    }

    // The tracker on port; the logins counted are those it takes.
    bool StartTracker(_word port)
    {
        {
            Tessik::ScopedLock lock(*mNetwork->GetLock());
            sLogins.clear();
        }
        if (!mSwarm->StartTracker(port))
            return false;
        mSwarm->GetTracker()->SetClientLoginCallback(OnClientLogin);
        return true;
    }

    void LoadManifest()
    {
        std::string manifest = "VKGameMain|$\r\nv1.0|#\r\n";
        for (_dword index = 0; index < _FILES; index++)
            manifest += Narrow(LogicName(index)) + "|" +
                        HexOf(NamedChecksum(mFiles[index].mRealName.c_str(), mFiles[index].mBody)) + "|" +
                        std::to_string(mFiles[index].mBody.size()) + "|vkgamemain|needed\r\n";
        Tessik::TextReader reader;
        reader.Refer(manifest.data(), (_dword) manifest.size());
        ASSERT_TRUE(mResources->LoadTextManifest(reader, 0));
    }

    _dword StoredFiles()
    {
        _dword stored = 0;
        for (_dword index = 0; index < _FILES; index++)
            stored += IsStored(LogicName(index).c_str()) ? 1 : 0;
        return stored;
    }

    // Waits, moving the engine clock, until a file is stored; the others are
    // still to fetch.
    void WaitForTheFirstFile()
    {
        ASSERT_TRUE(NetworkTest::WaitTicking([&] { return StoredFiles() > 0; }, mNetwork));
        ASSERT_LT(StoredFiles(), _FILES) << "the budget leaves files to fetch";
    }

    // Waits until the client has lost its tracker link and its peer links.
    bool WaitUntilTheClientIsAlone()
    {
        return NetworkTest::WaitTicking(
            [&] {
                return !mClient->IsTrackerConnected() &&
                       mClient->GetOutgoingPeerNumber() + mClient->GetIncomingPeerNumber() == 0;
            },
            mNetwork);
    }

    // Waits until the client and the seeder logged in at the tracker that
    // came back and the client has a peer link to the seeder.
    bool WaitUntilTheClientReachesTheSeeder()
    {
        return NetworkTest::WaitTicking(
            [&] {
                const _dword link = mClient->FindConnection(mSwarm->GetSeederAddress(), BTSession::_LINK_PEER_OUT);
                return sLogins.size() == 2 && link != 0 &&
                       mClient->GetConnectionPhase(link) == Tessik::INetworkSession::_PHASE_CONNECTED;
            },
            mNetwork);
    }

    // Polls the task as the shell does, moving the engine clock at each poll
    // (the budget counts its seconds), until it is done, which takes the
    // budget's seconds and not a chunk's time-out; then every file holds its
    // bytes and the manifest check passes.
    void ExpectEveryFileArrives()
    {
        const _dword start = Tessik::Clock::GetTickCount();
        const bool done = NetworkTest::WaitTicking(
            [&] {
                Tessik::DownloadTaskState state = {};
                mDownloader->GetDownloadTaskState(mDownloader->GetDownloadTaskIndex(mTask), &state, 1);
                return state.mState == IResourceDownloader::_STATE_DONE;
            },
            mNetwork);
        ASSERT_TRUE(done) << StoredFiles() << " of " << _FILES << " files stored";
        EXPECT_LT(Tessik::Clock::GetTickCount() - start, (_dword) Tessik::BTTask::_CHUNK_TIMEOUT);
        for (_dword index = 0; index < _FILES; index++)
            EXPECT_TRUE(Stored(LogicName(index).c_str()) == mFiles[index].mBody) << Narrow(LogicName(index));
        EXPECT_TRUE(mResources->CheckManifestResources(1, 1, L""));
        EXPECT_TRUE(NetworkTest::TakeRefusedDestinations().empty());
    }

    const std::vector<DownloadTest::SwarmFile> mFiles = Files();
    Tessik::NetworkManager* mNetwork = nullptr;
    std::unique_ptr<LoopbackSwarm> mSwarm;
    IResourceDownloader* mDownloader = nullptr;
    BTSession* mClient = nullptr;
    _dword mTask = 0;
};

}

// The tracker and the seeder stop after the first file is stored; the
// tracker comes back on its port and the seeder on a new one, which only the
// tracker can name: the client logs in on the new tracker link, hears of the
// seeder and fetches the rest.
TEST_F(TrackerRestartDownloadTest, TheDownloadFinishesFromASeederThatCameBackOnANewPort)
{
    WaitForTheFirstFile();
    const _word port = TrackerPort();
    const _word old = mSwarm->GetSeederAddress().mPort;
    mSwarm->StopSeeder();
    mSwarm->StopTracker();
    ASSERT_TRUE(WaitUntilTheClientIsAlone());

    ASSERT_TRUE(StartTracker(port));
    ASSERT_TRUE(mSwarm->StartSeeder());
    ASSERT_NE(old, mSwarm->GetSeederAddress().mPort);
    ASSERT_TRUE(WaitUntilTheClientReachesTheSeeder());
    ExpectEveryFileArrives();
}

// The tracker alone stops and comes back while the seeder runs: the seeder
// logs in again keeping its peer links, the client logs in again, and the
// download goes on.
TEST_F(TrackerRestartDownloadTest, TheSeederAndTheClientLogInAgainAtATrackerThatCameBack)
{
    WaitForTheFirstFile();
    const _word port = TrackerPort();
    mSwarm->StopTracker();
    ASSERT_TRUE(NetworkTest::WaitTicking([&] { return !mClient->IsTrackerConnected(); }, mNetwork));

    ASSERT_TRUE(StartTracker(port));
    ASSERT_TRUE(mSwarm->LogInSeederAgain());
    ASSERT_TRUE(WaitUntilTheClientReachesTheSeeder());
    ExpectEveryFileArrives();
}
