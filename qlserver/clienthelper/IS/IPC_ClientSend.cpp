// Requests to the index server: the client's announcement, the list and
// statistics queries and the text report.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace QLClientHelper1
{

// Builds the client's requests in stack buffers and hands them to SendMessage. The two list
// queries share one layout, the statistics and version queries are a bare header, and the client's
// application numbers go out either as the connect request or as a later update. SetClientInfo
// keeps those numbers in m_ClientInfo, from which SendConnectISReq takes them, so they should be
// set before connecting. The void methods drop SendMessage's result, so their log lines appear
// even when nothing was sent.
void IPC_Client::SendListQuery(_byte operation, _dword context)
{
    IPCListQueryMessage message;
    message.m_Header = MakeHeader(operation, IPC_VERSION_ONE, context);
    message.m_One = 1;
    message.m_Zero = 0;
    SendMessage(&message, sizeof(message));
}

void IPC_Client::QueryISList(_dword kind)
{
    SendListQuery(IPC_OP_QUERY_IS_LIST, kind);
    LogSend(L"ip7", L"");
}

void IPC_Client::QueryFSList(_dword value)
{
    // Emptied before the query goes out, so entries from an earlier answer do not remain beside
    // the new ones; the list stays empty until an answer fills it.
    m_FSList.RemoveAll();
    SendListQuery(IPC_OP_QUERY_FS_LIST, value);
    LogSend(L"ip9", L"");
}

void IPC_Client::QuerySysInfo(_dword value)
{
    LogLine(L"[IP] SEND QuerySysInfo");
    // The header is the whole message, and the caller's value travels in its context field.
    const ServiceHeader message = MakeHeader(IPC_OP_QUERY_SYS_INFO, IPC_VERSION_ONE, value);
    SendMessage(&message, sizeof(message));
}

void IPC_Client::QueryAvailableVersion(_dword value)
{
    LogLine(L"[IP] SEND QueryAvailableVersion");
    const ServiceHeader message = MakeHeader(IPC_OP_QUERY_VERSIONS, IPC_VERSION_ONE, value);
    SendMessage(&message, sizeof(message));
}

void IPC_Client::SendConnectISReq()
{
    LogClientInfoSend(m_ClientInfo);
    SendClientInfoMessage(IPC_OP_CONNECT_IS, m_ClientInfo);
}

void IPC_Client::SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    const ClientInfo info = { appA, appB, subA, subB, language };
    // Stored even when nothing can be sent yet, because SendConnectISReq announces these values at
    // login.
    m_ClientInfo = info;
    // An update is sent only on a link that is logged in and has a server id; before that the
    // stored copy is enough.
    if (m_LoggedIn == 0 || QLFC::IsQLUIDEmpty(m_ISQLUID))
        return;
    LogLine(L"[IP] SEND Set Client Infomation");
    SendClientInfoMessage(IPC_OP_CLIENT_INFO, m_ClientInfo);
}

// Sends the given values without storing them, so a later SendConnectISReq still announces what
// SetClientInfo last kept.
_bool IPC_Client::SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    const ClientInfo info = { appA, appB, subA, subB, language };
    LogClientInfoSend(info);
    return SendClientInfoMessage(IPC_OP_CLIENT_INFO, info);
}

// The language is sent with the other values but does not appear in this line.
void IPC_Client::LogClientInfoSend(const ClientInfo& info)
{
    _char detail[IPC_LOG_LINE_SIZE];
    Tessik::StringFormatter::FormatBuffer(detail, IPC_LOG_LINE_SIZE, L"AppID(%d-%d), SubID(%d-%d)", info.m_AppA,
                                          info.m_AppB, info.m_SubA, info.m_SubB);
    LogSend(L"ip1", detail);
}

// Shared by the connect request and the update, which differ only in the operation byte. Both
// carry IPC_VERSION_CLIENT_INFO where the other requests here use IPC_VERSION_ONE.
_bool IPC_Client::SendClientInfoMessage(_byte operation, const ClientInfo& info)
{
    IPCClientInfoMessage message;
    message.m_Header = MakeHeader(operation, IPC_VERSION_CLIENT_INFO, 0);
    message.m_AppA = info.m_AppA;
    message.m_AppB = info.m_AppB;
    message.m_SubA = info.m_SubA;
    message.m_SubB = info.m_SubB;
    message.m_Language = info.m_Language;
    return SendMessage(&message, sizeof(message));
}

_bool IPC_Client::ReportText(const Tessik::String& text)
{
    _byte message[sizeof(ServiceHeader) + (IPC_REPORT_MAX_CHARACTERS + 1) * sizeof(_char)];
    // A longer text is cut to the limit without notice, which leaves room in the buffer for the
    // terminator.
    const _dword characters =
        text.Length() < (_dword) IPC_REPORT_MAX_CHARACTERS ? text.Length() : (_dword) IPC_REPORT_MAX_CHARACTERS;
    const ServiceHeader header = MakeHeader(IPC_OP_REPORT_TEXT, IPC_VERSION_ONE, 0);
    const _char terminator = 0;
    Tessik::Memory::MemCpy(message, &header, sizeof(header));
    Tessik::Memory::MemCpy(message + sizeof(header), text.Text(), characters * sizeof(_char));
    Tessik::Memory::MemCpy(message + sizeof(header) + characters * sizeof(_char), &terminator, sizeof(terminator));
    // The terminator is part of the length: a text of 3 characters sends the header and 4
    // characters, an empty one the header and the terminator alone.
    return SendMessage(message, sizeof(header) + (characters + 1) * sizeof(_char));
}

}
