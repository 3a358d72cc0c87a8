// A TCP connection's gathered sends: packets held behind the sends in flight
// leave in order, several to a send within its bound; a short send breaks
// the link and drops what was held; a close posts what was held before the
// stream ends. Its receive blocks grow while a burst fills them and shrink
// back to one packet when the link is quiet.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Connections/TCPSendGather.h"
#include "Source/Network/Sessions/SessionCompletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

using namespace SessionTest;
using Tessik::BufferManager;
using Tessik::INetworkSession;
using Tessik::NetworkOperation;
using Tessik::TCPConnection;
using Tessik::TCPSendGather;

namespace
{

// A held record over a buffer of length bytes of fill.
NetworkOperation* Record(BufferManager& buffers, _dword length, char fill)
{
    void* data = buffers.AllocBuffer(length);
    memset(data, fill, length);
    return buffers.AllocOperation(data, length);
}

Bytes BytesOf(const NetworkOperation* operation)
{
    return Bytes(static_cast<const char*>(operation->mData), operation->mLength);
}

}

TEST(TCPSendGather, HeldPacketsLeaveInOrderWithinTheBound)
{
    Tessik::NetworkStatistic statistic = {};
    BufferManager buffers(statistic);
    {
        TCPSendGather gather(buffers);
        const _dword full = 1280;
        const _dword perSend = TCPSendGather::_MAX_GATHER_BYTES / full;  // 51 whole packets
        Bytes expected;
        for (_dword i = 0; i < perSend + 3; i++)
        {
            gather.Hold(Record(buffers, full, (char) ('a' + i % 26)));
            expected += Bytes(full, (char) ('a' + i % 26));
        }
        EXPECT_EQ((perSend + 3) * full, gather.GetHeldBytes());
        NetworkOperation* first = gather.TakeSend();
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(perSend * full, first->mLength);
        NetworkOperation* second = gather.TakeSend();
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(3 * full, second->mLength);
        EXPECT_TRUE(gather.IsEmpty());
        EXPECT_EQ(0u, gather.GetHeldBytes());
        EXPECT_EQ(nullptr, gather.TakeSend());
        EXPECT_EQ(expected, BytesOf(first) + BytesOf(second));
        buffers.ReleaseOperation(first);
        buffers.ReleaseOperation(second);

        // A packet alone, or one that fills the bound by itself, goes as its
        // own record; what is left held is released with the gather.
        NetworkOperation* alone = Record(buffers, 100, 'x');
        gather.Hold(alone);
        EXPECT_EQ(alone, gather.TakeSend());
        buffers.ReleaseOperation(alone);
        NetworkOperation* big = Record(buffers, TCPSendGather::_MAX_GATHER_BYTES, 'y');
        gather.Hold(big);
        gather.Hold(Record(buffers, 10, 'z'));
        EXPECT_EQ(big, gather.TakeSend());
        buffers.ReleaseOperation(big);
        EXPECT_EQ(1u, gather.GetHeldNumber());
    }
    EXPECT_EQ(0u, buffers.GetTotalBufferNumber());
    EXPECT_EQ(0u, buffers.GetTotalOperationNumber());
}

namespace
{

class GatheredSends : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        mServer = Create(1);
        mClient = Create(2);
        mClientCid = ConnectAndWait(*mClient, *mServer, Host(*mServer), mServerCid);
        ASSERT_NE(0u, mClientCid);
    }

    TCPConnection& ClientLink() { return *static_cast<TCPConnection*>(mClient->GetConnection(mClientCid)); }
    TCPConnection& ServerLink() { return *static_cast<TCPConnection*>(mServer->GetConnection(mServerCid)); }

    // count payloads of distinct bytes sent at once while the lock holds
    // every completion back.
    std::vector<Bytes> SendBurst(int count)
    {
        std::vector<Bytes> sent;
        for (int i = 0; i < count; i++)
        {
            sent.push_back(Noise(900 + i % 300, (unsigned) i));
            EXPECT_TRUE(mClient->SendNow(mClientCid, sent.back().data(), (_dword) sent.back().size()));
        }
        return sent;
    }

    Tessik::NetworkSession* mServer = nullptr;
    Tessik::NetworkSession* mClient = nullptr;
    _dword mClientCid = 0;
    _dword mServerCid = 0;
};

}

TEST_F(GatheredSends, ABurstGoesOutInFewSendsAndArrivesInOrder)
{
    const Tessik::NetworkStatistic& statistic = *mManager->GetNetworkStatistic();
    std::vector<Bytes> sent;
    _dword sendsBefore = 0;
    {
        Tessik::ScopedLock lock(Lock());
        sendsBefore = statistic.mTCPSend.mNumber;
        sent = SendBurst(400);
        EXPECT_EQ((_dword) TCPConnection::_MAX_SENDS_IN_FLIGHT, ClientLink().GetSendsInFlight());
        EXPECT_EQ(400u - TCPConnection::_MAX_SENDS_IN_FLIGHT, ClientLink().GetHeldSendNumber());
    }
    ASSERT_TRUE(Wait([&] { return Log().mPackets[Link(1, mServerCid)].size() == sent.size(); }));
    EXPECT_TRUE(sent == Packets(1, mServerCid));
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(0u, ClientLink().GetHeldSendNumber());
    // About 400 KB in sends of up to 64 KiB, not one send per packet.
    EXPECT_LT(statistic.mTCPSend.mNumber - sendsBefore, 20u);
}

TEST_F(GatheredSends, ReceiveBlocksGrowUnderABurstAndShrinkWhenTheLinkIsQuiet)
{
    const _dword packet = Tessik::BufferManager::_MAX_PACKET_SIZE;
    {
        Tessik::ScopedLock lock(Lock());
        EXPECT_EQ(packet, ServerLink().GetReceiveBlock());
    }
    std::vector<Bytes> sent;
    {
        Tessik::ScopedLock lock(Lock());
        sent = SendBurst(400);
    }
    ASSERT_TRUE(Wait([&] { return Log().mPackets[Link(1, mServerCid)].size() == sent.size(); }));
    {
        Tessik::ScopedLock lock(Lock());
        EXPECT_GT(ServerLink().GetReceiveBlock(), packet);
    }
    for (size_t i = 0; i < 8; i++)
    {
        const Bytes small = "quiet";
        ASSERT_TRUE(mClient->SendNow(mClientCid, small.data(), (_dword) small.size()));
        ASSERT_TRUE(Wait([&] { return Log().mPackets[Link(1, mServerCid)].size() == sent.size() + i + 1; }));
    }
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(packet, ServerLink().GetReceiveBlock());
}

// A send that completed short lost part of the stream: the link closes as a
// send error and nothing held behind it goes out.
TEST_F(GatheredSends, AShortSendBreaksTheLinkAndDropsWhatWasHeld)
{
    Tessik::ScopedLock lock(Lock());
    SendBurst(10);
    ASSERT_EQ(8u, ClientLink().GetHeldSendNumber());
    NetworkOperation* finished = mManager->GetBufferManager().AllocOperation(nullptr, 1000);
    finished->mType = NetworkOperation::_TYPE_TCP_SEND;
    finished->mSocket = ClientLink().mSocketIndex;
    finished->mSessionID = 2;
    finished->mConnectionID = mClientCid;
    Tessik::SessionCompletion::Process(*mManager, finished, finished->mSocket, 600);
    finished->mType = 0;  // never posted: its release counts nothing
    mManager->GetBufferManager().ReleaseOperation(finished);
    EXPECT_TRUE(Log().Has(Log().mDeleted, Link(2, mClientCid)));
    EXPECT_EQ(L"SEND ERROR", Log().mReasons[Link(2, mClientCid)]);
}

// A close posts what was held and ends the stream at once: the peer gets a
// prefix of what was sent, in order, then the stream's end, and every send
// record comes back from the port.
TEST_F(GatheredSends, ACloseWhileSendsAreInFlightEndsTheStreamCleanly)
{
    const Tessik::NetworkStatistic& statistic = *mManager->GetNetworkStatistic();
    std::vector<Bytes> sent;
    {
        Tessik::ScopedLock lock(Lock());
        sent = SendBurst(300);
        ASSERT_GT(ClientLink().GetHeldSendNumber(), 0u);
        mClient->Close(mClientCid, _true);
        EXPECT_EQ(0u, ClientLink().GetHeldSendNumber());
        EXPECT_EQ(L"LOCAL CLOSE", Log().mReasons[Link(2, mClientCid)]);
    }
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mDeleted, Link(1, mServerCid)); }));
    ASSERT_TRUE(Wait([&] { return statistic.mOperations[NetworkOperation::_TYPE_TCP_SEND].mUsed == 0; }));
    const std::vector<Bytes> arrived = Packets(1, mServerCid);
    ASSERT_LE(arrived.size(), sent.size());
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), sent.begin()));
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(L"RECV ERROR", Log().mReasons[Link(1, mServerCid)]);
}
