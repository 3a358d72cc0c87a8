// The peer exchange of a client: which handed-over addresses may become
// peers, the peers and seeders an answer adds to the peer base, and the
// requests for more peers with their period.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Peers/BTPeerAddressCheck.h"

using namespace Tessik;
using BTTest::BTSessionFixture;
using BTTest::Bytes;
namespace Build = Tessik::BTMessageBuilder;

namespace
{

const _dword _CLIENT = 10;
const _dword _TRACKER = 20;

// The first octet sits in the high byte of ip, so 0x0A010203 is 10.1.2.3.
Address At(_dword ip, _word port)
{
    const Address address = { ip, Address::_TYPE_UDP, port };
    return address;
}

// A client of product vkob logged in to a scripted tracker side, which told
// it its public address; it has no tasks, so it dials nobody.
class BTPeerExchangeTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mTracker = CreateTracker(_TRACKER, mTrackerAddress);
        mClient = CreateSession(_CLIENT);
        // The prefix has to be set before the login, because the peers request that the login
        // answer triggers already carries it. It is given in upper case here and goes out as
        // "vkob".
        mClient->SetMountPrefix(L"VKOB");
        ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
        const Address announced = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
        ASSERT_TRUE(mClient->Login(0, 2, &announced));
        AnswerLogin();
    }

    // The login answer (again), which also asks for peers at once.
    void AnswerLogin()
    {
        SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildServerInfo(b, c, 1, 77, mPublic); });
        // The wait ends once the client has taken mPublic as its own public address. On a repeated
        // call that already holds, so the wait can pass before the new answer was handled; the
        // caller then has to wait for what the answer causes.
        ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetPeers().GetOwnEntry().mPublic == mPublic; }));
    }

    // A running total since the start of the test, as nothing here clears the log between steps.
    size_t Requests()
    {
        ScopedLock lock(Lock());
        return Log().Received(BTMessage::_ID_PEERS_REQUEST2).size();
    }

    BTSession* mTracker = nullptr;
    BTSession* mClient = nullptr;
    Address mTrackerAddress = {};
    const Address mPublic = { 0x7F000009, Address::_TYPE_UDP, 4321 };
};

}

TEST(BTPeerAddressCheck, AddressesNoPeerCanHaveAreRefused)
{
    const Address own = At(0x0A000001, 4000);
    const struct
    {
        Address mAddress;
        bool mLoopbackAllowed;
        bool mAccepted;
    } cases[] = {
        { At(0x0A010203, 4000), false, true },
        { At(0xC0A80002, 1), false, true },
        { At(0x0A000001, 4001), false, true },  // own host, another port
        { At(0, 4000), false, false },
        { At(0x00000001, 4000), false, false },
        { At(0x7F000001, 4000), false, false },
        { At(0x7F000001, 4000), true, true },
        { At(0xE0000001, 4000), false, false },
        { At(0xEFFFFFFF, 4000), false, false },
        { At(0xF0000001, 4000), false, true },
        { At(0xFFFFFFFF, 4000), false, false },
        { At(0x0A010203, 0), false, false },
        { At(0x0A000001, 4000), false, false },  // own address
    };
    // Check returns null for an address it accepts and something else for one it refuses, hence
    // the comparison that turns the result into a bool.
    for (const auto& c : cases)
        EXPECT_EQ(c.mAccepted, BTPeerAddressCheck::Check(c.mAddress, own, c.mLoopbackAllowed) == nullptr)
            << std::hex << c.mAddress.mIP << ":" << std::dec << c.mAddress.mPort;
}

TEST_F(BTPeerExchangeTest, AnAnswerAddsItsPeersAndSeedersButNoAddressNoPeerCanHave)
{
    // The first eight entries go out as peers and the last two as seeders. Of the peers only the
    // first two can stay; the others are, in order, the client itself, a zero IP, a multicast and
    // a broadcast address, a zero port and a loopback address.
    const PeerEntry entries[] = {
        { At(0x0A010203, 4000), At(0xC0A80005, 4000), 10 },
        { At(0x0A010206, 4000), At(0xE0000009, 1), 10 },  // a multicast private address is forgotten
        { mPublic, mPublic, 10 },
        { At(0, 4000), At(0, 0), 10 },
        { At(0xE0000001, 4000), At(0, 0), 10 },
        { At(0xFFFFFFFF, 4000), At(0, 0), 10 },
        { At(0x0A010204, 0), At(0, 0), 10 },
        { At(0x7F000005, 4000), At(0, 0), 10 },
        { At(0x0A090909, 5000), At(0x0A090909, 5000), 10 },  // seeders from here
        { At(0x7F000001, 0), At(0x7F000001, 0), 10 },
    };
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildPeersResponse(b, c, 8, 2, entries); });
    // Refused entries leave nothing to wait for, so the wait hangs on the one seeder that must be
    // accepted.
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetPeers().GetBase().IsSeeder(entries[8].mPublic); }));
    {
        ScopedLock lock(Lock());
        BTPeerBase& base = mClient->GetPeers().GetBase();
        // The accepted seeder is not counted here: the two records are entries 0 and 1.
        EXPECT_EQ(2u, base.GetPeerRecordCount());
        ASSERT_NE(nullptr, base.FindPeer(entries[0].mPublic));
        EXPECT_EQ(entries[0].mPrivate, base.FindPeer(entries[0].mPublic)->mEntry.mPrivate);
        ASSERT_NE(nullptr, base.FindPeer(entries[1].mPublic));
        // A bad private address does not cost the peer its record; only that address is zeroed,
        // and the public one stays usable.
        EXPECT_EQ(At(0, 0).mIP, base.FindPeer(entries[1].mPublic)->mEntry.mPrivate.mIP);
        EXPECT_FALSE(base.IsSeeder(entries[9].mPublic));
        // Loopback is allowed only now, after the checks above have seen entry 7 refused under the
        // default.
        mClient->GetPeers().SetAllowLoopbackPeers(_true);
    }
    // The same entry 7 is sent again, alone and as a peer. It becomes the third record, so an
    // earlier refusal does not stick to an address.
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildPeersResponse(b, c, 1, 0, &entries[7]); });
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetPeers().GetBase().GetPeerRecordCount() == 3; }))
        << "loopback peers are taken where a test allows them";
}

TEST_F(BTPeerExchangeTest, TheClientAsksForPeersAtTheLoginAnswerThenOnItsPeriod)
{
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().Received(BTMessage::_ID_PEERS_REQUEST2).size() == 1; }));
    {
        ScopedLock lock(Lock());
        const Bytes request = Log().Received(BTMessage::_ID_PEERS_REQUEST2)[0];
        BTMessageParser::WithText<BTPeersRequestMessage> parsed;
        ASSERT_TRUE(BTMessageParser::ParsePeersRequest(request.data(), (_dword) request.size(), parsed));
        // The request names the public address the tracker told the client, not the loopback
        // address with port 0 that it announced at login.
        EXPECT_EQ(mPublic, parsed.mFixed.mRequester.mPublic);
        EXPECT_EQ(50u, parsed.mFixed.mWanted);
        EXPECT_EQ(1u, parsed.mFixed.mWantedSeeders);
        EXPECT_TRUE(parsed.mText == L"vkob");
    }
    // Half the period passes. That no request went out cannot be waited for, so the client and its
    // tracker link are settled before the count is read.
    Clock::AdvanceTestClock(5000);
    StartFreshSecond(*mClient);
    SettleTrackerLink(*mClient);
    EXPECT_EQ(1u, Requests()) << "without peer links the period is 10 s";
    // Together with the first step at least 10 s have now passed since the first request, which
    // makes the next one due.
    Clock::AdvanceTestClock(5000);
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().Received(BTMessage::_ID_PEERS_REQUEST2).size() == 2; }));

    {
        ScopedLock lock(Lock());
        for (_dword i = 0; i < 513; i++)
        {
            const PeerEntry entry = { At(0x0B000000 + i, 4000), At(0, 0), 10 };
            mClient->GetPeers().GetBase().AddPeer(entry);
        }
    }
    AnswerLogin();
    // The clock was not moved again: the repeated login answer alone brings the third request.
    // With enough peers on record the request still goes out, but it wants 0 entries.
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().Received(BTMessage::_ID_PEERS_REQUEST2).size() == 3; }));
    ScopedLock lock(Lock());
    const Bytes request = Log().Received(BTMessage::_ID_PEERS_REQUEST2)[2];
    BTMessageParser::WithText<BTPeersRequestMessage> parsed;
    ASSERT_TRUE(BTMessageParser::ParsePeersRequest(request.data(), (_dword) request.size(), parsed));
    EXPECT_EQ(0u, parsed.mFixed.mWanted) << "513 records are enough";
}

namespace
{

// A seeder (its peer base answers as a server) with 60 peers of vkob and
// three seeders on record, and a requester linked to it whose packets the
// test records.
class BTPeerAnswersTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mServer = CreateSession(30);
        mRequester = CreateSession(31);
        RecordPackets(31);
        const Address local = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
        mServer->Login(0, 1, &local);
        Address hosted = {};
        {
            ScopedLock lock(Lock());
            // The server logged in with port 0, which leaves the choice of port to the system, so
            // the address to connect to must be read back.
            ASSERT_TRUE(mServer->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
            ASSERT_TRUE(mRequester->Connect(hosted, BTSession::_LINK_PEER_OUT, 0, 30));
        }
        ASSERT_TRUE(Wait(*mRequester, [&] { return mRequester->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == 1; }));
        ScopedLock lock(Lock());
        mLink = mRequester->GetGroupFirstConnection(BTSession::_LINK_PEER_OUT);
        mServer->GetPeers().SetAllowLoopbackPeers(_true);
        BTPeerBase& base = mServer->GetPeers().GetBase();
        _bool added = _false;
        Array<BTPeerRecord>& records = base.GetProductRecords(L"VKOB", added);
        // Seen now: the server's first expiry pass runs at its first tick,
        // which on the test clock comes only once the test moves time.
        const _dword now = Clock::GetTickCount() / 1000;
        // Peers get 11.0.0.x and seeders 12.0.0.x, so the tests can tell them apart in an answer
        // by the first octet alone.
        for (_dword i = 0; i < 60; i++)
            BTPeerBase::SeeRecord(records, { At(0x0B000000 + i, 2000), At(0xC0A80000 + i, 2000), 10 }, now);
        for (_dword i = 0; i < 3; i++)
            base.AddSeeder(At(0x0C000000 + i, 3000), 10);
    }

    // Asks for 50 entries and one seeder; the answer.
    BTMessageParser::PeerEntries Ask()
    {
        // Earlier answers stay in the log, so the wait below is for one more than there were, and
        // the last one is then the answer to this request.
        const size_t before = Answers();
        const PeerEntry own = { At(0x7F000001, 7777), At(0x7F000001, 7777), 31 };
        char message[1024];
        const _dword size = Build::BuildPeersRequest2(message, sizeof(message), own, 50, L"vkob");
        {
            ScopedLock lock(Lock());
            EXPECT_TRUE(mRequester->SendNow(mLink, message, size));
        }
        BTMessageParser::PeerEntries answer;
        if (!WaitTicking(*mRequester, [&] { return Log().Received(BTMessage::_ID_PEERS_RESPONSE).size() > before; }))
        {
            // The ASSERT macros cannot be used in a function that returns a value, so the failure
            // is added by hand and the empty answer returned.
            ADD_FAILURE() << "no answer to the peers request";
            return answer;
        }
        ScopedLock lock(Lock());
        const Bytes bytes = Log().Received(BTMessage::_ID_PEERS_RESPONSE).back();
        EXPECT_TRUE(BTMessageParser::ParsePeerEntries(bytes.data(), (_dword) bytes.size(), answer));
        return answer;
    }

    size_t Answers()
    {
        ScopedLock lock(Lock());
        return Log().Received(BTMessage::_ID_PEERS_RESPONSE).size();
    }

    BTSession* mServer = nullptr;
    BTSession* mRequester = nullptr;
    _dword mLink = 0;
};

}

TEST_F(BTPeerAnswersTest, ThreeSeedersGiveOneToThreeSeederPlacesAndNothingIsSentTwice)
{
    const BTMessageParser::PeerEntries first = Ask();
    // In this answer mFirst counts the peers and mSecond the seeders; the older answer has them
    // the other way round.
    const _dword seeders = first.mFixed.mSecond;
    EXPECT_GE(seeders, 1u);
    EXPECT_LE(seeders, 3u);
    // Seeders take their places out of the 50 asked for: with 2 seeders, 48 peers fit.
    EXPECT_EQ(50u - seeders, first.mFixed.mFirst);
    const BTMessageParser::PeerEntries second = Ask();
    // The sum does not depend on how many seeders came first: 60 peers and 3 seeders make 63, and
    // 50 were handed out. After 48 peers and 2 seeders, 12 peers and 1 seeder remain.
    EXPECT_EQ(13u, second.mEntries.Number()) << "the 13 entries it was not handed yet";
    for (_dword i = 0; i < second.mEntries.Number(); i++)
        for (_dword j = 0; j < first.mEntries.Number(); j++)
            ASSERT_FALSE(second.mEntries[i].mPublic == first.mEntries[j].mPublic) << i;
}

TEST_F(BTPeerAnswersTest, TheOlderProductRequestGetsPeersThenSeedersAndRecordsItsLink)
{
    char message[1024];
    const _dword size = Build::BuildProductPeersReq(message, sizeof(message), 10, L"vkob");
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mRequester->SendNow(mLink, message, size));
    }
    ASSERT_TRUE(WaitTicking(*mRequester, [&] { return Log().Received(BTMessage::_ID_PRODUCT_PEERS_ACK).size() == 1; }));
    ScopedLock lock(Lock());
    const Bytes bytes = Log().Received(BTMessage::_ID_PRODUCT_PEERS_ACK)[0];
    BTMessageParser::PeerEntries answer;
    ASSERT_TRUE(BTMessageParser::ParsePeerEntries(bytes.data(), (_dword) bytes.size(), answer));
    // The counts name seeders first, yet the entries list peers first, so the seeders begin at
    // index peers. With 2 seeders peers is 8, and entry 8 is the first seeder.
    const _dword seeders = answer.mFixed.mFirst, peers = answer.mFixed.mSecond;
    EXPECT_GE(seeders, 1u);
    EXPECT_LE(seeders, 3u);
    EXPECT_EQ(10u - seeders, peers);
    // The peers were recorded with private addresses in 192.168.0.x, but this answer shows the
    // public address in both places.
    for (_dword i = 0; i < answer.mEntries.Number(); i++)
        EXPECT_TRUE(answer.mEntries[i].mPrivate == answer.mEntries[i].mPublic) << i;
    EXPECT_EQ(0x0Bu, answer.mEntries[0].mPublic.mIP >> 24) << "peers first";
    EXPECT_EQ(0x0Cu, answer.mEntries[peers].mPublic.mIP >> 24);
    // Starts as true so that the check below proves the call cleared it: the lower-case name finds
    // the list that was made as "VKOB".
    _bool added = _true;
    EXPECT_EQ(61u, mServer->GetPeers().GetBase().GetProductRecords(L"vkob", added).Number()) << "the requester joined";
    EXPECT_FALSE(added);
}
