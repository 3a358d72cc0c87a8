// The plain HTTP download against a loopback server: the request it sends, the
// body it stores, answers outside 2xx, compressed containers and bad addresses.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/FileSystem.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/LoopbackHttpServer.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using Tessik::FileSystem;

namespace
{

// Runs a loopback server and a scratch folder for each test, as the framework builds a new fixture
// object every time. A test sets the server's answer first, then downloads from Url into PathOf,
// and finally looks at the stored file and at the requests the server recorded.
class DownloadFileTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test downloads without a
    // server.
    void SetUp() override { ASSERT_TRUE(mServer.Start()); }

    // Asks the server for its port on each call, so it is meant for use after SetUp has started
    // it.
    std::wstring Url(const std::wstring& rest) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(mServer.Port()) + rest;
    }
    std::wstring PathOf(const wchar_t* name) const { return std::wstring((const wchar_t*) mScratch.Path()) + L"\\" + name; }
    bool Exists(const wchar_t* name) const { return ::GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
    // A file that cannot be opened gives a marker text, which keeps it apart from an empty file
    // and reads clearly in a failed comparison.
    std::string Contents(const wchar_t* name) const
    {
        Tessik::ByteBuffer buffer;
        if (!FileSystem::Open(PathOf(name).c_str(), buffer))
            return "<missing>";
        // The explicit length keeps zero bytes, which a plain C string would end at.
        return std::string((const char*) buffer.GetData(), buffer.GetSize());
    }

    TestSupport::LoopbackHttpServer mServer;
    TestSupport::ScratchFolder mScratch;
};

}

TEST_F(DownloadFileTest, TheAddressIsLowerCasedAndTheBodyStoredInFoldersMadeForIt)
{
    // Registered in lower case while the address below is in mixed case, so the download succeeds
    // only if the path is sent in lower case.
    mServer.SetResponse("/lists/islist.html", 200, "server list\r\n");
    const std::wstring url = L"HTTP://127.0.0.1:" + std::to_wstring(mServer.Port()) + L"/Lists/ISList.HTML";

    EXPECT_TRUE(FileSystem::DownloadFile(url.c_str(), PathOf(L"made\\is.txt").c_str()));

    EXPECT_EQ("server list\r\n", Contents(L"made\\is.txt"));
    // Fatal, because the next line takes the first request.
    ASSERT_EQ(1u, mServer.Requests().size());
    const std::string head = mServer.Requests()[0];
    // Position 0 means that the request begins with this line, not just that it occurs somewhere.
    EXPECT_EQ(0u, head.find("GET /lists/islist.html HTTP/1.1\r\n")) << head;
    EXPECT_NE(std::string::npos, head.find("Accept: */*\r\n")) << head;
    EXPECT_NE(std::string::npos, head.find("Host: 127.0.0.1:" + std::to_string(mServer.Port()) + "\r\n")) << head;
}

TEST_F(DownloadFileTest, ALargeBodyArrivesWhole)
{
    std::string body;
    // Numbered lines make lost, doubled or swapped blocks visible, which a body of equal bytes
    // would hide. The loop ends once the body has at least 100000 bytes.
    for (int line = 0; body.size() < 100000; line++)
        body += "line " + std::to_string(line) + "\n";
    mServer.SetResponse("/large.bin", 200, body);
    EXPECT_TRUE(FileSystem::DownloadFile(Url(L"/large.bin").c_str(), PathOf(L"large.bin").c_str()));
    EXPECT_EQ(body, Contents(L"large.bin"));
}

// Both answers carry a body, so this also shows that the text of an error answer is not stored as
// if it were the file.
TEST_F(DownloadFileTest, AnAnswerOutside2xxGivesNothingAndLeavesNoFile)
{
    mServer.SetResponse("/gone.txt", 404, "not here");
    mServer.SetResponse("/broken.txt", 500, "broken");
    EXPECT_FALSE(FileSystem::DownloadFile(Url(L"/gone.txt").c_str(), PathOf(L"gone.txt").c_str()));
    EXPECT_FALSE(FileSystem::DownloadFile(Url(L"/broken.txt").c_str(), PathOf(L"broken.txt").c_str()));
    EXPECT_FALSE(Exists(L"gone.txt"));
    EXPECT_FALSE(Exists(L"broken.txt"));
}

TEST_F(DownloadFileTest, ACompressedContainerIsUnpackedInPlace)
{
    const std::string plain(5000, 'v');
    Tessik::ByteBuffer packed;
    ASSERT_TRUE(packed.Append(plain.data(), (_dword) plain.size()));
    ASSERT_TRUE(Tessik::Compression::Compress(packed, 1.0f));
    // Built with its length, as the container is binary and may hold zero bytes.
    mServer.SetResponse("/packed.bin", 200, std::string((const char*) packed.GetData(), packed.GetSize()));

    EXPECT_TRUE(FileSystem::DownloadFile(Url(L"/packed.bin").c_str(), PathOf(L"packed.bin").c_str()));
    EXPECT_EQ(plain, Contents(L"packed.bin"));
}

TEST_F(DownloadFileTest, AContainerThatCannotBeUnpackedGivesNothingAndLeavesNoFile)
{
    Tessik::ByteBuffer packed;
    const std::string plain(5000, 'v');
    ASSERT_TRUE(packed.Append(plain.data(), (_dword) plain.size()));
    ASSERT_TRUE(Tessik::Compression::Compress(packed, 1.0f));
    // The signature and size stay; the zlib stream is cut short.
    mServer.SetResponse("/cut.bin", 200, std::string((const char*) packed.GetData(), 24));

    EXPECT_FALSE(FileSystem::DownloadFile(Url(L"/cut.bin").c_str(), PathOf(L"cut.bin").c_str()));
    EXPECT_FALSE(Exists(L"cut.bin"));
}

TEST_F(DownloadFileTest, AddressesThatNameNoHttpServerAreRefused)
{
    // No address, no host, an empty host before a path, a port above 65535, a port with letters
    // and an empty port.
    const std::wstring cases[] = {
        L"",
        L"http://",
        L"http:///object",
        L"http://127.0.0.1:99999/object",
        L"http://127.0.0.1:12ab/object",
        L"http://127.0.0.1:/object",
    };
    for (const std::wstring& url : cases)
        EXPECT_FALSE(FileSystem::DownloadFile(url.c_str(), PathOf(L"never.txt").c_str())) << url;
    // The cases share one target name, so a single look after the loop covers them together.
    EXPECT_FALSE(Exists(L"never.txt"));
    EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(DownloadFileTest, AServerThatDoesNotAnswerIsGivenUpAfterTheTimeOut)
{
    mServer.SetResponse("/slow.txt", 200, "late\r\n");
    // The server takes the request but keeps its answer back until HoldAnswers(false), so the
    // download can end only by its own time limit of 300.
    mServer.HoldAnswers(true);

    EXPECT_FALSE(FileSystem::DownloadFileWithin(Url(L"/slow.txt").c_str(), PathOf(L"slow.txt").c_str(), 300));

    EXPECT_FALSE(Exists(L"slow.txt"));
    // The server's thread may read the request only after the download gave
    // up on it.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !mServer.Requests().empty(); }));
    // Exactly one request was seen: the download did not try again after the time ran out.
    EXPECT_EQ(1u, mServer.Requests().size());
    // Releases the held answer before the fixture and its server are destroyed.
    mServer.HoldAnswers(false);
}
