// The index-server link's receive side: every message handed to
// ProcessPacket ends at a no-access page, so a read past its end fails the
// test. Each case names the events the link raises and one line it writes.
#include "tests/qlserver/Support/IPCLinkTestSupport.h"

#include "Source/Common/Threads/Lock.h"

#include <zlib.h>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Feeds hand-built messages to the link and checks the events, log lines and assertions that
// follow. Small builders write each message with its counts and lengths given separately from the
// data, so a case can make them disagree. MessageCases and ShortCases turn these into parameters
// of one common test. The single tests after it look at what the events carried and at state kept
// over several messages, where the order of the Receive calls matters.
struct ReceiveCase
{
    std::string mName;
    Bytes mMessage;
    std::vector<std::string> mEvents;
    // Empty does not mean that the link stays silent, only that its lines are not compared;
    // mSilent demands an empty log.
    std::wstring mLine;       // a line the link writes (empty: none to check)
    std::wstring mAssertion;  // an assertion the message raises
    bool mSilent = false;     // no line at all
};

Bytes Compressed(const Bytes& data)
{
    // The largest size the packed data can have. compress then replaces it with the real one, to
    // which the buffer is cut.
    uLongf size = compressBound(data.size());
    Bytes packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
    packed.resize(size);
    // A builder is used only to encode the size, so its 8-byte header is cut off again. What
    // remains is the unpacked size as four bytes, then the zlib stream: "hello hello hello hello"
    // starts with 23.
    return LinkMessage(0).PutDword((_dword) data.size()).PutBytes(packed).Get().substr(8);
}

// The declared length is a parameter of its own, so a case can claim more bytes than the message
// holds. Flag 0 marks plain data and 5 compressed data.
Bytes ServerData(_byte flag, const Bytes& data, _dword declared)
{
    return LinkMessage(16).Put(MakeServer(6, 1, 0, 0).m_QLUID).PutByte(6).PutDword(0x10203).PutByte(flag)
        .PutDword(declared).PutBytes(data).Get();
}

// The part before the entries is 8 + 1 + 2 + 2 = 13 bytes, which the sizes in the expected error
// lines include.
Bytes ISList(_dword kind, _word total, _word count, const Bytes& entries)
{
    return LinkMessage(8, kind).PutByte(0).PutWord(total).PutWord(count).PutBytes(entries).Get();
}

// The number is stated apart from the values: claiming 3 and passing 2 gives the wrong-length
// case.
Bytes Versions(_dword number, const std::vector<_dword>& values)
{
    LinkMessage message(23, 5);
    message.PutDword(number).PutDword(8);
    for (_dword value : values)
        message.PutDword(value);
    return message.Get();
}

std::vector<ReceiveCase> MessageCases()
{
    // An entry without addresses takes 9 bytes, so eleven make 13 + 99 = 112, the size named in
    // the error line.
    Bytes elevenEntries;
    for (int i = 0; i < 11; i++)
        elevenEntries += ISEntryBytes(i, i, {});
    // Two addresses are announced, but 17 bytes hold the 9-byte head and one 8-byte address. The
    // link sees 13 + 17 = 30 bytes where 13 + 9 + 16 = 38 are needed.
    const Bytes oneAddressShort = ISEntryBytes(1, 1, { LoopbackTcp(1), LoopbackTcp(2) }).substr(0, 17);
    const Bytes login = LinkMessage(2).PutDword(103100).PutBytes(Bytes(6, '\0')).PutText(L"welcome").Get();
    const Bytes refused = LinkMessage(2).PutDword(103102).PutBytes(Bytes(6, '\0')).PutText(L"no").Get();
    const Bytes sysInfo = LinkMessage(13, 9).PutDword(1).PutDword(2).PutDword(3).PutDword(4).PutDword(5)
        .PutDword(6).PutDword(7).PutDword(8).Get();
    const Bytes packed = Compressed("hello hello hello hello");
    const Bytes empty = Compressed("");
    // The stream is intact, but its leading size is overwritten with zero, which must be refused
    // with an assertion.
    const Bytes unsized = Bytes(4, '\0') + packed.substr(4);
    // Claims a believable 10 bytes, but what follows is no zlib stream, so the failure comes from
    // inflating.
    const Bytes broken = LinkMessage(0).PutDword(10).PutDword(0xDEADBEEF).Get().substr(8);
    // The claim of 2147483647 bytes stands on 8 received ones, the size field and four more. It
    // must be dropped with a log line.
    const Bytes claiming = LinkMessage(0).PutDword(0x7FFFFFFF).PutDword(0xDEADBEEF).Get().substr(8);
    const Bytes relay = LinkMessage(5).PutDword(103105).Put(MakeServer(4, 3, 0, 0).m_QLUID).PutByte(4)
        .PutDword(77).Get();
    // A list with a size error still raises its event, with count=0, so the owner hears of the
    // failure. Server data is instead dropped without an event: "abc" declared as 10 bytes gives
    // 37 + 3 = 40 bytes where 37 + 10 = 47 are needed.
    return {
        { "SevenBytesAreIgnored", LinkMessage(2).Get().substr(0, 7), {}, L"", L"", true },
        { "LoginAnswer", login, { "3 ok=1 server=0 code=103100" }, L"", L"" },
        { "RefusedLogin", refused, { "3 ok=0 server=0 code=103102" }, L"", L"" },
        { "ISListOfElevenIsASizeError", ISList(2, 11, 11, elevenEntries), { "4 kind=2 zero=0 count=0" },
          L"[IP] parse packet ERROR, OnRecvISList, size: 112, should be: 0", L"" },
        { "ISListLargerThanItsTotal", ISList(2, 0, 1, ISEntryBytes(1, 1, {})), { "4 kind=2 zero=0 count=0" },
          L"[IP] parse packet ERROR, OnRecvISList, size: 22, should be: 0", L"" },
        { "EmptyISList", ISList(2, 0, 0, ""), { "4 kind=2 zero=0 count=0" }, L"", L"" },
        { "ISEntryEndsPastTheMessage", ISList(2, 1, 1, oneAddressShort), { "4 kind=2 zero=0 count=0" },
          L"[IP] parse packet ERROR, OnRecvISList, size: 30, should be: 38", L"" },
        { "ISEntryHeadPastTheMessage", ISList(2, 2, 2, ISEntryBytes(1, 1, {})), { "4 kind=2 zero=0 count=0" },
          L"[IP] parse packet ERROR, OnRecvISList, size: 22, should be: 31", L"" },
        { "ISListOfAnotherKindBeforeLogin", ISList(6, 1, 1, ISEntryBytes(1, 1, { LoopbackTcp(5) })), {}, L"", L"" },
        { "Versions", Versions(2, { 0x10002, 0x10003 }), { "9 context=5 count=2" },
          L"[IP] RECV OnRecvAvailabeVersion", L"" },
        { "VersionsOfAWrongLength", Versions(3, { 0x10002, 0x10003 }), { "9 context=5 count=0" },
          L"[IP] RECV OnRecvAvailabeVersion, Invalid buffer size", L"" },
        { "VersionsWithoutTheirArray", LinkMessage(23, 5).PutDword(0).Get(), { "9 context=5 count=0" },
          L"[IP] RECV OnRecvAvailabeVersion, Invalid buffer size", L"" },
        { "RelayResult", relay, { "2 result=103105 local=0 target=262147 proto=4 value=77" },
          L"[IP] RECV Send Packet To 262147-203-103,Proto: AP(4), Result: 103105", L"" },
        { "Broadcast", LinkMessage(11).PutDword(0).PutText(L"hello").Get(), { "7" }, L"[IP] Get BroadCastMsg: hello",
          L"" },
        { "BroadcastCutAtTheEnd", LinkMessage(11).PutDword(0).PutText(L"hi", false).Get(), { "7" },
          L"[IP] Get BroadCastMsg: hi", L"" },
        { "SysInfo", sysInfo, { "8 context=9 sessions=1 last=8" },
          L"[IP] RECV OnQuerySysInfo: Session: 1, ChatRoom: 2, GameRoom: 3, RegisterNum: 4", L"" },
        { "DownCommand", LinkMessage(6).PutByte(1).PutDword(42).Get(), { "3 ok=0 server=0 code=42" },
          L"[IP] OnControlClient Down, Reason: 42", L"" },
        { "OtherCommand", LinkMessage(6).PutByte(2).PutDword(42).Get(), {}, L"", L"" },
        { "ServerData", ServerData(0, "abc", 3), { "6 sender=393217 receiver=0 proto=6 version=3" }, L"", L"" },
        { "CompressedServerData", ServerData(5, packed, (_dword) packed.size()),
          { "6 sender=393217 receiver=0 proto=6 version=3" }, L"", L"" },
        { "CompressedEmptyServerData", ServerData(5, empty, (_dword) empty.size()),
          { "6 sender=393217 receiver=0 proto=6 version=3" }, L"", L"" },
        { "CompressedDataThatDoesNotInflate", ServerData(5, broken, (_dword) broken.size()), {}, L"", L"ret" },
        { "CompressedDataWithoutItsSize", ServerData(5, "abc", 3), {}, L"", L"ret" },
        { "CompressedDataDeclaredEmpty", ServerData(5, unsized, (_dword) unsized.size()), {}, L"", L"ret" },
        { "CompressedDataClaimingMoreThanItCanHold", ServerData(5, claiming, (_dword) claiming.size()), {},
          L"[IP] ERROR server data claims 2147483647 unpacked bytes from 8, dropped", L"" },
        { "ServerDataPastTheMessage", ServerData(0, "abc", 10), {},
          L"[IP] ERROR parse packet, Operator: 16, size: 40, should be at least: 47, dropped", L"" },
        { "UnknownOperator", LinkMessage(99).Get(), {}, L"[IP] ERROR Unknown Operator: 99", L"" },
    };
}

// Each operation's message cut to its header alone.
std::vector<ReceiveCase> ShortCases()
{
    // Pairs an operation with the smallest message it accepts. For operation 16 that is 8 of
    // header, 19 of sender, then 1 + 4 + 1 + 4, together 37.
    const std::vector<std::pair<_byte, int>> fixedParts = { { 2, 18 }, { 3, 11 }, { 5, 36 }, { 6, 13 }, { 8, 13 },
                                                            { 10, 13 }, { 11, 12 }, { 13, 40 }, { 16, 37 } };
    std::vector<ReceiveCase> cases;
    for (const std::pair<_byte, int>& part : fixedParts)
    {
        // The message is the bare 8-byte header, so no event may follow, and the line must name
        // both sizes. The name is made from the operation number because test names must differ
        // within a suite.
        cases.push_back({ "Operation" + std::to_string(part.first) + "WithItsHeaderOnly", LinkMessage(part.first).Get(),
                          {},
                          L"[IP] ERROR parse packet, Operator: " + std::to_wstring(part.first) +
                              L", size: 8, should be at least: " + std::to_wstring(part.second) + L", dropped",
                          L"" });
    }
    return cases;
}

class IPCLinkReceiveTest : public IPCLinkTest, public ::testing::WithParamInterface<ReceiveCase>
{
};

}

TEST_P(IPCLinkReceiveTest, RaisesItsEventsAndWritesItsLine)
{
    const ReceiveCase& message = GetParam();
    // Created before Receive, so that it is in place when the message raises its assertion.
    AssertRecorder assertions;
    Receive(message.mMessage);
    // Whole vectors are compared, so an extra event or a different order fails as well as a
    // missing one.
    EXPECT_EQ(message.mEvents, mReceiver.mEvents);
    if (message.mSilent)
    {
        EXPECT_TRUE(mLog.mLines.empty());
    }
    if (!message.mLine.empty())
    {
        EXPECT_TRUE(mLog.Has(message.mLine)) << testing::PrintToString(mLog.mLines);
    }
    if (!message.mAssertion.empty())
    {
        EXPECT_TRUE(assertions.Reported(message.mAssertion));
    }
}

// The prefixes Messages and ShortMessages keep the two sets of the same suite apart.
INSTANTIATE_TEST_SUITE_P(Messages, IPCLinkReceiveTest, ::testing::ValuesIn(MessageCases()),
                         [](const ::testing::TestParamInfo<ReceiveCase>& info) { return info.param.mName; });
INSTANTIATE_TEST_SUITE_P(ShortMessages, IPCLinkReceiveTest, ::testing::ValuesIn(ShortCases()),
                         [](const ::testing::TestParamInfo<ReceiveCase>& info) { return info.param.mName; });

TEST_F(IPCLinkReceiveTest, DeliversWhatTheMessagesCarried)
{
    Receive(LinkMessage(2).PutDword(103100).PutBytes(Bytes(6, '\0')).PutText(L"welcome").Get());
    EXPECT_EQ(L"welcome", mReceiver.mText);
    Receive(ServerData(0, "abc", 3));
    EXPECT_EQ("abc", mReceiver.mData);
    EXPECT_TRUE(QLFC::IsSameQLUID(MakeServer(6, 1, 0, 0).m_QLUID, mReceiver.mQLUID));
    const Bytes text = "hello hello hello hello";
    // The length comes from a second compression of the same text, which gives the same size.
    Receive(ServerData(5, Compressed(text), (_dword) Compressed(text).size()));
    EXPECT_EQ(text, mReceiver.mData);
    Receive(ServerData(5, Compressed(""), (_dword) Compressed("").size()));
    // The receiver still held the text of the message before, so an empty string proves that the
    // empty data was delivered too.
    EXPECT_EQ("", mReceiver.mData);
    Receive(Versions(2, { 0x10002, 0x10003 }));
    EXPECT_EQ(std::vector<_dword>({ 0x10002, 0x10003 }), mReceiver.mVersions);
    // A list of the wrong length keeps what was kept and still reports it.
    Receive(Versions(3, { 7 }));
    EXPECT_EQ(std::vector<_dword>({ 0x10002, 0x10003 }), mReceiver.mVersions);
    // The link's own list also still has the two versions of the valid message.
    EXPECT_EQ(2u, mLink->GetAvailableVersions()->Number());
}

TEST_F(IPCLinkReceiveTest, KeepsISEntriesWithAtMostFiveAddresses)
{
    // Logged in, every list is reported; a kind-2 list twice.
    Receive(LinkMessage(2).PutDword(103100).PutBytes(Bytes(6, '\0')).PutText(L"").Get());
    // Two more than an entry can keep. The entry takes 9 + 7 * 8 = 65 bytes, and the link must
    // step over all of them to find the second entry.
    std::vector<Tessik::Address> seven;
    for (_word port = 1; port <= 7; port++)
        seven.push_back(LoopbackTcp(port));
    Receive(ISList(2, 2, 2, ISEntryBytes(10, 20, seven) + ISEntryBytes(11, 21, { LoopbackTcp(9) })));
    // One event for the login and two for the kind-2 list.
    ASSERT_EQ(3u, mReceiver.mEvents.size());
    EXPECT_EQ("4 kind=2 zero=0 count=2", mReceiver.mEvents[1]);
    EXPECT_EQ("4 kind=2 zero=0 count=2", mReceiver.mEvents[2]);
    ASSERT_EQ(2u, mReceiver.mISEntries.size());
    const ISEntry& first = mReceiver.mISEntries[0];
    EXPECT_EQ(10u, first.m_Value);
    EXPECT_EQ(20u, first.m_ServerID);
    EXPECT_EQ(5u, first.m_AddressCount);
    // The first five addresses are kept in order, so the last place holds port 5, and 6 and 7 are
    // gone.
    EXPECT_EQ(5, first.m_Addresses[4].mPort);
    EXPECT_EQ(1u, mReceiver.mISEntries[1].m_AddressCount);
    EXPECT_EQ(9, mReceiver.mISEntries[1].m_Addresses[0].mPort);
    // A place beyond the entry's count reads as zero, not as a leftover of the entry before it.
    EXPECT_EQ(0, mReceiver.mISEntries[1].m_Addresses[1].mPort);
    // Lists add to the kept list; a kind-4 list replaces it.
    Receive(ISList(6, 1, 1, ISEntryBytes(12, 22, {})));
    // The two entries from before and one new one make three.
    EXPECT_EQ(3u, mLink->GetISEntries()->Number());
    Receive(ISList(4, 1, 1, ISEntryBytes(13, 23, {})));
    ASSERT_EQ(1u, mLink->GetISEntries()->Number());
    // The three kept entries are gone and only the one with server ID 23 remains.
    EXPECT_EQ(23u, (*mLink->GetISEntries())[0].m_ServerID);
}

TEST_F(IPCLinkReceiveTest, ReportsAFileServerListOnceComplete)
{
    // Total 6 in two messages of 4 and 2 entries: one report, after the second.
    Bytes four;
    for (_dword i = 0; i < 4; i++)
        four += FSEntryBytes(i, { LoopbackTcp((_word) (100 + i)) });
    // One entry without addresses and one with two, so the entries of the second message differ in
    // length.
    const Bytes two = FSEntryBytes(4, {}) + FSEntryBytes(5, { LoopbackTcp(1), LoopbackTcp(2) });
    Receive(LinkMessage(10, 33).PutByte(0).PutWord(6).PutWord(4).PutBytes(four).Get());
    // Four of six entries have arrived, so nothing is reported yet.
    EXPECT_TRUE(mReceiver.mEvents.empty());
    Receive(LinkMessage(10, 33).PutByte(0).PutWord(6).PutWord(2).PutBytes(two).Get());
    EXPECT_EQ(std::vector<std::string>({ "5 context=33 total=6" }), mReceiver.mEvents);
    ASSERT_EQ(6u, mReceiver.mFSEntries.size());
    // Entry 3 came with the first message and has port 100 + 3, which shows that the parts were
    // joined in order.
    EXPECT_EQ(103, mReceiver.mFSEntries[3].m_Addresses[0].mPort);
    EXPECT_EQ(2u, mReceiver.mFSEntries[5].m_AddressCount);
    EXPECT_EQ(0u, mReceiver.mFSEntries[4].m_AddressCount);
}

TEST_F(IPCLinkReceiveTest, AFileServerEntryPastTheEndEndsTheList)
{
    // The first entry is whole, the second is cut to 9 bytes and cannot be read to its end.
    const Bytes cut = FSEntryBytes(1, { LoopbackTcp(1) }) + FSEntryBytes(2, { LoopbackTcp(2) }).substr(0, 9);
    Receive(LinkMessage(10, 1).PutByte(0).PutWord(1).PutWord(2).PutBytes(cut).Get());
    // The total was 1, so the one entry read before the cut completes the list and it is still
    // reported.
    EXPECT_EQ(std::vector<std::string>({ "5 context=1 total=1" }), mReceiver.mEvents);
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR parse packet, OnRecvFSList, entries end at 1 of 2"));
}

// A relayed answer above 64 KiB is read whole; its length checks still hold.
TEST_F(IPCLinkReceiveTest, AMessageBeyondSixteenBitsOfLengthIsReadWhole)
{
    // More than 16 bits can count: a length cut to 16 bits would leave 70000 - 65536 = 4464 bytes.
    // The pattern repeats every 251 bytes, out of step with powers of two, so misplaced blocks
    // show up.
    Bytes data(70000, '\0');
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (char) (i % 251);
    const Bytes whole = ServerData(0, data, (_dword) data.size());
    // Declares one byte more than it carries: 37 + 70000 = 70037 bytes present, 70038 needed.
    const Bytes claiming = ServerData(0, data, (_dword) data.size() + 1);
    // ProcessPacket is called directly here, so the test takes the manager's lock itself and keeps
    // it for both messages.
    Tessik::ScopedLock lock(*mManager->GetLock());
    mLink->ProcessPacket(&mISQLUID, IPC_PROTO_VERSION, whole.data(), (_dword) whole.size());
    EXPECT_EQ(data, mReceiver.mData);
    // Without this, the data of the first message would still be there and hide whether the second
    // was dropped.
    mReceiver.mData.clear();
    mLink->ProcessPacket(&mISQLUID, IPC_PROTO_VERSION, claiming.data(), (_dword) claiming.size());
    EXPECT_TRUE(mReceiver.mData.empty());
    EXPECT_TRUE(mLog.Has(L"[IP] ERROR parse packet, Operator: 16, size: 70037, should be at least: 70038, dropped"))
        << testing::PrintToString(mLog.mLines);
}
