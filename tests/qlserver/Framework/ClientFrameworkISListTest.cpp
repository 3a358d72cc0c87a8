/*
 * Checks how the framework picks an index server, with a fake link and a fake processor in place
 * of the network. The processor collects ping requests, and a test completes them in the order it
 * likes with Answer(index, result); the link and the UI record what follows as lines of text.
 * Pings begin either from ConnectIS, which works through the candidate list, or from a list
 * delivered by OnRecvISList, whose kind decides what is done with the answers. Start has to come
 * before either of these.
 */
#include "tests/qlserver/Support/FrameworkFixture.h"

#include "Protocol/QLIPFrames.h"
#include "qlserver/clienthelper/IS/ISTester.h"

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Read as a signed round trip this is -1, which is how a failed ping appears in the report of a
// pinged list.
const _dword _FAILED = (_dword) -1;

}

TEST_F(ClientFrameworkTest, AFixedAddressIsConnectedWithoutPinging)
{
    Start();
    mFramework->SetISAddress(Loopback(9300));
    EXPECT_EQ(1u, Requests().ConnectIS());
    EXPECT_EQ(1u, mLink->Count(L"ConnectIS 0 0 127.0.0.1:9300"));
    EXPECT_TRUE(mProcessor->mPings.empty());
    EXPECT_EQ(0u, mLog.Count(L"[ISTester]"));
}

TEST_F(ClientFrameworkTest, EachCandidateIsPingedOnceAndTheFirstAnswerIsConnected)
{
    Start();
    // Equal to the second candidate in everything but its type, to show that the type does not
    // make an address a new candidate.
    Tessik::Address sameAsUDP = Loopback(9402);
    sameAsUDP.mType = Tessik::Address::_TYPE_UDP;
    // Five candidates hold three distinct endpoints: the UDP twin of 9402 and the repeated 9401
    // are dropped, and the rest keep the order of their first appearance.
    const Tessik::Address candidates[] = { Loopback(9401), Loopback(9402), sameAsUDP, Loopback(9401), Loopback(9403) };
    mFramework->SetISList(5, candidates);
    EXPECT_EQ(1u, Requests().ConnectIS());
    const Tessik::Address pinged[] = { Loopback(9401), Loopback(9402), Loopback(9403) };
    ASSERT_EQ(3u, mProcessor->mPings.size());
    for (size_t i = 0; i < 3; i++)
    {
        const FakeProcessor::PingRequest& ping = mProcessor->mPings[i];
        EXPECT_EQ(pinged[i], ping.mAddress);
        // Each ping carries a second address for the same port over UDP beside the one listed.
        EXPECT_EQ(Tessik::Address::_TYPE_UDP, ping.mAlternate.mType);
        EXPECT_EQ(pinged[i].mPort, ping.mAlternate.mPort);
        EXPECT_EQ((_dword) QLFC::QLIP::QLIP_CONNECT_PING, ping.mConnectType);
    }
    EXPECT_EQ(3u, mLog.Count(L"[ISTester] Ping: tcp://127.0.0.1:940"));

    // A failure chooses nothing. The next answer, 40, is connected at once although 9403 is still
    // outstanding, so the first success wins rather than the best of all.
    mProcessor->Answer(0, _FAILED);
    EXPECT_EQ(0u, mLink->Count(L"ConnectIS"));
    mProcessor->Answer(1, 40);
    EXPECT_EQ(1u, mLink->Count(L"SetISAddress 127.0.0.1:9402"));
    EXPECT_EQ(1u, mLink->Count(L"ConnectIS 0 0 127.0.0.1:9402"));
    EXPECT_EQ(1u, mLog.Count(L"[ISTester] On Ping Done: tcp://127.0.0.1:9402 40"));
    // A later, faster answer reports nothing more.
    mProcessor->Answer(2, 20);
    EXPECT_EQ(1u, mLink->Count(L"ConnectIS"));
    EXPECT_TRUE(mUI.mEvents.empty());
}

TEST_F(ClientFrameworkTest, TheFastestAnswerPrefersTheLaterOfEqualOnesForTheConnection)
{
    // mLater is the index expected when the last argument is true, mFirst the one when it is
    // false. They differ only where the best time occurs more than once.
    struct Case
    {
        std::vector<int> mRoundTrips;
        _dword mLater;
        _dword mFirst;
    };
    const _dword none = ISTester::_NO_ANSWER;
    // Negative entries are no answers and are skipped. In { -1, 40, 30, 30 } the best time is 30,
    // at indexes 2 and 3, so the later choice is 3 and the first is 2. With nothing but negatives,
    // or an empty list, the result is _NO_ANSWER.
    const Case cases[] = {
        { { 40, 40 }, 1, 0 },
        { { -1, 40, 30, 30 }, 3, 2 },
        { { -2, 50, -1 }, 1, 1 },
        { { -1, -2 }, none, none },
        { {}, none, none },
    };
    for (const Case& c : cases)
    {
        const int* roundTrips = c.mRoundTrips.empty() ? _null : c.mRoundTrips.data();
        EXPECT_EQ(c.mLater, ISTester::FastestAnswer((_dword) c.mRoundTrips.size(), roundTrips, _true));
        EXPECT_EQ(c.mFirst, ISTester::FastestAnswer((_dword) c.mRoundTrips.size(), roundTrips, _false));
    }
}

TEST_F(ClientFrameworkTest, WhenNoCandidateAnswersTheWebListIsTriedOnce)
{
    struct Case
    {
        std::vector<Tessik::Address> mWebList;
        const wchar_t* mReport;
    };
    const Case cases[] = {
        { {}, L"ConnectIS 0 code=0 desc= servers=null" },
        { { Loopback(9501) }, L"ConnectIS 0 code=0 desc= servers=1" },
    };
    for (const Case& c : cases)
    {
        // Run by hand so that each case gets a new framework and new fakes; the calls stay paired
        // with those that the test framework makes around the body.
        TearDown();
        SetUp();
        mLink->mWebList = c.mWebList;
        mLink->mISEntries.Append(Entry(3, { Loopback(9600) }));
        Start();
        EXPECT_EQ(1u, Requests().ConnectIS());
        // No list was set, so these two pings go to the built-in index servers.
        ASSERT_EQ(2u, mProcessor->mPings.size());
        mProcessor->Answer(0, _FAILED);
        // One failure is not enough: the web list is fetched only when the last outstanding
        // candidate has failed too.
        EXPECT_EQ(0u, mLink->Count(L"DownloadISList"));
        mProcessor->Answer(1, _FAILED);
        EXPECT_EQ(1u, mLink->Count(L"DownloadISList"));
        // An empty web list adds no pings, and the failure is reported straight away. With one
        // address there are 2 + 1 = 3 pings, and the report waits for the third to fail.
        ASSERT_EQ(2 + c.mWebList.size(), mProcessor->mPings.size());
        for (size_t i = 2; i < mProcessor->mPings.size(); i++)
            mProcessor->Answer(i, _FAILED);
        EXPECT_EQ((std::vector<std::wstring>{ c.mReport }), mUI.mEvents);
        EXPECT_EQ(1u, mLink->Count(L"DownloadISList"));
        EXPECT_EQ(0u, mLink->Count(L"ConnectIS"));
        mFramework->Update();
    }
}

TEST_F(ClientFrameworkTest, APingThatCannotStartCountsAsFailed)
{
    mProcessor->mConnectResult = _false;
    Start();
    const Tessik::Address candidates[] = { Loopback(9701) };
    mFramework->SetISList(1, candidates);
    Requests().ConnectIS();
    // No Answer and no Update is needed: pings that fail to start are counted inside ConnectIS,
    // which moves on to the web list and then to the failure report.
    EXPECT_EQ(1u, mLink->Count(L"DownloadISList"));
    EXPECT_EQ((std::vector<std::wstring>{ L"ConnectIS 0 code=0 desc= servers=null" }), mUI.mEvents);
}

TEST_F(ClientFrameworkTest, IndexServerListsAreReportedLoggedInToOrPinged)
{
    Start();
    const ISEntry entries[] = {
        Entry(7, { Loopback(9801), Loopback(9802) }),
        Entry(8, { Loopback(9803) }),
    };
    struct Case
    {
        _dword mKind;
        _dword mCount;
        const wchar_t* mReport;    // or null
        const wchar_t* mLinkCall;  // or null
        size_t mPings;
    };
    // The same list is treated by kind. An empty kind 1 still gives a report, an empty kind 2 logs
    // in to the current server, kind 6 goes to the UI unpinged, and kind 4 is ignored. A filled
    // kind 3 pings every address of both entries, 2 + 1 = 3; its pings stay unanswered, so that
    // row comes last.
    const Case cases[] = {
        { 1, 0, L"Pings null", _null, 0 },
        { 2, 0, _null, L"SendConnectISReq", 0 },
        { 6, 2, L"NewISList 2 first=7", _null, 0 },
        { 4, 2, _null, _null, 0 },
        { 3, 0, _null, _null, 0 },
        { 3, 2, _null, _null, 3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mKind);
        mUI.mEvents.clear();
        mLink->mCalls.clear();
        mProcessor->mPings.clear();
        Events().OnRecvISList(c.mKind, 0, c.mCount, entries);
        EXPECT_EQ(c.mReport != _null ? std::vector<std::wstring>{ c.mReport } : std::vector<std::wstring>(),
                  mUI.mEvents);
        EXPECT_EQ(c.mLinkCall != _null ? std::vector<std::wstring>{ c.mLinkCall } : std::vector<std::wstring>(),
                  mLink->mCalls);
        EXPECT_EQ(c.mPings, mProcessor->mPings.size());
    }
}

TEST_F(ClientFrameworkTest, PingsOfAListAreReportedWhenAllHaveAnswered)
{
    Start();
    // Gives the fake a known latency for the live connection to the current index server, which
    // one of the answers below has to fall back on.
    mProcessor->mLatencyServer = mLink->mISQLUID;
    mProcessor->mLatency = 25;
    const ISEntry entries[] = {
        Entry(7, { Loopback(9801), Loopback(9802) }),
        Entry(8, { Loopback(9803) }),
    };
    Events().OnRecvISList(3, 0, 2, entries);
    ASSERT_EQ(3u, mProcessor->mPings.size());
    mProcessor->Answer(0, 10);
    // This result means that a connection to the address exists already, so the report takes the
    // 25 of the live connection instead of the code. Answers come in the order 0, 2, 1, yet the
    // report keeps the order of the list.
    mProcessor->Answer(2, QLFC::QLIP::E_QLIP_CONNECT_EXIST);
    EXPECT_TRUE(mUI.mEvents.empty());
    mProcessor->Answer(1, _FAILED);
    EXPECT_EQ((std::vector<std::wstring>{ L"Pings face 127.0.0.1:9801=10 127.0.0.1:9802=-1 127.0.0.1:9803=25" }),
              mUI.mEvents);
    EXPECT_EQ(1u, mLog.Count(L"[ISTester] On Ping Done: tcp://127.0.0.1:9803 101012"));
}

TEST_F(ClientFrameworkTest, AKindTwoListLogsInHereUnlessAnotherAnswersFaster)
{
    struct Case
    {
        int mCurrentLatency;
        _dword mAnswer;
        std::vector<std::wstring> mLinkCalls;
    };
    // Only a strictly faster answer moves the client: 20 against 30 disconnects and connects to
    // the other address, while 20 against 20 stays and sends the login here.
    const Case cases[] = {
        { 30, 20, { L"Disconnect", L"SetISAddress 127.0.0.1:9901", L"ConnectIS 0 0 127.0.0.1:9901" } },
        { 20, 20, { L"SendConnectISReq" } },
        { 10, 20, { L"SendConnectISReq" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mCurrentLatency);
        TearDown();
        SetUp();
        Start();
        mLink->mCalls.clear();
        mProcessor->mLatencyServer = mLink->mISQLUID;
        mProcessor->mLatency = c.mCurrentLatency;
        const ISEntry entries[] = { Entry(7, { Loopback(9901) }), Entry(8, { Loopback(9902) }) };
        Events().OnRecvISList(2, 0, 2, entries);
        ASSERT_EQ(2u, mProcessor->mPings.size());
        mProcessor->Answer(0, c.mAnswer);
        EXPECT_EQ(c.mLinkCalls, mLink->mCalls);
        EXPECT_EQ(1u, mLog.Count(L"[FRMWK] CurrentPing: " + std::to_wstring(c.mCurrentLatency)));
        // Faster than both earlier values, but the first answer has already settled the choice, so
        // no further call may reach the link.
        mProcessor->Answer(1, 5);
        EXPECT_EQ(c.mLinkCalls, mLink->mCalls);
    }
}
