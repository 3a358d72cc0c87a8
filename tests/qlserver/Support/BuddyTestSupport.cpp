/*
 * Records the buddy callbacks as text and builds, byte by byte, the messages that cause them. A
 * builder returns a Message, Deliver hands it to the packet handler as coming from the buddy
 * master, and the resulting callback adds one formatted line to mBuddyUI.mEvents.
 * BuddyAnswerSamples pairs such messages with the line each should produce. The builders write
 * counts, lengths and offsets by hand, so a change to a layout means recomputing those numbers
 * too.
 */
#include "tests/qlserver/Support/BuddyTestSupport.h"

#include "tests/qlserver/Support/GuardedPages.h"

#include "qlserver/clienthelper/EP/ExchangeItem.h"

#include <cstring>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Data bytes as characters ("-" for none).
std::wstring DataText(const void* data, _dword length)
{
    // Null and empty stay distinguishable: null prints as "-", while a valid pointer with length 0
    // prints as nothing.
    if (data == _null)
        return L"-";
    const char* bytes = static_cast<const char*>(data);
    // Each byte becomes one wide character, so the samples use plain letters as data.
    return std::wstring(bytes, bytes + length);
}

}

void BuddyUI::OnRemoveBuddyRes(_dword context, _dword result, _dword buddyID, _dword zero)
{
    mEvents.push_back(FormatLine(L"Remove ctx=%u result=%u buddy=%u zero=%u", context, result, buddyID, zero));
}

void BuddyUI::OnAddBuddyRes(_dword context, _dword result, _dword buddyID, _dword zero)
{
    mEvents.push_back(FormatLine(L"Add ctx=%u result=%u buddy=%u zero=%u", context, result, buddyID, zero));
}

// The total comes from the message and can exceed the entries delivered, so both show up in the
// line. An entry reads id:name:type:status. The notice itself carries no names, which is why the
// name is empty for an account that was not cached.
void BuddyUI::OnBuddyListRecv(_dword syncType, _dword total, const void* buddies)
{
    const Tessik::Array<BuddyInfo>& list = *static_cast<const Tessik::Array<BuddyInfo>*>(buddies);
    std::wstring line = FormatLine(L"List sync=%u total=%u", syncType, total);
    for (_dword i = 0; i < list.Number(); i++)
        line += FormatLine(L" %u:%ls:%u:%u", list[i].m_BuddyID, list[i].m_AccountName.Text(), list[i].m_EntryType,
                     list[i].m_Status);
    mEvents.push_back(line);
}

void BuddyUI::OnBuddyStateNotice(_dword buddyID, _dword changeMask, _dword statusFlags, const void* buffer,
                                 _dword length)
{
    // The temporary string from DataText lives until the end of the full expression, so its
    // c_str() stays valid while FormatLine reads it.
    mEvents.push_back(FormatLine(L"State buddy=%u mask=0x%x status=%u buffer=%ls", buddyID, changeMask, statusFlags,
                           DataText(buffer, length).c_str()));
}

void BuddyUI::OnConfigureRes(_dword context, _dword result)
{
    mEvents.push_back(FormatLine(L"Configure ctx=%u result=%u", context, result));
}

// The login answer has no server ID in its bytes; the 5 expected in the samples equals the ID of
// the sender that Deliver uses.
void BuddyUI::OnLoginServerRes(_dword context, _dword result, _dword serverID)
{
    mEvents.push_back(FormatLine(L"Login ctx=%u result=%u server=%u", context, result, serverID));
}

void BuddyUI::OnBuddyInviteToRoom(_dword roomID, _dword chatServerID, _dword from, _dword roomValue,
                                  const _char* roomName, _dword roomByte, const _char* password, const void* data,
                                  _dword length)
{
    mEvents.push_back(FormatLine(L"Invite room=%u server=%u from=%u value=%u name=%ls byte=%u password=%ls extra=%ls",
                           roomID, chatServerID, from, roomValue, roomName, roomByte, password,
                           DataText(data, length).c_str()));
}

void BuddyUI::OnBuddyInviteAnswer(_dword roomID, _dword chatServerID, _dword from, _dword answer, const void* data,
                                  _dword length)
{
    mEvents.push_back(FormatLine(L"Answer room=%u server=%u from=%u answer=%u extra=%ls", roomID, chatServerID, from,
                           answer, DataText(data, length).c_str()));
}

void BuddyUI::OnBuddyChat(_dword from, const _char* text)
{
    mEvents.push_back(FormatLine(L"Chat from=%u text=%ls", from, text));
}

void BuddyUI::OnSendDataToUserRes(_dword result, _dword userID)
{
    mEvents.push_back(FormatLine(L"RelayRes result=%u user=%u", result, userID));
}

void BuddyUI::OnSendDataToUserReq(_dword from, _dword value, const void* data, _dword length)
{
    mEvents.push_back(FormatLine(L"Relay from=%u value=%u data=%ls", from, value,
                           DataText(data, length).c_str()));
}

// A header reads id:title:time:type, and an empty title leaves two colons together, as in
// "2::600:1".
void BuddyUI::OnSyncMessage(const void* headers)
{
    const Tessik::Array<BuddyMessageHeader>& list = *static_cast<const Tessik::Array<BuddyMessageHeader>*>(headers);
    std::wstring line = L"Headers";
    for (_dword i = 0; i < list.Number(); i++)
        line += FormatLine(L" %u:%ls:%u:%u", list[i].m_MessageID, list[i].m_Title.Text(), list[i].m_Time, list[i].m_Type);
    mEvents.push_back(line);
}

// The items pointer is dereferenced for every message type, so it must point to an array even when
// there are no items; the line then simply ends after the value. Of an item's units only the
// number is recorded.
void BuddyUI::OnQueryMsgRes(_dword messageID, _dword messageType, _dword value1, _dword value2, const _char* sender,
                            const _char* second, const _char* title, const _char* fourth, _dword value,
                            const void* items)
{
    const Tessik::Array<ExchangeItem>& list = *static_cast<const Tessik::Array<ExchangeItem>*>(items);
    std::wstring line = FormatLine(L"Message id=%u type=%u values=%u,%u sender=%ls second=%ls title=%ls fourth=%ls value=%u",
                             messageID, messageType, value1, value2, sender, second, title, fourth, value);
    for (_dword i = 0; i < list.Number(); i++)
        line += FormatLine(L" item=%u:%ls:%ls:units=%u", list[i].m_ItemID, list[i].m_Text1.Text(), list[i].m_UserName.Text(),
                     list[i].m_Units.Number());
    mEvents.push_back(line);
}

void BuddyUI::OnDeleteMessageRes(_dword result, _dword messageID, _dword one)
{
    mEvents.push_back(FormatLine(L"Deleted result=%u id=%u one=%u", result, messageID, one));
}

// The flag is set before the base SetUp so that it is already in place when the framework is
// prepared. The recorder is installed before the servers are reported, so callbacks raised by that
// report would be recorded too.
void BuddyTest::SetUp()
{
    mWithBuddy = true;
    ClientFrameworkTest::SetUp();
    Start();
    mFramework->SetUI(&mBuddyUI);
    ReportServers({ Record(ServerID(0, _MASTER_ID), BuddyClient::_SERVER_TYPE, 1),
                    Record(ServerID(0, _RELAY_ID), BuddyClient::_RELAY_SERVER_TYPE, 1) });
}

// The pages object is local, so the packet's memory lasts just for this call, and callbacks have
// to copy what they record. The guarded end makes a read past the last byte fault instead of
// passing unnoticed.
void BuddyTest::Deliver(const Message& message)
{
    const QLUID sender = ServerID(0, _MASTER_ID);
    const GuardedPages pages(message.mBytes);
    Packets().OnReceive(&sender, pages.Start(), (_dword) message.mBytes.size(), BuddyClient::_PROTO_TYPE, 1);
}

// Protocol 4 is the account protocol. The bytes come straight from the vector, without a guard
// page behind them.
void BuddyTest::DeliverFromAccounts(const Message& message)
{
    const QLUID account = ServerID(0, 3);
    Packets().OnReceive(&account, message.mBytes.data(), (_dword) message.mBytes.size(), 4, 1);
}

void BuddyTest::ExpectOnlyReported(const Message& answer, const std::wstring& event)
{
    // Both records are emptied first, so what is checked afterwards stems from this one answer.
    // The whole event list is compared, so a second event fails the test as well.
    mBuddyUI.mEvents.clear();
    mLink->mSent.clear();
    DeliverFromAccounts(answer);
    EXPECT_TRUE(mLink->mSent.empty());
    EXPECT_EQ(std::vector<std::wstring>{ event }, mBuddyUI.mEvents);
}

// The member hides the free function of the same name, so the call needs the leading "::" to reach
// the four-argument version shared with the chat tests.
void BuddyTest::ExpectLengthChecked(const Message& message)
{
    ::ExpectLengthChecked(message, [this](const Message& m) { Deliver(m); }, mBuddyUI.mEvents, mLog);
}

// The nickname is left as the entry's constructor makes it; only the ID, the account name and a
// value of 0 are given.
void BuddyTest::CacheName(_dword accountID, const wchar_t* name)
{
    AccountNameEntry entry;
    entry.m_AccountID = accountID;
    entry.m_AccountName = name;
    entry.m_NameValue = 0;
    mFramework->AddAccountName(entry);
}

// The total is written as given, while the count is taken from the entries, so a test can announce
// more buddies than it sends. The fixed part is 16 bytes and each entry 8, making 24 bytes for one
// entry.
Message BuddyList(_word total, _byte syncType, const std::vector<std::pair<_dword, _byte>>& entries)
{
    Message message;
    message.Header(5, 0).Word(total).Word((_word) entries.size()).Byte(syncType).Zeros(3);
    for (const auto& entry : entries)
        message.Dword(entry.first).Byte(entry.second).Zeros(3);
    return message;
}

// The length dword counts the buffer alone, not the three zeros that close the message. With the
// 24 bytes before the buffer the size is 27 plus the length: 29 for "xy".
Message BuddyState(_dword buddyID, _dword mask, _dword status, const std::vector<_byte>& buffer)
{
    Message message;
    message.Header(6, 0).Dword(buddyID).Dword(mask).Dword(status).Dword((_dword) buffer.size());
    for (_byte b : buffer)
        message.Byte(b);
    return message.Zeros(3);
}

// The kind is written twice, as a byte and again as the first dword of the content. The content
// length is therefore 4 for that dword, 116 for the record (five dwords and 48 characters) and the
// extra bytes. For "ex" that is 122, and the message is 24 + 122 + 3 = 149 bytes. The second dword
// of the record is the answer: 1 for kind 2, 0 for an invitation.
Message BuddyInvitation(_dword kind, const char* extra)
{
    Message message;
    const _dword extraLength = (_dword) std::strlen(extra);
    message.Header(13, 0).Dword(44).Dword(55).Byte((_byte) kind).Zeros(3).Dword(4 + 116 + extraLength).Dword(kind);
    message.Dword(900).Dword(kind == 2 ? 1 : 0).Dword(7).Byte(3).Zeros(3).Dword(12).Text(L"Hall", 32).Text(L"pw", 16);
    for (const char* c = extra; *c != 0; c++)
        message.Byte((_byte) *c);
    return message.Zeros(3);
}

// The content length is 4 for the kind and 6 for "hi" with its terminator, three characters of 2
// bytes. The closing three zeros are again not counted.
Message BuddyChatLine()
{
    Message message;
    message.Header(13, 0).Dword(44).Dword(55).Byte(3).Zeros(3).Dword(4 + 6).Dword(3).Units(L"hi").Word(0);
    return message.Zeros(3);
}

// The 3 is the data length and the 8 its offset, measured from the length dword itself: that dword
// is at byte 80, so the data starts at 88. Nothing follows the data, and the message is 91 bytes.
Message RelayedData()
{
    Message message;
    message.Header(22, 0).Dword(44).Zeros(64).Dword(17).Dword(3).Dword(8);
    return message.Byte('a').Byte('b').Byte('c');
}

namespace
{

// A UTF-16 array header of count units at offset (from the array).
Message& TextArray(Message& message, _dword count, _dword offset)
{
    // The offset counts from the count dword, not from the start of the message, so 8 means
    // directly behind this pair. The count is in characters, not bytes.
    return message.Dword(count).Dword(offset);
}

}

// The five pairs fill bytes 24 to 63. The sender's count of 2 has no terminator while the title's
// 3 includes one, and both must be read as plain two-letter names. The last pair counts bytes: 4
// bytes at 56 + 18 = 74, so the value 1234 is not aligned to a dword.
Message StoredValueMessage()
{
    Message message;
    message.Header(26, 0).Dword(70).Dword(3).Dword(8).Dword(9);
    TextArray(message, 2, 40);  // at 24, data at 64
    TextArray(message, 0, 8);
    TextArray(message, 3, 28);  // at 40, data at 68
    TextArray(message, 0, 8);
    message.Dword(4).Dword(18);  // at 56, data at 74
    message.Units(L"Al").Units(L"Mi").Word(0).Dword(1234);
    return message;
}

// Only the count in the content changes with itemCount; one item is appended whatever it says, so
// 2 announces an item that is not there.
Message StoredItemMessage(_dword itemCount)
{
    Message item;
    item.Dword(31).Dword(1).Dword(2).Dword(3).Dword(4);
    item.Dword(0).Dword(8);           // units at 20
    item.Dword(4).Dword(32);          // text 1 at 28, data at 60
    item.Dword(0).Dword(8);           // text 2 at 36
    item.Dword(3).Dword(24);          // user at 44, data at 68
    item.Dword(0).Dword(8);           // session at 52
    item.Units(L"Axe").Word(0).Units(L"Bo").Word(0);
    Message content;
    content.Dword(itemCount).Dword(8);
    // Offsets are relative to their own pair, so the item can be built alone and copied behind the
    // 8-byte list header without adjusting them.
    content.mBytes.insert(content.mBytes.end(), item.mBytes.begin(), item.mBytes.end());
    Message message;
    message.Header(26, 0).Dword(70).Dword(1).Dword(0).Dword(0);
    for (int i = 0; i < 4; i++)
        TextArray(message, 0, 8);
    // The content is counted in bytes: 8 for the list header and 74 for the item make 82. This
    // pair is at byte 56, so the content starts at 64.
    message.Dword((_dword) content.mBytes.size()).Dword(8);
    message.mBytes.insert(message.mBytes.end(), content.mBytes.begin(), content.mBytes.end());
    return message;
}

// The records vary in length, and the second begins where the first one's text ends. The first is
// 36 bytes plus 6 for "Hi" and its terminator, so it runs from byte 16 to 57 and the second starts
// unaligned at 58.
Message MessageHeaders()
{
    Message message;
    message.Header(27, 0).Dword(2).Dword(8);
    message.Dword(1).Dword(0).Dword(0).Dword(500).Dword(3).Dword(0).Dword(0).Dword(3).Dword(8).Units(L"Hi").Word(0);
    message.Dword(2).Dword(0).Dword(0).Dword(600).Dword(1).Dword(0).Dword(0).Dword(0).Dword(8);
    return message;
}

// Each sample holds a label, the message and the one line expected from it. In the op 8 answers
// the byte after the buddy ID decides the callback: 1 and 4 report an addition, 2 and 5 a removal,
// with the result passed on unchanged.
std::vector<AnswerSample> BuddyAnswerSamples()
{
    return {
        { "login", Message().Header(2, 9).Dword(0), L"Login ctx=9 result=0 server=5" },
        { "modify add", Message().Header(8, 3).Dword(21).Byte(1).Zeros(3).Dword(108020),
          L"Add ctx=3 result=108020 buddy=21 zero=0" },
        { "modify remove", Message().Header(8, 3).Dword(21).Byte(2).Zeros(3).Dword(108020),
          L"Remove ctx=3 result=108020 buddy=21 zero=0" },
        { "black list add", Message().Header(8, 3).Dword(21).Byte(4).Zeros(3).Dword(1),
          L"Add ctx=3 result=1 buddy=21 zero=0" },
        { "black list remove", Message().Header(8, 3).Dword(21).Byte(5).Zeros(3).Dword(1),
          L"Remove ctx=3 result=1 buddy=21 zero=0" },
        { "list", BuddyList(3, 1, { { 21, 1 } }), L"List sync=1 total=3 21::1:1" },
        { "state", BuddyState(21, 0x2, 0, { 'x', 'y' }), L"State buddy=21 mask=0x2 status=0 buffer=xy" },
        { "configure", Message().Header(12, 77).Dword(0), L"Configure ctx=77 result=0" },
        { "invitation", BuddyInvitation(1, "ex"),
          L"Invite room=900 server=7 from=44 value=12 name=Hall byte=3 password=pw extra=ex" },
        { "invitation answer", BuddyInvitation(2, ""), L"Answer room=900 server=7 from=44 answer=1 extra=-" },
        { "chat", BuddyChatLine(), L"Chat from=44 text=hi" },
        { "relay", RelayedData(), L"Relay from=44 value=17 data=abc" },
        { "relay answer", Message().Header(23, 0).Dword(44).Zeros(64).Dword(108060), L"RelayRes result=108060 user=44" },
        { "stored message", StoredValueMessage(),
          L"Message id=70 type=3 values=8,9 sender=Al second= title=Mi fourth= value=1234" },
        { "headers", MessageHeaders(), L"Headers 1:Hi:500:3 2::600:1" },
        { "deleted", Message().Header(29, 0).Dword(70).Dword(0), L"Deleted result=0 id=70 one=1" },
    };
}
