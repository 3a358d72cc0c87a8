// BuddyClient: the user's stored messages: their headers, one message with
// its content, and a deletion's answer.
#include "qlserver/clienthelper/BP/BuddyClient.h"

#include "Utils/LSArray.h"

#include "qlserver/clienthelper/BP/BuddyWire.h"
#include "qlserver/clienthelper/EP/ExchangeItem.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Unpacks the stored-message answers and hands their contents to m_pUI; nothing is kept in the
// client. Variable parts are LSArrays whose mOffset counts from the array's own header, and
// TextArray turns the text ones into strings. The handlers trust counts and offsets as they stand,
// so a message must first pass the checks behind BuddyMessageLength. The strings, arrays and items
// given to the UI are locals of the handler and live only until the callback returns.
typedef QLFC::Utils::LSArray<_byte> Bytes;
typedef QLFC::Utils::LSArray<_word> Units;

enum : _dword
{
    _TYPE_VALUE = 3,
    _MESSAGE_SENDER = 24,
    _MESSAGE_SECOND = 32,
    _MESSAGE_TITLE = 40,
    _MESSAGE_FOURTH = 48,
};

// The text of the validated UTF-16 array at data + offset, up to its NUL
// or its last unit.
Tessik::String TextArray(const _byte* data, _dword offset)
{
    const Units* text = reinterpret_cast<const Units*>(data + offset);
    // An empty array returns before its mOffset is used.
    if (text->mNumber == 0)
        return Tessik::String();
    return TextOfBytes(data + offset + text->mOffset, (_dword) text->DataLength());
}

_bool CarriesItems(_dword type)
{
    // These types hold an item list as content. Type 3 holds a single value instead, and
    // HandleQueryMsgRes logs other types as errors.
    return type == 1 || type == 2 || type == 4 || type == 5;
}

}

void BuddyClient::HandleSyncMessage(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const Bytes* headers = reinterpret_cast<const Bytes*>(data + BP_HEADER);
    LogRecvNoResult(sender, L"HandleSyncMessage, Count: %d", headers->mNumber);
    Tessik::Array<BuddyMessageHeader> result(20, 10);
    // mOffset counts from the array header at BP_HEADER, so an mOffset of 8 puts the first entry
    // at byte 16. With no entries the offset is not used.
    _dword position = BP_HEADER + (headers->mNumber != 0 ? headers->mOffset : 0);
    for (_dword i = 0; i < headers->mNumber; i++)
    {
        const _byte* entry = data + position;
        BuddyMessageHeader header;
        header.m_MessageID = ReadAt<_dword>(entry, 0);
        header.m_Value1 = ReadAt<_dword>(entry, 4);
        header.m_Value2 = ReadAt<_dword>(entry, 8);
        header.m_Time = ReadAt<_dword>(entry, 12);
        header.m_Type = ReadAt<_dword>(entry, 16);
        header.m_Value3 = ReadAt<_dword>(entry, 20);
        header.m_Value4 = ReadAt<_dword>(entry, 24);
        header.m_Title = TextArray(entry, BP_HEADER_ENTRY_TITLE);
        LogInfo(L"Msg: ID: %d, Title: %s, Time: %d, Type: %d", header.m_MessageID, header.m_Title.Text(),
                header.m_Time, header.m_Type);
        result.Append(header);
        const Units* title = reinterpret_cast<const Units*>(entry + BP_HEADER_ENTRY_TITLE);
        // Entries differ in size because each title follows its entry's fixed part. A title of 10
        // bytes makes the entry 36 + 10 = 46 bytes long. This step must agree with
        // HeaderEntryLength, which measured the same entries.
        position += BP_HEADER_ENTRY_FIXED + (_dword) title->DataLength();
    }
    if (m_pUI != _null)
        m_pUI->OnSyncMessage(&result);
}

void BuddyClient::HandleQueryMsgRes(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const _dword messageID = ReadAt<_dword>(data, 8);
    const _dword type = ReadAt<_dword>(data, 12);
    LogRecvNoResult(sender, L"HandleQueryMsgRes, MsgId: %d, Type: %d", messageID, type);
    const Tessik::String senderName = TextArray(data, _MESSAGE_SENDER);
    const Tessik::String second = TextArray(data, _MESSAGE_SECOND);
    const Tessik::String title = TextArray(data, _MESSAGE_TITLE);
    const Tessik::String fourth = TextArray(data, _MESSAGE_FOURTH);
    LogInfo(L"Message Title: %s, SenderName: %s, Type: %d", title.Text(), senderName.Text(), type);
    const Bytes* content = reinterpret_cast<const Bytes*>(data + BP_MESSAGE_CONTENT);
    const _dword contentBytes = (_dword) content->DataLength();
    // As with the texts, the offset counts from the array header and is left out when the content
    // is empty.
    const _byte* contentStart = data + BP_MESSAGE_CONTENT + (content->mNumber != 0 ? content->mOffset : 0);
    _dword value = 0;
    Tessik::Array<ExchangeItem> items(20, 10);
    // The type decides how the content is read. A type 3 content must hold at least 4 bytes; a
    // shorter one is logged and value stays 0.
    if (type == _TYPE_VALUE)
    {
        if (contentBytes >= sizeof(_dword))
            value = ReadAt<_dword>(contentStart, 0);
        else
            LogError(L"HandleQueryMsgRes, Content Too Short: %d", contentBytes);
    }
    else if (CarriesItems(type))
    {
        // The end pointer keeps the item reader within this message's content.
        if (!ReadItemEntries(contentStart, contentStart + contentBytes, items))
            LogError(L"HandleQueryMsgRes, Item List Beyond Content: %d", contentBytes);
    }
    else
        LogError(L"Message Type Error: %d", type);
    // The UI is told even when the content was bad or the type unknown, so a caller waiting for
    // this message ID still gets an answer. For an unknown type it gets value 0 and no items.
    if (m_pUI != _null)
        m_pUI->OnQueryMsgRes(messageID, type, ReadAt<_dword>(data, 16), ReadAt<_dword>(data, 20), senderName.Text(),
                             second.Text(), title.Text(), fourth.Text(), value, &items);
}

void BuddyClient::HandleDeleteMessageRes(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword messageID = ReadAt<_dword>(data, 8);
    const _dword result = ReadAt<_dword>(data, 12);
    LogRecv(result, sender, L"OnDeleteMessageRes");
    // The callback takes the result before the message ID, the reverse of their order in the
    // message. It is called for failures as well as successes.
    if (m_pUI != _null)
        m_pUI->OnDeleteMessageRes(result, messageID, 1);
}

}
