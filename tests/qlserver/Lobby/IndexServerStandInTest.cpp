// The lobby stand-in's index server against a hand-made client: a messaging
// processor of the test that connects without a QLUID and speaks the
// index-server protocol's requests itself.
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <memory>

using namespace QLFC::QLIP;
using namespace LobbyStandIn;
using QLClientHelper1::FSEntry;
using QLClientHelper1::ISEntry;
using QLClientHelper1::ServerRecord;

namespace
{

const _dword _STAND_IN_SESSION = 5;
const _dword _CLIENT_SESSION = 7;

Tessik::Address Loopback(_word type, _word port)
{
    return Tessik::Address{ 0x7F000001, type, port };
}

// Both addresses share one port and differ in type. The entry is zeroed first, which leaves the
// unused address slots empty.
FSEntry FileServer(_dword value, _word port)
{
    FSEntry entry = {};
    entry.m_Value = value;
    entry.m_AddressCount = 2;
    entry.m_Addresses[0] = Loopback(Tessik::Address::_TYPE_TCP, port);
    entry.m_Addresses[1] = Loopback(Tessik::Address::_TYPE_UDP, port);
    return entry;
}

class IndexServerStandInTest : public QLIPProcessorTest
{
protected:
    void SetUp() override
    {
        mStandIn.reset(new IndexServerStandIn(*mManager, _STAND_IN_SESSION));
        ASSERT_TRUE(mStandIn->Start());
        EXPECT_EQ(0x7F000001u, mStandIn->GetAddress().mIP);
        EXPECT_NE(0, mStandIn->GetAddress().mPort);
        mClient = NewProcessor(_CLIENT_SESSION, mLog, _STAND_IN_SESSION);
        // Registered before the connect, so that no message of the protocol can arrive without a
        // receiver.
        ASSERT_TRUE(mClient->RegProtoProcessor(&mProtocol));
        std::vector<ReportedResult> results;
        // The callback gets the address of results as its context, so the result has to be in
        // before SetUp returns and the vector goes.
        ASSERT_TRUE(mClient->ConnectWithCallback(mStandIn->GetAddress(), RecordConnectResult, (_dword) &results,
                                                 QLIP_CONNECT_WITHOUT_QLUID, nullptr));
        ASSERT_TRUE(Pump([&] { return !results.empty(); }));
        ASSERT_EQ((_dword) E_QLIP_SUCCESS, results[0].mResult.m_Result);
        mServer = results[0].mQLUID;
    }

    // The stand-in goes before the network manager does.
    void TearDown() override
    {
        mStandIn.reset();
        QLIPProcessorTest::TearDown();
    }

    // Sends request and returns the next answers messages that arrive.
    std::vector<Bytes> Ask(const Bytes& request, size_t answers)
    {
        // Messages from earlier requests stay in mProtocol, so the new ones are those from this
        // index on.
        const size_t before = mProtocol.mPackets.size();
        EXPECT_TRUE(mClient->SendDataTo(mServer, request.data(), (_dword) request.size(), _PROTOCOL_TYPE,
                                        _PROTOCOL_VERSION, 0));
        EXPECT_TRUE(Pump([&] { return mProtocol.mPackets.size() >= before + answers; }));
        std::vector<Bytes> messages;
        // Returns everything that has arrived, which may be more than asked for, so callers check
        // the size as well.
        for (size_t i = before; i < mProtocol.mPackets.size(); i++)
        {
            EXPECT_EQ(_PROTOCOL_TYPE, mProtocol.mPackets[i].mType);
            messages.push_back(mProtocol.mPackets[i].mPayload);
        }
        return messages;
    }

    std::unique_ptr<IndexServerStandIn> mStandIn;
    RecordingLog mLog;
    IQLIP* mClient = nullptr;
    RecordingProcessor mProtocol{ _PROTOCOL_TYPE };
    QLFC::QLUID mServer = {};
};

// Which messages answer a request, and the context they carry back.
struct AnswerCase
{
    const char* mName;
    Bytes mRequest;
    // In the order of arrival; its size is also the number of messages the test waits for.
    std::vector<_byte> mOps;
    _dword mContext;
};

class IndexServerAnswerTest : public IndexServerStandInTest, public ::testing::WithParamInterface<AnswerCase>
{
};

}

TEST_P(IndexServerAnswerTest, EachRequestGetsItsAnswersWithItsContext)
{
    const AnswerCase& answer = GetParam();
    // Three entries with at most two to a message make the file server query answer twice, while
    // the other requests are unaffected.
    mStandIn->SetFSEntries({ FileServer(1, 7001), FileServer(2, 7002), FileServer(3, 7003) }, 2);
    const std::vector<Bytes> messages = Ask(answer.mRequest, answer.mOps.size());
    ASSERT_EQ(answer.mOps.size(), messages.size());
    for (size_t i = 0; i < messages.size(); i++)
    {
        EXPECT_EQ(answer.mOps[i], OpOf(messages[i])) << i;
        EXPECT_EQ(answer.mContext, ContextOf(messages[i])) << i;
    }
    // Only the request itself is recorded, byte for byte; the connect in SetUp leaves no entry.
    ASSERT_EQ(1u, mStandIn->Received().size());
    EXPECT_EQ(answer.mRequest, mStandIn->Received()[0]);
}

// The contexts of the queries differ from one another, so an answer with a fixed context would
// fail. The connect's two messages carry 0.
INSTANTIATE_TEST_SUITE_P(
    Requests, IndexServerAnswerTest,
    ::testing::Values(AnswerCase{ "Connect", ConnectRequest(1, 9, 0, 80, 1), { _OP_CONNECT_RESULT, _OP_SERVERS }, 0 },
                      AnswerCase{ "IndexServers", Query(_OP_QUERY_IS, 6), { _OP_IS_LIST }, 6 },
                      AnswerCase{ "FileServersInTwoParts", Query(_OP_QUERY_FS, 4), { _OP_FS_LIST, _OP_FS_LIST }, 4 },
                      AnswerCase{ "SystemInformation", Query(_OP_QUERY_SYSINFO, 12), { _OP_SYSINFO }, 12 },
                      AnswerCase{ "Versions", Query(_OP_QUERY_VERSIONS, 22), { _OP_VERSIONS }, 22 }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.mName); });

TEST_F(IndexServerStandInTest, ALoginAnswersWithTheResultAndTheServerTable)
{
    ServerRecord account = {};
    account.m_QLUID = ServerQLUID(1, 5);
    account.m_ServerType = 1;
    account.m_Version = 7;
    account.m_Status = QLClientHelper1::IPC_SERVER_USABLE;
    mStandIn->SetServers({ account });
    mStandIn->SetConnectResult(_LOGGED_IN, L"welcome");
    const std::vector<Bytes> messages = Ask(ConnectRequest(1, 9, 0, 80, 1), 2);
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ((_dword) _LOGGED_IN, ResultOf(messages[0]));
    EXPECT_EQ(L"welcome", DescriptionOf(messages[0]));
    // The byte behind the 8-byte header is the change type, here the one for connected servers.
    EXPECT_EQ(_SERVERS_CONNECTED, messages[1][8]);
    const std::vector<ServerRecord> servers = ServersOf(messages[1]);
    ASSERT_EQ(1u, servers.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(account.m_QLUID, servers[0].m_QLUID));
    EXPECT_EQ(7u, servers[0].m_Version);
    // 11 bytes come before the records and each record takes 31.
    EXPECT_EQ(11u + 31u, messages[1].size());
}

TEST_F(IndexServerStandInTest, ARefusedLoginGetsNoServerTable)
{
    mStandIn->SetConnectResult(103102, L"refused");
    // Ask returns at the first message, so a size of 1 does not yet rule out a server table that
    // comes later; the second request settles that.
    EXPECT_EQ(1u, Ask(ConnectRequest(1, 9, 0, 80, 1), 1).size());
    // The next request's answer is the next message: no server table came between.
    const std::vector<Bytes> after = Ask(Query(_OP_QUERY_VERSIONS, 1), 1);
    // The refusal and the versions are all that came over the whole test.
    ASSERT_EQ(2u, mProtocol.mPackets.size());
    EXPECT_EQ(_OP_CONNECT_RESULT, OpOf(mProtocol.mPackets[0].mPayload));
    EXPECT_EQ(103102u, ResultOf(mProtocol.mPackets[0].mPayload));
    EXPECT_EQ(_OP_VERSIONS, OpOf(after.back()));
}

TEST_F(IndexServerStandInTest, ListsCarryTheirEntriesInWireForm)
{
    ISEntry index = {};
    index.m_ServerID = 4;
    index.m_AddressCount = 1;
    index.m_Addresses[0] = Loopback(Tessik::Address::_TYPE_TCP, 7788);
    mStandIn->SetISEntries({ index });
    mStandIn->SetFSEntries({ FileServer(1, 7001), FileServer(2, 7002) });
    mStandIn->SetVersions({ 0x10002, 0x10001 });
    // at(0) throws when no answer came, which fails the test instead of reading past the end.
    const Bytes indexList = Ask(Query(_OP_QUERY_IS, 6), 1).at(0);
    // 13 bytes before the entries, 9 for the entry and 8 for its one address make 30.
    EXPECT_EQ(13u + 9u + 8u, indexList.size());
    EXPECT_EQ(1u, ListTotalOf(indexList));
    const Bytes fileList = Ask(Query(_OP_QUERY_FS, 0), 1).at(0);
    // A file server entry takes 5 bytes and 8 for each address: 13 + 2 * 21 = 55. Without a second
    // argument to SetFSEntries both entries travel in one message.
    EXPECT_EQ(13u + 2 * (5u + 2 * 8u), fileList.size());
    EXPECT_EQ(2u, ListCountOf(fileList));
    const Bytes versions = Ask(Query(_OP_QUERY_VERSIONS, 0), 1).at(0);
    EXPECT_EQ(16u + 2 * 4u, versions.size());
    // The versions arrive in the order they were set.
    EXPECT_EQ((std::vector<_dword>{ 0x10002, 0x10001 }), VersionsOf(versions));
}

TEST_F(IndexServerStandInTest, FileServersSplitInTwoCountTheWholeList)
{
    mStandIn->SetFSEntries({ FileServer(1, 7001), FileServer(2, 7002), FileServer(3, 7003) }, 2);
    const std::vector<Bytes> parts = Ask(Query(_OP_QUERY_FS, 0), 2);
    ASSERT_EQ(2u, parts.size());
    // The total counts the whole list in each part, while the count covers only the entries of
    // that part: 3 and 2, then 3 and 1.
    EXPECT_EQ(3u, ListTotalOf(parts[0]));
    EXPECT_EQ(2u, ListCountOf(parts[0]));
    EXPECT_EQ(3u, ListTotalOf(parts[1]));
    EXPECT_EQ(1u, ListCountOf(parts[1]));
}

TEST_F(IndexServerStandInTest, MessagesWithoutAnAnswerAreRecordedToo)
{
    Ask(Query(_OP_CLIENT_INFO, 0), 0);
    Ask(Query(_OP_QUERY_VERSIONS, 3), 1);
    ASSERT_EQ(2u, mStandIn->Received().size());
    EXPECT_EQ(1u, mStandIn->ReceivedOf(_OP_CLIENT_INFO).size());
    EXPECT_EQ(3u, ContextOf(mStandIn->ReceivedOf(_OP_QUERY_VERSIONS).at(0)));
}
