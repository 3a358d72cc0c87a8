// End to end over plain HTTP: a game version's manifest files fetched from a
// loopback HTTP server through the resource downloader around the HTTP
// downloader, stored into their pack and checked against the manifest.
#include "DownloadTestSupport.h"
#include "Network/HTTP/HTTPDownloaderFactory.h"
#include "Common/Clock.h"
#include "Common/TextReader.h"
#include "Storage/IDataArchive.h"
#include "Storage/ResourceDownloaderFactory.h"

#include "Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <string>

using DownloadTest::FileAnswer;
using DownloadTest::HexOf;
using DownloadTest::NamedChecksum;
using DownloadTest::WaitUntil;
using Tessik::IResourceDownloader;

namespace
{

// Ties one test file's names together: mLogicName goes into the manifest and is used to read the
// body back, mRealName goes into the checksum, and mPath is the URL path the server answers.
struct GameFile
{
    const wchar_t* mLogicName;
    const wchar_t* mRealName;
    const char* mPath;
    std::string mBody;
};

// Keeps the low byte of each unit, which is enough for the ASCII names used here.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class ManifestOverHTTPTest : public DownloadTest::StorageFixture
{
protected:
    void SetUp() override
    {
        // The server has to be up before the test asks it for its port.
        ASSERT_TRUE(mServer.Start());
        const std::wstring pack = std::wstring((const wchar_t*) mScratch.Path()) + L"\\vkgamemain.qlp";
        // The manifest lines name this archive as their pack, so it is created before any manifest
        // is loaded.
        ASSERT_TRUE(mResources->CreatePackArchive(pack.c_str(), L"vkgamemain"));
        mDownloader = Tessik::CreateResourceDownloader(Tessik::CreateHTTPDownloader());
    }
    void TearDown() override { mDownloader->DeleteSingleton(1); }

    // Serves every file and loads a manifest that lists them (and a debug
    // file that is never served).
    void Publish(const GameFile* files, size_t number)
    {
        std::string manifest = "VKGameMain|$\r\nv1.0|#\r\n";
        for (size_t index = 0; index < number; index++)
        {
            const GameFile& file = files[index];
            mServer.SetRawResponse(file.mPath, FileAnswer("application/octet-stream", file.mBody,
                                                          (long) file.mBody.size()));
            // For data\a.dat the line holds that name, the checksum in hex, then 10 (the length of
            // "first file"), the pack and "needed".
            manifest += Narrow(file.mLogicName) + "|" + HexOf(NamedChecksum(file.mRealName, file.mBody)) + "|" +
                        std::to_string(file.mBody.size()) + "|vkgamemain|needed\r\n";
        }
        // Listed like the others but given no response on the server, so a request for it would
        // show up in the request count.
        manifest += "game.pdb|" + HexOf(NamedChecksum(L"game.pdb", "x")) + "|1|*|needed\r\n";
        Tessik::TextReader reader;
        reader.Refer(manifest.data(), (_dword) manifest.size());
        ASSERT_TRUE(mResources->LoadTextManifest(reader, 0));
    }

    bool WaitUntilDone(_dword id)
    {
        // Each poll moves the test clock on by 101 and looks the task's index up again from its
        // id.
        return WaitUntil([&] {
            Tessik::Clock::AdvanceTestClock(101);
            Tessik::DownloadTaskState state = {};
            mDownloader->GetDownloadTaskState(mDownloader->GetDownloadTaskIndex(id), &state, 1);
            return state.mState == IResourceDownloader::_STATE_DONE;
        });
    }

    TestSupport::LoopbackHttpServer mServer;
    IResourceDownloader* mDownloader;
};

}

TEST_F(ManifestOverHTTPTest, AManifestsFilesArriveInTheirPack)
{
    // Numbered lines make every part of the body different, so a lost, repeated or misplaced piece
    // would show in the comparison.
    std::string large;
    for (int line = 0; large.size() < 70000; line++)
        large += "line " + std::to_string(line) + "\n";
    // The cases are a short body, a body of at least 70000 bytes whose name has a space (requested
    // as %20), and a body of no bytes.
    const GameFile files[] = {
        { L"data\\a.dat", L"vkgamemain\\data\\a.dat", "/vkgamemain/data/a.dat", "first file" },
        { L"data\\b b.dat", L"vkgamemain\\data\\b b.dat", "/vkgamemain/data/b%20b.dat", large },
        { L"empty.dat", L"vkgamemain\\empty.dat", "/vkgamemain/empty.dat", "" },
    };
    Publish(files, 3);
    mDownloader->AddServer((L"127.0.0.1:" + std::to_wstring(mServer.Port())).c_str());
    const _dword id = mDownloader->CreateDownloadTask(L"VKGameMain", 1, IResourceDownloader::_FLAG_INSERTION_ORDER);
    ASSERT_TRUE(mDownloader->AddManifestFiles(id, L".pdb", 0));

    ASSERT_TRUE(WaitUntilDone(id));
    Tessik::IDataArchive* pack = mResources->FindArchive(L"vkgamemain");
    ASSERT_NE(nullptr, pack);
    for (const GameFile& file : files)
    {
        EXPECT_EQ(file.mBody, Stored(file.mLogicName)) << Narrow(file.mLogicName);
        // In the pack, with the manifest's checksum in its record.
        Tessik::MD5Code stored;
        _dword size = 0;
        // Skips the 11 characters of "vkgamemain\", since the pack is searched by the name inside
        // it.
        EXPECT_TRUE(pack->SearchResource(std::wstring(file.mRealName).substr(11).c_str(), &size, &stored));
        EXPECT_EQ(file.mBody.size(), size);
        EXPECT_EQ(NamedChecksum(file.mRealName, file.mBody), stored);
    }
    EXPECT_TRUE(mResources->CheckManifestResources(1, 1, L".pdb"));
    EXPECT_FALSE(mResources->CheckManifestResources(1, 1, L""));
    // Three stored files and three requests mean one request per file, with no repeats and none
    // for game.pdb.
    EXPECT_EQ(3u, mServer.Requests().size());
}
