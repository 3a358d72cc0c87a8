// The peer-to-peer messages: names, golden bytes, every message built and read
// back, the limits of the builders, string pairs and file keys, and what the
// parsers refuse when a message is cut short or lies about its lengths (read
// from a buffer that ends at a no-access page).
#include "tests/Network/BT/Support/GuardedBuffer.h"
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Messages/BTMessageReader.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace Tessik;
using namespace std::string_literals;
using UDPTest::Hex;
namespace Build = Tessik::BTMessageBuilder;
namespace Parse = Tessik::BTMessageParser;

namespace
{

// Runs the message builders into marked memory and hands the resulting bytes to the parsers. Built
// is the common entry: it calls a builder with a capacity and returns just the bytes the builder
// reported. The RoundTrips table is shared by three tests, which read each message whole, read
// every shortened copy of it, and build it into a buffer one byte too small. The later tests use
// rows of their own for size limits, for hand-written payloads with false lengths, and for the
// file keys and string pairs that messages carry.
typedef std::string Bytes;
// Takes the buffer and its capacity in bytes, and returns the size of the message written, or 0
// when the builder refuses.
typedef std::function<_dword(void*, _dword)> Builder;

const _byte sHash[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

// Returns the message a builder wrote, or an empty string when it refused by returning 0. The
// buffer is 16 bytes longer than the capacity the builder is told, and those extra bytes must
// still hold 0xEE afterwards. Every test that builds through here therefore checks for overruns as
// well.
Bytes Built(const Builder& builder, _dword capacity = 4096)
{
    std::string buffer(capacity + 16, '\xEE');
    const _dword size = builder(&buffer[0], capacity);
    EXPECT_EQ(std::string(16, '\xEE'), buffer.substr(capacity)) << "a builder wrote past its capacity";
    return buffer.substr(0, size);
}

std::wstring Repeat(wchar_t c, size_t n)
{
    return std::wstring(n, c);
}

_dword Word(const Bytes& bytes, size_t offset)
{
    // Low byte first. The casts to _byte matter where char is signed: a byte such as 0xEE would
    // otherwise be widened to a negative number and spoil the upper bits. Both bytes must exist,
    // so callers check the size beforehand.
    return (_byte) bytes[offset] | ((_byte) bytes[offset + 1] << 8);
}

Address Udp(_dword ip, _word port)
{
    const Address address = { ip, Address::_TYPE_UDP, port };
    return address;
}

// Every field depends on n and the two addresses differ in IP and port, so mixed-up entries or
// swapped addresses show. Entry(1) has ports 1001 and 2001 and session 11, the number that the
// peers response row expects back from its first entry.
PeerEntry Entry(_dword n)
{
    const PeerEntry entry = { Udp(0x7F000001, (_word) (1000 + n)), Udp(0x7F000002, (_word) (2000 + n)), 10 + n };
    return entry;
}

}

TEST(BTMessageNames, EveryIdHasItsNameAndTheGapsHaveNone)
{
    // The ids come in three runs: 1 to 6, 17 to 30 with 33 and 34 after them, and 48 to 54. A
    // message added to the protocol has to be added here too, or the loop below fails on its id.
    const std::set<_dword> named = { 1,  2,  3,  4,  5,  6,  17, 18, 19, 20, 21, 22, 23, 24, 25,
                                     26, 27, 28, 29, 30, 33, 34, 48, 49, 50, 51, 52, 53, 54 };
    // Going up to 59 also covers ids past the last one, 54. An id without a name must give an
    // empty string and not a null pointer, because a std::wstring is constructed from the result.
    for (_dword id = 0; id < 60; id++)
        EXPECT_EQ(named.count(id) != 0, std::wstring(BTMessage::GetName(id)).size() != 0) << id;
    const struct
    {
        _dword mID;
        const wchar_t* mName;
    } cases[] = {
        { 1, L"BTMessage" },          { 5, L"BTClientInfo" },          { 21, L"BTUnShareFile" },
        { 26, L"BTUnshareManyFiles" }, { 29, L"BTGameMainManifestReq" }, { 50, L"BTProductResourceCheckReq" },
        { 53, L"P2PPeersResponse" },  { 54, L"P2PPeersRequest2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.mName), BTMessage::GetName(c.mID));
}

// Building and reading back cannot notice a change made alike in builder and parser; these fixed
// bytes can. Numbers are stored low byte first: port 12345 is 0x3039 and appears as 3930, and the
// IP 0x7F000001 appears as 0100007F. Every message starts with the word 1 and then its id, so a
// logout is nothing more than 0100 0300. Text is stored as two-byte units with a closing NUL, as
// in the search for "ab".
TEST(BTMessageGolden, MessagesAreLaidOutByteForByte)
{
    const Address login = Udp(0x7F000001, 12345);
    const struct
    {
        const char* mName;
        Builder mBuild;
        const char* mHex;
    } cases[] = {
        { "login from udp 127.0.0.1:12345",
          [&](void* b, _dword c) { return Build::BuildLogin(b, c, 0x12345678, 2, login, 10); },
          "0100 0200 78563412 00000000 00000000 00000000 02000000 0100007F 0200 3930 0A00 0000" },
        { "logout", [](void* b, _dword c) { return Build::BuildEmpty(b, c, BTMessage::_ID_LOGOUT); }, "0100 0300" },
        { "download finish", [](void* b, _dword c) { return Build::BuildDownloadFinish(b, c); },
          "0100 1C00 00000000" },
        { "resource check answer", [](void* b, _dword c) { return Build::BuildResourceCheckAck(b, c, 7, 1); },
          "0100 3300 07000000 01000000" },
        { "peer list of one entry",
          [](void* b, _dword c) {
              // One entry takes 12 bytes: the IP, the type (1 for TCP), port 80 as 5000, and the
              // session 10 in four bytes.
              const PeerListEntry entry = { { 0x7F000001, Address::_TYPE_TCP, 80 }, 10 };
              return Build::BuildPeerList(b, c, 3, sHash, 0x100, 1, &entry);
          },
          "0100 1400 03000000 0102030405060708090A0B0C0D0E0F10 00010000 01000000 0100007F 0100 5000 0A000000" },
        { "search file", [](void* b, _dword c) { return Build::BuildSearchFile(b, c, L"ab"); },
          "0100 1100 6100 6200 0000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.mHex), Built(c.mBuild)) << c.mName;
}

// One row per message: how it is built, its size, and what reading it back
// must give.
struct RoundTrip
{
    const char* mName;
    _dword mID;
    Builder mBuild;
    // The exact size in bytes, written in the rows as the fixed part plus each string with its
    // NUL. "a.pak" counts 6 units or 12 bytes, and "vkob" counts 10.
    _dword mSize;
    // True only when the parser accepts the bytes and the fields compared hold what was built. The
    // whole-message test wants true from it, and the shortened copies want false.
    std::function<bool(const void*, _dword)> mReadsBack;
    // A cut that leaves a valid shorter message (a string pair without its
    // product, tested on its own below), or 0.
    _dword mValidCut;
};

// The rows hold std::function objects that run after this function has returned, so the data they
// use is static. Captureless lambdas can name static locals directly, whereas a reference captured
// to an ordinary local would dangle by the time a test calls it.
std::vector<RoundTrip> RoundTrips()
{
    // Two packages and three differing strings make the answer 32 + 10 + 26 + 22 + 18 + 18 = 126
    // bytes. The 32 are the header, task id, size, hash and package count.
    static const GameMainManifestInfo manifest = [] {
        GameMainManifestInfo info;
        info.mVersion = L"1203";
        info.mFile = L"gamemain.man";
        info.mDate = L"2026-12-19";
        memcpy(info.mHash, sHash, 16);
        info.mSize = 4321;
        info.mPackages.Append(String(L"base.pak"));
        info.mPackages.Append(String(L"maps.pak"));
        return info;
    }();
    static const PeerEntry entries[3] = { Entry(1), Entry(2), Entry(3) };
    static const PeerListEntry list[2] = { { Udp(0x7F000001, 5), 10 }, { Udp(0x7F000003, 6), 11 } };
    static const Address address = Udp(0x7F000001, 4000);
    return {
        { "message", 1, [](void* b, _dword c) { return Build::BuildMessage(b, c, L"hello"); }, 16,
          [](const void* d, _dword n) {
              String text;
              return Parse::ParseText(d, n, text) && text == L"hello";
          },
          0 },
        { "login", 2, [](void* b, _dword c) { return Build::BuildLogin(b, c, 9, 1, address, 77); }, 36,
          [](const void* d, _dword n) {
              BTLoginMessage m;
              return Parse::ParseFixed(d, n, m) && m.mProtocolID == 9 && m.mMode == 1 && m.mAddress == address &&
                     m.mSessionID == 77;
          },
          0 },
        { "server info", 4, [](void* b, _dword c) { return Build::BuildServerInfo(b, c, 5, 3, address); }, 76,
          [](const void* d, _dword n) {
              BTServerInfoMessage m;
              return Parse::ParseFixed(d, n, m) && m.mClients == 5 && m.mConnectionID == 3 && m.mAddress == address;
          },
          0 },
        { "client info", 5,
          [](void* b, _dword c) {
              // The header is left zero here, yet the test expects the word 1 and id 5 at the
              // front, so BuildClientInfo has to fill it in itself. The speeds and the rate are
              // binary fractions that a float holds exactly, which is why the read-back can
              // compare them with ==.
              const BTClientInfoMessage r = { {}, 1, 2, 3.5f, 4.5f, 0.5f, 6, 7, 8, 9, address, {} };
              return Build::BuildClientInfo(b, c, r);
          },
          88,
          [](const void* d, _dword n) {
              BTClientInfoMessage m;
              return Parse::ParseFixed(d, n, m) && m.mDLPeerNumber == 1 && m.mULPeerNumber == 2 &&
                     m.mDLSpeed == 3.5f && m.mULSpeed == 4.5f && m.mDataRate == 0.5f && m.mNormalTaskNumber == 6 &&
                     m.mBackgroundTaskNumber == 7 && m.mDLFileNumber == 8 && m.mULFileNumber == 9 &&
                     m.mId == address;
          },
          0 },
        { "user name", 6, [](void* b, _dword c) { return Build::BuildUserName(b, c, L"player"); }, 516,
          [](const void* d, _dword n) {
              // The name sits in a fixed field of 256 units, 512 bytes after the 4-byte header, so
              // the message has 516 bytes however short the name is.
              String name;
              return Parse::ParseUserName(d, n, name) && name == L"player";
          },
          0 },
        { "search file", 17, [](void* b, _dword c) { return Build::BuildSearchFile(b, c, L"vkob:a.pak"); }, 26,
          [](const void* d, _dword n) {
              String name;
              return Parse::ParseText(d, n, name) && name == L"vkob:a.pak";
          },
          0 },
        { "share file", 18,
          [](void* b, _dword c) { return Build::BuildShareFile(b, c, sHash, 99, L"a.pak", L"vkob"); }, 24 + 12 + 10,
          [](const void* d, _dword n) {
              // Here the file name and the product both arrive. Cutting the message at 24 + 12 =
              // 36 bytes ends it just after the file name's NUL, which is still a valid message,
              // so that length is the row's mValidCut.
              Parse::WithStringPair<BTShareFileMessage> m;
              return Parse::ParseShareFile(d, n, m) && m.mFixed.mSize == 99 && !memcmp(m.mFixed.mHash, sHash, 16) &&
                     m.mFile == L"a.pak" && m.mHasProduct && m.mProduct == L"vkob";
          },
          24 + 12 },
        { "download file", 19,
          [](void* b, _dword c) { return Build::BuildDownloadFile(b, c, 12, 2, sHash, L"vkob:"); }, 28 + 12,
          [](const void* d, _dword n) {
              Parse::WithText<BTDownloadFileMessage> m;
              return Parse::ParseDownloadFile(d, n, m) && m.mFixed.mTaskID == 12 && m.mFixed.mKind == 2 &&
                     !memcmp(m.mFixed.mHash, sHash, 16) && m.mText == L"vkob:";
          },
          0 },
        { "peer list", 20, [](void* b, _dword c) { return Build::BuildPeerList(b, c, 4, sHash, 77, 2, list); },
          32 + 24,
          [](const void* d, _dword n) {
              Parse::PeerList m;
              return Parse::ParsePeerList(d, n, m) && m.mFixed.mTaskID == 4 && m.mFixed.mSize == 77 &&
                     m.mEntries.Number() == 2 && m.mEntries[1].mAddress == list[1].mAddress &&
                     m.mEntries[1].mRemoteSession == 11;
          },
          0 },
        { "unshare file", 21, [](void* b, _dword c) { return Build::BuildUnShareFile(b, c, sHash, 5); }, 24,
          [](const void* d, _dword n) {
              BTUnShareFileMessage m;
              return Parse::ParseFixed(d, n, m) && m.mWord == 5 && !memcmp(m.mHash, sHash, 16);
          },
          0 },
        { "check file request", 22,
          [](void* b, _dword c) { return Build::BuildCheckFileReq(b, c, 8, sHash, L"vkob:a"); }, 24 + 14,
          [](const void* d, _dword n) {
              // The resource check request, id 50, has the same layout and goes through this
              // parser too. ParseFileKeyRequest therefore accepts both ids, and the id itself is
              // checked separately from the raw bytes.
              Parse::WithText<BTFileKeyRequestMessage> m;
              return Parse::ParseFileKeyRequest(d, n, m) && m.mFixed.mTaskID == 8 && m.mText == L"vkob:a";
          },
          0 },
        { "check file answer", 23,
          [](void* b, _dword c) { return Build::BuildCheckFileAck(b, c, 1, 8, sHash, 55, L"a"); }, 32 + 4,
          [](const void* d, _dword n) {
              Parse::WithText<BTCheckFileAckMessage> m;
              return Parse::ParseCheckFileAck(d, n, m) && m.mFixed.mSame == 1 && m.mFixed.mTaskID == 8 &&
                     m.mFixed.mSize == 55 && m.mText == L"a";
          },
          0 },
        { "download finish", 28, [](void* b, _dword c) { return Build::BuildDownloadFinish(b, c); }, 8,
          [](const void* d, _dword n) {
              BTDownloadFinishMessage m;
              return Parse::ParseFixed(d, n, m) && m.mZero == 0;
          },
          0 },
        { "manifest request", 29,
          [](void* b, _dword c) { return Build::BuildGameMainManifestReq(b, c, 6, L"vkob", L"latest"); },
          8 + 10 + 14,
          [](const void* d, _dword n) {
              // Both strings are required. Unlike a string pair, this message has no valid cut, so
              // a copy that ends after its first string at 18 bytes must be refused.
              Parse::ManifestReq m;
              return Parse::ParseManifestReq(d, n, m) && m.mTaskID == 6 && m.mProduct == L"vkob" &&
                     m.mSelector == L"latest";
          },
          0 },
        { "manifest answer", 30, [](void* b, _dword c) { return Build::BuildGameMainManifestAck(b, c, 6, manifest); },
          32 + 10 + 26 + 22 + 18 + 18,
          [](const void* d, _dword n) {
              Parse::ManifestAck m;
              return Parse::ParseManifestAck(d, n, m) && m.mTaskID == 6 && m.mInfo.mSize == 4321 &&
                     !memcmp(m.mInfo.mHash, sHash, 16) && m.mInfo.mVersion == L"1203" &&
                     m.mInfo.mFile == L"gamemain.man" && m.mInfo.mDate == L"2026-12-19" &&
                     m.mInfo.mPackages.Number() == 2 && m.mInfo.mPackages[1] == L"maps.pak";
          },
          0 },
        { "file data request", 33,
          [](void* b, _dword c) { return Build::BuildFileDataReq(b, c, 2, 0x40000, 0x8000, L"vkob", L"a.pak"); },
          16 + 12 + 10,
          [](const void* d, _dword n) {
              // BuildFileDataReq takes the product before the file, while BuildShareFile takes the
              // file first. In the message the file name comes first either way, so the valid cut
              // at 16 + 12 = 28 bytes keeps the file and loses the product.
              Parse::WithStringPair<BTFileDataMessage> m;
              return Parse::ParseFileDataReq(d, n, m) && m.mFixed.mTaskID == 2 && m.mFixed.mOffset == 0x40000 &&
                     m.mFixed.mLength == 0x8000 && m.mFile == L"a.pak" && m.mProduct == L"vkob";
          },
          16 + 12 },
        { "file data answer", 34, [](void* b, _dword c) { return Build::BuildFileDataAck(b, c, 2, 64, "piece", 5); },
          21,
          [](const void* d, _dword n) {
              // The piece is raw bytes without a NUL, so its end is known only from mLength: 16 +
              // 5 = 21 bytes, an odd size that no message ending in text can have.
              Parse::FileDataAck m;
              return Parse::ParseFileDataAck(d, n, m) && m.mFixed.mTaskID == 2 && m.mFixed.mOffset == 64 &&
                     m.mFixed.mLength == 5 && !memcmp(m.mPiece, "piece", 5);
          },
          0 },
        { "product peers request", 48, [](void* b, _dword c) { return Build::BuildProductPeersReq(b, c, 30, L"vkob"); },
          16 + 10,
          [](const void* d, _dword n) {
              Parse::WithText<BTProductPeersReqMessage> m;
              return Parse::ParseProductPeersReq(d, n, m) && m.mFixed.mWanted == 30 && m.mText == L"vkob";
          },
          0 },
        { "product peers answer", 49, [](void* b, _dword c) { return Build::BuildProductPeersAck(b, c, 1, 2, entries); },
          8 + 60,
          [](const void* d, _dword n) {
              // The two counts are separate fields, but the parser puts the entries of both groups
              // into one array. 1 + 2 gives 3 entries of 20 bytes, the 60 bytes after the 8-byte
              // front part.
              Parse::PeerEntries m;
              return Parse::ParsePeerEntries(d, n, m) && m.mFixed.mFirst == 1 && m.mFixed.mSecond == 2 &&
                     m.mEntries.Number() == 3 && m.mEntries[2].mPrivate == entries[2].mPrivate;
          },
          0 },
        { "resource check request", 50,
          [](void* b, _dword c) { return Build::BuildResourceCheckReq(b, c, 3, sHash, L"vkob:a"); }, 24 + 14,
          [](const void* d, _dword n) {
              Parse::WithText<BTFileKeyRequestMessage> m;
              return Parse::ParseFileKeyRequest(d, n, m) && m.mFixed.mTaskID == 3 && m.mText == L"vkob:a";
          },
          0 },
        { "resource check answer", 51, [](void* b, _dword c) { return Build::BuildResourceCheckAck(b, c, 3, 1); }, 12,
          [](const void* d, _dword n) {
              BTResourceCheckAckMessage m;
              return Parse::ParseFixed(d, n, m) && m.mTaskID == 3 && m.mHas == 1;
          },
          0 },
        { "peers request", 52,
          [](void* b, _dword c) {
              return Build::BuildPeersRequest(b, c, BTMessage::_ID_PEERS_REQUEST, entries[0], 50, 0, L"vkob");
          },
          28 + 10,
          [](const void* d, _dword n) {
              Parse::WithText<BTPeersRequestMessage> m;
              return Parse::ParsePeersRequest(d, n, m) && m.mFixed.mWanted == 50 && m.mFixed.mWantedSeeders == 0 &&
                     m.mFixed.mRequester.mPublic == entries[0].mPublic && m.mText == L"vkob";
          },
          0 },
        { "peers response", 53, [](void* b, _dword c) { return Build::BuildPeersResponse(b, c, 2, 1, entries); },
          8 + 60,
          [](const void* d, _dword n) {
              Parse::PeerEntries m;
              return Parse::ParsePeerEntries(d, n, m) && m.mFixed.mFirst == 2 && m.mFixed.mSecond == 1 &&
                     m.mEntries.Number() == 3 && m.mEntries[0].mRemoteSession == 11;
          },
          0 },
        { "peers request 2", 54, [](void* b, _dword c) { return Build::BuildPeersRequest2(b, c, entries[1], 50, L"vkob"); },
          28 + 10,
          [](const void* d, _dword n) {
              // BuildPeersRequest2 has no parameter for the seeders, yet mWantedSeeders must read
              // back as 1. Apart from its id and this value, the message is laid out like the
              // peers request, and ParsePeersRequest reads both.
              Parse::WithText<BTPeersRequestMessage> m;
              return Parse::ParsePeersRequest(d, n, m) && m.mFixed.mWanted == 50 && m.mFixed.mWantedSeeders == 1 &&
                     m.mFixed.mRequester.mRemoteSession == 12;
          },
          0 },
    };
}

TEST(BTMessageRoundTrip, EveryMessageReadsBackWhatWasBuilt)
{
    for (const RoundTrip& row : RoundTrips())
    {
        const Bytes bytes = Built(row.mBuild);
        // Ends the test on a wrong size, because the Word calls below index into the bytes and
        // would run past a message that came out empty.
        ASSERT_EQ(row.mSize, bytes.size()) << row.mName;
        EXPECT_EQ(1u, Word(bytes, 0)) << row.mName;
        EXPECT_EQ(row.mID, Word(bytes, 2)) << row.mName;
        // The copy ends right at the no-access page, so a parser that reads one byte too many
        // faults here instead of passing by luck.
        const GuardedBuffer guarded(bytes);
        EXPECT_TRUE(row.mReadsBack(guarded.Data(), guarded.Length())) << row.mName;
    }
}

// Tries every length from 0 up to one byte less than the whole. For the share file row that is 0
// to 45, leaving out only 36, where the message is valid without its product.
TEST(BTMessageRoundTrip, EveryShorterCopyIsRefusedWithoutReadingPastItsEnd)
{
    for (const RoundTrip& row : RoundTrips())
    {
        const Bytes bytes = Built(row.mBuild);
        for (size_t cut = 0; cut < bytes.size(); cut++)
        {
            // A mValidCut of 0 means that the row has no valid cut. Without the second condition,
            // such rows would skip the empty message, which has to be refused as well.
            if (cut == row.mValidCut && cut != 0)
                continue;
            const GuardedBuffer guarded(bytes.substr(0, cut));
            EXPECT_FALSE(row.mReadsBack(guarded.Data(), guarded.Length())) << row.mName << " cut to " << cut;
        }
    }
}

TEST(BTMessageRoundTrip, AStringPairThatEndsAfterTheFileNameHasNoProduct)
{
    // Builds the same kind of message as the share file row and keeps its first 36 bytes: 24 of
    // fixed part and 12 for "a.pak" with its NUL. The parser must succeed, report mHasProduct as
    // false and leave the product empty.
    const Bytes bytes = Built([](void* b, _dword c) { return Build::BuildShareFile(b, c, sHash, 9, L"a.pak", L"vkob"); });
    const GuardedBuffer guarded(bytes.substr(0, 24 + 12));
    Parse::WithStringPair<BTShareFileMessage> message;
    ASSERT_TRUE(Parse::ParseShareFile(guarded.Data(), guarded.Length(), message));
    EXPECT_EQ(L"a.pak", TestSupport::Text(message.mFile));
    EXPECT_FALSE(message.mHasProduct);
    EXPECT_EQ(0u, message.mProduct.Length());
}

// A builder writes the whole message or returns 0; it does not shorten a message to suit the
// caller's buffer. Built hands over a capacity one byte below the needed size, for example 35 for
// a login, and checks that nothing lands behind it.
TEST(BTMessageRoundTrip, BuildersRefuseABufferTooSmall)
{
    for (const RoundTrip& row : RoundTrips())
        EXPECT_EQ(0u, Built(row.mBuild, row.mSize - 1).size()) << row.mName;
}

TEST(BTMessageLimits, BuildersCutWhatTheProtocolCutsAndRefuseWhatDoesNotFit)
{
    // The 600-unit text goes to builders that shorten, and the 520-unit text to builders that
    // refuse. With its NUL the latter takes 1042 bytes, so it passes 1024 before any fixed part is
    // added.
    const std::wstring w600 = Repeat(L'k', 600);
    const std::wstring w520 = Repeat(L'p', 520);
    PeerListEntry many[100] = {};
    GameMainManifestInfo big;
    // The size has to be non-zero. Without one the package names would be left out, as the test
    // for an answer without a manifest shows, and the builder would return 38 bytes instead of
    // refusing.
    big.mSize = 1;
    // Each name takes 29 units with its NUL, 58 bytes, so the hundred of them need 5800 bytes.
    for (int i = 0; i < 100; i++)
        big.mPackages.Append(String(L"package-with-a-long-name.pak"));
    // Two kinds of limit meet here, and mSize tells them apart: a shortened message has a size, a
    // refused one has 0. A peer list keeps as many whole entries as fit into 1024 bytes: 32 + 82 ×
    // 12 = 1016, while an 83rd would make 1028. The shortened keys fill the 1024 bytes exactly,
    // NUL included.
    const struct
    {
        const char* mName;
        Builder mBuild;
        _dword mSize;
    } cases[] = {
        { "user name of 300", [&](void* b, _dword c) { return Build::BuildUserName(b, c, Repeat(L'n', 300).c_str()); },
          516 },
        { "search name of 600", [&](void* b, _dword c) { return Build::BuildSearchFile(b, c, w600.c_str()); }, 1024 },
        { "download key of 600",
          [&](void* b, _dword c) { return Build::BuildDownloadFile(b, c, 1, 1, sHash, w600.c_str()); }, 1024 },
        { "check key of 600", [&](void* b, _dword c) { return Build::BuildCheckFileReq(b, c, 1, sHash, w600.c_str()); },
          1024 },
        { "peer list of 100", [&](void* b, _dword c) { return Build::BuildPeerList(b, c, 1, sHash, 1, 100, many); },
          1016 },
        { "file data request past 1008",
          [&](void* b, _dword c) { return Build::BuildFileDataReq(b, c, 1, 0, 1, L"vkob", w600.c_str()); }, 1024 },
        { "manifest request past 1024",
          [&](void* b, _dword c) { return Build::BuildGameMainManifestReq(b, c, 1, w520.c_str(), L"latest"); }, 0 },
        { "resource check key past 1024",
          [&](void* b, _dword c) { return Build::BuildResourceCheckReq(b, c, 1, sHash, w520.c_str()); }, 0 },
        { "peers request product past 1024",
          [&](void* b, _dword c) { return Build::BuildPeersRequest2(b, c, Entry(0), 50, w520.c_str()); }, 0 },
        { "manifest answer past 2048",
          [&](void* b, _dword c) { return Build::BuildGameMainManifestAck(b, c, 1, big); }, 0 },
        { "file data piece of 1025",
          [&](void* b, _dword c) { return Build::BuildFileDataAck(b, c, 1, 0, std::string(1025, 'x').data(), 1025); },
          0 },
        { "peer answer with 60 entries",
          [&](void* b, _dword c) {
              // 8 + 60 × 20 = 1208 bytes, more than 1024. The peers response is refused outright
              // here, whereas the peer list drops the entries that do not fit.
              PeerEntry entries[60] = {};
              return Build::BuildPeersResponse(b, c, 60, 0, entries);
          },
          0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mSize, Built(c.mBuild).size()) << c.mName;
}

TEST(BTMessageLimits, CutTextsKeepTheirLeadingPartAndItsNul)
{
    String name;
    const Bytes username = Built([](void* b, _dword c) { return Build::BuildUserName(b, c, Repeat(L'n', 300).c_str()); });
    ASSERT_TRUE(Parse::ParseUserName(username.data(), (_dword) username.size(), name));
    // 255 units and the NUL fill the 256 units of the field.
    EXPECT_EQ(Repeat(L'n', 255), TestSupport::Text(name));

    Parse::WithText<BTDownloadFileMessage> download;
    const Bytes key = Built([](void* b, _dword c) { return Build::BuildDownloadFile(b, c, 1, 1, sHash, Repeat(L'k', 600).c_str()); });
    ASSERT_TRUE(Parse::ParseDownloadFile(key.data(), (_dword) key.size(), download));
    // 1024 bytes less the fixed 28 leave 996, which is 498 units: 497 of the key and the NUL.
    EXPECT_EQ(497u, download.mText.Length());

    Parse::WithStringPair<BTFileDataMessage> request;
    const Bytes pair = Built([](void* b, _dword c) { return Build::BuildFileDataReq(b, c, 1, 0, 1, L"vkob", Repeat(L'f', 600).c_str()); });
    ASSERT_TRUE(Parse::ParseFileDataReq(pair.data(), (_dword) pair.size(), request));
    // The string area of 1008 bytes holds 504 units, so 503 of the name and its NUL use it up.
    // Nothing of the product is written, and the parser reports that there is none.
    EXPECT_EQ(Repeat(L'f', 503), TestSupport::Text(request.mFile));
    EXPECT_FALSE(request.mHasProduct);
}

// The info has a version and a package but no size, and neither of them may reach the message.
// What remains is the fixed part of 32 bytes with zero size, hash and count, then three empty
// strings of one NUL each: 32 + 3 × 2 = 38.
TEST(BTMessageLimits, AManifestAnswerWithoutAManifestIsThirtyEightBytes)
{
    GameMainManifestInfo none;
    none.mVersion = L"ignored";
    none.mPackages.Append(String(L"ignored.pak"));
    const Bytes bytes = Built([&](void* b, _dword c) { return Build::BuildGameMainManifestAck(b, c, 9, none); });
    EXPECT_EQ(Hex("0100 1E00 09000000 00000000 00000000000000000000000000000000 00000000 0000 0000 0000"), bytes);
}

// Payloads whose length fields point beyond the message, or whose strings run
// to its end, must be refused by reading only what is there.
TEST(BTMessageHostile, LengthFieldsAndStringsThatPassTheEndAreRefused)
{
    // The length of 2 is given because the literal holds a NUL, at which a plain conversion would
    // stop. The result is the 4-byte header: the word 1, then the id with a zero high byte.
    const auto header = [](int id) { return Bytes("\x01\x00", 2) + (char) id + '\0'; };
    const auto dword = [](_dword v) { return Bytes(reinterpret_cast<const char*>(&v), 4); };
    const Bytes hash(16, '\x11');
    // Three two-byte units, a, b and c, without a closing NUL unit. The s suffix keeps the zero
    // bytes inside the literal.
    const Bytes unterminated = "a\0b\0c\0"s;
    // Some counts are picked so that 32-bit sums wrap round. 32 + 12 × 0xFFFFFFFF comes to 20,
    // which is less than the 32 bytes present, and 16 + 0xFFFFFFF0 comes to 0. Comparing such a
    // sum with the message length would accept both. The 83 entries and the 1025-byte piece are
    // completely there, and are refused for exceeding 82 entries and 1024 bytes.
    const struct
    {
        const char* mName;
        Bytes mBytes;
        std::function<bool(const void*, _dword)> mParse;
    } cases[] = {
        { "peer list claiming 0xFFFFFFFF entries", header(20) + dword(1) + hash + dword(1) + dword(0xFFFFFFFF),
          [](const void* d, _dword n) { Parse::PeerList m; return Parse::ParsePeerList(d, n, m); } },
        { "peer list of 83 entries that are all there",
          header(20) + dword(1) + hash + dword(1) + dword(83) + Bytes(83 * 12, '\0'),
          [](const void* d, _dword n) { Parse::PeerList m; return Parse::ParsePeerList(d, n, m); } },
        { "peer list one entry short", header(20) + dword(1) + hash + dword(1) + dword(2) + Bytes(23, '\0'),
          [](const void* d, _dword n) { Parse::PeerList m; return Parse::ParsePeerList(d, n, m); } },
        { "file data piece longer than the message", header(34) + dword(1) + dword(0) + dword(100) + Bytes(99, 'x'),
          [](const void* d, _dword n) { Parse::FileDataAck m; return Parse::ParseFileDataAck(d, n, m); } },
        { "file data piece of 1025 bytes", header(34) + dword(1) + dword(0) + dword(1025) + Bytes(1025, 'x'),
          [](const void* d, _dword n) { Parse::FileDataAck m; return Parse::ParseFileDataAck(d, n, m); } },
        { "file data length wrapping the offset", header(34) + dword(1) + dword(0) + dword(0xFFFFFFF0),
          [](const void* d, _dword n) { Parse::FileDataAck m; return Parse::ParseFileDataAck(d, n, m); } },
        { "peer answer counts beyond the entries", header(53) + "\xFF\xFF\xFF\xFF"s + Bytes(40, '\0'),
          [](const void* d, _dword n) { Parse::PeerEntries m; return Parse::ParsePeerEntries(d, n, m); } },
        { "manifest answer claiming a million packages",
          header(30) + dword(1) + dword(5) + hash + dword(1000000) + Bytes(6, '\0') + "a\0"s,
          [](const void* d, _dword n) { Parse::ManifestAck m; return Parse::ParseManifestAck(d, n, m); } },
        { "manifest answer with an unterminated date", header(30) + dword(1) + dword(5) + hash + dword(0) +
                                                            Bytes(4, '\0') + unterminated,
          [](const void* d, _dword n) { Parse::ManifestAck m; return Parse::ParseManifestAck(d, n, m); } },
        { "server text without its NUL", header(1) + unterminated,
          [](const void* d, _dword n) { String t; return Parse::ParseText(d, n, t); } },
        { "string pair whose product runs to the end", header(18) + hash + dword(1) + "a\0\0\0"s + unterminated,
          [](const void* d, _dword n) {
              // The file name "a" ends properly, but the product after it has no NUL. Once bytes
              // follow the file name they must form a whole string; only a message that stops
              // right there counts as one without a product.
              Parse::WithStringPair<BTShareFileMessage> m;
              return Parse::ParseShareFile(d, n, m);
          } },
        { "string pair with half a unit after the file", header(18) + hash + dword(1) + "a\0\0\0"s + "p",
          [](const void* d, _dword n) {
              // A single byte follows the file name, too little for a unit. It must not be taken
              // for the valid end of a pair without a product.
              Parse::WithStringPair<BTShareFileMessage> m;
              return Parse::ParseShareFile(d, n, m);
          } },
        { "user name field without a NUL", header(6) + Bytes(512, 'n'),
          [](const void* d, _dword n) { String t; return Parse::ParseUserName(d, n, t); } },
        { "user name of 516 bytes without a NUL before extra bytes", header(6) + Bytes(512, 'n') + "\0\0"s,
          [](const void* d, _dword n) { String t; return Parse::ParseUserName(d, n, t); } },
        { "a header cut in half", "\x01"s, [](const void* d, _dword n) { BTHeader h; return Parse::ParseHeader(d, n, h); } },
    };
    for (const auto& c : cases)
    {
        const GuardedBuffer guarded(c.mBytes);
        EXPECT_FALSE(c.mParse(guarded.Data(), guarded.Length())) << c.mName;
    }
}

TEST(BTFileKeys, StringPairsAndKeysResolveThroughTheMountPath)
{
    ResourceManager resources;
    // The paths expected in both tables, a product folder followed by the file, are the ones
    // resolved under this mount mode.
    resources.SetMountMode(1);
    // The product becomes a folder in front of the file, with two exceptions: an empty file name
    // stays empty instead of turning into the bare folder, and the product ".." adds no folder at
    // all.
    const struct
    {
        const wchar_t* mFile;
        const wchar_t* mProduct;
        bool mHasProduct;
        const wchar_t* mPath;
    } pairs[] = {
        { L"a.pak", L"", false, L"a.pak" },
        { L"a.pak", L"vkob", true, L"vkob\\a.pak" },
        { L"", L"vkob", true, L"" },
        { L"a.pak", L"..", true, L"a.pak" },
    };
    for (const auto& c : pairs)
    {
        String path;
        BTFileKey::ResolveStringPair(c.mFile, c.mProduct, c.mHasProduct, &resources, path);
        EXPECT_EQ(std::wstring(c.mPath), TestSupport::Text(path)) << c.mFile << L"|" << c.mProduct;
    }
    // A key is split at its first colon only, so "vkob:x:y" gives the product "vkob" and the file
    // "x:y". A key that starts with a colon has an empty product and resolves like a plain name.
    const struct
    {
        const wchar_t* mKey;
        const wchar_t* mProduct;
        const wchar_t* mPath;
    } keys[] = {
        { L"a.pak", L"", L"a.pak" },
        { L"vkob:a.pak", L"vkob", L"vkob\\a.pak" },
        { L"vkob:x:y", L"vkob", L"vkob\\x:y" },
        { L":a.pak", L"", L"a.pak" },
    };
    for (const auto& c : keys)
    {
        String product, path;
        BTFileKey::ResolveFileKey(c.mKey, &resources, product, path);
        EXPECT_EQ(std::wstring(c.mProduct), TestSupport::Text(product)) << c.mKey;
        EXPECT_EQ(std::wstring(c.mPath), TestSupport::Text(path)) << c.mKey;
    }
}

// The form made here is the one that ResolveFileKey splits again. A name that already contains a
// colon is kept as it is, so no second prefix is put before it, and an empty prefix adds no colon.
TEST(BTFileKeys, ASessionKeyNamesItsProductUnlessTheNameHasOne)
{
    const struct
    {
        const wchar_t* mPrefix;
        const wchar_t* mName;
        const wchar_t* mKey;
    } cases[] = {
        { L"vkob", L"a.pak", L"vkob:a.pak" },
        { L"", L"a.pak", L"a.pak" },
        { L"vkob", L"other:a.pak", L"other:a.pak" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.mKey), TestSupport::Text(BTFileKey::MakeFileKey(c.mPrefix, c.mName)));
}

TEST(BTFileKeys, AStringPairFillsAtMostItsAreaAndEndsEachStringWithNul)
{
    // The area holds 504 units. A 400-unit file takes 401 with its NUL and leaves 103, enough for
    // 102 of the product and a NUL. At 503 the file fills the area and no product is written; at
    // 502 one unit is left, which becomes an empty product. Hence 0 and -1 are different results
    // in the last field.
    const struct
    {
        size_t mFile;
        size_t mProduct;
        _dword mBytes;
        size_t mProductUnits;  // product units kept before the NUL, or -1 for none
    } cases[] = {
        { 10, 4, 22 + 10, 4 },
        { 600, 4, 1008, (size_t) -1 },
        { 400, 200, 1008, 102 },
        { 503, 4, 1008, (size_t) -1 },
        { 502, 4, 1008, 0 },
    };
    for (const auto& c : cases)
    {
        // WriteStringPair is not told a capacity, so its caller must provide the full 1008 bytes.
        // The 8 bytes behind them are marked to show a write beyond that.
        std::string area(1008 + 8, '\xEE');
        const _dword bytes = BTFileKey::WriteStringPair(&area[0], Repeat(L'f', c.mFile).c_str(), Repeat(L'p', c.mProduct).c_str());
        EXPECT_EQ(c.mBytes, bytes) << c.mFile << "/" << c.mProduct;
        EXPECT_EQ(std::string(8, '\xEE'), area.substr(1008)) << c.mFile;
        // Only the bytes that were reported are passed on, so a NUL lying outside the returned
        // size would make ReadString fail.
        const GuardedBuffer guarded(area.substr(0, bytes));
        Tessik::BTMessageReader reader(guarded.Data(), guarded.Length());
        String file, product;
        EXPECT_TRUE(reader.ReadString(file));
        // Without a product the file name must be the last thing in the area, with no stray bytes
        // after its NUL.
        if (c.mProductUnits == (size_t) -1)
            EXPECT_EQ(0u, reader.Remaining());
        else
            EXPECT_TRUE(reader.ReadString(product) && product.Length() == c.mProductUnits) << c.mFile;
    }
}
