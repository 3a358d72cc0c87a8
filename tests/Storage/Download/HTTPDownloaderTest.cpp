// The HTTP downloader against loopback HTTP servers: what is stored and what
// never is, retries, the share of two servers, released and stored tasks.
#include "Source/Common/System/Clock.h"
#include "Source/Network/HTTP/HTTPDownloaderFactory.h"
#include "tests/Storage/Download/Support/DownloadTestSupport.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using DownloadTest::FileAnswer;
using DownloadTest::NamedChecksum;
using DownloadTest::WaitUntil;
using Tessik::IFileDownloader;
using Tessik::MD5Code;

namespace
{

// The bytes 127, 0, 0, 2: a loopback address with another host text than the fixture's server.
const unsigned long _SECOND_LOOPBACK = 0x7F000002;
// Milliseconds. No back-off is longer, so one step of this size makes every failed task due.
const _dword _LONGEST_BACK_OFF = 60000;

std::wstring UrlOf(const char* host, const TestSupport::LoopbackHttpServer& server)
{
    const std::string text = std::string(host) + ":" + std::to_string(server.Port());
    return std::wstring(text.begin(), text.end());
}

// How often path was asked of server.
size_t RequestsOf(const TestSupport::LoopbackHttpServer& server, const std::string& path)
{
    const std::vector<std::string> heads = server.Requests();
    // The match has to start at the first character and run to the end of the request line, so a
    // longer path or a header holding the same text does not count.
    return (size_t) std::count_if(heads.begin(), heads.end(), [&](const std::string& head) {
        return head.find("GET " + path + " HTTP/1.1\r\n") == 0;
    });
}

class HTTPDownloaderTest : public DownloadTest::StorageFixture
{
protected:
    // The downloader starts without a server, so a test that never calls AddServer sees tasks that
    // cannot be fetched.
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Start());
        mDownloader = Tessik::CreateHTTPDownloader();
    }
    // Runs before the fixture's members are destroyed, so the server is still there while the
    // downloader ends.
    void TearDown() override { mDownloader->Release(); }

    void AddServer() { mDownloader->AddServer(UrlOf("127.0.0.1", mServer).c_str()); }
    // A good octet-stream answer for name at the server.
    void Serve(TestSupport::LoopbackHttpServer& server, const char* name, const std::string& body)
    {
        server.SetRawResponse(std::string("/") + name, FileAnswer("application/octet-stream", body,
                                                                   (long) body.size()));
    }
    // Fetches run on the downloader's worker, so the test has to poll for the stored file.
    bool WaitStored(const wchar_t* name)
    {
        return WaitUntil([&] { return IsStored(name); });
    }

    TestSupport::LoopbackHttpServer mServer;
    IFileDownloader* mDownloader;
    DebugOutputCapture mCapture;
};

}

TEST_F(HTTPDownloaderTest, OnlyAWholeBinaryAnswerWithTheRightChecksumAndSizeIsStored)
{
    struct Route
    {
        const wchar_t* mName;
        std::string mAnswer;
        // True passes a checksum made for another name over the same body, false a default
        // MD5Code.
        bool mWrongChecksum;
        _dword mSize;
    };
    const std::string body = "pack data\r\n";
    // Each route has one defect of its own. The body is 11 bytes: short.bin announces 100, and
    // wrongsize.bin is requested with 12 although its answer is complete.
    const Route failing[] = {
        { L"page.bin", FileAnswer("text/html", body, (long) body.size()), false, (_dword) -1 },
        { L"nolength.bin", FileAnswer("application/octet-stream", body, -1), false, (_dword) -1 },
        { L"short.bin", FileAnswer("application/octet-stream", body, 100), false, (_dword) -1 },
        { L"gone.bin", "HTTP/1.1 404 Not Found\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
          false, (_dword) -1 },
        { L"wrongsum.bin", FileAnswer("application/octet-stream", body, (long) body.size()), true,
          (_dword) body.size() },
        { L"wrongsize.bin", FileAnswer("application/octet-stream", body, (long) body.size()), false,
          (_dword) body.size() + 1 },
    };
    AddServer();
    for (const Route& route : failing)
    {
        const std::wstring name(route.mName);
        mServer.SetRawResponse("/" + std::string(name.begin(), name.end()), route.mAnswer);
        // The checksum covers the name as well as the content, so the right body under the name
        // other.bin is enough to make it wrong.
        const MD5Code checksum = route.mWrongChecksum ? NamedChecksum(L"other.bin", body) : MD5Code();
        float* progress = nullptr;
        // The request itself is accepted with a task number; the failure comes later, in the
        // fetch.
        ASSERT_NE(0u, mDownloader->DownloadFile(route.mName, &checksum, route.mSize, &progress));
    }
    Serve(mServer, "good.bin", body);
    // Made for the lower-case name, although the request below says Pack\Good.bin: the name is
    // lower-cased before it is checked, stored and asked of the server.
    const MD5Code good = NamedChecksum(L"pack\\good.bin", body);
    mServer.SetRawResponse("/pack/good.bin", FileAnswer("application/octet-stream", body, (long) body.size()));
    float* progress = nullptr;
    ASSERT_NE(0u, mDownloader->DownloadFile(L"Pack\\Good.bin", &good, (_dword) body.size(), &progress));

    // One worker takes the tasks in order: once the last is stored, every
    // failing one has had its first attempt.
    ASSERT_TRUE(WaitStored(L"pack\\good.bin"));
    EXPECT_EQ(body, Stored(L"pack\\good.bin"));
    EXPECT_TRUE(mCapture.ContainsPart(L"[HTTP] Download of page.bin from 127.0.0.1 failed : not a file type"));
    EXPECT_TRUE(mCapture.ContainsPart(L"[HTTP] Download of short.bin from 127.0.0.1 failed : body cut short"));
    EXPECT_EQ(1.0f, *progress);
    for (const Route& route : failing)
    {
        const std::wstring name(route.mName);
        EXPECT_FALSE(IsStored(route.mName)) << name;
        // The test clock has not moved, so no back-off has run out and the count is exactly one.
        EXPECT_EQ(1u, RequestsOf(mServer, "/" + std::string(name.begin(), name.end()))) << name;
    }

    // After the back-off each failure is asked again, and still never stored.
    Tessik::Clock::AdvanceTestClock(_LONGEST_BACK_OFF);
    Serve(mServer, "later.bin", body);
    // Queued after the failed tasks, which are all due by now, so once it is stored each of them
    // has had its second attempt. The clock then stands still again, which keeps a third attempt
    // from being counted below.
    ASSERT_NE(0u, mDownloader->DownloadResource(L"later.bin", nullptr));
    ASSERT_TRUE(WaitStored(L"later.bin"));
    for (const Route& route : failing)
    {
        const std::wstring name(route.mName);
        EXPECT_FALSE(IsStored(route.mName)) << name;
        EXPECT_EQ(2u, RequestsOf(mServer, "/" + std::string(name.begin(), name.end()))) << name;
    }
}

TEST_F(HTTPDownloaderTest, AFailedTaskWaitsForItsBackOff)
{
    AddServer();
    // The length of 7 is right for the body; the content type alone makes the task fail.
    mServer.SetRawResponse("/page.bin", FileAnswer("text/html", "<html/>", 7));
    ASSERT_NE(0u, mDownloader->DownloadResource(L"page.bin", nullptr));
    Serve(mServer, "first.bin", "1");
    ASSERT_NE(0u, mDownloader->DownloadResource(L"first.bin", nullptr));
    // page.bin was queued first, so its first attempt is over once this file is stored.
    ASSERT_TRUE(WaitStored(L"first.bin"));

    // Queued behind the failed task without moving the clock: the failed one
    // is passed over, not asked again.
    Serve(mServer, "second.bin", "2");
    ASSERT_NE(0u, mDownloader->DownloadResource(L"second.bin", nullptr));
    ASSERT_TRUE(WaitStored(L"second.bin"));
    EXPECT_EQ(1u, RequestsOf(mServer, "/page.bin"));

    // The first back-off is 1000 ms, so this step is just enough to make the task due.
    Tessik::Clock::AdvanceTestClock(1000);
    ASSERT_TRUE(WaitUntil([&] { return RequestsOf(mServer, "/page.bin") == 2; }));
}

TEST_F(HTTPDownloaderTest, AStoredResourceIsDoneAtOnceAndNoServerMeansNoProgress)
{
    // No server is added in this test, so the full progress below can come only from the stored
    // data.
    ASSERT_TRUE(mResources->SaveResourceData(L"held.bin", "held", 4, nullptr));
    float* progress = nullptr;
    EXPECT_NE(0u, mDownloader->DownloadResource(L"held.bin", &progress));
    ASSERT_NE(nullptr, progress);
    EXPECT_EQ(1.0f, *progress);

    float* waiting = nullptr;
    // Without a server the task is still accepted and keeps its number, but stays at 0 until it is
    // released.
    const _dword task = mDownloader->DownloadResource(L"nowhere.bin", &waiting);
    EXPECT_NE(0u, task);
    EXPECT_EQ(0.0f, *waiting);
    EXPECT_TRUE(mDownloader->ReleaseTask(task));
    EXPECT_FALSE(mDownloader->ReleaseTask(task));

    // Names that lead out of the folder get no task at all, which the number 0 tells.
    EXPECT_EQ(0u, mDownloader->DownloadResource(L"..\\outside.bin", nullptr));
    EXPECT_EQ(0u, mDownloader->DownloadFile(L"C:\\boot.ini", nullptr, 4, nullptr));
    EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(HTTPDownloaderTest, ATaskReleasedWhileQueuedIsNeverRequested)
{
    AddServer();
    Serve(mServer, "busy.bin", "busy");
    Serve(mServer, "released.bin", "released");
    Serve(mServer, "after.bin", "after");
    // The held answer keeps the single worker inside busy.bin, so released.bin is certain to be
    // still queued when it is released.
    mServer.HoldAnswers(true);
    ASSERT_NE(0u, mDownloader->DownloadResource(L"busy.bin", nullptr));
    ASSERT_TRUE(WaitUntil([&] { return RequestsOf(mServer, "/busy.bin") == 1; }));
    const _dword released = mDownloader->DownloadResource(L"released.bin", nullptr);
    ASSERT_NE(0u, mDownloader->DownloadResource(L"after.bin", nullptr));
    EXPECT_TRUE(mDownloader->ReleaseTask(released));
    mServer.HoldAnswers(false);

    // after.bin was queued behind the released task. Once it is stored, the worker has passed that
    // place, so the zero count below is final and not merely early.
    ASSERT_TRUE(WaitStored(L"after.bin"));
    EXPECT_TRUE(IsStored(L"busy.bin"));
    EXPECT_EQ(0u, RequestsOf(mServer, "/released.bin"));
    EXPECT_FALSE(IsStored(L"released.bin"));
}

TEST_F(HTTPDownloaderTest, TwoServersShareTheLoad)
{
    TestSupport::LoopbackHttpServer second;
    ASSERT_TRUE(second.Start(0, _SECOND_LOOPBACK));
    AddServer();
    mDownloader->AddServer(UrlOf("127.0.0.2", second).c_str());
    // The same host again, with another port: the same server.
    mDownloader->AddServer(L"127.0.0.1:1");
    const char* const names[] = { "t1.bin", "t2.bin", "t3.bin", "t4.bin" };
    for (const char* name : names)
    {
        Serve(mServer, name, name);
        Serve(second, name, name);
    }
    // Holding both servers keeps their workers busy, so the number of waiting tasks changes only
    // as the test adds them.
    mServer.HoldAnswers(true);
    second.HoldAnswers(true);

    // Each server holds its first task in a fetch; a new task goes to the one
    // with fewer waiting, the first added on a tie.
    ASSERT_NE(0u, mDownloader->DownloadResource(L"t1.bin", nullptr));
    // t1 must have left the queue first. If it still counted as waiting, t2 would go to the second
    // server.
    ASSERT_TRUE(WaitUntil([&] { return RequestsOf(mServer, "/t1.bin") == 1; }));
    // Waiting tasks are now 0 and 0, so t2 goes to the first server and waits there. With 1
    // against 0, t3 then goes to the second.
    ASSERT_NE(0u, mDownloader->DownloadResource(L"t2.bin", nullptr));
    ASSERT_NE(0u, mDownloader->DownloadResource(L"t3.bin", nullptr));
    // t3 must be in its fetch before t4 is added: the counts are then 1 and 0 and t4 goes to the
    // second server. With t3 still waiting, the tie would send t4 to the first.
    ASSERT_TRUE(WaitUntil([&] { return RequestsOf(second, "/t3.bin") == 1; }));
    ASSERT_NE(0u, mDownloader->DownloadResource(L"t4.bin", nullptr));
    mServer.HoldAnswers(false);
    second.HoldAnswers(false);

    for (const wchar_t* name : { L"t1.bin", L"t2.bin", L"t3.bin", L"t4.bin" })
        ASSERT_TRUE(WaitStored(name)) << name;
    EXPECT_EQ(1u, RequestsOf(mServer, "/t2.bin"));
    EXPECT_EQ(1u, RequestsOf(second, "/t4.bin"));
    // Two requests each also shows that the address with port 1 took no task as a third server.
    EXPECT_EQ(2u, mServer.Requests().size());
    EXPECT_EQ(2u, second.Requests().size());
}
