// The lobby stand-in's directory, game-data and guild servers and master
// lobby read what they are sent: a request of the right form is answered or
// kept; one a byte short or long, of another op or with a wrong count is not.
#include "tools/Lobby/DirectoryServerStandIn.h"
#include "tools/Lobby/GameDataServerStandIn.h"
#include "tools/Lobby/MasterLobbyStandIn.h"

#include <gtest/gtest.h>

using namespace LobbyStandIn;

namespace
{

// An 8-byte header with the op in its first byte, then the values as dwords, then extra filler
// bytes. The filler serves both as the data of a request and as surplus that makes it too long.
Bytes Message(_byte op, std::initializer_list<_dword> values, size_t extra = 0)
{
    Bytes message = ServiceHeader(op, 0x77);
    for (_dword value : values)
        AppendDword(message, value);
    return message + Bytes(extra, '\x2A');
}

}

TEST(DirectoryStandInTest, TheDirectoryNamesItsServersAndKeepsWellFormedDataRequests)
{
    const struct
    {
        Bytes mRequest;
        // 0 means that no answer may come.
        _byte mAnswerOp;
        _dword mNamed;
        // The size of the data kept; -1 when nothing is kept.
        int mKept;
    } cases[] = {
        { Message(1, {}), 2, GameDataServerStandIn::GameDataQLUID().m_Field2, -1 },
        { Message(1, {}, 1), 0, 0, -1 },
        { Message(8, { 66 }), 9, GameDataServerStandIn::GuildQLUID().m_Field2, -1 },
        { Message(8, {}, 3), 0, 0, -1 },
        { Message(8, { 66 }, 1), 0, 0, -1 },
        { Message(12, { 5, 3, 8 }, 3), 0, 0, 3 },
        { Message(12, { 5, 0, 8 }), 0, 0, 0 },
        { Message(12, { 5, 3, 8 }, 2), 0, 0, -1 },
        { Message(12, { 5, 3, 8 }, 4), 0, 0, -1 },
        { Message(12, { 5, 3, 4 }, 3), 0, 0, -1 },
        { Message(12, { 5 }), 0, 0, -1 },
        { Message(3, {}), 0, 0, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.mRequest));
        // A new directory for each case, so the list of kept requests holds at most the one just
        // sent.
        DirectoryServerStandIn directory;
        const Bytes answer = directory.Answer(c.mRequest);
        if (c.mAnswerOp == 0)
            EXPECT_TRUE(answer.empty());
        else
        {
            // The first dword behind the header is at offset 8; the m_Field2 of the server named
            // is at offset 13.
            ASSERT_EQ(31u, answer.size());
            EXPECT_EQ(c.mAnswerOp, OpOf(answer));
            EXPECT_EQ(10447u, DwordAt(answer, 8));
            EXPECT_EQ(c.mNamed, DwordAt(answer, 13));
        }
        const std::vector<DirectoryServerStandIn::DataRequest> kept = directory.DataRequests();
        // A kept request with no data (mKept 0) differs from one that was not kept (mKept -1). In
        // op 12 the second value announces the data's length: 3 is kept with 3 bytes behind it,
        // but not with 2 or 4.
        ASSERT_EQ(c.mKept >= 0 ? 1u : 0u, kept.size());
        if (c.mKept >= 0)
        {
            EXPECT_EQ(5u, kept[0].mValue);
            EXPECT_EQ(Bytes(c.mKept, '\x2A'), kept[0].mData);
        }
    }
}

TEST(DirectoryStandInTest, AGameDataRequestIsAnsweredWithWhatItCarriedOnlyAtItsAnnouncedLength)
{
    // The fifth value announces the data's length. The answer repeats values and data and changes
    // only the op, from 1 to 2.
    EXPECT_EQ(Message(2, { 1, 2, 3, 4, 2 }, 2), GameDataServerStandIn::Answer(Message(1, { 1, 2, 3, 4, 2 }, 2)));
    EXPECT_EQ(Message(2, { 1, 2, 3, 4, 0 }), GameDataServerStandIn::Answer(Message(1, { 1, 2, 3, 4, 0 })));
    // In turn: a byte short, a byte long, a huge length with nothing behind it, no length at all,
    // and the answer's op used as a request.
    for (const Bytes& request : { Message(1, { 1, 2, 3, 4, 2 }, 1), Message(1, { 1, 2, 3, 4, 2 }, 3),
                                  Message(1, { 1, 2, 3, 4, 0xFFFFFFFF }), Message(1, { 1, 2, 3, 4 }),
                                  Message(2, { 1, 2, 3, 4, 0 }) })
        EXPECT_TRUE(GameDataServerStandIn::Answer(request).empty()) << testing::PrintToString(request);
}

TEST(DirectoryStandInTest, TheMasterLobbyReadsOnlyA44ByteStatusReport)
{
    // The game server type, the 28 bytes behind, five values and an address.
    const Bytes report = Message(11, { 0x2000, 28, 1, 2, 3, 4, 5, 0x7F000001, (7777u << 16) | 2 });
    MasterLobbyStandIn::Report read = {};
    ASSERT_TRUE(MasterLobbyStandIn::Read(report, &read));
    EXPECT_EQ(0x2000u, read.mServerType);
    EXPECT_EQ((std::vector<_dword>{ 1, 2, 3, 4, 5 }), std::vector<_dword>(read.mValues, read.mValues + 5));
    EXPECT_EQ(0x7F000001u, read.mGameServer.mIP);
    EXPECT_EQ(2, read.mGameServer.mType);
    EXPECT_EQ(7777, read.mGameServer.mPort);

    Bytes otherOp = report;
    otherOp[0] = 12;
    // The last of these has the right size and op, so only its count of 27 can give it away.
    for (const Bytes& wrong : { report.substr(0, 43), report + Bytes(1, '\0'), otherOp,
                                Message(11, { 0x2000, 27, 1, 2, 3, 4, 5, 0, 0 }) })
        EXPECT_FALSE(MasterLobbyStandIn::Read(wrong, &read)) << testing::PrintToString(wrong);
}
