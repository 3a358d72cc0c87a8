// The link's log lines and the one path every message takes to the index
// server.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Text/TraceText.h"
#include "qlserver/clienthelper/Service/ServiceNames.h"

#include <stdarg.h>

namespace QLClientHelper1
{

namespace
{

// "IP" from "ip7": the key's first two letters in capitals.
void PrefixOf(const _char* key, _char (&prefix)[3])
{
    prefix[0] = Tessik::StringQuery::ToUpper(key[0]);
    // The second letter is read only when the first is not the terminator, so an empty key gives
    // an empty prefix instead of a read past its end.
    prefix[1] = key[0] != 0 ? Tessik::StringQuery::ToUpper(key[1]) : 0;
    prefix[2] = 0;
}

}

// Every line of the link passes through here. Without m_pLog it returns before any formatting;
// otherwise the text is built in a stack buffer of IPC_LOG_LINE_SIZE characters.
void IPC_Client::LogLine(const _char* format, ...)
{
    if (m_pLog == _null)
        return;
    _char line[IPC_LOG_LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(line, IPC_LOG_LINE_SIZE, format, arguments);
    va_end(arguments);
    // Server text in the line can neither end it nor forge another.
    Tessik::TraceText::MakePrintable(line);
    // The finished line is an argument and not the format, so a percent sign in server text is not
    // expanded a second time.
    m_pLog->Log(L"%s", line);
}

void IPC_Client::LogSend(const _char* key, const _char* detail)
{
    _char prefix[3];
    _char text[QLFC::QLUID_TEXT_SIZE];
    PrefixOf(key, prefix);
    const Tessik::String name = MessageName(key);
    LogLine(L"[%s] SEND %s To: %s(%s), %s", prefix, name.Text(), ServerTypeNameOf(m_ISQLUID),
            FormatLinkQLUID(m_ISQLUID, text), detail);
}

// Formats in two passes: the caller's detail first, then the whole line with that detail as a
// plain argument. For L"ip6" and L"Command: %d" with 3, the prefix is "IP" and the detail
// "Command: 3".
void IPC_Client::LogRecv(const _char* key, _dword result, const _char* detailFormat, ...)
{
    _char detail[IPC_LOG_LINE_SIZE];
    va_list arguments;
    va_start(arguments, detailFormat);
    Tessik::StringFormatter::FormatBufferV(detail, IPC_LOG_LINE_SIZE, detailFormat, arguments);
    va_end(arguments);
    _char prefix[3];
    _char text[QLFC::QLUID_TEXT_SIZE];
    PrefixOf(key, prefix);
    const Tessik::String name = MessageName(key);
    // Without m_pErrorMsg the text is empty, but the number after RC: still tells the result.
    const Tessik::String resultText = m_pErrorMsg != _null ? m_pErrorMsg->GetErrorMsg(result) : Tessik::String();
    LogLine(L"[%s] RECV %s From: %s(%s), %s, RC:%d %s", prefix, name.Text(), ServerTypeNameOf(m_NoSender),
            FormatLinkQLUID(m_NoSender, text), resultText.Text(), result, detail);
}

Tessik::String IPC_Client::MessageName(const _char* key) const
{
    return m_pErrorMsg != _null ? m_pErrorMsg->GetMessageName(key) : Tessik::String();
}

// GetServerType knows the index server by m_ISQLUID and the others by the server table; an id
// found in neither is named as type 0.
const _char* IPC_Client::ServerTypeNameOf(const QLFC::QLUID& server)
{
    return GetServerTypeName(GetServerType(&server));
}

// The destination is fixed to m_ISQLUID, and login is not checked here. False means that there is
// no m_pQLIP or that SendDataTo returned false.
_bool IPC_Client::SendMessage(const void* message, _dword length)
{
    if (m_pQLIP == _null)
        return _false;
    return m_pQLIP->SendDataTo(m_ISQLUID, message, length, IPC_PROTO_TYPE, IPC_PROTO_VERSION, 0);
}

ServiceHeader IPC_Client::MakeHeader(_byte operation, _byte version, _dword context)
{
    const ServiceHeader header = { operation, version, 0, context };
    return header;
}

}
