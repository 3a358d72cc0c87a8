// End to end: a game version's manifest files fetched through the resource
// downloader, from a loopback HTTP file server through the HTTP downloader
// and from a swarm of this process (a tracker and a seeder) through the BT
// downloader. Either way they end in their pack with the manifest's sizes
// and checksums, and the manifest check passes.
#include "tests/Storage/Download/Support/DownloadTestSupport.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/Text/TextReader.h"
#include "Source/Network/BT/Downloader/BTDownloader.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "tests/Network/Support/NetworkTestSupport.h"

#include "tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using DownloadTest::FileAnswer;
using DownloadTest::HexOf;
using DownloadTest::NamedChecksum;
using Tessik::Address;
using Tessik::BTSession;
using Tessik::IFileDownloader;
using Tessik::INetworkManager;
using Tessik::IResourceDownloader;
using Tessik::IResourceManager;

namespace
{

// The launcher's product, and the folder a seeder keeps it in.
const wchar_t* const _PRODUCT = L"VK_NDX_XJ";
const wchar_t* const _PRODUCT_FOLDER = L"vk_ndx_xj";

struct GameFile
{
    const wchar_t* mLogicName;
    const wchar_t* mRealName;
    const char* mPath;  // the HTTP request path
    std::string mBody;
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A name with a blank, a file over 64 KiB and an empty one.
std::vector<GameFile> GameFiles()
{
    std::string large;
    for (int line = 0; large.size() < 70000; line++)
        large += "line " + std::to_string(line) + "\n";
    return {
        { L"data\\a.dat", L"vkgamemain\\data\\a.dat", "/vkgamemain/data/a.dat", "first file" },
        { L"data\\b b.dat", L"vkgamemain\\data\\b b.dat", "/vkgamemain/data/b%20b.dat", large },
        { L"empty.dat", L"vkgamemain\\empty.dat", "/vkgamemain/empty.dat", "" },
    };
}

// Where the files come from: it serves them, names the server for the
// resource downloader, makes the file downloader and tells what it saw.
class FileSource
{
public:
    virtual ~FileSource() {}
    virtual void Serve(INetworkManager& network, IResourceManager& resources, const std::wstring& scratch,
                       const std::vector<GameFile>& files) = 0;
    virtual std::wstring ServerText() = 0;
    virtual IFileDownloader* CreateDownloader(INetworkManager& network) = 0;
    // Checks the traffic that brought files.
    virtual void ExpectTraffic(IResourceDownloader& downloader, const std::vector<GameFile>& files) = 0;
};

class HTTPSource : public FileSource
{
public:
    void Serve(INetworkManager&, IResourceManager&, const std::wstring&, const std::vector<GameFile>& files) override
    {
        ASSERT_TRUE(mServer.Start());
        for (const GameFile& file : files)
            mServer.SetRawResponse(file.mPath, FileAnswer("application/octet-stream", file.mBody,
                                                          (long) file.mBody.size()));
    }
    std::wstring ServerText() override { return L"127.0.0.1:" + std::to_wstring(mServer.Port()); }
    IFileDownloader* CreateDownloader(INetworkManager& network) override { return network.CreateHTTPDownloader(); }
    void ExpectTraffic(IResourceDownloader&, const std::vector<GameFile>& files) override
    {
        EXPECT_EQ(files.size(), mServer.Requests().size());
    }

private:
    TestSupport::LoopbackHttpServer mServer;
};

// A tracker and a seeder, engine sessions of the test's network manager, and
// the client's session made as the launcher makes it. Every session of the
// process shares one storage: the seeder's pack holds the product's folder,
// as a seeder of several products keeps them (real names
// "vk_ndx_xj\vkgamemain\..."), so the client finds nothing of the files
// before they arrive. Their checksums are those of the client's names.
class SwarmSource : public FileSource
{
public:
    enum
    {
        _TRACKER = 20,
        _SEEDER = 21,
        _CLIENT = 10,
        _CLIENT_CONNECTIONS = 10240,
    };

    void Serve(INetworkManager& network, IResourceManager& resources, const std::wstring& scratch,
               const std::vector<GameFile>& files) override
    {
        mNetwork = static_cast<Tessik::NetworkManager*>(&network);
        ASSERT_TRUE(resources.CreatePackArchive((scratch + L"\\seeder.qlp").c_str(), _PRODUCT_FOLDER));
        for (const GameFile& file : files)
        {
            const Tessik::MD5Code checksum = NamedChecksum(file.mRealName, file.mBody);
            const std::wstring path = std::wstring(_PRODUCT_FOLDER) + L"\\" + file.mRealName;
            ASSERT_TRUE(resources.SaveResourceData(path.c_str(), file.mBody.data(), (_dword) file.mBody.size(),
                                                   &checksum));
        }
        // Products are folders of their own (mount mode 1).
        resources.SetMountMode(1);
        StartTracker(files);
        StartSeeder(files);
    }
    std::wstring ServerText() override { return L"udp://127.0.0.1:" + std::to_wstring(mTrackerAddress.mPort); }
    // The client's session dials the tracker's, which runs under an id of
    // its own in this process, and takes the loopback seeder that the peer
    // exchange hands it.
    IFileDownloader* CreateDownloader(INetworkManager& network) override
    {
        Tessik::BTDownloader* downloader =
            static_cast<Tessik::BTDownloader*>(network.CreateBTDownloader(_CLIENT, _CLIENT_CONNECTIONS));
        if (downloader == nullptr)
            return nullptr;
        downloader->SetTrackerSession(_TRACKER);
        static_cast<BTSession*>(downloader->GetSession())->GetPeers().SetAllowLoopbackPeers(_true);
        return downloader;
    }
    void ExpectTraffic(IResourceDownloader& downloader, const std::vector<GameFile>& files) override
    {
        _dword bytes = 0;
        for (const GameFile& file : files)
            bytes += (_dword) file.mBody.size();
        EXPECT_GE(downloader.GetTotalDownloadBytes(), bytes) << "every byte came over the peer links";
        EXPECT_TRUE(NetworkTest::TakeRefusedDestinations().empty());
    }

private:
    // Hosts the tracker role on loopback UDP; it admits a seeder from
    // loopback and knows the product's files.
    void StartTracker(const std::vector<GameFile>& files)
    {
        mTracker = static_cast<BTSession*>(mNetwork->CreateBTSession(_TRACKER, 32));
        ASSERT_NE(nullptr, mTracker);
        ASSERT_TRUE(mTracker->HostTrackerAt(0, NetworkTest::Loopback(Address::_TYPE_UDP)));
        ASSERT_TRUE(mTracker->GetHostAddress(BTSession::_LINK_TRACKER_CLIENT, mTrackerAddress));
        Tessik::ScopedLock lock(*mNetwork->GetLock());
        mTracker->GetTrackerRole().GetAdmission().AllowLoopback(1);
        for (const GameFile& file : files)
            ASSERT_TRUE(mTracker->ShareMountedFile(_PRODUCT_FOLDER, file.mRealName));
    }
    // Connects the seeder to the tracker, logs it in as the seeder at a port
    // the system chose and shares the product's files.
    void StartSeeder(const std::vector<GameFile>& files)
    {
        mSeeder = static_cast<BTSession*>(mNetwork->CreateBTSession(_SEEDER, 32));
        ASSERT_NE(nullptr, mSeeder);
        ASSERT_TRUE(mSeeder->ConnectTracker(&mTrackerAddress, _TRACKER));
        ASSERT_TRUE(NetworkTest::WaitTicking([&] { return mSeeder->IsTrackerConnected() != 0; }, mNetwork));
        const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, NetworkTest::ReleasedPortOfBoth(*mNetwork));
        ASSERT_NE(0, announced.mPort);
        ASSERT_TRUE(mSeeder->Login(0, 1, &announced));
        ASSERT_TRUE(NetworkTest::WaitTicking(
            [&] {
                mSeeder->FlushGroup(BTSession::_LINK_TRACKER, 0);
                return mTracker->GetTrackerRole().GetSeederConnection() != 0;
            },
            mNetwork));
        for (const GameFile& file : files)
            ASSERT_TRUE(mSeeder->ShareMountedFile(_PRODUCT_FOLDER, file.mRealName));
    }

    Tessik::NetworkManager* mNetwork = nullptr;
    BTSession* mTracker = nullptr;
    BTSession* mSeeder = nullptr;
    Address mTrackerAddress = {};
};

struct Half
{
    const char* mName;
    std::unique_ptr<FileSource> (*mMake)();
};

template <typename SOURCE>
std::unique_ptr<FileSource> Make()
{
    return std::unique_ptr<FileSource>(new SOURCE());
}

const Half sHalves[] = {
    { "HTTP", &Make<HTTPSource> },
    { "BT", &Make<SwarmSource> },
};

// The launcher's storage and network manager, published as it publishes
// them, the pack the files are stored in, and the resource downloader over
// the half's file downloader.
class ManifestDownloadTest : public DownloadTest::StorageFixture, public ::testing::WithParamInterface<Half>
{
protected:
    void SetUp() override
    {
        mNetwork = Tessik::CreateNetworkManager();
        ASSERT_NE(nullptr, mNetwork);
        const std::wstring pack = Scratch() + L"\\vkgamemain.qlp";
        ASSERT_TRUE(mResources->CreatePackArchive(pack.c_str(), L"vkgamemain"));
        mSource = GetParam().mMake();
        mSource->Serve(*mNetwork, *mResources, Scratch(), mFiles);
        if (HasFatalFailure())
            return;
        mDownloader = Tessik::CreateResourceDownloader(mSource->CreateDownloader(*mNetwork));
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

    // Loads a manifest that lists every file (and a debug file that is never
    // served).
    void LoadManifest()
    {
        std::string manifest = "VKGameMain|$\r\nv1.0|#\r\n";
        for (const GameFile& file : mFiles)
            manifest += Narrow(file.mLogicName) + "|" + HexOf(NamedChecksum(file.mRealName, file.mBody)) + "|" +
                        std::to_string(file.mBody.size()) + "|vkgamemain|needed\r\n";
        manifest += "game.pdb|" + HexOf(NamedChecksum(L"game.pdb", "x")) + "|1|*|needed\r\n";
        Tessik::TextReader reader;
        reader.Refer(manifest.data(), (_dword) manifest.size());
        ASSERT_TRUE(mResources->LoadTextManifest(reader, 0));
    }

    // Polls the task as the shell does, moving the engine clock, until it is
    // done.
    bool WaitUntilDone(_dword id)
    {
        return NetworkTest::WaitTicking(
            [&] {
                Tessik::DownloadTaskState state = {};
                mDownloader->GetDownloadTaskState(mDownloader->GetDownloadTaskIndex(id), &state, 1);
                return state.mState == IResourceDownloader::_STATE_DONE;
            },
            static_cast<Tessik::NetworkManager*>(mNetwork));
    }

    const std::vector<GameFile> mFiles = GameFiles();
    INetworkManager* mNetwork = nullptr;
    std::unique_ptr<FileSource> mSource;
    IResourceDownloader* mDownloader = nullptr;
};

}

TEST_P(ManifestDownloadTest, AManifestsFilesArriveInTheirPack)
{
    LoadManifest();
    mDownloader->SetMountPrefix(_PRODUCT);
    mDownloader->AddServer(mSource->ServerText().c_str());
    const _dword id = mDownloader->CreateDownloadTask(L"VKGameMain", 1, IResourceDownloader::_FLAG_INSERTION_ORDER);
    ASSERT_TRUE(mDownloader->AddManifestFiles(id, L".pdb", 0));

    ASSERT_TRUE(WaitUntilDone(id));
    Tessik::IDataArchive* pack = mResources->FindArchive(L"vkgamemain");
    ASSERT_NE(nullptr, pack);
    for (const GameFile& file : mFiles)
    {
        EXPECT_EQ(file.mBody, Stored(file.mLogicName)) << Narrow(file.mLogicName);
        // In the pack, with the manifest's checksum in its record.
        Tessik::MD5Code stored;
        _dword size = 0;
        EXPECT_TRUE(pack->SearchResource(std::wstring(file.mRealName).substr(11).c_str(), &size, &stored));
        EXPECT_EQ(file.mBody.size(), size);
        EXPECT_EQ(NamedChecksum(file.mRealName, file.mBody), stored);
    }
    EXPECT_TRUE(mResources->CheckManifestResources(1, 1, L".pdb"));
    EXPECT_FALSE(mResources->CheckManifestResources(1, 1, L""));
    mSource->ExpectTraffic(*mDownloader, mFiles);
}

INSTANTIATE_TEST_SUITE_P(Downloaders, ManifestDownloadTest, ::testing::ValuesIn(sHalves),
                         [](const ::testing::TestParamInfo<Half>& info) { return std::string(info.param.mName); });
