// End to end: a game version's manifest files fetched through the resource
// downloader, from a loopback HTTP file server through the HTTP downloader
// and from a swarm of this process (a tracker and a seeder) through the BT
// downloader. Either way they end in their pack with the manifest's sizes
// and checksums, and the manifest check passes.
#include "tests/Storage/Download/Support/DownloadTestSupport.h"
#include "tests/Storage/Download/Support/LoopbackSwarm.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/Clock.h"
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
using Tessik::IFileDownloader;
using Tessik::INetworkManager;
using Tessik::IResourceDownloader;
using Tessik::IResourceManager;

namespace
{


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

// A tracker and a seeder of this process, and the client's session made as
// the launcher makes it. The files' checksums are those of the client's
// names.
class SwarmSource : public FileSource
{
public:
    enum
    {
        _CLIENT = 10,
        _CLIENT_CONNECTIONS = 10240,
    };

    void Serve(INetworkManager& network, IResourceManager& resources, const std::wstring& scratch,
               const std::vector<GameFile>& files) override
    {
        mSwarm.reset(new DownloadTest::LoopbackSwarm(static_cast<Tessik::NetworkManager&>(network)));
        std::vector<DownloadTest::SwarmFile> served;
        for (const GameFile& file : files)
            served.push_back({ file.mRealName, file.mBody });
        ASSERT_TRUE(mSwarm->StoreFiles(resources, scratch + L"\\seeder.qlp", served));
        ASSERT_TRUE(mSwarm->StartTracker());
        ASSERT_TRUE(mSwarm->StartSeeder());
    }
    std::wstring ServerText() override
    {
        return L"udp://127.0.0.1:" + std::to_wstring(mSwarm->GetTrackerAddress().mPort);
    }
    IFileDownloader* CreateDownloader(INetworkManager&) override
    {
        return mSwarm->CreateClient(_CLIENT, _CLIENT_CONNECTIONS);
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
    std::unique_ptr<DownloadTest::LoopbackSwarm> mSwarm;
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
    mDownloader->SetMountPrefix(DownloadTest::_SWARM_PRODUCT);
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
