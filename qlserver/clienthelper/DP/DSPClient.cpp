// DSPClient: the directory's requests and answers. A data request is built
// on the stack up to a size, in a heap buffer of its own above it.
#include "qlserver/clienthelper/DP/DSPClient.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/DP/GameDataMessages.h"
#include "qlserver/clienthelper/DP/GuildClient.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

#include <new>

namespace QLClientHelper1
{

// Asks the directory for servers and sends it data, each request with context 0 and without a
// time-out entry. The opcode in an answer's first byte picks its handler. A guild-server answer
// changes the guild client before the user hears of it, while a game-data-server answer goes to
// the user alone.
DSPClient::DSPClient(GuildClient& guild) : m_Guild(guild)
{
}

_bool DSPClient::GetVKDS()
{
    ServiceHeader request = ServiceHeader();
    FillHeader(request, DSP_OP_GET_VKDS, DSP_VERSION_ONE, 0);
    return SendData(_null, &request, sizeof(request));
}

_bool DSPClient::GetGLS(_dword value)
{
    DSPValueRequest request = DSPValueRequest();
    FillHeader(request.m_Header, DSP_OP_GET_GLS, DSP_VERSION_ONE, 0);
    request.m_Value = value;
    return SendData(_null, &request, sizeof(request));
}

_bool DSPClient::SendDSPData(_dword value, const void* payload, _dword length)
{
    // Keeps the sum below from wrapping: with a head of 20 bytes the longest payload is
    // 4294967275. A null payload is accepted when length is 0.
    if (length > 0xFFFFFFFFu - sizeof(DSPDataRequestHead) || (length != 0 && payload == _null))
    {
        LogError(L"Send DSP Data, Length: %u, Not Built", length);
        return _false;
    }
    const _dword size = sizeof(DSPDataRequestHead) + length;
    // The limit counts the head too: 2028 payload bytes make 2048 and stay on the stack, 2029 go
    // to the heap.
    if (size <= _INLINE_DATA_REQUEST)
    {
        _byte buffer[_INLINE_DATA_REQUEST];
        return SendDataRequest(buffer, value, payload, length);
    }
    _byte* buffer = new (std::nothrow) _byte[size];
    if (buffer == _null)
    {
        LogError(L"Send DSP Data, Length: %u, Not Built", length);
        return _false;
    }
    const _bool sent = SendDataRequest(buffer, value, payload, length);
    delete[] buffer;
    return sent;
}

_bool DSPClient::SendDataRequest(_byte* buffer, _dword value, const void* payload, _dword length)
{
    DSPDataRequestHead head = DSPDataRequestHead();
    FillHeader(head.m_Header, DSP_OP_DATA, DSP_VERSION_ONE, 0);
    head.m_Value = value;
    head.m_Count = length;
    // The offset counts from m_Count, not from the start of the message: 20 - 12 = 8, the size of
    // the two array fields, after which the payload begins.
    head.m_Offset = sizeof(head) - offsetof(DSPDataRequestHead, m_Count);
    Tessik::Memory::MemCpy(buffer, &head, sizeof(head));
    if (length != 0)
        Tessik::Memory::MemCpy(buffer + sizeof(head), payload, length);
    return SendData(_null, buffer, sizeof(head) + length);
}

void DSPClient::OnReceive(const QLFC::QLUID*, const void* data, _dword length)
{
    // An empty message has no opcode byte to read.
    if (length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    switch (message[0])
    {
    case DSP_OP_GET_VKDS_ANSWER: OnClientGetVKDSResultRecv(message, length); break;
    case DSP_OP_GET_GLS_ANSWER: OnClientGetGLSResultRecv(message, length); break;
    default: LogUnknownOperation(message[0]); break;
    }
}

void DSPClient::OnClientGetVKDSResultRecv(const _byte* data, _dword length)
{
    if (!CheckLength(sizeof(DSPServerAnswer), length, L"OnClientGetVKDSResultRecv", L"DSP_C2DSPS_GetVKDS_Res"))
        return;
    const _dword result = ReadAt<_dword>(data, offsetof(DSPServerAnswer, m_Result));
    // The user gets the server field whatever the result says, as a pointer into the message.
    if (m_pUI != _null)
        m_pUI->OnGetVKDSResult(result, reinterpret_cast<const QLFC::QLUID*>(data + offsetof(DSPServerAnswer, m_Server)));
}

void DSPClient::OnClientGetGLSResultRecv(const _byte* data, _dword length)
{
    if (!CheckLength(sizeof(DSPServerAnswer), length, L"OnClientGetGLSResultRecv", L"DSP_C2DSPS_GetGLS_Res"))
        return;
    const DSPServerAnswer answer = ReadAt<DSPServerAnswer>(data, 0);
    // One result value, 10447, counts as found. With another one the guild client's server is
    // cleared, so its SendGuildData returns 0 until a later answer names a server, and the user
    // gets 0 in place of the raw result.
    const _bool found = answer.m_Result == _RESULT_GUILD_SERVER_FOUND;
    // Set before the user is called, so a SendGuildData made from within OnGetGLSResult already
    // goes to the new server.
    m_Guild.SetGuildServer(found ? &answer.m_Server : _null);
    if (m_pUI != _null)
        m_pUI->OnGetGLSResult(found ? 1 : 0,
                              reinterpret_cast<const QLFC::QLUID*>(data + offsetof(DSPServerAnswer, m_Server)));
}

}
