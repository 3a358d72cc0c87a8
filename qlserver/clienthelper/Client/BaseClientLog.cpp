// BaseClient: the error, info and receive lines of a client's protocol and
// the checks of its receive dispatch.
#include "qlserver/clienthelper/Client/BaseClient.h"

#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Text/TraceText.h"
#include "Utils/NullLog.h"

#include "qlserver/clienthelper/Service/ServiceNames.h"

namespace QLClientHelper1
{

// Turns a caller's format and arguments into one log line, and decides whether a received message
// may be handled. The error, info and receive lines are first formatted into the client's m_Text,
// made printable there, and then wrapped with the protocol name, so each call overwrites the text
// of the one before. A null format drops the line. AcceptMessage asks the client's own length
// table about a message, then either compares the lengths or reports the operation as unknown.
_bool BaseClient::FormatText(_char* buffer, const _char* format, va_list arguments)
{
    Tessik::StringFormatter::FormatBufferV(buffer, _TEXT_SIZE, format, arguments);
    // Server text in a line can neither end it nor forge another.
    Tessik::TraceText::MakePrintable(buffer);
    return format != _null;
}

const _char* BaseClient::ProtoName()
{
    return GetProtoTypeName(GetProtoType());
}

Tessik::String BaseClient::ResultText(_dword result)
{
    return m_pErrorMsg != _null ? m_pErrorMsg->GetErrorMsg(result) : Tessik::String();
}

void BaseClient::LogError(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (FormatText(m_Text, format, arguments))
        QLFC::Utils::LogOrNull(m_pLog).Log(L"[%s] ERROR %s", ProtoName(), m_Text);
    // Needed on the null-format path as well: every va_start must be matched by a va_end in the
    // same function.
    va_end(arguments);
}

void BaseClient::LogInfo(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (FormatText(m_Text, format, arguments))
        QLFC::Utils::LogOrNull(m_pLog).Log(L"[%s] INFO %s", ProtoName(), m_Text);
    va_end(arguments);
}

void BaseClient::LogRecv(_dword result, const QLFC::QLUID* sender, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (FormatText(m_Text, format, arguments))
    {
        // Held in a local so that the characters behind message.Text() outlive the Log call. The
        // sender must not be null, as its server type and m_Field2 go into the line.
        const Tessik::String message = ResultText(result);
        QLFC::Utils::LogOrNull(m_pLog).Log(L"[%s] RECV From: %s(%d), Return: %s(%d),  %s", ProtoName(),
                                           GetServerTypeName(m_pLink->GetServerType(sender)), sender->m_Field2,
                                           message.Text(), result, m_Text);
    }
    va_end(arguments);
}

void BaseClient::LogRecvNoResult(const QLFC::QLUID* sender, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (FormatText(m_Text, format, arguments))
        QLFC::Utils::LogOrNull(m_pLog).Log(L"[%s] RECV From: %s(%d),  %s", ProtoName(),
                                           GetServerTypeName(m_pLink->GetServerType(sender)), sender->m_Field2,
                                           m_Text);
    va_end(arguments);
}

// The match is exact, so a message that is too long is refused like one that is too short: 24
// expected and 26 received writes the line and returns 0.
_bool BaseClient::CheckLength(_dword expected, _dword received, const _char* function, const _char* packet)
{
    if (expected == received)
        return _true;
    QLFC::Utils::LogOrNull(m_pLog).Log(L"Length Should be %d, but %d, Function %s, Packet: %s", expected, received,
                                       function, packet);
    return _false;
}

_bool BaseClient::CheckMessageLength(const MessageLength& expected, _dword received)
{
    if (expected.m_Expected == received)
        return _true;
    const _dword shown = expected.m_Expected > 0xFFFFFFFFu ? 0xFFFFFFFFu : (_dword) expected.m_Expected;
    // CheckLength writes its line only on a mismatch. If 0x100000005 is expected and 0xFFFFFFFF
    // received, shown is capped to 0xFFFFFFFF and would look equal, so ~received, here 0, is
    // passed to force the line. For 30 expected and 24 received, shown stays 30.
    CheckLength(shown == received ? ~received : shown, received, expected.m_Handler, expected.m_Packet);
    return _false;
}

_bool BaseClient::AcceptMessage(const _byte* data, _dword length, MessageLength (*measure)(const _byte*, _dword))
{
    const MessageLength expected = measure(data, length);
    if (expected.m_Handler != _null)
        return CheckMessageLength(expected, length);
    // Reads the operation from the first byte, which is why length must be at least 1.
    LogUnknownOperation(data[0]);
    return _false;
}

void BaseClient::LogUnknownOperation(_dword operation)
{
    QLFC::Utils::LogOrNull(m_pLog).Log(L"ERROR PT: %s(%d), Unknown Oper: %d", ProtoName(), GetProtoType(), operation);
}

}
