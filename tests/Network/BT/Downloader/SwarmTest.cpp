// A swarm of processes on loopback: our tracker program, a seeder sharing a
// pack that the pack tool made of generated files, and clients that download
// every file of the version's manifest through the launcher's file
// downloader into packs of their own. Afterwards each client's pack holds the
// seeder's bytes with the manifest's checksums, and a client shares what it
// stored: with the seeder gone, a new client completes from it. A peer whose
// pack has one byte flipped in every 1024 bytes, announcing the honest
// manifest, gets none of its bytes stored: it is black-listed after the
// files it alone sent failed, and every file completes from the honest
// seeder.
#include "tests/Network/BT/Support/SwarmMember.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Network/Connections/Connection.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

using namespace Tessik;
using BTTest::SwarmMember;

namespace
{

const wchar_t* const _PACKAGE = L"vk_data";
const _dword _PIECE = 1024;

struct GameFile
{
    std::wstring mName;
    std::string mBytes;
};

// Files of little to more than one chunk (256 KiB), of bytes that do not
// compress.
std::vector<GameFile> MakeFiles()
{
    const _dword sizes[] = { 1000, 5000, 30000, 270000 };
    std::vector<GameFile> files;
    _dword seed = 12345;
    for (_dword size : sizes)
    {
        GameFile file = { L"file" + std::to_wstring(files.size()) + L".bin", std::string(size, '\0') };
        for (char& byte : file.mBytes)
        {
            seed = seed * 1103515245 + 12345;
            byte = (char) (seed >> 16);
        }
        files.push_back(file);
    }
    return files;
}

void WriteFiles(const std::wstring& folder, const std::vector<GameFile>& files, bool flipped)
{
    ::CreateDirectoryW(folder.c_str(), nullptr);
    for (const GameFile& file : files)
    {
        std::string bytes = file.mBytes;
        for (size_t at = 0; flipped && at < bytes.size(); at += _PIECE)
            bytes[at] = (char) ~bytes[at];
        HANDLE out = ::CreateFileW((folder + L"\\" + file.mName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(out, bytes.data(), (DWORD) bytes.size(), &written, nullptr);
        ::CloseHandle(out);
    }
}

class SwarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = std::wstring((const wchar_t*) mScratch.Path());
        mFiles = MakeFiles();
        mManifest = mRoot + L"\\gamemain_v1.0.qlmf";
        ASSERT_EQ(0, MakePack(L"honest", false, mManifest));
        mTrackerPort = BTTest::StartTracker(mTracker, mRoot);
        ASSERT_NE(0, mTrackerPort);
    }
    void TearDown() override { mTracker.Kill(); }

    // The pack of the generated files (flipped or not) as name.qlp; the
    // manifest of the build goes to manifest.
    int MakePack(const std::wstring& name, bool flipped, const std::wstring& manifest)
    {
        const std::wstring folder = mRoot + L"\\" + name + L"_files";
        WriteFiles(folder, mFiles, flipped);
        return BTTest::RunPackTool(L"build \"" + folder + L"\" \"" + PackPath(name) + L"\" " + _PACKAGE + L" \"" +
                                       manifest + L"\" -name gamemain -version 1.0",
                                   mRoot);
    }
    std::wstring PackPath(const std::wstring& name) const { return mRoot + L"\\" + name + L".qlp"; }

    // Starts a member of the swarm on pack with its role's arguments.
    bool StartMember(SwarmMember& member, const std::wstring& name, const std::wstring& pack,
                     const std::wstring& role)
    {
        const std::wstring arguments = L"--tracker udp://127.0.0.1:" + std::to_wstring(mTrackerPort) +
                                       L" --pack \"" + pack + L"\" --package " + _PACKAGE + L" --manifest \"" +
                                       mManifest + L"\" --product vk " + role;
        return member.Start(mRoot, name, arguments);
    }
    // The honest seeder as name, on port (a free one when 0).
    bool StartSeeder(SwarmMember& seeder, const std::wstring& name = L"seeder", _word port = 0)
    {
        mSeedPort = port != 0 ? port : BTTest::FreeLoopbackPort(true);
        return mSeedPort != 0 &&
               StartMember(seeder, name, PackPath(L"honest"), L"--seed " + std::to_wstring(mSeedPort)) &&
               seeder.WaitForLine("ready");
    }
    bool StartClient(SwarmMember& client, const std::wstring& name, const std::string& peer = std::string(),
                     const std::wstring& more = std::wstring())
    {
        const std::wstring peers = peer.empty() ? L"" : L"--peer " + std::wstring(peer.begin(), peer.end());
        return StartMember(client, name, mRoot + L"\\" + name + L".qlp", peers + L" " + more);
    }

    // The stored bytes of every file in the pack are the generated ones, and
    // the pack tool finds every manifest entry whole.
    void ExpectPackHoldsTheFiles(const std::wstring& name)
    {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        IResourceManager* resources = CreateResourceManager();
        ASSERT_TRUE(resources->OpenPackArchive(PackPath(name).c_str(), _PACKAGE, 0, 0));
        for (const GameFile& file : mFiles)
        {
            ByteBuffer stored;
            const std::wstring path = std::wstring(_PACKAGE) + L"\\" + file.mName;
            EXPECT_TRUE(resources->LoadResource(path.c_str(), stored, _true)) << path.size();
            EXPECT_TRUE(std::string((const char*) stored.GetData(), stored.GetSize()) == file.mBytes);
        }
        resources->DeleteSingleton(1);
        EXPECT_EQ(0, BTTest::RunPackTool(L"check \"" + PackPath(name) + L"\" " + _PACKAGE + L" \"" + mManifest + L"\"",
                                         mRoot));
    }

    std::string Done() const { return "done " + std::to_string(mFiles.size()); }

    TestSupport::ScratchFolder mScratch;
    TestSupport::ChildProcess mTracker;
    std::wstring mRoot;
    std::wstring mManifest;
    std::vector<GameFile> mFiles;
    _word mTrackerPort = 0;
    _word mSeedPort = 0;
};

}

// Two clients download every file from the seeder; the first one shares
// what it stored, so that the second one, started once the seeder is gone,
// completes from it.
TEST_F(SwarmTest, ClientsStoreTheSeedersFilesAndShareThem)
{
    SwarmMember seeder, first, second;
    ASSERT_TRUE(StartSeeder(seeder));
    ASSERT_TRUE(StartClient(first, L"first"));
    std::string hosted;
    ASSERT_TRUE(first.WaitForLine("hosted ", &hosted));
    ASSERT_TRUE(first.WaitForLine(Done()));
    ASSERT_TRUE(seeder.Stop());

    ASSERT_TRUE(StartClient(second, L"second", hosted));
    ASSERT_TRUE(second.WaitForLine(Done()));
    ASSERT_TRUE(first.Stop());
    ASSERT_TRUE(second.Stop());
    ExpectPackHoldsTheFiles(L"first");
    ExpectPackHoldsTheFiles(L"second");
}

// The corrupting peer is the client's only source at first: every file it
// sent fails its check, the peer is black-listed, and once the seeder is
// there every file completes with the honest bytes.
TEST_F(SwarmTest, APeerServingFlippedBytesIsBlackListedAndNothingCorruptIsStored)
{
    ASSERT_EQ(0, MakePack(L"flipped", true, mRoot + L"\\flipped.qlmf"));
    SwarmMember corrupt, seeder, client;
    ASSERT_TRUE(StartMember(corrupt, L"corrupt", PackPath(L"flipped"), L"--share"));
    std::string hosted;
    ASSERT_TRUE(corrupt.WaitForLine("hosted ", &hosted));
    ASSERT_TRUE(corrupt.WaitForLine("ready"));
    ASSERT_TRUE(StartClient(client, L"client", hosted));
    ASSERT_TRUE(client.WaitForLine("blacklisted " + hosted));
    EXPECT_FALSE(client.HasLine(Done()));

    ASSERT_TRUE(StartSeeder(seeder));
    ASSERT_TRUE(client.WaitForLine(Done()));
    ASSERT_TRUE(client.Stop());
    ASSERT_TRUE(seeder.Stop());
    ASSERT_TRUE(corrupt.Stop());
    ExpectPackHoldsTheFiles(L"client");
}

// The seeder and then the tracker go away after the client stored its first
// file, and both come back on their ports: the client finds the tracker
// again, learns of the seeder once more, and stores the rest.
TEST_F(SwarmTest, AClientFinishesFromASeederAndTrackerThatCameBackOnTheirPorts)
{
    SwarmMember seeder, again, client;
    ASSERT_TRUE(StartSeeder(seeder));
    ASSERT_TRUE(StartClient(client, L"client", std::string(), L"--budget 20000"));
    ASSERT_TRUE(client.WaitForLine("stored 1"));
    ASSERT_FALSE(client.HasLine(Done())) << "the budget leaves files to fetch";
    ASSERT_TRUE(seeder.Stop());
    mTracker.Kill();

    TestSupport::ChildProcess tracker;
    ASSERT_EQ(mTrackerPort, BTTest::StartTracker(tracker, mRoot, mTrackerPort));
    ASSERT_TRUE(StartSeeder(again, L"again", mSeedPort));
    ASSERT_TRUE(client.WaitForLine("tracker 2", nullptr, Connection::_CONNECTED_TIMEOUT))
        << "the lost link over UDP ends at its time-out";
    EXPECT_TRUE(client.WaitForLine(Done()));
    EXPECT_TRUE(client.Stop());
    EXPECT_TRUE(again.Stop());
    tracker.Kill();
    ExpectPackHoldsTheFiles(L"client");
}
