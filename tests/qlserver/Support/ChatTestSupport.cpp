/*
 * Records the chat callbacks as lines of text, supplies the Message builder that the buddy tests
 * use as well, and feeds messages to a framework with a chat master and two chat servers. Builder
 * calls append to mBytes and return the same object, so a message is written as one chain in wire
 * order. ChatTest::Deliver passes the bytes to the packet handler, and the callbacks end up in
 * mChatUI.mEvents. Join depends on the request being sent first, because its answer must repeat
 * the context found in that request.
 */
#include "tests/qlserver/Support/ChatTestSupport.h"

#include "qlserver/clienthelper/CP/ChatTypes.h"

#include "tests/qlserver/Support/GuardedPages.h"

#include <cstring>

#include <windows.h>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

std::wstring N(_dword value)
{
    return std::to_wstring(value);
}

// Starts with a space so that it can be appended to any line. The password is left out; the
// callback for a created room adds it itself.
std::wstring RoomText(const void* room)
{
    const RoomInfo* info = static_cast<const RoomInfo*>(room);
    return L" room=" + N(info->m_RoomID) + L" name=" + info->m_Name.Text() + L" server=" + N(info->m_ChatServerID);
}

}

// Counts the direct children of the root, not the areas further down.
void ChatUI::OnAllAreaRecv(const void* root, _dword context)
{
    mEvents.push_back(L"AllAreas ctx=" + N(context) + L" children=" +
                      N(static_cast<const AreaNode*>(root)->m_Children.Number()));
}

void ChatUI::OnGetAreaListResult(_dword, const void*, _dword areaID)
{
    mEvents.push_back(L"AreaList area=" + N(areaID));
}

// The announced count and the size of the array are printed separately, so a difference between
// them shows in the line.
void ChatUI::OnGetRoomListResult(_dword, _dword areaID, _dword roomCount, const void* rooms, _dword roomType)
{
    mEvents.push_back(L"RoomList area=" + N(areaID) + L" count=" + N(roomCount) + L" rooms=" +
                      N(static_cast<const Tessik::Array<RoomRecord>*>(rooms)->Number()) + L" type=" + N(roomType));
}

// A user reads id:name/nick/size, where the last number is the size of the user's buffer and not
// its contents.
void ChatUI::OnUserListRecv(_dword roomID, _dword, _dword syncType, const void* users)
{
    std::wstring line = L"UserList room=" + N(roomID) + L" sync=" + N(syncType);
    const Tessik::Array<ChatUser>& list = *static_cast<const Tessik::Array<ChatUser>*>(users);
    for (_dword i = 0; i < list.Number(); i++)
        line += L" " + N(list[i].m_UserID) + L":" + list[i].m_UserName.Text() + L"/" + list[i].m_NickName.Text() +
                L"/" + N(list[i].m_Buffer.Number());
    mEvents.push_back(line);
}

void ChatUI::OnCreateRoomResult(_dword context, _dword result, const void* room)
{
    mEvents.push_back(L"CreateRoom ctx=" + N(context) + L" result=" + N(result) + RoomText(room) + L" password=" +
                      static_cast<const RoomInfo*>(room)->m_Password.Text());
}

void ChatUI::OnJoinRoomResult(_dword context, _dword result, const void* room)
{
    mEvents.push_back(L"JoinRoom ctx=" + N(context) + L" result=" + N(result) + RoomText(room));
}

// The text is appended up to its terminator, so the client has to pass a terminated string, even
// for an empty line.
void ChatUI::OnChat(_dword dataType, _dword roomID, _dword, _dword to, _dword from, const _char* text)
{
    mEvents.push_back(L"Chat type=" + N(dataType) + L" room=" + N(roomID) + L" to=" + N(to) + L" from=" + N(from) +
                      L" text=" + text);
}

// Only the length of the data is recorded, so a test that depends on the bytes cannot rely on this
// line.
void ChatUI::OnRecvData(_dword dataType, _dword roomID, _dword senderServerID, _dword to, _dword from, const void*,
                        _dword length)
{
    mEvents.push_back(L"Data type=" + N(dataType) + L" room=" + N(roomID) + L" server=" + N(senderServerID) +
                      L" to=" + N(to) + L" from=" + N(from) + L" length=" + N(length));
}

void ChatUI::OnRecvMsgRes(_dword result, _dword dataType, _dword roomID, _dword to)
{
    mEvents.push_back(L"DataFailed result=" + N(result) + L" type=" + N(dataType) + L" room=" + N(roomID) + L" to=" +
                      N(to));
}

void ChatUI::OnInvitedToRoom(_dword roomID, _dword senderServerID, _dword from, const _char* roomName,
                             _dword invitedRoomID, _dword chatServerID, _dword passwordFlag, const _char* password,
                             _dword roomType, const void*, _dword length)
{
    mEvents.push_back(L"Invited room=" + N(roomID) + L" server=" + N(senderServerID) + L" from=" + N(from) +
                      L" name=" + roomName + L" invited=" + N(invitedRoomID) + L" on=" + N(chatServerID) +
                      L" flag=" + N(passwordFlag) + L" password=" + password + L" type=" + N(roomType) +
                      L" length=" + N(length));
}

void ChatUI::OnInviteUserReturn(_dword roomID, _dword senderServerID, _dword from, _dword answer,
                                _dword answerRoomID, _dword, const void*, _dword length)
{
    mEvents.push_back(L"InviteAnswer room=" + N(roomID) + L" server=" + N(senderServerID) + L" from=" + N(from) +
                      L" answer=" + N(answer) + L" of=" + N(answerRoomID) + L" length=" + N(length));
}

// The ID passed as an argument is printed as "id" and the one inside the room record as "room",
// which lets a test see whether they agree.
void ChatUI::OnQuitRoom(_dword context, _dword result, _dword roomID, const void* room)
{
    mEvents.push_back(L"QuitRoom ctx=" + N(context) + L" result=" + N(result) + L" id=" + N(roomID) + RoomText(room));
}

void ChatUI::OnSetRoomInfoResult(_dword context, _dword result, _dword roomID, _dword)
{
    mEvents.push_back(L"SetRoomInfoResult ctx=" + N(context) + L" result=" + N(result) + L" room=" + N(roomID));
}

void ChatUI::OnRecvSetRoomInfo(_dword roomID, _dword, const void* settings)
{
    const RoomSettings* s = static_cast<const RoomSettings*>(settings);
    mEvents.push_back(L"RoomSettings room=" + N(roomID) + L" mask=" + N(s->m_Mask));
}

void ChatUI::OnUserInfoRecv(_dword context, _dword result, _dword roomID, _dword, const void*, const void*,
                            _dword length)
{
    mEvents.push_back(L"UserInfo ctx=" + N(context) + L" result=" + N(result) + L" room=" + N(roomID) + L" length=" +
                      N(length));
}

void ChatUI::OnRoomInfoRecv(_dword context, _dword result, _dword roomID, _dword senderServerID, const void*,
                            const void*, _dword length)
{
    mEvents.push_back(L"RoomInfo ctx=" + N(context) + L" result=" + N(result) + L" room=" + N(roomID) + L" server=" +
                      N(senderServerID) + L" length=" + N(length));
}

void ChatUI::OnUserInfoChanged(_dword roomID, _dword, _dword userID, const void* settings)
{
    const UserSettings* s = static_cast<const UserSettings*>(settings);
    mEvents.push_back(L"UserChanged room=" + N(roomID) + L" user=" + N(userID) + L" mask=" + N(s->m_Mask) +
                      L" status=" + N(s->m_Status));
}

void ChatUI::OnRecvStartGame(_dword roomID, _dword, const void*)
{
    mEvents.push_back(L"StartGameCmd room=" + N(roomID));
}

// An entry reads id:name/count, the count being the number of hall ranks.
void ChatUI::OnRecvRoomCmd10(_dword roomID, const void* leaderBoard)
{
    const Tessik::Array<LeaderBoardEntry>& entries = *static_cast<const Tessik::Array<LeaderBoardEntry>*>(leaderBoard);
    std::wstring line = L"LeaderBoard room=" + N(roomID);
    for (_dword i = 0; i < entries.Number(); i++)
        line += L" " + N(entries[i].m_AccountID) + L":" + entries[i].m_Name.Text() + L"/" +
                N(entries[i].m_HallRanks.Number());
    mEvents.push_back(line);
}

void ChatUI::OnInterestUser(_dword senderServerID, _dword roomID, _dword interest)
{
    mEvents.push_back(L"Interest server=" + N(senderServerID) + L" room=" + N(roomID) + L" value=" + N(interest));
}

void ChatUI::OnKillUserResult(_dword context, _dword result, _dword roomID, _dword)
{
    mEvents.push_back(L"KickResult ctx=" + N(context) + L" result=" + N(result) + L" room=" + N(roomID));
}

void ChatUI::OnRecvKillUser(_dword roomID, _dword, _dword, const void* room)
{
    mEvents.push_back(L"Kicked id=" + N(roomID) + RoomText(room));
}

void ChatUI::OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword, _dword, _dword, _dword,
                         const void* endpoint)
{
    // The endpoint must have at least 10 readable bytes. The line only tells whether all of them
    // are zero; any other content is shown as "?".
    static const _byte zero[10] = {};
    mEvents.push_back(L"StartGame result=" + N(result) + L" room=" + N(roomID) + L" server=" + N(chatServerID) +
                      (std::memcmp(endpoint, zero, sizeof(zero)) == 0 ? L" endpoint=0" : L" endpoint=?"));
}

// The flag is printed as a signed number, so 0xFFFFFFFF appears as -1. Brackets around each word
// keep an empty word visible and words with spaces apart.
void ChatUI::OnQueryBanWordRes(_dword listKind, _dword time, _dword flag, const void* words)
{
    const Tessik::Array<Tessik::String>& list = *static_cast<const Tessik::Array<Tessik::String>*>(words);
    std::wstring line = L"BanWords kind=" + N(listKind) + L" time=" + N(time) + L" flag=" + std::to_wstring((int) flag);
    for (_dword i = 0; i < list.Number(); i++)
        line += L" [" + std::wstring(list[i].Text()) + L"]";
    mEvents.push_back(line);
}

Message& Message::Byte(_byte value)
{
    mBytes.push_back(value);
    return *this;
}

// The low byte goes first on any host: 0x1234 is written as 34 12.
Message& Message::Word(_word value)
{
    return Byte((_byte) value).Byte((_byte) (value >> 8));
}

// Built from two words, low word first, so 106010 (0x00019E1A) becomes 1A 9E 01 00.
Message& Message::Dword(_dword value)
{
    return Word((_word) value).Word((_word) (value >> 16));
}

// Makes the 8 bytes that begin each message: op, the byte 1, a zero word and the context at offset
// 4, where LastContext reads it in requests.
Message& Message::Header(_byte op, _dword context)
{
    return Byte(op).Byte(1).Word(0).Dword(context);
}

// Writes exactly the given number of characters. Shorter text is filled up with zeros; text of
// that length or more is cut and gets no terminator. Text(L"pw", 16) gives 32 bytes.
Message& Message::Text(const wchar_t* text, size_t characters)
{
    const size_t length = std::wcslen(text);
    for (size_t i = 0; i < characters; i++)
        Word(i < length ? (_word) text[i] : 0);
    return *this;
}

// Adds no terminator; a caller that needs one appends Word(0).
Message& Message::Units(const wchar_t* text)
{
    return Text(text, std::wcslen(text));
}

Message& Message::Zeros(size_t count)
{
    mBytes.insert(mBytes.end(), count, 0);
    return *this;
}

// A room record is 96 bytes whatever the name: the ID, 64 bytes of name and seven dwords. The 0, 1
// and 8 before the server ID are the same in every record built here.
Message& Message::Room(_dword roomID, const wchar_t* name, _dword areaID, _dword roomType, _dword status,
                       _dword serverID)
{
    return Dword(roomID).Text(name, 32).Dword(areaID).Dword(roomType).Dword(status).Dword(0).Dword(1).Dword(8).Dword(
        serverID);
}

// Overwrites four bytes that are already there, so offset + 4 must not exceed the message's size.
// The copy works at unaligned offsets too.
Message& Message::Patch(size_t offset, _dword value)
{
    std::memcpy(&mBytes[offset], &value, sizeof(value));
    return *this;
}

// As in the buddy tests, the flag precedes the base SetUp and the recorder precedes the server
// report. With two chat servers in the table, the sender passed to Deliver matters.
void ChatTest::SetUp()
{
    mWithChat = true;
    ClientFrameworkTest::SetUp();
    Start();
    mFramework->SetUI(&mChatUI);
    ReportServers({ Record(ServerID(0, _MASTER_ID), ChatClient::_SERVER_TYPE, 1),
                    Record(ServerID(0, _SERVER_A), ChatClient::_CHAT_SERVER_TYPE, 1),
                    Record(ServerID(0, _SERVER_B), ChatClient::_CHAT_SERVER_TYPE, 1) });
}


// The server argument becomes the sender's ID, so the same bytes can come from the master or from
// either chat server. The guarded memory is released after the call.
void ChatTest::Deliver(const Message& message, _dword server)
{
    const QLUID sender = ServerID(0, server);
    const GuardedPages pages(message.mBytes);
    Packets().OnReceive(&sender, pages.Start(), (_dword) message.mBytes.size(), ChatClient::_PROTO_TYPE, 1);
}

void ExpectLengthChecked(const Message& message, const std::function<void(const Message&)>& deliver,
                         std::vector<std::wstring>& events, RecordingLinkLog& log)
{
    // An empty message has no last byte to drop, and end() - 1 would be invalid.
    ASSERT_FALSE(message.mBytes.empty());
    Message shorter;
    shorter.mBytes.assign(message.mBytes.begin(), message.mBytes.end() - 1);
    Message longer = message;
    longer.mBytes.push_back(0);
    // Tries one byte too few, then one too many. A client that read the short form to its full
    // length would touch memory past the end, which the guarded delivery exposes.
    for (const Message* m : { &shorter, &longer })
    {
        // Cleared for each variant, so the second is not judged by what the first left behind.
        events.clear();
        log.mLines.clear();
        deliver(*m);
        EXPECT_TRUE(events.empty()) << events.front();
        // ASSERT leaves the function when the number of lines is wrong, so that lines[0] is not
        // read from an empty list. Position 0 from find means that the line begins with this text.
        ASSERT_EQ(1u, log.mLines.size());
        EXPECT_EQ(0u, log.mLines[0].find(L"Length Should be ")) << log.mLines[0];
    }
}

void ChatTest::ExpectLengthChecked(const Message& message)
{
    ::ExpectLengthChecked(message, [this](const Message& m) { Deliver(m); }, mChatUI.mEvents, mLog);
}

// Leaves the client joined to the room by playing both sides: it sends the request, then delivers
// the op 11 answer from the same server.
void ChatTest::Join(_dword roomID, _dword server, const wchar_t* name)
{
    Requests().JoinRoom(1, server, roomID, 0, _null, 0);
    // Must be read before anything else is sent, since LastContext looks at the latest request.
    // The answer repeats this handle in its header so that the client can match the two.
    const _dword handle = LastContext();
    Deliver(Message().Header(11, handle).Dword(roomID).Dword(106010).Dword(server).Room(roomID, name, 5, 2, 0, server),
            server);
}

// Gives 0 when the last request is shorter than the 8-byte header, so the copy does not run past
// its end.
_dword ChatTest::LastContext() const
{
    const std::vector<_byte> sent = LastSent();
    _dword context = 0;
    if (sent.size() >= 8)
        std::memcpy(&context, &sent[4], sizeof(context));
    return context;
}

// One message for each of 16 different ops, without an expected line. Lengths before text count
// bytes, not characters: 8 for "East" and 4 for "hi". A 1 followed by an 8 announces one element
// directly behind that pair. In op 41 the pair 2 and 16 stands at byte 16, so its data starts at
// 32, beyond a second, empty pair.
std::vector<Message> ChatAnswerSamples()
{
    const wchar_t* area = L"East";
    return {
        Message().Header(3, 0).Dword(1).Dword(1).Dword(1).Dword(2).Dword(3),
        Message().Header(4, 0).Dword(0).Dword(1).Dword(1).Dword(1).Dword(8).Room(901, L"A", 1, 1, 0, 7),
        Message().Header(9, 0).Dword(106000).Dword(5).Dword(7),
        Message().Header(11, 0).Dword(5).Dword(106010).Dword(7).Room(5, L"B", 1, 1, 0, 7),
        Message().Header(22, 0).Dword(0).Dword(900),
        Message().Header(32, 0).Byte(1).Dword(900).Dword(1).Dword(8).Dword(42).Zeros(20).Byte(2).Byte(2).Dword(1)
            .Units(L"n").Units(L"u").Byte(9),
        Message().Header(37, 4).Dword(1).Dword(20).Dword(1).Dword(0).Dword(0).Word(8).Units(area),
        Message().Header(12, 0).Dword(1).Dword(2).Dword(1).Dword(900).Word(4).Units(L"hi"),
        Message().Header(13, 0).Dword(106021).Dword(1).Dword(900).Dword(3),
        Message().Header(20, 0).Dword(3).Byte(7).Dword(900).Dword(4).Dword(1),
        Message().Header(21, 0).Dword(0).Byte(1).Dword(900),
        Message().Header(26, 0).Dword(0).Dword(900).Dword(42).Dword(42).Text(L"u", 16).Dword(0).Dword(2).Word(7),
        Message().Header(28, 0).Dword(0).Dword(900).Room(900, L"C", 1, 1, 0, 7).Dword(1).Byte(3),
        Message().Header(38, 0).Dword(4).Dword(900),
        Message().Header(41, 0).Dword(9).Dword(0).Dword(2).Dword(16).Dword(0).Dword(8).Units(L"a"),
        Message().Header(43, 0).Dword(900).Dword(4).Dword(1).Dword(8).Dword(42).Dword(0).Dword(0).Dword(0).Dword(1)
            .Dword(8).Byte(5),
    };
}
