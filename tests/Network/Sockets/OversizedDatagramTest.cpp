// Datagrams larger than a receive buffer: each is dropped and replaced by
// exactly one new receive, the records of the receives stay the system's
// until their completions arrive, and the error output is rate-limited. A
// hostile sender's burst at a hosted socket leaves its reliable client alone.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/Sockets/OversizedDatagramReport.h"
#include "Source/Network/Sockets/SocketWrapper.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace SessionTest;
using Tessik::Address;
using Tessik::OversizedDatagramReport;

namespace
{

const _dword _SERVER = 1;
const _dword _CLIENT = 2;
// How far the clock moves on while a wait polls once.
const _dword _CLOCK_STEP_MS = 10;

bool AnyTextContains(const DebugOutputCapture& capture, const std::wstring& part)
{
    for (const std::wstring& text : capture.Texts())
        if (text.find(part) != std::wstring::npos)
            return true;
    return false;
}

std::vector<std::wstring> ReportLines(const DebugOutputCapture& capture)
{
    std::vector<std::wstring> lines;
    for (const std::wstring& text : capture.Texts())
        if (text.find(L"[NK] Oversized datagram dropped from ") == 0)
            lines.push_back(text);
    return lines;
}

class OversizedDatagramTest : public SessionFixture
{
protected:
    // The host's socket record (under the lock).
    Tessik::SocketRecord& HostSocket() { return *mManager->GetSocketTable().FindSocket(mServerAddress, _false, 0); }

    // Hosts the server, connects the client by reliable UDP and makes the
    // server echo every payload it receives.
    void Connect()
    {
        mServer = Create(_SERVER);
        mClient = Create(_CLIENT);
        mServerAddress = Host(*mServer, Address::_TYPE_UDP);
        const Address clientaddress = Host(*mClient, Address::_TYPE_UDP);
        Log().mOnPacket = [this](Link link, const Bytes& bytes) {
            if (link.first == _SERVER)
                mServer->SendNow(link.second, bytes.data(), (_dword) bytes.size());
        };
        ASSERT_TRUE(mClient->ConnectFrom(clientaddress, mServerAddress, 0, 0, _SERVER));
        mClientCid = mClient->GetLastConnectionID();
        ASSERT_TRUE(Wait([&] { return Log().mCreated.size() == 2; }));
    }

    // Waits for condition while moving the engine clock on, so that what the
    // connections hold for their next update (acknowledgements) goes out
    // whether the clock runs or stands still.
    bool WaitMovingClock(const std::function<bool()>& condition)
    {
        return Wait([&] {
            Tessik::Clock::AdvanceTestClock(_CLOCK_STEP_MS);
            return condition();
        });
    }

    // Sends payload from the client and waits for its echo.
    void Exchange(const Bytes& payload)
    {
        const size_t before = Packets(_CLIENT, mClientCid).size();
        ASSERT_TRUE(mClient->SendNow(mClientCid, payload.data(), (_dword) payload.size()));
        ASSERT_TRUE(WaitMovingClock([&] { return Log().mPackets[Link(_CLIENT, mClientCid)].size() > before; }));
    }

    Tessik::NetworkSession* mServer = nullptr;
    Tessik::NetworkSession* mClient = nullptr;
    Address mServerAddress = {};
    _dword mClientCid = 0;
};

}

TEST_F(OversizedDatagramTest, AHostileBurstLeavesTheGoodClientAndTheMemoryAlone)
{
    DebugOutputCapture capture;
    Connect();
    Exchange("warm-up");
    _dword buffers = 0, operations = 0, receives = 0;
    {
        Tessik::ScopedLock lock(Lock());
        buffers = mManager->GetBufferManager().GetTotalBufferNumber();
        operations = mManager->GetBufferManager().GetTotalOperationNumber();
        receives = HostSocket().mPendingReceives;
        ASSERT_GT(receives, 0u);
    }
    RawPeer hostile(SOCK_DGRAM);
    std::vector<Bytes> sent;
    const size_t burst = 300;
    for (size_t i = 0; i < burst; i++)
    {
        ASSERT_TRUE(hostile.SendTo(mServerAddress, Noise(1281 + i % 220, (unsigned) i)));
        if (i % 10 != 0)
            continue;
        sent.push_back(Noise(1 + (i * 37) % 1200, (unsigned) i));
        ASSERT_TRUE(mClient->SendNow(mClientCid, sent.back().data(), (_dword) sent.back().size()));
    }
    ASSERT_TRUE(WaitMovingClock([&] { return mManager->GetOversizedDatagrams().GetDroppedNumber() == burst; }));
    ASSERT_TRUE(WaitMovingClock([&] { return Log().mPackets[Link(_CLIENT, mClientCid)].size() == sent.size() + 1; }));
    std::vector<Bytes> echoed = Packets(_CLIENT, mClientCid);
    echoed.erase(echoed.begin());
    EXPECT_TRUE(sent == echoed);
    // Once the last acknowledgements are in, nothing more is held than before.
    EXPECT_TRUE(WaitMovingClock([&] {
        return mManager->GetBufferManager().GetTotalBufferNumber() <= buffers &&
               mManager->GetBufferManager().GetTotalOperationNumber() <= operations;
    }));
    {
        Tessik::ScopedLock lock(Lock());
        // Every dropped datagram was replaced by exactly one receive.
        EXPECT_EQ(receives, HostSocket().mPendingReceives);
        EXPECT_TRUE(Log().mDeleted.empty());
    }
    EXPECT_FALSE(AnyTextContains(capture, L"Assert Failed"));
    const std::vector<std::wstring> lines = ReportLines(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 10u);
    EXPECT_EQ(0u, lines[0].find(L"[NK] Oversized datagram dropped from udp://127.0.0.1:"));
}

// A raw socket with its one receive: datagrams that fit arrive in order
// between the oversized ones, and one receive is pending afterwards.
TEST_F(OversizedDatagramTest, ARawSocketKeepsItsOneReceiveThroughABurst)
{
    Tessik::IUDPSocket* receiver = mManager->CreateUDPSocket(NetworkTest::Loopback(Address::_TYPE_UDP));
    ASSERT_NE(nullptr, receiver);
    const _dword index = static_cast<Tessik::UDPSocketWrapper*>(receiver)->GetSocketIndex();
    Address to = {};
    {
        Tessik::ScopedLock lock(Lock());
        Tessik::SocketTable& sockets = mManager->GetSocketTable();
        to = sockets.GetLocalAddress(*sockets.GetSocket(index));
    }
    ASSERT_TRUE(receiver->Receive());
    RawPeer hostile(SOCK_DGRAM);
    std::vector<Bytes> fitting;
    for (size_t i = 0; i < 300; i++)
    {
        ASSERT_TRUE(hostile.SendTo(to, Noise(1281 + i % 220, (unsigned) i)));
        if (i % 10 != 0)
            continue;
        fitting.push_back(Noise(1 + i * 4, (unsigned) i));
        ASSERT_TRUE(hostile.SendTo(to, fitting.back()));
    }
    ASSERT_TRUE(Wait([&] { return mManager->GetOversizedDatagrams().GetDroppedNumber() == 300; }));
    ASSERT_TRUE(Wait([&] { return Raw().mReceived.size() == fitting.size(); }));
    {
        Tessik::ScopedLock lock(Lock());
        for (size_t i = 0; i < fitting.size(); i++)
            EXPECT_TRUE(Raw().mReceived[i].mBytes == fitting[i]) << i;
        EXPECT_EQ(1u, mManager->GetSocketTable().GetSocket(index)->mPendingReceives);
    }
    mManager->ReleaseUDPSocket(&receiver);
}

// At most one line per interval, each with the drops since the line before;
// the clock's wrap counts as time going on.
TEST(OversizedDatagramReportTest, OneLinePerIntervalWithTheDropsSinceTheLastOne)
{
    const _dword interval = OversizedDatagramReport::_INTERVAL_MS;
    struct Drop
    {
        _dword mNow;
        const wchar_t* mLine;
    };
    const Drop drops[] = {
        { 0xFFFFFFF0u, L" (1 since the last report)\r\n" },
        { 5, nullptr },
        { 0xFFFFFFF0u + interval - 1, nullptr },
        { 0xFFFFFFF0u + interval, L" (3 since the last report)\r\n" },
        { 0xFFFFFFF0u + interval + 1, nullptr },
        { 0xFFFFFFF0u + 3 * interval, L" (2 since the last report)\r\n" },
    };
    OversizedDatagramReport report;
    const Address sender = { 0x7F000001, Address::_TYPE_UDP, 4000 };
    for (const Drop& drop : drops)
    {
        SCOPED_TRACE(drop.mNow);
        DebugOutputCapture capture;
        report.Count(sender, drop.mNow);
        const std::vector<std::wstring> lines = ReportLines(capture);
        if (drop.mLine == nullptr)
        {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(std::wstring(L"[NK] Oversized datagram dropped from udp://127.0.0.1:4000") + drop.mLine, lines[0]);
    }
    EXPECT_EQ(6u, report.GetDroppedNumber());
}
