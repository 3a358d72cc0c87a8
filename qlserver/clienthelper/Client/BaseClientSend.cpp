// BaseClient: addressing and relaying requests, with their send lines.
#include "qlserver/clienthelper/Client/BaseClient.h"

#include "Utils/NullLog.h"

#include "qlserver/clienthelper/Service/ServiceNames.h"

namespace QLClientHelper1
{

namespace
{

// The process-wide texts of the send lines, one per way of sending.
_char s_TargetText[BaseClient::_TEXT_SIZE];
_char s_TypeText[BaseClient::_TEXT_SIZE];
_char s_NumberText[BaseClient::_TEXT_SIZE];

}

_bool BaseClient::SendDataToServer(_dword serverType, const void* data, _dword length, const _char* format, ...)
{
    Tessik::Array<ServerRecord*>* servers = m_pLink->GetServersByType(serverType);
    // Decides only the result and the error line. With a null or empty list the send line is still
    // written and the request still relayed, but the caller gets 0 even if the relay succeeded.
    const _bool hasServer = servers != _null && servers->Number() != 0;
    va_list arguments;
    va_start(arguments, format);
    if (FormatText(s_TypeText, format, arguments))
        WriteSendLine(GetServerTypeName(serverType), 0, s_TypeText);
    va_end(arguments);
    const _bool sent = SendDataByServerType(serverType, data, length);
    if (hasServer)
        return sent;
    LogError(L"SendDataToServer Error.No ServerType");
    return _false;
}

_bool BaseClient::SendDataToServerByID(_dword number, const void* data, _dword length, const _char* format, ...)
{
    const ServerRecord* record = m_pLink->GetLobbyServerByAccountID(number, 0);
    // Checked before va_start, so this early return leaves no argument list open. Nothing is sent
    // and no send line is written.
    if (record == _null)
    {
        LogError(L"No Server: %d", number);
        return _false;
    }
    va_list arguments;
    va_start(arguments, format);
    if (FormatText(s_NumberText, format, arguments))
        WriteSendLine(GetServerTypeName(record->m_ServerType), record->m_QLUID.m_Field2, s_NumberText);
    va_end(arguments);
    // Goes through the virtual SendData, so a client derived from TransByServerType sends by its
    // own type and the record found serves only the send line.
    return SendData(&record->m_QLUID, data, length);
}

_bool BaseClient::SendDataByServerID(_dword number, const void* data, _dword length)
{
    const ServerRecord* record = m_pLink->GetLobbyServerByAccountID(number, 0);
    if (record == _null)
    {
        LogError(L"No Server: %d", number);
        return _false;
    }
    return SendData(&record->m_QLUID, data, length);
}

_bool BaseClient::SendDataByServerType(_dword serverType, const void* data, _dword length)
{
    // The type and version are cut to one byte each for the link.
    return m_pLink->TransferByServerType(serverType, (_byte) GetProtoType(), (_byte) GetProtoVersion(), data, length,
                                         IPC_ROUTE_BY_TYPE);
}

_bool BaseClient::SendData(const QLFC::QLUID* target, const void* data, _dword length)
{
    return m_pLink->TransferToServer(target, (_byte) GetProtoType(), (_byte) GetProtoVersion(), data, length,
                                     IPC_ROUTE_TO_SERVER);
}

_bool BaseClient::SendWithLog(const QLFC::QLUID* target, const void* data, _dword length, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const _bool sent = SendWithLogV(target, data, length, format, arguments);
    va_end(arguments);
    return sent;
}

_bool BaseClient::SendPacket(const void* data, _dword length, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The arguments of one variadic function cannot be handed on to another, so the text is made
    // here and passed on as a single string.
    const _bool formatted = FormatText(m_Text, format, arguments);
    va_end(arguments);
    // A null format costs only the send line; the request itself still goes out.
    if (!formatted)
        return SendData(&m_CurrentServer, data, length);
    // The finished text goes in as an argument of %s, not as the format: a text such as "50%d"
    // would otherwise be read as asking for another argument. The second formatting writes to
    // s_TargetText, so it does not overwrite m_Text while reading it.
    return SendWithLog(&m_CurrentServer, data, length, L"%s", m_Text);
}

_bool BaseClient::SendWithLogV(const QLFC::QLUID* target, const void* data, _dword length, const _char* format,
                               va_list arguments)
{
    // The line is written before the relay, so it records an attempt and says nothing of the
    // outcome, which only the return value tells.
    if (FormatText(s_TargetText, format, arguments))
        WriteSendLine(GetServerTypeName(m_pLink->GetServerType(target)), target->m_Field2, s_TargetText);
    return SendData(target, data, length);
}

void BaseClient::WriteSendLine(const _char* serverTypeName, _dword id, const _char* text)
{
    QLFC::Utils::LogOrNull(m_pLog).Log(L"[%s] SEND To: %s(%d) %s", ProtoName(), serverTypeName, id, text);
}

}
