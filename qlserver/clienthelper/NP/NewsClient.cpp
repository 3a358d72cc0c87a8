// NewsClient: the news query and its answer, whose text parts point into
// the received message.
#include "qlserver/clienthelper/NP/NewsClient.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/System.h"

#include "qlserver/clienthelper/NP/NewsMessages.h"
#include "qlserver/clienthelper/NP/NewsText.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// The size is counted in characters, not bytes, and is handed to FormatTimeStamp as the limit of
// the date buffer.
enum
{
    _DATE_TEXT_SIZE = 64,
};

// The length the answer must have: its fixed part and the text it announces.
_dword AnswerLength(const _byte* data, _dword length)
{
    // Too short for the fixed part: returning 34, which such a length can't equal, makes the
    // length check fail before any field is read.
    if (length < sizeof(NewsAnswerHead))
        return sizeof(NewsAnswerHead);
    _dword textBytes = 0;
    Tessik::Memory::MemCpy(&textBytes, data + offsetof(NewsAnswerHead, m_TextBytes), sizeof(textBytes));
    // The subtraction can't wrap because length is at least 34 here. With 40 bytes received, 6
    // announced text bytes give 40 and match, while 10 give 44 and don't. A huge count may wrap
    // the sum, but the sum still can't come out equal to length.
    return length - sizeof(NewsAnswerHead) == textBytes ? length : sizeof(NewsAnswerHead) + textBytes;
}

}

_bool NewsClient::QueryNews(_dword context, _word language)
{
    NewsQueryRequest request = NewsQueryRequest();
    FillHeader(request.m_Header, NP_OP_QUERY_NEWS, NP_VERSION_QUERY_NEWS, context);
    request.m_LanguageID = language;
    return SendPacket(&request, sizeof(request), L"Query news, LangID: %d", language);
}

void NewsClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    // The operation is the first byte, so an empty message has none to read.
    if (length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    if (message[0] == NP_OP_QUERY_NEWS_ANSWER)
        OnQueryNewsRecv(sender, message, length);
    else
        LogUnknownOperation(message[0]);
}

void NewsClient::OnQueryNewsRecv(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    // Must come before the copy below, which reads 34 bytes, and before the split, which trusts
    // m_TextBytes to stay inside the message.
    if (!CheckLength(AnswerLength(data, length), length, L"OnQueryNewsRecv", L"NP_QueryNews_Res"))
        return;
    NewsAnswerHead head;
    Tessik::Memory::MemCpy(&head, data, sizeof(head));
    _char date[_DATE_TEXT_SIZE];
    Tessik::System::FormatTimeStamp(date, _DATE_TEXT_SIZE, head.m_Date);
    LogRecv(head.m_Result, sender, L"OnQueryNewsRecv, LangID: %d,Len: %d, Date: %s", head.m_LanguageID,
            head.m_TextBytes, date);
    NewsParts parts;
    SplitNewsText(data + sizeof(head), head.m_TextBytes, parts);
    // The text parts and the date are pointers into data, so they are good only as long as the
    // received message is; a user that keeps them has to copy.
    if (m_pUI != _null)
        m_pUI->OnQueryNewsRecv(head.m_Header.m_Context, head.m_Result, head.m_LanguageID, parts.m_First, parts.m_Second,
                               parts.m_Third, parts.m_Rest, parts.m_RestBytes, data + offsetof(NewsAnswerHead, m_Date));
}

}
