// GuildClient: timed guild-data requests, the directory's guild server and
// the answers.
#include "qlserver/clienthelper/DP/GuildClient.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/DP/GameDataMessages.h"
#include "qlserver/clienthelper/DP/GameDataRequest.h"

namespace QLClientHelper1
{

// Sends guild data on two routes that differ only in the target: SendPacket picks the server for
// one, m_GuildServer is the target of the other. That member starts empty and changes through
// SetGuildServer, which the directory client calls. Answers to both routes arrive in the same
// handler.
GuildClient::GuildClient() : m_GuildServer()
{
}

_bool GuildClient::SendGuildDataRequest(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                                        const void* payload)
{
    const _dword values[] = { value1, value2, value3, value4 };
    GameDataRequest request(values, length, payload);
    if (!request.IsBuilt())
    {
        LogError(L"Send Guild Data Request, Length: %u, Not Built", length);
        return _false;
    }
    // Puts the serial into the bytes, so it has to precede the send.
    request.Time(*m_pFramework, TimeOutManager::_TYPE_GUILD_DATA);
    return SendPacket(request.Bytes(), request.Size(), L"Send Guild Data Request, %d, %d, %d, %d, Length: %d", value1,
                      value2, value3, value4, length);
}

_bool GuildClient::SendGuildData(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                                 const void* payload)
{
    // Tested before anything is built, so a request without a target uses up no serial and leaves
    // no time-out entry behind.
    if (QLFC::IsQLUIDEmpty(m_GuildServer))
        return _false;
    const _dword values[] = { value1, value2, value3, value4 };
    GameDataRequest request(values, length, payload);
    if (!request.IsBuilt())
    {
        LogError(L"Send Guild Data, Length: %u, Not Built", length);
        return _false;
    }
    request.Time(*m_pFramework, TimeOutManager::_TYPE_GUILD_DATA);
    return SendData(&m_GuildServer, request.Bytes(), request.Size());
}

void GuildClient::SetGuildServer(const QLFC::QLUID* server)
{
    // The value is copied, so the caller may pass the address of a local. Null restores the state
    // set by the constructor, which turns SendGuildData off again.
    m_GuildServer = server != _null ? *server : QLFC::QLUID();
}

void GuildClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    if (length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    if (message[0] == VKDP_OP_RESPONSE)
        OnGLSDataResponse(sender, message, length);
    else
        LogUnknownOperation(message[0]);
}

void GuildClient::OnGLSDataResponse(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    // Guards both the head read next and the m_Length payload bytes that the user is told to
    // expect.
    if (!CheckLength(GameDataAnswerLength(data, length), length, L"OnGLSDataResponse", L"VKDP_Response"))
        return;
    const GameDataHead head = TakeGameDataAnswer(*m_pFramework, data);
    LogRecvNoResult(sender, L"OnGLSDataResponse, Length: %d", head.m_Length);
    // The second argument is the server type here, whereas the game-data client passes its
    // protocol type to its own callback.
    if (m_pUI != _null)
        m_pUI->OnGLSDataResponse(0, _SERVER_TYPE, head.m_Values[0], head.m_Values[1], head.m_Values[2],
                                 head.m_Values[3], head.m_Length, data + sizeof(head));
}

}
