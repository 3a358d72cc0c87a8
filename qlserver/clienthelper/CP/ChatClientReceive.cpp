// ChatClient: the receive dispatch. Each message is checked against the
// length its op must have before its handler reads it.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "qlserver/clienthelper/CP/ChatLengths.h"

namespace QLClientHelper1
{

// Routes each incoming chat message to its handler by the op in its first byte. Empty messages are
// dropped, ChatMessageLength works out what the op requires, and only a length accepted by
// CheckMessageLength goes on to Dispatch. The area handlers read their headers without testing the
// length again, so Dispatch must not be called ahead of these checks.
void ChatClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    if (data == _null || length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    const MessageLength expected = ChatMessageLength(message, length);
    if (expected.m_Handler == _null)
    {
        LogUnknownOperation(message[0]);
        return;
    }
    if (!CheckMessageLength(expected, length))
        return;
    Dispatch(sender, message, length);
}

void ChatClient::Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    switch (data[0])
    {
    case CP_OP_AREA_LIST: HandleAreaList(sender, data, length); break;
    case CP_OP_ROOM_LIST: HandleRoomList(sender, data, length); break;
    case CP_OP_CREATE_ROOM_ANSWER: HandleCreateAnswer(sender, data); break;
    case CP_OP_JOIN_ROOM_ANSWER: HandleJoinAnswer(sender, data); break;
    case CP_OP_QUIT_ROOM_ANSWER: HandleQuitAnswer(sender, data); break;
    case CP_OP_USER_LIST: HandleUserList(sender, data, length); break;
    case CP_OP_ALL_AREAS: HandleAllAreas(sender, data, length); break;
    // Unknown ops were already turned away in OnReceive, so what arrives here is an op that
    // ChatMessageLength knows.
    default: HandleRoomTraffic(sender, data, length); break;
    }
}

}
