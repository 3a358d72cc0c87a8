// Traffic in joined chat rooms: room data by type, invitations, the room
// commands with their own lengths, member and room information, the
// profanity list, and the requests' bytes.
#include "tests/qlserver/Support/ChatTestSupport.h"

#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include <cstring>

using namespace QLClientHelper1;

namespace
{

// Room data {to, from, type, room, L} and its L bytes.
Message RoomData(_dword type, _dword room, const Message& body)
{
    // The header takes 8 bytes and the fields after it 18, so the body starts at byte 26 of the
    // packet. L has only 16 bits, so a body of 65536 bytes or more would wrap in the cast; the
    // bodies built here stay below 700.
    Message m = Message().Header(12, 0).Dword(3).Dword(42).Dword(type).Dword(room).Word((_word) body.mBytes.size());
    m.mBytes.insert(m.mBytes.end(), body.mBytes.begin(), body.mBytes.end());
    return m;
}

// A room command from user 42 and its data.
Message Command(_byte command, _dword room, const Message& data)
{
    // The length has 32 bits here, which the member buffers of about a million bytes need. Header
    // 8, user 4, command 1, room 4 and length 4 put the data at byte 21.
    Message m = Message().Header(20, 0).Dword(42).Byte(command).Dword(room).Dword((_dword) data.mBytes.size());
    m.mBytes.insert(m.mBytes.end(), data.mBytes.begin(), data.mBytes.end());
    return m;
}

// Member settings {mask, game room, hall level, status, L} and L bytes, plus
// the three bytes that the command carries after them.
Message MemberSettings(_dword mask, _dword status, _dword length, _dword gameRoom = 0)
{
    // Five numbers make 20 bytes, with the length at offset 16. The message really holds as many
    // buffer bytes as the length says, so a test that wants the two to differ has to patch the
    // number afterwards.
    Message m = Message().Dword(mask).Dword(gameRoom).Dword(0).Dword(status).Dword(length);
    return m.Zeros(length + 3);
}

// A member entry of a user list.
Message& Member(Message& m, _dword id, _dword gameRoom)
{
    return m.Dword(id).Dword(0).Dword(0).Dword(0).Dword(gameRoom).Dword(0).Byte(0).Byte(2).Dword(0).Units(L"m");
}

}

// Starts with room 900 joined on server A and three members in it: 42 and 43 share game room 7, 44
// is in game room 8. The tests on passed-on and reloaded member changes rely on these members.
class ChatRoomTest : public ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        Join(900, _SERVER_A);
        // The 3 is the number of entries and has to match the Member calls below. The 8 is the
        // distance from the start of this pair to the first entry, so the entries follow it
        // directly.
        Message users = Message().Header(32, 0).Byte(1).Dword(900).Dword(3).Dword(8);
        Member(users, 42, 7);
        Member(users, 43, 7);
        Member(users, 44, 8);
        Deliver(users);
        // Joining and listing leave events behind. They are dropped because most tests compare the
        // whole event list, not just its end.
        mChatUI.mEvents.clear();
        Forget();
    }

    // Returns null when the room is gone or has no such member. The result points into the room's
    // own array, so the tests look a member up again after a delivery instead of keeping the
    // pointer.
    ChatUser* MemberOf(_dword id)
    {
        RoomInfo* room = Requests().FindRoom(900);
        for (_dword i = 0; room != _null && i < room->m_Members.Number(); i++)
            if (room->m_Members[i].m_UserID == id)
                return &room->m_Members[i];
        return _null;
    }
};

TEST_F(ChatRoomTest, ChatTextIsSentWithItsTerminatorAndCappedInLength)
{
    EXPECT_EQ(1u, Requests().Chat(1, 900, 3, L"hi"));
    const std::vector<_byte> sent = LastSent();
    ASSERT_EQ(32u, sent.size());
    // The length stands low byte first and counts bytes, not characters: two letters and the
    // terminator at 2 bytes apiece give 6, and 26 + 6 = 32 for the packet.
    EXPECT_EQ(6u, (_dword) (sent[24] | sent[25] << 8));
    EXPECT_EQ(Message().Units(L"hi").Word(0).mBytes, std::vector<_byte>(sent.begin() + 26, sent.end()));
    EXPECT_EQ(L"ToServer id=7 proto=6 version=1 length=32 route=0", mLink->mCalls.back());

    // Uncut, this text would need 80002 bytes with its terminator, more than the 16-bit length can
    // express. The request still succeeds, with the text shortened and the terminator kept.
    const std::wstring longText(40000, L'x');
    EXPECT_EQ(1u, Requests().Chat(1, 900, 3, longText.c_str()));
    EXPECT_EQ(26u + 2u * (ChatClient::_MAX_CHAT_CHARACTERS + 1), LastSent().size());

    mLink->mSent.clear();
    EXPECT_EQ(0u, Requests().Chat(1, 999, 3, L"hi"));
    EXPECT_TRUE(mLink->mSent.empty());
    // Two lines are expected for one refused call: one from Chat itself and one from the sending
    // step below it, which looks for the room as well.
    EXPECT_EQ(1u, LogCount(L"QLClientHelper1::ChatClient::Chat No Room: 999"));
    EXPECT_EQ(1u, LogCount(L"'SendDataTo' Cant Find Room: 999"));
}

// Types 3, 4 and 9 are reported with the server of the room, types 1, 2 and 5 as plain text. Room
// 555 was not joined, and its text is reported all the same.
TEST_F(ChatRoomTest, ReceivedRoomDataReachesTheUserByItsType)
{
    const struct
    {
        Message mMessage;
        const wchar_t* mEvent;
    } cases[] = {
        { RoomData(1, 900, Message().Units(L"hello").Word(0)), L"Chat type=1 room=900 to=3 from=42 text=hello" },
        // Unterminated, an odd byte, or nothing at all: the text is ours.
        { RoomData(2, 900, Message().Units(L"ab")), L"Chat type=2 room=900 to=3 from=42 text=ab" },
        { RoomData(5, 900, Message().Units(L"ab").Byte('c')), L"Chat type=5 room=900 to=3 from=42 text=ab" },
        { RoomData(1, 900, Message().Byte('c')), L"Chat type=1 room=900 to=3 from=42 text=" },
        { RoomData(1, 555, Message()), L"Chat type=1 room=555 to=3 from=42 text=" },
        { RoomData(3, 900, Message().Dword(901).Dword(8).Text(L"Named", 32).Text(L"pass", 16).Dword(1).Dword(2)
                               .Dword(3).Byte(1).Byte(2).Byte(3)),
          L"Invited room=900 server=7 from=42 name=Named invited=901 on=8 flag=1 password=pass type=2 length=3" },
        { RoomData(4, 900, Message().Dword(901).Dword(106000).Dword(2).Byte(1).Byte(2)),
          L"InviteAnswer room=900 server=7 from=42 answer=106000 of=901 length=2" },
        { RoomData(9, 900, Message().Byte(1).Byte(2)), L"Data type=9 room=900 server=7 to=3 from=42 length=2" },
    };
    for (const auto& c : cases)
    {
        // Without this, the one-element comparison below would also see the events of the cases
        // before.
        mChatUI.mEvents.clear();
        Deliver(c.mMessage);
        EXPECT_EQ(std::vector<std::wstring>{ c.mEvent }, mChatUI.mEvents);
    }
}

// The invitation's fixed part is 116 bytes: two numbers, 64 bytes of name, 32 of password and
// three numbers, the last being the data length at offset 112. The answer's is 12 bytes with the
// length at 8. So 115 and 11 are one byte short, and the other cases name more data than they
// carry or than is allowed.
TEST_F(ChatRoomTest, AnInvitationOrItsAnswerShorterThanItsRecordIsDropped)
{
    const Message broken[] = {
        RoomData(3, 900, Message().Zeros(115)),
        // Data longer than what follows the record's fixed part, or than 512.
        RoomData(3, 900, Message().Zeros(112).Dword(10).Zeros(9)),
        RoomData(3, 900, Message().Zeros(112).Dword(513).Zeros(513)),
        RoomData(4, 900, Message().Zeros(11)),
        RoomData(4, 900, Message().Dword(1).Dword(2).Dword(5).Zeros(4)),
    };
    for (const Message& m : broken)
    {
        mChatUI.mEvents.clear();
        mLog.mLines.clear();
        Deliver(m);
        EXPECT_TRUE(mChatUI.mEvents.empty());
        EXPECT_EQ(1u, LogCount(L"Length Should be "));
    }
}

TEST_F(ChatRoomTest, AnInvitationCarriesItsFullRecordAndTheRoomOnlyWhenJoined)
{
    const _byte data[3] = { 7, 8, 9 };
    EXPECT_EQ(1u, Requests().InviteUserToRoom(900, 50, 900, data, 3));
    std::vector<_byte> sent = LastSent();
    // The record goes out at full size whatever the data length: 116 fixed bytes and a data area
    // of 512 make 628, although only 3 bytes are used.
    ASSERT_EQ(26u + 628u, sent.size());
    const _byte* record = &sent[26];
    EXPECT_EQ(Message().Dword(900).Dword(_SERVER_A).Units(L"Hall").mBytes, std::vector<_byte>(record, record + 16));
    EXPECT_EQ(3u, (_dword) record[112]);
    // Offset 112 holds the data length. The data starts at 116, so its third byte, 9, is at 118.
    EXPECT_EQ(9, record[118]);
    Requests().InviteUserToRoom(900, 50, 777, data, 3);
    // This assignment replaces the bytes that record points to, so the checks from here on go
    // through sent again.
    sent = LastSent();
    // Room 777 is not joined, so only its number is filled in. The 100 zero bytes after it are the
    // server (4), the name (64) and the password (32).
    EXPECT_EQ(std::vector<_byte>(100, 0), std::vector<_byte>(sent.begin() + 26 + 4, sent.begin() + 26 + 104));
    EXPECT_EQ(1u, Requests().AnswerInvitation(900, 50, 0, 106000, data, 3));
    // Unlike the invitation, the answer carries just the bytes in use: 12 fixed and 3 of data.
    EXPECT_EQ(26u + 15u, LastSent().size());

    // A failed invitation answers as the invitee would.
    Deliver(Message().Header(13, 0).Dword(106021).Dword(3).Dword(900).Dword(50));
    EXPECT_EQ(std::vector<std::wstring>{ L"InviteAnswer room=900 server=7 from=50 answer=106021 of=900 length=0" },
              mChatUI.mEvents);
    mChatUI.mEvents.clear();
    Deliver(Message().Header(13, 0).Dword(106021).Dword(1).Dword(900).Dword(50));
    Deliver(Message().Header(13, 0).Dword(106020).Dword(1).Dword(900).Dword(50));
    // Two failures of type 1 were delivered but one event is expected: result 106021 is reported
    // and 106020 is not.
    EXPECT_EQ(std::vector<std::wstring>{ L"DataFailed result=106021 type=1 room=900 to=50" }, mChatUI.mEvents);
}

TEST_F(ChatRoomTest, RoomSettingsAreSentWithTheirBufferAndThreeZeroBytesOfOurOwn)
{
    struct
    {
        RoomSettings mSettings;
        _byte mBuffer[2];
    } block;
    // The filler makes stray bytes visible: had the three closing bytes been copied from the
    // caller's memory instead of being written as zeros, they could show up as 0xEE.
    std::memset(&block, 0xEE, sizeof(block));
    block.mSettings.m_Mask = 0x40 | 0x2;
    block.mSettings.m_Status = 0;
    block.mSettings.m_Length = 6;
    std::memcpy(block.mSettings.m_Password, L"topsecret", 10 * sizeof(_char));
    EXPECT_EQ(1u, Requests().SetRoomInfo(5, 900, &block.mSettings));
    const std::vector<_byte> sent = LastSent();
    ASSERT_EQ(21u + 123u + 6u, sent.size());
    EXPECT_EQ(Message().Byte(20).Byte(2).Word(0).Dword(5).mBytes, std::vector<_byte>(sent.begin(), sent.begin() + 8));
    EXPECT_EQ(std::vector<_byte>(3, 0), std::vector<_byte>(sent.end() - 3, sent.end()));
    // The length is still 6, but without the 0x40 bit the buffer is left out: 120 fixed bytes and
    // the 3 zero bytes give 123.
    block.mSettings.m_Mask = 0x1;
    Requests().SetRoomInfo(5, 900, &block.mSettings);
    EXPECT_EQ(21u + 123u, LastSent().size());

    UserSettings user = UserSettings();
    user.m_Mask = 0x20;
    user.m_Status = 2;
    EXPECT_EQ(1u, Requests().SetGameUserInfo(6, 900, &user));
    EXPECT_EQ(21u + 23u, LastSent().size());
    EXPECT_EQ(0u, LogCount(L"topsecret"));

    mLink->mSent.clear();
    EXPECT_EQ(0u, Requests().SetRoomInfo(5, 999, &block.mSettings));
    EXPECT_EQ(0u, Requests().SetGameUserInfo(5, 999, &user));
    EXPECT_EQ(0u, Requests().KickRoomUser(5, 999, 42));
    EXPECT_EQ(0u, Requests().QueryUserInfo(5, 999, 0, 42));
    EXPECT_EQ(0u, Requests().ReloadUserInfo(5, 999, 4, 0, 42));
    EXPECT_TRUE(mLink->mSent.empty());
    // This query succeeds for the same unjoined room because the caller names the server, so
    // nothing has to be looked up in a joined room.
    EXPECT_EQ(1u, Requests().QueryRoomInfo(5, 999, _SERVER_B));
    EXPECT_EQ(L"ToServer id=8 proto=6 version=1 length=12 route=0", mLink->mCalls.back());
}

TEST_F(ChatRoomTest, ReceivedRoomSettingsChangeTheRoomAndNeverLogThePassword)
{
    // Name 64, password 32 and six numbers make 120 bytes before the 2-byte buffer. The mask bits
    // add up to 1 + 2 + 32 + 128 + 1024 + 64 = 1251, the value in the event.
    Message settings = Message().Text(L"New Hall", 32).Text(L"hush", 16).Dword(0x1 | 0x2 | 0x20 | 0x80 | 0x400 | 0x40)
                           .Dword(0x4).Dword(0).Dword(20).Dword(77).Dword(2).Byte(0xAB).Byte(0xCD).Zeros(3);
    Deliver(Command(1, 900, settings));
    EXPECT_EQ(std::vector<std::wstring>{ L"RoomSettings room=900 mask=1251" }, mChatUI.mEvents);
    const RoomInfo* room = Requests().FindRoom(900);
    EXPECT_STREQ(L"New Hall", room->m_Name.Text());
    EXPECT_STREQ(L"hush", room->m_Password.Text());
    EXPECT_EQ(77u, room->m_Owner);
    EXPECT_EQ(20u, room->m_MaxUsers);
    EXPECT_EQ((_dword) _ROOM_GAMING, room->m_Status & _ROOM_GAMING);
    EXPECT_EQ(0u, LogCount(L"hush"));
    // Checking that the masked line is present, and not only that the password is absent, keeps
    // the test from passing when nothing is logged at all.
    EXPECT_EQ(1u, LogCount(L"SetRoomPassword: ******"));
    EXPECT_EQ(1u, LogCount(L"SetRoomBuffer: ABCD, Length: 2"));

    // Shorter than its fields, or than the buffer it names: dropped.
    mChatUI.mEvents.clear();
    Deliver(Command(1, 900, Message().Zeros(119)));
    // The length at offset 116 says 50, but only 3 bytes follow; the 0x40 bit at offset 96 makes
    // the buffer count.
    Deliver(Command(1, 900, Message().Zeros(96).Dword(0x40).Zeros(16).Dword(50).Zeros(3)));
    EXPECT_TRUE(mChatUI.mEvents.empty());
    EXPECT_EQ(2u, LogCount(L"Length Should be "));
}

TEST_F(ChatRoomTest, EachRoomCommandChecksItsOwnData)
{
    const struct
    {
        _byte mCommand;
        size_t mTooShort;
    } commands[] = { { 6, 11 }, { 7, 3 }, { 8, 18 }, { 10, 7 }, { 11, 19 } };
    for (const auto& c : commands)
    {
        // The cast makes a failure print the command as a number, not as a character.
        SCOPED_TRACE((int) c.mCommand);
        mLog.mLines.clear();
        mChatUI.mEvents.clear();
        Deliver(Command(c.mCommand, 900, Message().Zeros(c.mTooShort)));
        EXPECT_TRUE(mChatUI.mEvents.empty());
        EXPECT_EQ(1u, LogCount(L"Length Should be "));
    }
    // A member buffer that the command names but does not carry.
    mLog.mLines.clear();
    Deliver(Command(11, 900, MemberSettings(0x4, 0, 0).Patch(16, 1024000)));
    EXPECT_EQ(1u, LogCount(L"Length Should be "));
    // Command 7 removes the room when it is complete, so this also shows that the short one above
    // had no effect.
    EXPECT_NE(_null, Requests().FindRoom(900));
}

TEST_F(ChatRoomTest, AStartedGameRoomIsPassedOnToTheMembersOfTheSameGameRoom)
{
    // Command names user 42 as the sender. The change for 43 is not in the message; it follows
    // from both being in game room 7, while 44 in game room 8 stays as it was.
    Deliver(Command(11, 900, MemberSettings(0x40, 0x4, 0)));
    EXPECT_EQ((std::vector<std::wstring>{ L"UserChanged room=900 user=42 mask=64 status=4",
                                          L"UserChanged room=900 user=43 mask=64 status=4" }),
              mChatUI.mEvents);
    EXPECT_EQ((_dword) _USER_GAME_STARTED, MemberOf(43)->m_Status);
    EXPECT_EQ(0u, MemberOf(44)->m_Status);

    // A buffer of 1,024,000 bytes is not taken; one below is.
    Deliver(Command(11, 900, MemberSettings(0x4, 0, 1024000)));
    // The bytes were really sent this time, so it is the size limit that refuses them and not the
    // length check.
    EXPECT_EQ(0u, MemberOf(42)->m_Buffer.Number());
    Deliver(Command(11, 900, MemberSettings(0x4, 0, 1023999)));
    EXPECT_EQ(1023999u, MemberOf(42)->m_Buffer.Number());
}

TEST_F(ChatRoomTest, AKickAChangeOfServerAndALeaderBoardReachTheRoom)
{
    // The order matters: the room moves to server 8 first, so the kick at the end reports
    // server=8, and the kick comes last because it removes the room.
    Deliver(Command(8, 900, Message().Byte(2).Dword(_SERVER_B).Zeros(14)));
    EXPECT_EQ((_dword) _SERVER_B, Requests().FindRoom(900)->m_ChatServerID);
    Message board = Message().Dword(2).Dword(8);
    // The last two numbers are byte counts: 24 for the six numbers on the next line and 4 for the
    // name "ab". The second entry has 0 and 2, so its name follows at once.
    board.Dword(1).Dword(5).Dword(1001).Dword(9).Dword(24).Dword(4);
    board.Dword(2).Dword(8).Dword(1).Dword(2).Dword(3).Dword(4).Units(L"ab");
    board.Dword(0).Dword(6).Dword(1002).Dword(9).Dword(0).Dword(2).Units(L"c");
    Deliver(Command(10, 900, board));
    EXPECT_EQ(std::vector<std::wstring>{ L"LeaderBoard room=900 1001:ab/4 1002:c/0" }, mChatUI.mEvents);
    EXPECT_EQ(2u, Requests().FindRoom(900)->m_LeaderBoard.Number());
    mChatUI.mEvents.clear();
    Deliver(Command(7, 900, Message().Dword(3)));
    EXPECT_EQ(std::vector<std::wstring>{ L"Kicked id=900 room=900 name=Hall server=8" }, mChatUI.mEvents);
    EXPECT_EQ(_null, Requests().FindRoom(900));
}

TEST_F(ChatRoomTest, InformationAnswersUpdateTheRoomAndItsMembers)
{
    Deliver(Message().Header(26, 4).Dword(0).Dword(900).Dword(43).Dword(43).Text(L"renamed", 16).Dword(0x1).Dword(2)
                .Word(0x0101));
    EXPECT_STREQ(L"renamed", MemberOf(43)->m_UserName.Text());
    EXPECT_EQ(2u, MemberOf(43)->m_Buffer.Number());
    Deliver(Message().Header(28, 5).Dword(0).Dword(900).Room(900, L"Big Hall", 6, 2, 0x1, _SERVER_A).Dword(1).Byte(9));
    EXPECT_STREQ(L"Big Hall", Requests().FindRoom(900)->m_Name.Text());
    Message reload = Message().Header(43, 6).Dword(900).Dword(0x4 | 0x100).Dword(2).Dword(8);
    // An entry has 24 fixed bytes and its buffer. With 1023 bytes here the next entry starts at an
    // odd offset, so entries have to be found by their lengths and not by alignment.
    reload.Dword(42).Dword(12).Dword(0).Dword(0).Dword(1023).Dword(8).Zeros(1023);
    reload.Dword(44).Dword(13).Dword(0).Dword(0).Dword(2).Dword(8).Byte(1).Byte(2);
    Deliver(reload);
    EXPECT_EQ((std::vector<std::wstring>{ L"UserInfo ctx=4 result=0 room=900 length=2",
                                          L"RoomInfo ctx=5 result=0 room=900 server=7 length=1",
                                          L"UserChanged room=900 user=42 mask=260 status=0",
                                          L"UserChanged room=900 user=44 mask=260 status=0" }),
              mChatUI.mEvents);
    EXPECT_EQ(1023u, MemberOf(42)->m_Buffer.Number());
    EXPECT_EQ(2u, MemberOf(44)->m_Buffer.Number());
    EXPECT_EQ(13u, MemberOf(44)->m_GameRoomID);
}

TEST_F(ChatRoomTest, AReloadedBufferOf1024BytesIsNotTaken)
{
    Message reload = Message().Header(43, 6).Dword(900).Dword(0x4).Dword(1).Dword(8);
    reload.Dword(42).Dword(0).Dword(0).Dword(0).Dword(1024).Dword(8).Zeros(1024);
    Deliver(reload);
    // The member is still reported, but the 0x4 bit is taken out of the mask along with the
    // refused buffer. This limit is far below the one for command 11.
    EXPECT_EQ(std::vector<std::wstring>{ L"UserChanged room=900 user=42 mask=0 status=0" }, mChatUI.mEvents);
    EXPECT_EQ(0u, MemberOf(42)->m_Buffer.Number());
}

TEST_F(ChatRoomTest, TheProfanityListIsSplitIntoWordsUnlessItIsCurrent)
{
    EXPECT_EQ(1u, Requests().QueryProfanity(9));
    EXPECT_EQ(L"ByType type=64 proto=6 version=1 length=12 route=3", mLink->mCalls.back());
    // Offsets count from the start of their own length-and-offset pair. The first, 16, skips both
    // pairs; the second pair starts 8 bytes later, so 8 + 14 bytes of first text gives 22.
    const auto answer = [](_dword time) {
        // The first text's elements follow both array headers, the second's
        // follow the first text.
        return Message().Header(41, 0).Dword(time).Dword(1).Dword(14).Dword(16).Dword(6).Dword(22).Units(L" a\n\nb\t\n")
            .Units(L"zz\n");
    };
    // The answer has the same time as the query, 9, so one event without words is expected. Time
    // 10 brings the words, without blanks, tabs or empty lines.
    Deliver(answer(9));
    EXPECT_EQ(std::vector<std::wstring>{ L"BanWords kind=0 time=9 flag=0" }, mChatUI.mEvents);
    mChatUI.mEvents.clear();
    Deliver(answer(10));
    EXPECT_EQ((std::vector<std::wstring>{ L"BanWords kind=3 time=10 flag=0 [a] [b]",
                                          L"BanWords kind=2 time=10 flag=-1 [zz]" }),
              mChatUI.mEvents);
}

TEST_F(ChatRoomTest, StartGameWithoutAMatchServerReportsAtOnceAndSendsNothing)
{
    // The flag is set by hand so that the check below can show that the failed start clears it
    // again.
    Requests().FindRoom(900)->m_Status |= _ROOM_GAMING;
    EXPECT_EQ(0u, Requests().StartGame(1, 900));
    EXPECT_EQ(std::vector<std::wstring>{ L"StartGame result=107250 room=900 server=7 endpoint=0" }, mChatUI.mEvents);
    EXPECT_EQ(0u, Requests().FindRoom(900)->m_Status & _ROOM_GAMING);
    EXPECT_TRUE(mLink->mSent.empty());
    mLink->mServers.push_back(Record(ServerID(0, 30), ChatClient::_MATCH_SERVER_TYPE, 1));
    EXPECT_EQ(1u, Requests().StartGame(1, 900));
    EXPECT_EQ(22u, LastSent().size());
    Deliver(Message().Header(21, 8).Dword(106000).Byte(3).Dword(900));
    Deliver(Message().Header(38, 0).Dword(5).Dword(900));
    // Only the last event is compared, so anything reported for the start answer before it does
    // not matter here.
    EXPECT_EQ(L"Interest server=7 room=900 value=5", mChatUI.mEvents.back());
}

TEST_F(ChatRoomTest, HidingSetsTheHiddenMemberSettingInEveryJoinedRoom)
{
    Join(901, _SERVER_B);
    mLink->mSent.clear();
    Requests().SetHidden(1);
    EXPECT_TRUE(mFramework->IsHidden());
    // One message per joined room: 900 from SetUp and 901 from above.
    ASSERT_EQ(2u, mLink->mSent.size());
    const std::string& first = mLink->mSent[0];
    EXPECT_EQ(44u, first.size());
    // Byte 12 is the command, after the header and the user number. The settings start at 21 with
    // the mask, and the status is 12 bytes further on, at 33.
    EXPECT_EQ(11, first[12]);
    EXPECT_EQ(0x20, first[21]);
    EXPECT_EQ(2, first[33]);
    // The missing service is logged as an error, yet the hidden state is kept and both rooms are
    // told.
    EXPECT_EQ(1u, LogCount(L"[FRMWK] ERROR SetHidden, No BP Service"));
}
