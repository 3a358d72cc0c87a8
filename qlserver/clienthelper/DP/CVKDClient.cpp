// CVKDClient: timed game-data requests and their answers.
#include "qlserver/clienthelper/DP/CVKDClient.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/DP/GameDataMessages.h"
#include "qlserver/clienthelper/DP/GameDataRequest.h"

namespace QLClientHelper1
{

// Carries the game's data both ways in one form, a fixed head of 28 bytes with the payload behind
// it. A request is built, entered for its time-out and sent by server type; an answer is checked
// for length, matched with its entry and passed to the user.
_bool CVKDClient::SendVKDataRequest(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                                    const void* payload)
{
    const _dword values[] = { value1, value2, value3, value4 };
    GameDataRequest request(values, length, payload);
    if (!request.IsBuilt())
    {
        LogError(L"Send VKData Request, Length: %u, Not Built", length);
        return _false;
    }
    // Must come before the send, because it writes the serial into the bytes that travel, and the
    // answer is matched by that serial.
    request.Time(*m_pFramework, TimeOutManager::_TYPE_GAME_DATA);
    return SendDataToServer(_SERVER_TYPE, request.Bytes(), request.Size(),
                            L"Send VKData Request, %d, %d, %d, %d, Length: %d", value1, value2, value3, value4, length);
}

void CVKDClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    if (length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    if (message[0] == VKDP_OP_RESPONSE)
        OnVKDataResponse(sender, message, length);
    else
        LogUnknownOperation(message[0]);
}

void CVKDClient::OnVKDataResponse(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    // TakeGameDataAnswer reads the whole head unchecked, so a short or inconsistent message has to
    // stop here.
    if (!CheckLength(GameDataAnswerLength(data, length), length, L"OnVKDataResponse", L"VKDP_Response"))
        return;
    const GameDataHead head = TakeGameDataAnswer(*m_pFramework, data);
    LogRecvNoResult(sender, L"OnVKDataResponse, Length: %d", head.m_Length);
    // The payload pointer leads into the received message and is no copy.
    if (m_pUI != _null)
        m_pUI->OnDataResponse(0, _PROTO_TYPE, head.m_Values[0], head.m_Values[1], head.m_Values[2], head.m_Values[3],
                              head.m_Length, data + sizeof(head));
}

}
