// The seeder program as a child process beside the tracker program (on a
// port the system chose for it): the seeder shares a versions folder made by
// the pack tool and logs in at the tracker as its seeder; a client session of
// this process learns of it from the tracker and receives the version's
// manifest and packed files from it, byte for byte; after the tracker was
// replaced the seeder logs in again at the port it had; wrong command lines
// end with the usage code and an empty folder with 1.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Support/GenerousWait.h"

#include <string>

using namespace Tessik;
using BTTest::BTSessionFixture;

namespace
{

const wchar_t* const _TRACKER = L"\"" TESSIK_WIDEN(TRACKER_PATH) L"\"";
const wchar_t* const _SEEDER = L"\"" TESSIK_WIDEN(SEEDER_PATH) L"\"";
const wchar_t* const _PACK_TOOL = L"\"" TESSIK_WIDEN(PACK_TOOL_PATH) L"\"";
const _dword _CLIENT = 11;
const char* const _SERVING = "[SEEDER] Serving tcp://127.0.0.1:";
const char* const _HOSTING = "[TRACKER] Hosting tcp://127.0.0.1:";

// Bytes that differ from one offset to the next and from file to file.
std::string MakeBytes(_dword size, _dword seed)
{
    std::string bytes(size, '\0');
    for (_dword i = 0; i < size; i++)
        bytes[i] = (char) ((i * 131 + seed * 7 + (i >> 10)) % 251);
    return bytes;
}

// How often text holds part.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// A game version of product "VK_NDX_XJ" in the versions folder: the pack
// "vkdata.qlp" of package vkdata, holding a file of several chunks and a
// small one in a sub-folder, and its manifest.
class SeederProgramTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mResources = CreateResourceManager();
        mRoot = mFolder.Path().Text();
        mLarge = MakeBytes(700 * 1024 + 17, 1);
        mSmall = MakeBytes(300, 2);
        ::CreateDirectoryW((mRoot + L"\\source").c_str(), nullptr);
        ::CreateDirectoryW((mRoot + L"\\source\\docs").c_str(), nullptr);
        mFolder.WriteFile(L"source\\large.bin", mLarge.data(), (_dword) mLarge.size());
        mFolder.WriteFile(L"source\\docs\\small.txt", mSmall.data(), (_dword) mSmall.size());
        ::CreateDirectoryW((mRoot + L"\\versions").c_str(), nullptr);
        ::CreateDirectoryW((mRoot + L"\\versions\\VK_NDX_XJ").c_str(), nullptr);
        const std::wstring build = std::wstring(_PACK_TOOL) +
                                   L" build source versions\\VK_NDX_XJ\\vkdata.qlp vkdata "
                                   L"versions\\VK_NDX_XJ\\gamemain_v1.000.qlmf -name VKManifest -version 1.000 -needed";
        TestSupport::ChildProcess tool;
        _dword code = 1;
        ASSERT_TRUE(tool.Start(build.c_str(), mRoot.c_str()));
        ASSERT_TRUE(tool.WaitForExit(NetworkTest::_GENEROUS_WAIT, code));
        ASSERT_EQ(0u, code);
    }

    void TearDown() override
    {
        mSeeder.Kill();
        mTracker.Kill();
        BTSessionFixture::TearDown();
        mResources->DeleteSingleton(1);
    }

    void StartTracker(TestSupport::ChildProcess& tracker, _word port)
    {
        const std::wstring command = std::wstring(_TRACKER) + L" --host tcp://127.0.0.1:" + std::to_wstring(port) +
                                     L" --versions versions";
        ASSERT_TRUE(tracker.StartWithOutput(command.c_str(), mRoot.c_str(), (mRoot + L"\\tracker.txt").c_str()));
    }

    void StartSeeder(_word trackerport)
    {
        const std::wstring command = std::wstring(_SEEDER) + L" --tracker tcp://127.0.0.1:" +
                                     std::to_wstring(trackerport) + L" --versions \"" + mRoot + L"\\versions\"";
        ASSERT_TRUE(mSeeder.StartWithOutput(command.c_str(), mRoot.c_str(), (mRoot + L"\\seeder.txt").c_str()));
    }

    // Waits until the program said count times where it listens (a line
    // that begins with said and ends in the port); the port of the last such
    // line, 0 when it did not say so in time.
    static _word WaitForPort(const TestSupport::ChildProcess& program, const char* said, size_t count)
    {
        if (!TestSupport::WaitFor([&] { return CountOf(program.Output(), said) >= count; }))
            return 0;
        const std::string output = program.Output();
        return (_word) std::stoul(output.substr(output.rfind(said) + std::string(said).size()));
    }

    _word WaitForServing(size_t count) { return WaitForPort(mSeeder, _SERVING, count); }

    // A client of the product logged in at the tracker program, with a root
    // folder for the manifest and the pack of package vkdata to store into.
    BTSession* LoggedInClient(_word trackerport)
    {
        const std::wstring client = mRoot + L"\\client";
        ::CreateDirectoryW(client.c_str(), nullptr);
        EXPECT_TRUE(mResources->CreateFileArchive(client.c_str(), L""));
        EXPECT_TRUE(mResources->CreatePackArchive((client + L"\\vkdata.qlp").c_str(), L"vkdata"));
        BTSession* session = CreateSession(_CLIENT);
        session->SetMountPrefix(L"VK_NDX_XJ");
        session->GetPeers().SetAllowLoopbackPeers(_true);
        EXPECT_TRUE(ConnectToTrackerProgram(*session, NetworkTest::Loopback(Address::_TYPE_TCP, trackerport)));
        const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
        EXPECT_TRUE(session->Login(0, 2, &announced));
        EXPECT_TRUE(Wait(*session, [&] { return session->GetPeers().GetOwnEntry().mPublic.mPort != 0; }));
        return session;
    }

    // Downloads name (size and checksum from the tracker's peer list) and
    // waits until it is stored; 1 when it was.
    bool Download(BTSession& client, const _char* name)
    {
        float* progress = nullptr;
        if (client.DownloadResource(name, 2, &progress) == 0 || progress == nullptr)
            return false;
        return WaitTicking(client, [&] { return *progress >= 1.0f; });
    }

    std::string Stored(const _char* name)
    {
        ByteBuffer bytes;
        if (!mResources->LoadResource(name, bytes, 1))
            return "<missing>";
        return std::string((const char*) bytes.GetData(), bytes.GetSize());
    }

    IResourceManager* mResources = nullptr;
    TestSupport::ScratchFolder mFolder;
    TestSupport::ChildProcess mTracker;
    TestSupport::ChildProcess mSeeder;
    std::wstring mRoot;
    std::string mLarge;
    std::string mSmall;
};

}

TEST_F(SeederProgramTest, AClientReceivesTheVersionFromTheSeederThatTheTrackerNames)
{
    StartTracker(mTracker, 0);
    const _word trackerport = WaitForPort(mTracker, _HOSTING, 1);
    ASSERT_NE(0, trackerport) << "the tracker says which port the system chose";
    StartSeeder(trackerport);
    const _word seederport = WaitForServing(1);
    ASSERT_NE(0, seederport) << mSeeder.Output();
    EXPECT_NE(std::string::npos, mSeeder.Output().find("[SEEDER] 3 files of 1 products shared")) << mSeeder.Output();

    BTSession* client = LoggedInClient(trackerport);
    ASSERT_NE(nullptr, client);
    ASSERT_NE(0u, client->RequestGameMainManifest(L"VK_NDX_XJ", L"latest"));
    GameMainManifestInfo info;
    ASSERT_TRUE(Wait(*client, [&] { return client->TakeGameMainManifestAck(&info, 1) != 0; }));
    ASSERT_EQ(L"gamemain_v1.000.qlmf", std::wstring(info.mFile.Text()));

    ASSERT_TRUE(Download(*client, info.mFile)) << mSeeder.Output();
    ByteBuffer manifest;
    ASSERT_TRUE(FileSystem::Open((mRoot + L"\\versions\\VK_NDX_XJ\\gamemain_v1.000.qlmf").c_str(), manifest));
    EXPECT_EQ(std::string((const char*) manifest.GetData(), manifest.GetSize()), Stored(info.mFile));
    ASSERT_TRUE(Download(*client, L"vkdata\\large.bin")) << mSeeder.Output();
    ASSERT_TRUE(Download(*client, L"vkdata\\docs\\small.txt")) << mSeeder.Output();
    EXPECT_TRUE(mLarge == Stored(L"vkdata\\large.bin")) << "the large file differs";
    EXPECT_EQ(mSmall, Stored(L"vkdata\\docs\\small.txt"));

    // The tracker named the seeder: the client's one peer link goes to it.
    ScopedLock lock(Lock());
    const _dword link = client->GetGroupFirstConnection(BTSession::_LINK_PEER_OUT);
    ASSERT_NE(0u, link);
    Address remote = {};
    client->GetRemoteAddress(link, remote);
    EXPECT_EQ(seederport, remote.mPort);
}

TEST_F(SeederProgramTest, AfterItsTrackerWasReplacedTheSeederLogsInAgain)
{
    const _word trackerport = ReleasedAddress().mPort;
    ASSERT_NE(0, trackerport);
    StartTracker(mTracker, trackerport);
    StartSeeder(trackerport);
    const _word first = WaitForServing(1);
    ASSERT_NE(0, first) << mSeeder.Output();

    mTracker.Kill();
    TestSupport::ChildProcess second;
    StartTracker(second, trackerport);
    const _word seederport = WaitForServing(2);
    EXPECT_NE(std::string::npos, mSeeder.Output().find("[SEEDER] The tracker link was lost")) << mSeeder.Output();
    ASSERT_EQ(first, seederport) << "the peers' links stay where they were\n" << mSeeder.Output();

    BTSession* client = LoggedInClient(trackerport);
    ASSERT_NE(nullptr, client);
    EXPECT_TRUE(Download(*client, L"vkdata\\docs\\small.txt")) << mSeeder.Output();
    EXPECT_EQ(mSmall, Stored(L"vkdata\\docs\\small.txt"));
    second.Kill();
}

TEST_F(SeederProgramTest, AWrongCommandLineEndsWithTheUsageCodeAndNothingToShareWithOne)
{
    const std::wstring versions = L" --versions versions";
    const std::wstring tracker = L" --tracker tcp://127.0.0.1:9";
    struct Case
    {
        std::wstring mArguments;
        _dword mCode;
    };
    ::CreateDirectoryW((mRoot + L"\\empty").c_str(), nullptr);
    const Case cases[] = {
        { L"", 2 },
        { versions, 2 },
        { tracker, 2 },
        { tracker + versions + L" --bogus 1", 2 },
        { tracker + tracker + versions, 2 },
        { tracker + L" --versions", 2 },
        { tracker + versions + L" --listen \"\"", 2 },
        { L" --tracker tcp://127.0.0.1" + versions, 2 },
        { tracker + versions + L" --listen tcp://127.0.0.1:99999", 2 },
        { tracker + L" --versions empty", 1 },
    };
    for (const Case& entry : cases)
    {
        TestSupport::ChildProcess seeder;
        ASSERT_TRUE(seeder.Start((std::wstring(_SEEDER) + entry.mArguments).c_str(), mRoot.c_str()));
        _dword code = 0;
        ASSERT_TRUE(seeder.WaitForExit(NetworkTest::_GENEROUS_WAIT, code)) << entry.mArguments;
        EXPECT_EQ(entry.mCode, code) << entry.mArguments;
    }
}
