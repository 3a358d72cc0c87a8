// Received messages: the dispatch by operation and the messages that carry
// no table or list (the login answer, relay results, commands, broadcasts
// and statistics).
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Memory/Memory.h"
#include "qlserver/clienthelper/Service/ServiceNames.h"

namespace QLClientHelper1
{

// Takes each message from the index server, picks a handler by its first byte and passes the
// decoded content to m_pReceiver if one is set. A message shorter than a ServiceHeader is dropped
// without a log line, so the operation byte can be read afterwards. The handlers here first check
// their fixed part with HasFixedPart, then copy it into a local structure or read the text behind
// it with TextAt. Two of them also change the link: a successful login answer sets m_LoggedIn,
// which SetClientInfo consults before it sends, and a down command disconnects.
void IPC_Client::ProcessPacket(const QLFC::QLUID*, _dword, const void* data, _dword length)
{
    if (length < sizeof(ServiceHeader))
        return;
    const _byte* message = static_cast<const _byte*>(data);
    switch (message[0])
    {
    case IPC_OP_CONNECT_IS_ANSWER: OnConnectISAnswer(message, length); break;
    case IPC_OP_SYNC_SERVERS: OnSyncServers(message, length); break;
    case IPC_OP_REDIRECT_ANSWER: OnRedirectAnswer(message, length); break;
    case IPC_OP_CLIENT_COMMAND: OnClientCommand(message, length); break;
    case IPC_OP_IS_LIST: OnISList(message, length); break;
    case IPC_OP_FS_LIST: OnFSList(message, length); break;
    case IPC_OP_BROADCAST: OnBroadcast(message, length); break;
    case IPC_OP_SYS_INFO: OnSysInfo(message, length); break;
    case IPC_OP_SERVER_DATA: OnServerData(message, length); break;
    case IPC_OP_VERSIONS: OnVersions(message, length); break;
    default: LogLine(L"[IP] ERROR Unknown Operator: %d", message[0]); break;
    }
}

// The size is 64 bits wide so that a sum such as the one in OnServerData, fixed part plus claimed
// data length, cannot wrap before it is compared. Logging data[0] relies on the length check in
// ProcessPacket.
_bool IPC_Client::HasFixedPart(const _byte* data, _dword length, _qword size)
{
    if (length >= size)
        return _true;
    LogLine(L"[IP] ERROR parse packet, Operator: %d, size: %d, should be at least: %I64u, dropped", data[0], length,
            size);
    return _false;
}

// The NUL-terminated text at offset, cut at the message's end.
Tessik::String IPC_Client::TextAt(const _byte* data, _dword length, _dword offset)
{
    // The offset must not exceed the length, since the subtraction is unsigned; callers ensure
    // this by calling HasFixedPart first. The division drops an incomplete last character: 5
    // remaining bytes hold 2 characters of 2 bytes.
    return Tessik::String(reinterpret_cast<const _char*>(data + offset), (length - offset) / sizeof(_char));
}

void IPC_Client::OnConnectISAnswer(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCConnectAnswer)))
        return;
    IPCConnectAnswer answer;
    Tessik::Memory::MemCpy(&answer, data, sizeof(answer));
    const Tessik::String description = TextAt(data, length, sizeof(answer));
    LogRecv(L"ip2", answer.m_Result, L"desp: %s", description.Text());
    const _bool loggedIn = answer.m_Result == IPC_RESULT_LOGGED_IN;
    // Set before the receiver is called, so that a SetClientInfo made from inside the callback
    // already counts as logged in. A refusal leaves the flag as it was.
    if (loggedIn)
        m_LoggedIn = 1;
    if (m_pReceiver != _null)
        m_pReceiver->OnConnectISResult(loggedIn, &m_ISQLUID, answer.m_Result, description.Text());
}

void IPC_Client::OnRedirectAnswer(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCRedirectAnswer)))
        return;
    IPCRedirectAnswer answer;
    Tessik::Memory::MemCpy(&answer, data, sizeof(answer));
    _char text[QLFC::QLUID_TEXT_SIZE];
    LogLine(L"[IP] RECV Send Packet To %s,Proto: %s(%d), Result: %d", FormatLinkQLUID(answer.m_Target, text),
            GetProtoTypeName(answer.m_ProtoType), answer.m_ProtoType, answer.m_Result);
    QLFC::QLUID local;
    GetLocalQLUID(&local);
    // The local id is looked up at this moment and given to the receiver beside the target,
    // protocol type and value from the answer.
    if (m_pReceiver != _null)
        m_pReceiver->OnSendPacketResult(answer.m_Result, local, answer.m_Target, answer.m_ProtoType, answer.m_Value);
}

void IPC_Client::OnClientCommand(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCClientCommand)))
        return;
    IPCClientCommand command;
    Tessik::Memory::MemCpy(&command, data, sizeof(command));
    LogRecv(L"ip6", 0, L"Command: %d", command.m_Command);
    // Any other command ends here, having only been logged.
    if (command.m_Command != IPC_COMMAND_DOWN)
        return;
    LogLine(L"[IP] OnControlClient Down, Reason: %d", command.m_Reason);
    // The reason is read from the local copy, so it is still available for the report after the
    // link has been dropped.
    Disconnect();
    ReportConnectFailure(command.m_Reason);
}

void IPC_Client::OnBroadcast(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCBroadcast)))
        return;
    // A message that ends right after its fixed part gives an empty text, which is still logged
    // and delivered.
    const Tessik::String text = TextAt(data, length, sizeof(IPCBroadcast));
    LogLine(L"[IP] Get BroadCastMsg: %s", text.Text());
    if (m_pReceiver != _null)
        m_pReceiver->OnBroadcastMessage(text.Text());
}

void IPC_Client::OnSysInfo(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCSysInfoAnswer)))
        return;
    IPCSysInfoAnswer answer;
    Tessik::Memory::MemCpy(&answer, data, sizeof(answer));
    // Only the first four values are logged; the receiver gets the whole record.
    const _dword* values = answer.m_Record.m_Values;
    LogLine(L"[IP] RECV OnQuerySysInfo: Session: %d, ChatRoom: %d, GameRoom: %d, RegisterNum: %d", values[0],
            values[1], values[2], values[3]);
    // The context is the header field in which QuerySysInfo sends its value. The record lives on
    // this stack frame, so a receiver must copy what it wants to keep after the callback.
    if (m_pReceiver != _null)
        m_pReceiver->OnRecvSysInfo(answer.m_Header.m_Context, &answer.m_Record);
}

}
