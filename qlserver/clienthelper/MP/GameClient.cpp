// GameClient: the object and the receive dispatch with its handlers.
#include "qlserver/clienthelper/MP/GameClient.h"

#include "Source/Network/Sockets/AddressText.h"

#include "qlserver/clienthelper/CP/ChatTypes.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/MP/GameLengths.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Takes the match service's messages from raw bytes to the user interface. OnReceive filters and
// length-checks a message, Dispatch picks a handler by its first byte, and the handler reads
// fields at fixed offsets, logs them and calls m_pUI when there is one. Some messages also leave
// state behind for the requests: a dispatched game goes into m_Games, a started match marks its
// room with the match server, and a ping request stores who asked.
enum : _byte
{
    _OP_LOGIN_ANSWER = 2,
    _OP_MATCH_ANSWER = 8,
    _OP_DISPATCH = 9,
    _OP_START_GAME = 15,
    _OP_SERVER_STATUS = 17,
    _OP_REPORT_ANSWER = 18,
    _OP_START_MATCH = 20,
    _OP_PING_REQUEST = 22,
    _OP_CANCEL_ANSWER = 24,
    _OP_PREASSIGN = 26,
    _OP_MATCH_STATUS = 28,
};

enum : _dword
{
    _DISPATCH_USERS = 26,
    _PING_LIST_KIND = 4,
};

}

GameClient::GameClient() : m_PingRequester(), m_Games(20, 10)
{
}

void GameClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    // An empty message must stop here, since the op is read from byte 0 next.
    if (data == _null || length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    // Op 17 is the status op that ChangeServerStatus sends; the length table has no entry for it,
    // so it is dropped before the check.
    if (message[0] == _OP_SERVER_STATUS)
        return;
    // The handlers read at fixed offsets without testing the length themselves, so a new op needs
    // its entry in GameMessageLength as well as a case in Dispatch.
    if (AcceptMessage(message, length, GameMessageLength))
        Dispatch(sender, message, length);
}

void GameClient::Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    const _dword senderID = sender->m_Field2;
    switch (data[0])
    {
    case _OP_LOGIN_ANSWER:
        LogRecv(ReadAt<_dword>(data, 8), sender, L"HandleLoginRes");
        if (m_pUI != _null)
            m_pUI->OnGameServerLoginRes(ReadAt<_dword>(data, 8), senderID);
        return;
    case _OP_MATCH_ANSWER: return;
    case _OP_DISPATCH: HandleDispatchGame(sender, data, length); return;
    case _OP_START_GAME: HandleStartGameNotice(sender, data); return;
    case _OP_REPORT_ANSWER: HandleReportGameResult(sender, data); return;
    case _OP_START_MATCH: HandleStartMatch(sender, data); return;
    case _OP_PING_REQUEST:
        LogRecvNoResult(sender, L"UpdateGS2ISPingValue Request");
        // Stored before the query because SendGS2ISPingValue addresses its answer to
        // m_PingRequester. A second request before that answer replaces the first requester.
        m_PingRequester = *sender;
        m_pLink->QueryISList(_PING_LIST_KIND);
        return;
    case _OP_CANCEL_ANSWER:
        LogRecv(ReadAt<_dword>(data, 8), sender, L"OnCancelMatchResult, RoomID: %d", ReadAt<_dword>(data, 12));
        if (m_pUI != _null)
            m_pUI->OnCancelMatchResult(ReadAt<_dword>(data, 8), ReadAt<_dword>(data, 12), senderID);
        return;
    case _OP_PREASSIGN:
        LogRecvNoResult(sender, L"OnPreassignGame, game number: %d", ReadAt<_dword>(data, 8));
        if (m_pUI != _null)
            m_pUI->OnPreassignGame(ReadAt<_dword>(data, 8), senderID, ReadAt<_dword>(data, 4));
        return;
    case _OP_MATCH_STATUS: HandleUpdateMatchStatus(sender, data); return;
    }
}

_dword GameClient::ChatServerOf(_dword roomID)
{
    const RoomInfo* room = m_pFramework->FindRoom(roomID);
    return room != _null ? room->m_ChatServerID : 0;
}

_dword GameClient::DispatcherOf(_qword gameID) const
{
    // The first record with the id wins. HandleDispatchGame appends without looking for
    // duplicates, so a game dispatched twice resolves to its earlier sender.
    for (_dword i = 0; i < m_Games.Number(); i++)
    {
        if (m_Games[i].m_GameID == gameID)
            return m_Games[i].m_Server.m_Field2;
    }
    return 0;
}

void GameClient::HandleDispatchGame(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const _qword gameID = ReadAt<_qword>(data, 8);
    const _word count = ReadAt<_word>(data, 16);
    const _dword owner = ReadAt<_dword>(data, 18);
    const _dword extraLength = ReadAt<_dword>(data, 22);
    LogRecvNoResult(sender, L"HandleDispatchGame, GameID: %I64u, UserNumber: %d, OwnerID: %d", gameID, count, owner);
    const GameRecord record = { gameID, *sender, count };
    // Recorded before the user interface is told, so that it can call SendDispatchRes with server
    // id 0 from inside OnDispatchGame and still have the dispatcher found.
    m_Games.Append(record);
    Tessik::Array<DispatchedUser> users(count != 0 ? count : 1, 10);
    // User entries start after the extra data: with 6 extra bytes the first is at 32, and if it
    // carries 5 bytes of data the next is at 32 + 12 + 5 = 49.
    _dword position = _DISPATCH_USERS + extraLength;
    for (_dword i = 0; i < count; i++)
    {
        // On the wire value A comes first, then value B at +4, the length at +8 and the data at
        // +12; the record holds B before A. m_Data points into the received message and is no
        // copy, and the array itself ends with this call.
        const DispatchedUser user = { ReadAt<_dword>(data, position + 4), ReadAt<_dword>(data, position),
                                      data + position + 12, ReadAt<_dword>(data, position + 8) };
        users.Append(user);
        position += 12 + user.m_Length;
    }
    if (m_pUI != _null)
        m_pUI->OnDispatchGame(data + 8, sender->m_Field2, owner, extraLength != 0 ? data + _DISPATCH_USERS : _null,
                              extraLength, &users);
}

void GameClient::HandleStartGameNotice(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword result = ReadAt<_dword>(data, 8);
    const _dword roomID = ReadAt<_dword>(data, 12);
    const _qword gameID = ReadAt<_qword>(data, 16);
    const _dword token = ReadAt<_dword>(data, 24);
    const Tessik::Address address = ReadAt<Tessik::Address>(data, 28);
    LogRecv(result, sender, L"HandleStartGameNotice, GameID: %I64u, Addr: %s://%s, Token: %u,  SessionId: %d", gameID,
            Tessik::AddressText::SchemeOf(address), Tessik::AddressText(address).Get(), token,
            ReadAt<_word>(data, 36));
    // A room that is not joined is only logged; the notice still goes out, with chat server 0.
    if (m_pFramework->FindRoom(roomID) == _null)
        LogError(L"HandleStartGameNotice, Not Join Room: %d", roomID);
    if (m_pUI != _null)
        m_pUI->OnStartGame(result, roomID, ChatServerOf(roomID), sender->m_Field2, (_dword) gameID,
                           (_dword) (gameID >> 32), token, data + 28);
}

void GameClient::HandleReportGameResult(const QLFC::QLUID* sender, const _byte* data)
{
    const _qword gameID = ReadAt<_qword>(data, 8);
    const _dword result = ReadAt<_dword>(data, 16);
    LogRecv(result, sender, L"HandleReportGameResult, GameID: %d", (_dword) gameID);
    // Only a result for a game in m_Games reaches the user interface; any other is logged and
    // dropped. The record stays in the list after its result.
    for (_dword i = 0; i < m_Games.Number(); i++)
    {
        if (m_Games[i].m_GameID == gameID)
        {
            if (m_pUI != _null)
                m_pUI->OnReportGameResult((_dword) gameID, (_dword) (gameID >> 32), result);
            return;
        }
    }
    LogError(L"HandleReportGameResult , Not Found GameID: %d", (_dword) gameID);
}

void GameClient::HandleStartMatch(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword roomID = ReadAt<_dword>(data, 8);
    LogRecvNoResult(sender, L"OnStartMatch, RoomID:%d", roomID);
    RoomInfo* room = m_pFramework->FindRoom(roomID);
    // CancelMatch later sends to this id, so a room's cancel finds its server only once the start
    // notice has been handled.
    if (room != _null)
        room->m_MatchServerID = sender->m_Field2;
    if (m_pUI != _null)
        m_pUI->OnStartMatch(roomID, room != _null ? room->m_ChatServerID : 0, room != _null ? sender->m_Field2 : 0);
}

void GameClient::HandleUpdateMatchStatus(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword waiting = ReadAt<_dword>(data, 8);
    const _dword roomID = ReadAt<_dword>(data, 12);
    LogRecvNoResult(sender, L"HandleUpdateMatchStatus, waiting game number:%d, game RoomID:%d", waiting, roomID);
    if (m_pFramework->FindRoom(roomID) == _null)
        LogError(L"HandleUpdateMatchStatus, Not Join Room: %d", roomID);
    if (m_pUI != _null)
        m_pUI->OnUpdateMatchStatus(waiting, roomID, ChatServerOf(roomID), sender->m_Field2);
}

}
