// The tracker role on client links that exist only as records: logins and
// the single seeder, the addresses it hands out, peer lists, game-manifest
// requests, the gate in front of the peer exchange, report smoothing and
// what happens when a link goes.
#include "tests/Network/BT/Support/FakeTrackerLinks.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"
#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"
#include "Source/Network/BT/TrackerRole/SharingClient.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

using BTTest::FakeTrackerLinks;
using Tessik::Address;
using Tessik::PeerListEntry;
using Tessik::SharingClient;
namespace Builder = Tessik::BTMessageBuilder;
namespace Parser = Tessik::BTMessageParser;

namespace
{

// The role compares a login's id with the one the links object reports, so only the match matters;
// the first test adds 1 to get an id that is refused.
const _dword _PROTOCOL = 0x51A7;
const _byte _FILE_HASH[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

Address At(_dword ip, _word type, _word port)
{
    const Address address = { ip, type, port };
    return address;
}

// The role runs here without sockets or threads of its own making: tests call its link and message
// handlers directly, and it acts on the fake links, which record what was sent, closed and called
// back. An answer is therefore there as soon as the handler returns, and nothing has to be waited
// for.
class TrackerRoleTest : public ::testing::Test
{
protected:
    TrackerRoleTest() : mRole(Tessik::CreateTrackerRole(mLinks))
    {
        mLinks.mProtocolId = _PROTOCOL;
        mRole->GetAdmission().AllowLoopback(1);
    }

    // A client link from remote ip (port 40000 + connection) to the tracker
    // on the local type.
    void Connect(_dword connection, _dword ip = 0x7F000001, _word type = Address::_TYPE_UDP)
    {
        // The link must be in the fake before OnLinkCreated, which makes the client record for it.
        // The connection number goes into the remote port, so connection 1 is seen at port 40001
        // and no two links share an address.
        mLinks.AddLink(connection, At(0x7F000001, type, 6000), At(ip, type, (_word) (40000 + connection)));
        mRole->OnLinkCreated(connection);
    }

    void Deliver(_dword connection, const _byte* bytes, _dword length) { mRole->OnMessage(connection, bytes, length); }

    void Login(_dword connection, _dword mode, _dword protocol = _PROTOCOL,
               const Address& address = At(0x01020304, Address::_TYPE_TCP, 7000), _dword session = 12)
    {
        _byte buffer[64];
        // The builder fills the buffer and returns the message length; as arguments are evaluated
        // before the call, Deliver already finds the finished bytes. The other helpers work the
        // same way.
        Deliver(connection, buffer, Builder::BuildLogin(buffer, sizeof(buffer), protocol, mode, address, session));
    }

    void Disconnect(_dword connection)
    {
        // The role is told first, while the link can still be looked up, and the link is removed
        // afterwards. The other way round it would have no record left to take leave of.
        mRole->OnLinkDeleted(connection);
        mLinks.RemoveLink(connection);
    }

    // The key is the mount prefix and the path, separated by a colon. 77 is the task id, which the
    // peer list has to carry back.
    void AskPeers(_dword connection, const wchar_t* key = L"vk:data\\a.pak", const _byte* hash = _FILE_HASH)
    {
        _byte buffer[1024];
        Deliver(connection, buffer, Builder::BuildDownloadFile(buffer, sizeof(buffer), 77, 2, hash, key));
    }

    void AskManifest(_dword connection, const wchar_t* product, const wchar_t* selector)
    {
        _byte buffer[1024];
        // 5 is the task id that the answer must repeat.
        Deliver(connection, buffer, Builder::BuildGameMainManifestReq(buffer, sizeof(buffer), 5, product, selector));
    }

    void Report(_dword connection, float download, float upload)
    {
        // The counts are left the same from report to report; only the speeds vary, as only they
        // are smoothed.
        Tessik::BTClientInfoMessage report = {};
        report.mDLPeerNumber = 1;
        report.mULPeerNumber = 2;
        report.mDLSpeed = download;
        report.mULSpeed = upload;
        report.mDataRate = 0.5f;
        report.mDLFileNumber = 5;
        report.mId = At(0x0A000001, 1, 99);
        _byte buffer[128];
        Deliver(connection, buffer, Builder::BuildClientInfo(buffer, sizeof(buffer), report));
    }

    // The messages sent to connection with id, oldest first.
    std::vector<std::vector<_byte>> SentTo(_dword connection, _dword id) const
    {
        std::vector<std::vector<_byte>> found;
        for (const BTTest::SentMessage& sent : mLinks.mSent)
        {
            Tessik::BTHeader header;
            if (sent.mConnection == connection && Parser::ParseHeader(sent.mBytes.data(), (_dword) sent.mBytes.size(), header) &&
                header.mID == id)
                found.push_back(sent.mBytes);
        }
        return found;
    }

    // True only for a close with the second value set, that is, one with notification; a close
    // without it does not count. The fake link stays in place until Disconnect.
    bool Closed(_dword connection) const
    {
        for (const auto& closed : mLinks.mClosed)
            if (closed.first == connection && closed.second)
                return true;
        return false;
    }

    // Counts all peer lists sent to the connection since the start, so a test that asks repeatedly
    // needs a new connection each time. On failure the returned list has no entries, and callers
    // assert the number before they index.
    Parser::PeerList OnlyPeerList(_dword connection) const
    {
        Parser::PeerList list;
        const auto sent = SentTo(connection, Tessik::BTMessage::_ID_PEER_LIST);
        EXPECT_EQ(1u, sent.size());
        if (!sent.empty())
        {
            EXPECT_TRUE(Parser::ParsePeerList(sent.back().data(), (_dword) sent.back().size(), list));
        }
        return list;
    }

    // The role is created on these links and must not outlive them; being declared first, they are
    // destroyed last.
    FakeTrackerLinks mLinks;
    std::unique_ptr<Tessik::ITrackerRole> mRole;
};

}

TEST_F(TrackerRoleTest, ALoginWithTheProtocolIdIsAnsweredAndAnotherIdClosesTheLink)
{
    Connect(1, 0x7F000005);
    Connect(2);
    Login(2, 2, _PROTOCOL + 1);
    EXPECT_TRUE(Closed(2));
    EXPECT_TRUE(SentTo(2, Tessik::BTMessage::_ID_SERVER_INFO).empty());

    Login(1, 2);
    EXPECT_FALSE(Closed(1));
    const auto answers = SentTo(1, Tessik::BTMessage::_ID_SERVER_INFO);
    ASSERT_EQ(1u, answers.size());
    Tessik::BTServerInfoMessage info;
    ASSERT_TRUE(Parser::ParseFixed(answers[0].data(), (_dword) answers[0].size(), info));
    EXPECT_EQ(76u, answers[0].size());
    // Link 2 has been closed but not deleted, so its record still counts and the number is 2, not
    // 1.
    EXPECT_EQ(2u, info.mClients);
    EXPECT_EQ(1u, info.mConnectionID);
    EXPECT_EQ(At(0x7F000005, Address::_TYPE_UDP, 40001), info.mAddress);
    // The refused login of connection 2 must not reach the callback.
    EXPECT_EQ(std::vector<_dword>{ 1 }, mLinks.mLogins);
    const SharingClient* client = mLinks.GetSharingClient(1);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(2u, client->mLoginMode);
    EXPECT_EQ(0u, client->mSeeder);
    EXPECT_EQ(12u, client->mSessionWord);
    EXPECT_EQ(0u, mRole->GetSeederConnection());
}

TEST_F(TrackerRoleTest, ASecondSeederIsRefusedUntilTheFirstLeaves)
{
    Connect(1);
    Connect(2, 0x7F000002);
    Connect(3, 0x7F000003);
    Login(1, 1);
    EXPECT_EQ(1u, mRole->GetSeederConnection());
    Login(2, 1);
    EXPECT_TRUE(Closed(2));
    EXPECT_EQ(1u, mRole->GetSeederConnection());
    // The refused login must leave the list as it was, too, not just the seeder's connection.
    EXPECT_EQ(1u, mRole->GetSeeders().Number());

    Disconnect(1);
    EXPECT_EQ(0u, mRole->GetSeederConnection());
    EXPECT_EQ(0u, mRole->GetSeeders().Number()) << "the seeder that left is no longer handed out";
    // Connection 3 takes over because connection 2 has already been closed for its own attempt.
    Login(3, 1);
    EXPECT_FALSE(Closed(3));
    EXPECT_EQ(3u, mRole->GetSeederConnection());
}

TEST_F(TrackerRoleTest, ASeederIsHandedOutAtItsObservedAddressWithItsLoginPort)
{
    // The login claims 1.2.3.4:7000 over TCP; the link comes from 127.0.0.9.
    Connect(1, 0x7F000009);
    Login(1, 1);
    PeerListEntry entries[4];
    ASSERT_EQ(1u, mRole->GetSeeders().Get(entries, 4));
    // Only the IP is replaced by the observed one; the type and the port are those of the login,
    // so the link's UDP and its port 40001 do not appear.
    EXPECT_EQ(At(0x7F000009, Address::_TYPE_TCP, 7000), entries[0].mAddress);
    // The session handed out is 10, not the 12 that the login carried.
    EXPECT_EQ(10u, entries[0].mRemoteSession);
}

TEST_F(TrackerRoleTest, OnlyAnAllowedObservedAddressMayBecomeTheSeeder)
{
    // Takes back what the constructor allowed, so that loopback is judged like any other address.
    mRole->GetAdmission().AllowLoopback(0);
    const struct
    {
        _dword mRemote;
        bool mAllowByAddress;
        bool mAdmitted;
    } cases[] = {
        { 0x7F000001, false, false }, // loopback no longer allowed
        { 0x0A000005, false, false }, // an address of another host, never named
        { 0x0A000005, true, true },   // named by the tracker's setting
    };
    _dword connection = 1;
    for (const auto& each : cases)
    {
        DebugOutputCapture capture;
        if (each.mAllowByAddress)
            mRole->GetAdmission().Allow(each.mRemote);
        Connect(connection, each.mRemote);
        Login(connection, 1);
        EXPECT_EQ(!each.mAdmitted, Closed(connection)) << connection;
        EXPECT_EQ(each.mAdmitted ? connection : 0u, mRole->GetSeederConnection()) << connection;
        EXPECT_EQ(!each.mAdmitted, capture.ContainsPart(L"[BT] Seeder login refused from ")) << connection;
        connection++;
    }
}

TEST_F(TrackerRoleTest, PeerListsRepeatSeedersWhenFewerThanFour)
{
    mLinks.ShareFile(_FILE_HASH, L"vk", L"data\\a.pak", 5000);
    const struct
    {
        _dword mSeeders;
        _dword mEntries;
    } cases[] = { { 0, 0 }, { 1, 2 }, { 3, 6 }, { 4, 4 }, { 5, 5 } };
    _dword connection = 1;
    for (const auto& each : cases)
    {
        Tessik::SeederList& seeders = mRole->GetSeeders();
        // The seeders of the previous case would otherwise add to this one, and the counts would
        // no longer fit.
        seeders.Clear();
        for (_dword index = 0; index < each.mSeeders; index++)
            seeders.Add(At(0x7F000010 + index, Address::_TYPE_UDP, 7000), 3);
        Connect(connection);
        Login(connection, 2);
        AskPeers(connection);
        const Parser::PeerList list = OnlyPeerList(connection);
        EXPECT_EQ(5000u, list.mFixed.mSize);
        EXPECT_EQ(77u, list.mFixed.mTaskID);
        EXPECT_EQ(0, memcmp(_FILE_HASH, list.mFixed.mHash, 16));
        ASSERT_EQ(each.mEntries, list.mEntries.Number()) << each.mSeeders;
        for (_dword index = 0; index < list.mEntries.Number(); index++)
        {
            // The repeats follow as a whole second round: with 3 seeders, entries 3, 4 and 5 are
            // seeders 0, 1 and 2 again. The 1 only keeps the division valid when there are none.
            const _dword seeder = index % (each.mSeeders > 0 ? each.mSeeders : 1);
            EXPECT_EQ(At(0x7F000010 + seeder, Address::_TYPE_UDP, 7000), list.mEntries[index].mAddress);
            EXPECT_EQ(10u, list.mEntries[index].mRemoteSession);
        }
        connection++;
    }
}

TEST_F(TrackerRoleTest, APeerListOverTCPNamesEveryEntryTCP)
{
    mLinks.ShareFile(_FILE_HASH, L"vk", L"data\\a.pak", 1);
    mRole->GetSeeders().Add(At(0x7F000010, Address::_TYPE_UDP, 7000), 3);
    Connect(1, 0x7F000001, Address::_TYPE_TCP);
    Login(1, 2);
    AskPeers(1);
    const Parser::PeerList list = OnlyPeerList(1);
    ASSERT_EQ(2u, list.mEntries.Number());
    // The seeder was added as UDP, but the asking client's link is TCP, so the entry takes the
    // link's type. IP and port stay as they were.
    EXPECT_EQ(At(0x7F000010, Address::_TYPE_TCP, 7000), list.mEntries[0].mAddress);
}

TEST_F(TrackerRoleTest, AnUnknownFileIsAnsweredWithoutPeers)
{
    mLinks.ShareFile(_FILE_HASH, L"vk", L"data\\a.pak", 1);
    mRole->GetSeeders().Add(At(0x7F000010, Address::_TYPE_UDP, 7000), 3);
    Connect(1);
    Login(1, 2);
    const _byte other[16] = { 0xEE };
    DebugOutputCapture capture;
    // The key is that of a shared file and only the hash differs, so this shows that the lookup
    // goes by the hash and not by the name.
    AskPeers(1, L"vk:data\\a.pak", other);
    const auto sent = SentTo(1, Tessik::BTMessage::_ID_PEER_LIST);
    ASSERT_EQ(1u, sent.size());
    // 32 bytes is the fixed part alone, with no entry behind it.
    EXPECT_EQ(32u, sent[0].size());
    const Parser::PeerList list = OnlyPeerList(1);
    // The size with all bits set, together with a zero hash, tells the client that the file is
    // unknown. The hash it asked with is not sent back.
    EXPECT_EQ(0xFFFFFFFFu, list.mFixed.mSize);
    EXPECT_EQ(0u, list.mEntries.Number());
    const _byte zero[16] = {};
    EXPECT_EQ(0, memcmp(zero, list.mFixed.mHash, 16));
    // The hash is printed as four words. The first byte 0xEE is the lowest one of the first word,
    // hence 000000ee.
    EXPECT_TRUE(capture.ContainsPart(L"[BT] Peer request bad file: vk:000000ee 00000000 00000000 00000000\r\n"));
    EXPECT_EQ(std::vector<std::wstring>{ L"data\\a.pak" }, mLinks.mPeerRequests);
}

TEST_F(TrackerRoleTest, PeersGoOnlyToLoggedInClients)
{
    mLinks.ShareFile(_FILE_HASH, L"vk", L"data\\a.pak", 1);
    mRole->GetSeeders().Add(At(0x7F000010, Address::_TYPE_UDP, 7000), 3);
    Connect(1);
    AskPeers(1); // never logged in
    Connect(2);
    // Mode 0 is a completed login too, but it gives no right to peers; being logged in is not
    // enough by itself.
    Login(2, 0);
    AskPeers(2); // logged in without a peer role
    // OnLinkCreated is left out on purpose, so the role finds a link but no client record and has
    // to ignore the request.
    mLinks.AddLink(3, At(0x7F000001, 2, 6000), At(0x7F000001, 2, 40003)); // a link without a record
    AskPeers(3);
    EXPECT_TRUE(SentTo(1, Tessik::BTMessage::_ID_PEER_LIST).empty());
    EXPECT_TRUE(SentTo(2, Tessik::BTMessage::_ID_PEER_LIST).empty());
    EXPECT_TRUE(SentTo(3, Tessik::BTMessage::_ID_PEER_LIST).empty());
    // The requests are dropped before the links hear of them, not merely left without an answer.
    EXPECT_TRUE(mLinks.mPeerRequests.empty());
}

namespace
{

// A version table with two versions of product vk.
void RegisterTwoVersions(Tessik::IGameManifestVersions& versions)
{
    Tessik::GameManifestVersionArray* vk = versions.FindProductVersions(L"vk", 1);
    Tessik::GameManifestVersion* older = versions.FindVersion(L"1.0", *vk, 1);
    Tessik::GameManifestVersion* newer = versions.FindVersion(L"1.5", *vk, 1);
    const Tessik::MD5Code hash = Tessik::MD5Code::Parse(L"0123456789abcdef0123456789abcdef");
    // The entries are looked up again because adding 1.5, which sorts in front of 1.0, can move
    // what the earlier pointers refer to.
    versions.SetVersionFile(*versions.FindVersion(L"1.0", *vk, 0), hash, 100, L"gamemain_v1.0.qlmf", L"d1");
    versions.SetVersionFile(*versions.FindVersion(L"1.5", *vk, 0), hash, 150, L"gamemain_v1.5.qlmf", L"d2");
    versions.AddPackName(*versions.FindVersion(L"1.5", *vk, 0), L"pak_a");
    (void) older;
    (void) newer;
}

}

TEST_F(TrackerRoleTest, ManifestRequestsFindLatestInAnyCaseAndAnswerUnknownsWithSizeZero)
{
    RegisterTwoVersions(mRole->GetVersions());
    Connect(1);
    const struct
    {
        const wchar_t* mProduct;
        const wchar_t* mSelector;
        _dword mSize;
        const wchar_t* mVersion;
    } cases[] = {
        { L"vk", L"latest", 150, L"1.5" }, { L"VK", L"LATEST", 150, L"1.5" }, { L"vk", L"Latest", 150, L"1.5" },
        { L"vk", L"1.000", 100, L"1.0" },  { L"vk", L"2.0", 0, L"" },         { L"other", L"latest", 0, L"" },
    };
    for (const auto& each : cases)
    {
        DebugOutputCapture capture;
        // Cleared for each case, so that the single answer found is the one to this request. The
        // same connection can then serve all cases.
        mLinks.mSent.clear();
        // The client has connected but not logged in: manifest requests are answered all the same,
        // unlike requests for peers.
        AskManifest(1, each.mProduct, each.mSelector);
        const auto sent = SentTo(1, Tessik::BTMessage::_ID_MANIFEST_ACK);
        ASSERT_EQ(1u, sent.size()) << each.mSelector;
        Parser::ManifestAck ack;
        ASSERT_TRUE(Parser::ParseManifestAck(sent[0].data(), (_dword) sent[0].size(), ack));
        EXPECT_EQ(5u, ack.mTaskID);
        EXPECT_EQ(each.mSize, ack.mInfo.mSize) << each.mProduct << L" " << each.mSelector;
        EXPECT_EQ(std::wstring(each.mVersion), (const _char*) ack.mInfo.mVersion);
        if (each.mSize == 0)
        {
            // An unknown product or version still gets an answer, so the client is not left
            // waiting. Size 0 and an empty version mark it, and the message shrinks to 38 bytes.
            EXPECT_EQ(38u, sent[0].size());
            EXPECT_TRUE(capture.ContainsPart(std::wstring(L"[BT]: can not find game main manifest for ") +
                                                     each.mProduct + L" : " + each.mSelector + L"\r\n"));
        }
        else
        {
            EXPECT_TRUE(capture.ContainsPart(L"[BT]: Send Ack: id:5, ver:"));
        }
    }
}

TEST_F(TrackerRoleTest, ThePeerExchangeAnswersOnlyLoggedInClientsThatAskedForTheLatestVersion)
{
    RegisterTwoVersions(mRole->GetVersions());
    _byte buffer[256];
    const Tessik::PeerEntry own = {};
    const _dword request = Builder::BuildPeersRequest(buffer, sizeof(buffer), Tessik::BTMessage::_ID_PEERS_REQUEST,
                                                      own, 8, 1, L"vk");
    // Both requests live in one buffer, the second from byte 128 on, so the first must not grow
    // beyond 128 bytes.
    const _dword request2 = Builder::BuildPeersRequest2(buffer + 128, 128, own, 8, L"vk");
    ASSERT_NE(0u, request);
    ASSERT_NE(0u, request2);

    Connect(1);
    // Asked before the login, yet it counts afterwards: once client 1 has logged in, its request
    // at the end passes without asking for the manifest again.
    AskManifest(1, L"vk", L"LATEST");
    Deliver(1, buffer, request);
    Deliver(1, buffer + 128, request2);
    EXPECT_TRUE(mLinks.mPeerExchange.empty()) << "not logged in";

    Login(1, 2);
    Connect(2);
    Login(2, 2);
    // 1.5 is in fact the latest version, but the gate looks at how the client asked and not at
    // which version it got.
    AskManifest(2, L"vk", L"1.5");
    Deliver(2, buffer, request);
    EXPECT_TRUE(mLinks.mPeerExchange.empty()) << "asked only for a numbered version";
    // The second kind of request needs only the login, so it passes for client 2 where the first
    // kind has just been held back.
    Deliver(2, buffer + 128, request2);
    Deliver(1, buffer, request);
    // Two requests got through, in the order of delivery: client 2 with the second kind, then
    // client 1 with the first kind.
    ASSERT_EQ(2u, mLinks.mPeerExchange.size());
    EXPECT_EQ(2u, mLinks.mPeerExchange[0].mConnection);
    EXPECT_EQ(1u, mLinks.mPeerExchange[1].mConnection);
}

TEST_F(TrackerRoleTest, ReportsSmoothTheSpeedsAndCountNonNumbersAsZero)
{
    Connect(1);
    Login(1, 2);
    const struct
    {
        float mReported;
        float mStored;
    } steps[] = { { 80.0f, 80.0f }, { 40.0f, 70.0f }, { NAN, 52.5f }, { INFINITY, 39.375f } };
    for (const auto& step : steps)
    {
        // The upload speed is the negated value, so it is fed negative and non-finite numbers too;
        // it only has to stay finite.
        Report(1, step.mReported, -step.mReported);
        const SharingClient* client = mLinks.GetSharingClient(1);
        ASSERT_NE(nullptr, client);
        EXPECT_FLOAT_EQ(step.mStored, client->mDLSpeed) << step.mReported;
        EXPECT_TRUE(isfinite(client->mULSpeed));
        // Everything but the speeds is stored as reported, without smoothing.
        EXPECT_EQ(At(0x0A000001, 1, 99), client->mId);
        EXPECT_EQ(5u, client->mDLFileNumber);
        EXPECT_EQ(0.5f, client->mDataRate);
    }
}

TEST_F(TrackerRoleTest, UserNamesAndLinkDeletionKeepTheRecordsStraight)
{
    Connect(1);
    Connect(2);
    Login(1, 2);
    _byte buffer[600];
    Deliver(1, buffer, Builder::BuildUserName(buffer, sizeof(buffer), L"player one"));
    ASSERT_NE(nullptr, mLinks.GetSharingClient(1));
    EXPECT_EQ(std::wstring(L"player one"), (const _char*) mLinks.GetSharingClient(1)->mUserName);

    Disconnect(2); // never logged in: no logout callback
    Disconnect(1);
    // Only connection 1 had logged in, so the logout callback is paired with the login callback
    // and not with the deletion of a link.
    EXPECT_EQ(std::vector<_dword>{ 1 }, mLinks.mLogouts);

    // A logout message closes the link with notification.
    Connect(3);
    Deliver(3, buffer, Builder::BuildEmpty(buffer, sizeof(buffer), Tessik::BTMessage::_ID_LOGOUT));
    EXPECT_TRUE(Closed(3));

    DebugOutputCapture capture;
    // Without OnLinkCreated there is no client record. The deletion must then report the missing
    // record and return instead of using it.
    mLinks.AddLink(4, At(0x7F000001, 2, 6000), At(0x7F000001, 2, 40004));
    mRole->OnLinkDeleted(4);
    EXPECT_TRUE(capture.ContainsPart(L"sharingclient != _null"));
    EXPECT_TRUE(capture.ContainsPart(L"[BT] Connection user data is null in OnDeleteConnectionCallback(), gid = 1\r\n"));
}

TEST_F(TrackerRoleTest, EachReportReachesTheClientInfoLogWithTheLinkAddress)
{
    TestSupport::ScratchFolder folder;
    Tessik::IClientInfoLog& log = mRole->GetClientInfoLog();
    log.SetFolder(folder.Path());
    log.Enable(1);
    // The name is copied while the log is on, since it is empty once the log is off and the file
    // is needed after that.
    const std::wstring name = (const _char*) log.GetFileName();
    Connect(1, 0x7F000007);
    Login(1, 2);
    Report(1, NAN, 12.0f);
    log.Enable(0);
    Tessik::ByteBuffer bytes;
    ASSERT_TRUE(Tessik::FileSystem::Open(name.c_str(), bytes));
    // 8 bytes of header and one record of 56: the single report was written once.
    ASSERT_EQ(64u, bytes.GetSize());
    const _byte* record = bytes.GetData() + 8;
    // Both start with values other than those expected, so a copy that did nothing would be
    // noticed.
    float download = 1.0f, upload = 0.0f;
    // The speeds follow the time (4 bytes), the reported address (8) and two counts (4 each), so
    // the download speed is at 20 and the upload speed at 24.
    memcpy(&download, record + 20, 4);
    memcpy(&upload, record + 24, 4);
    EXPECT_EQ(0.0f, download) << "a speed that is no number is logged as 0";
    EXPECT_EQ(12.0f, upload);
    Address link;
    memcpy(&link, record + 48, sizeof(link));
    EXPECT_EQ(At(0x7F000007, Address::_TYPE_UDP, 40001), link);
}
