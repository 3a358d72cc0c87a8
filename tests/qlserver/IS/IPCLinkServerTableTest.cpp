// The index-server link's server table: what the synchronisation messages
// do to it, and its queries.
#include "tests/qlserver/Support/IPCLinkTestSupport.h"

#include "tools/Lobby/BuddyServerStandIn.h"
#include "tools/Lobby/ChatServerStandIn.h"
#include "tools/Lobby/DirectoryServerStandIn.h"
#include "tools/Lobby/ExchangeServerStandIn.h"
#include "tools/Lobby/MasterLobbyStandIn.h"
#include "tools/Lobby/MatchServerStandIn.h"
#include "tools/Lobby/NewsServerStandIn.h"

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Types are single bits. MakeServer puts the type in the upper half of the QLUID's m_Field2 and
// the server's number in the lower, so type 8 with number 1 gives 8 * 65536 + 1 = 524289, the
// first number in the log lines below.
const _dword _SESSION_TYPE = 0x8;
const _dword _CHAT_TYPE = 0x40;

// Each test feeds synchronisation messages to mLink through Sync, then looks at three things: the
// table through the link's queries, the events in mReceiver and the lines in mLog. The records are
// plain values, so a test can copy one, change its status and send it again under the same QLUID.
class IPCLinkServerTableTest : public IPCLinkTest
{
protected:
    // Builds the wire message and hands it to Receive, so the link's parsing runs as well as its
    // table code. Change type 1 connects servers, 2 disconnects them and 3 changes their state;
    // another value is logged as unknown.
    void Sync(_byte changeType, const std::vector<ServerRecord>& servers)
    {
        Receive(SyncServersMessage(changeType, servers));
    }

    // Counts across all types. The array is new on each call, so an earlier count cannot add to
    // this one.
    size_t ServerCount()
    {
        Tessik::Array<ServerRecord> servers;
        mLink->GetAllServers(&servers);
        return servers.Number();
    }

    ServerRecord mOld = MakeServer(_SESSION_TYPE, 1, 5, 1);
    // The newer version is unusable on purpose: a choice by version alone would take this server,
    // while one that heeds the status takes mOld.
    ServerRecord mNew = MakeServer(_SESSION_TYPE, 2, 7, 0);
    ServerRecord mChat = MakeServer(_CHAT_TYPE, 3, 1, 1);
};

}

TEST_F(IPCLinkServerTableTest, ConnectedServersJoinTheirTypeOnce)
{
    Sync(1, { mOld, mNew, mChat });
    // One event for the whole message, not one for each server or type.
    EXPECT_EQ(std::vector<std::string>({ "1 kind=1 count=3" }), mReceiver.mEvents);
    EXPECT_TRUE(mLog.Has(L"[IP] Recv Server MSS Connected, QLUID: 524289-201-101, Version: 5,Status: 1"));
    Sync(1, { mOld });
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR Repeat Server: 524289-201-101"));
    EXPECT_EQ(3u, ServerCount());
    // The repeated server is refused by the table, yet its message still raises an event.
    EXPECT_EQ(2u, mReceiver.mEvents.size());
    EXPECT_EQ(_SESSION_TYPE, mLink->GetServerType(&mNew.m_QLUID));
    EXPECT_EQ(_CHAT_TYPE, mLink->FindServer(&mChat.m_QLUID)->m_ServerType);
    // The index server is known to the link but is not an entry of the table, so a lookup by its
    // QLUID gives null.
    EXPECT_EQ(nullptr, mLink->FindServer(&mISQLUID));
}

TEST_F(IPCLinkServerTableTest, TheIndexServerIsOfItsOwnTypeEvenWithAnEmptyTable)
{
    const QLUID stranger = ServerQLUID(9, 9);
    // Not connected: the index server's QLUID is the unset one.
    const QLUID unset = QLUID();
    // The answer 2 cannot come from the table, which is empty here; the link compares with the
    // index server's own QLUID. An unknown QLUID gives type 0, not an error.
    EXPECT_EQ(2u, mLink->GetServerType(&unset));
    EXPECT_EQ(0u, mLink->GetServerType(&stranger));
    EXPECT_EQ(0u, ServerCount());
}

TEST_F(IPCLinkServerTableTest, UsableServersAndTheBestOfAType)
{
    // Versions 5, 7 and 5 with status 1, 0 and 1: the 7 drops out for its status, and the tie
    // between numbers 1 and 4 goes to number 1.
    Sync(1, { mOld, mNew, MakeServer(_SESSION_TYPE, 4, 5, 1) });
    // Of equal versions the first stored; status 0 never.
    EXPECT_TRUE(QLFC::IsSameQLUID(mOld.m_QLUID, mLink->GetServerByType(_SESSION_TYPE)->m_QLUID));
    Tessik::Array<ServerRecord*>* usable = mLink->GetServersByType(_SESSION_TYPE);
    ASSERT_EQ(2u, usable->Number());
    // The lower 16 bits are the server's number. The usable servers come in the order they were
    // stored, with number 2 left out.
    EXPECT_EQ(1u, (*usable)[0]->m_QLUID.m_Field2 & 0xFFFF);
    EXPECT_EQ(4u, (*usable)[1]->m_QLUID.m_Field2 & 0xFFFF);
    // A type without servers gives an empty array here, not null, whereas GetServerByType gives
    // null for both a type with no usable server and a type with none at all.
    EXPECT_EQ(0u, mLink->GetServersByType(_CHAT_TYPE)->Number());
    // A type whose servers are all unusable has no best one.
    Sync(1, { MakeServer(_CHAT_TYPE, 5, 9, 0) });
    EXPECT_EQ(nullptr, mLink->GetServerByType(_CHAT_TYPE));
    EXPECT_EQ(nullptr, mLink->GetServerByType(0x10));
}

TEST_F(IPCLinkServerTableTest, AStateChangeAnnouncesTheNewBestServer)
{
    Sync(1, { mOld, mNew });
    // Drops the event of the connect, so that the counts below are of state changes alone.
    mReceiver.mEvents.clear();
    ServerRecord usable = mNew;
    usable.m_Status = 1;
    // With status 1 the version 7 server now beats version 5 and becomes the best of its type.
    Sync(3, { usable });
    EXPECT_TRUE(mLog.Has(L"[IP] RECV Server MSS StateChange, QLUID: 524290, Version: 7, Status: 1"));
    EXPECT_TRUE(mLog.Has(L"[IP] Find New MSS, QLUID: 524290-202-102"));
    // The event carries only the new best server, not the two the table holds.
    EXPECT_EQ(std::vector<std::string>({ "1 kind=1 count=1" }), mReceiver.mEvents);
    ASSERT_EQ(1u, mReceiver.mServers.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(mNew.m_QLUID, mReceiver.mServers[0].m_QLUID));
    EXPECT_EQ(1u, mLink->FindServer(&mNew.m_QLUID)->m_Status);
    // Every server unusable: no best one, no event.
    ServerRecord down = mOld;
    down.m_Status = 0;
    usable.m_Status = 0;
    // Taking mOld down leaves mNew the best, which is announced again as the second event. Taking
    // mNew down as well leaves none, so the error is logged and the count stays at two.
    Sync(3, { down });
    Sync(3, { usable });
    EXPECT_TRUE(mLog.Has(L"[IP] Find New MSS, QLUID: 524290-202-102"));
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR No Valid MSS"));
    EXPECT_EQ(2u, mReceiver.mEvents.size());
    // A server the table does not hold.
    Sync(3, { mChat });
    // 4194307 is 0x40 * 65536 + 3, the chat server. A state change does not add a server it does
    // not find, and raises no event.
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR No Server: 4194307-203-103"));
    EXPECT_EQ(2u, mReceiver.mEvents.size());
}

TEST_F(IPCLinkServerTableTest, ADisconnectRemovesEveryServerItNames)
{
    Sync(1, { mOld, mNew, mChat });
    // One message names servers of two types; both go, while mOld stays although it shares its
    // type with mNew.
    Sync(2, { mNew, mChat });
    EXPECT_TRUE(mLog.Has(L"[IP] Recv Server MSS Disconnect, QLUID: 524290-202-102, Version: 7"));
    EXPECT_EQ("1 kind=0 count=2", mReceiver.mEvents.back());
    EXPECT_EQ(nullptr, mLink->FindServer(&mNew.m_QLUID));
    EXPECT_EQ(nullptr, mLink->FindServer(&mChat.m_QLUID));
    EXPECT_NE(nullptr, mLink->FindServer(&mOld.m_QLUID));
    EXPECT_EQ(1u, ServerCount());
    // Change type 7 is none of the three known kinds.
    Sync(7, { mOld });
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR Get Unknown ServerList"));
}

TEST_F(IPCLinkServerTableTest, ASynchronisationShorterThanItsCountChangesNothing)
{
    Sync(1, { mOld });
    for (_byte changeType : { 1, 2, 3 })
    {
        Bytes cut = SyncServersMessage(changeType, { mOld, mNew });
        // Two records make 11 + 2 * 31 = 73 bytes; one byte less gives the 72 of the log line.
        cut.resize(cut.size() - 1);
        Receive(cut);
    }
    EXPECT_EQ(3u, mLog.Count(L"[IP] ERROR parse packet,recv lobby server, size error: 72, should be: 73, abort"));
    // Only the connected kind still reports, with no servers.
    EXPECT_EQ(std::vector<std::string>({ "1 kind=1 count=1", "1 kind=1 count=0" }), mReceiver.mEvents);
    // The size is checked before any record is applied: otherwise the cut disconnect would have
    // removed mOld, whose record comes first and is complete, and the cut connect could have added
    // mNew.
    EXPECT_EQ(1u, ServerCount());
    EXPECT_EQ(5u, mLink->FindServer(&mOld.m_QLUID)->m_Version);
}

// The lobby server of an account: its QLUID carries the number of its type
// and the account's id.
struct AccountCase
{
    const char* mName;
    _dword mServerType;
    // Goes into the upper half of m_Field2 in place of the type bit that MakeServer puts there.
    _dword mTypeNumber;
};

class IPCLinkAccountServerTest : public IPCLinkServerTableTest, public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(IPCLinkAccountServerTest, FindsTheServerByItsTypeNumberAndTheAccount)
{
    const AccountCase& type = GetParam();
    ServerRecord record = MakeServer(type.mServerType, 0, 1, 1);
    // For the session type this is 4 * 65536 + 77 = 262221. The number 0 given to MakeServer is
    // overwritten here.
    record.m_QLUID.m_Field2 = (type.mTypeNumber << 16) | 77;
    // The server of account 76 has the same type and is stored first, so a lookup that took the
    // first of the type would fail.
    Sync(1, { MakeServer(type.mServerType, 76, 1, 1), record });
    const ServerRecord* found = mLink->GetLobbyServerByAccountID(77, type.mServerType);
    ASSERT_NE(nullptr, found);
    EXPECT_TRUE(QLFC::IsSameQLUID(record.m_QLUID, found->m_QLUID));
    // Type 0 leaves the type open and must lead to the very same entry, hence the comparison of
    // pointers.
    EXPECT_EQ(found, mLink->GetLobbyServerByAccountID(77, 0));
    EXPECT_EQ(nullptr, mLink->GetLobbyServerByAccountID(78, type.mServerType));
}

// The numbers do not follow from the bit's position by one rule: 0x8 is bit 3 and has number 4,
// but 0x4000 is bit 14 and has number 14, and 0x800 has a lower number than 0x400. A type without
// a number is looked up with 0 in the upper half.
INSTANTIATE_TEST_SUITE_P(Types, IPCLinkAccountServerTest,
                         ::testing::Values(AccountCase{ "Lowest", 0x1, 1 }, AccountCase{ "Session", 0x8, 4 },
                                           AccountCase{ "Admin", 0x100, 9 }, AccountCase{ "FileServer", 0x400, 11 },
                                           AccountCase{ "MFS", 0x800, 10 }, AccountCase{ "MGS", 0x1000, 12 },
                                           AccountCase{ "MS", 0x4000, 14 }, AccountCase{ "Highest", 0x2000000, 25 },
                                           AccountCase{ "Unnumbered", 0x200, 0 }),
                         [](const ::testing::TestParamInfo<AccountCase>& info) { return info.param.mName; });

TEST_F(IPCLinkServerTableTest, AnAccountOfATypeWithoutServersIsNowhere)
{
    EXPECT_EQ(nullptr, mLink->GetLobbyServerByAccountID(5, _SESSION_TYPE));
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR GetLobbyServerByAccountID, No ServerType: 8"));
    // With the type left open an empty table also gives null.
    EXPECT_EQ(nullptr, mLink->GetLobbyServerByAccountID(5, 0));
}

// The lobby stand-in's servers carry their type's number as the client counts
// it, so that a client finds each at its server number.
TEST_F(IPCLinkServerTableTest, EveryServerOfTheLobbyStandInIsFoundAtItsNumber)
{
    using namespace LobbyStandIn;
    std::vector<ServerRecord> servers = ChatServerStandIn::ServerRecords();
    for (const std::vector<ServerRecord>& more : { BuddyServerStandIn::ServerRecords(), DirectoryServerStandIn::ServiceRecords() })
        servers.insert(servers.end(), more.begin(), more.end());
    for (const ServerRecord& one : { MatchServerStandIn::ServerRecordOf(), NewsServerStandIn::ServerRecordOf(),
                                     ExchangeServerStandIn::ServerRecordOf(), MasterLobbyStandIn::ServerRecordOf() })
        servers.push_back(one);
    Sync(1, servers);
    for (const ServerRecord& server : servers)
    {
        const ServerRecord* found = mLink->GetLobbyServerByAccountID(server.m_QLUID.m_Field2 & 0xFFFF, server.m_ServerType);
        ASSERT_NE(nullptr, found) << "type 0x" << std::hex << server.m_ServerType;
        EXPECT_TRUE(QLFC::IsSameQLUID(server.m_QLUID, found->m_QLUID)) << "type 0x" << std::hex << server.m_ServerType;
    }
}
