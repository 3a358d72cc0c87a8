// GameClient: the game server's requests, the player's cancel and the
// report of the round trips to the index servers.
#include "qlserver/clienthelper/MP/GameClient.h"

#include "Source/Common/Diagnostics/Trace.h"

#include "qlserver/clienthelper/CP/ChatTypes.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Writes the outgoing messages of the match service. Each method fills a zeroed buffer at fixed
// offsets behind a common header and sends it by server type, by server id or to a stored
// requester. Answers about a game may leave the server id 0, and DispatcherOf then looks it up
// among the games recorded on receipt. LoginInToMMS empties that record, so it belongs before the
// games it is to serve.
enum : _byte
{
    _OP_LOGIN = 1,
    _OP_DISPATCH_ANSWER = 10,
    _OP_REPORT = 11,
    _OP_SERVER_STATUS = 17,
    _OP_CANCEL = 21,
    _OP_PING_VALUES = 23,
    _OP_PREASSIGNED = 27,
};

enum : _dword
{
    _LOGIN_SIZE = 20,
    _LOGIN_ADDRESS_BYTES = 6,
    _DISPATCH_ANSWER_SIZE = 74,
    _DISPATCH_IDS = 22,
    // 22 + 10 * 4 = 62: the endpoint follows ten id slots whatever the count, and its 12 bytes end
    // the message at 74. Changing _MAX_DISPATCH_USERS moves both numbers.
    _DISPATCH_ENDPOINT = 62,
    _REPORT_FIXED = 18,
    _REPORT_ENTRY_FIXED = 12,
    _REPORT_LOGGED_EXTRA = 30,
    _STATUS_SIZE = 35,
    _CANCEL_SIZE = 12,
    _PING_FIXED = 10,
    _PING_PAIR = 8,
    _PREASSIGNED_SIZE = 24,
};

constexpr _qword _MAX_REQUEST = 0x7FFFFFFF;

}

void GameClient::LoginInToMMS(_dword payload, const Tessik::Address* gameServer)
{
    // Games dispatched before this login are forgotten, so their answers then need an explicit
    // match server id.
    m_Games.RemoveAll();
    _byte request[_LOGIN_SIZE] = {};
    WriteHeader(request, _OP_LOGIN, 1, 0);
    WriteAt<_dword>(request, 8, payload);
    if (gameServer != _null)
        Tessik::Memory::MemCpy(request + 12, gameServer, _LOGIN_ADDRESS_BYTES);
    const _dword serial = m_pFramework->NextRequestSerial();
    // The serial is handed over as an argument here and written into the request at offset 4 only
    // afterwards. Registering it here and as the pending session serial comes before the send, so
    // both are in place when an answer arrives.
    m_pFramework->GetTimeOutManager().Add(request, sizeof(request), serial, TimeOutManager::_TYPE_MATCH_SESSION,
                                          m_pFramework->GetTimeOut());
    WriteAt<_dword>(request, 4, serial);
    m_pFramework->SetPendingSessionSerial(serial);
    SendPacket(request, sizeof(request), L"LoginInToMMS, Payload: %d", payload);
}

void GameClient::SendDispatchRes(_qword gameID, _dword matchServerID, _dword answer, _dword count,
                                 const _dword* userIDs, const void* endpoint)
{
    // The message has room for ten ids, and a larger count would write over the endpoint and past
    // the buffer; after the assertion the rest of the ids are dropped.
    if (count > _MAX_DISPATCH_USERS)
    {
        Tessik::Trace::Assert(L"_false", L"proto_mp", 599);
        count = _MAX_DISPATCH_USERS;
    }
    _byte request[_DISPATCH_ANSWER_SIZE] = {};
    WriteHeader(request, _OP_DISPATCH_ANSWER, 1, 0);
    WriteAt<_qword>(request, 8, gameID);
    WriteAt<_dword>(request, 16, answer);
    WriteAt<_word>(request, 20, (_word) count);
    // With null userIDs the slots stay zero while the count is still sent as given.
    for (_dword i = 0; userIDs != _null && i < count; i++)
        WriteAt<_dword>(request, _DISPATCH_IDS + i * 4, userIDs[i]);
    if (endpoint != _null)
        Tessik::Memory::MemCpy(request + _DISPATCH_ENDPOINT, endpoint, _ENDPOINT_SIZE);
    _dword server = matchServerID;
    if (server == 0)
    {
        server = DispatcherOf(gameID);
        if (server == 0)
            LogError(L"SendDispatchRes No GameID: %I64u", gameID);
    }
    SendDataToServerByID(server, request, sizeof(request), L"SendDispatchRes, GameID: %I64u", gameID);
}

void GameClient::ReportGameResult(_qword gameID, _dword matchServerID, _dword count, const GameResultEntry* entries)
{
    // Summed in 64 bits because two block lengths can exceed 32 bits together; in 32 bits,
    // 0xFFFFFFFF + 31 would wrap to 30 and pass the limit.
    _qword size = _REPORT_FIXED;
    for (_dword i = 0; entries != _null && i < count; i++)
        size += _REPORT_ENTRY_FIXED + (_qword) entries[i].m_FirstLength + entries[i].m_SecondLength;
    // The count travels as a 16-bit field, so 65536 entries would be written as 0. The size limit
    // also makes the later casts to _dword lossless.
    if (size > _MAX_REQUEST || count > 0xFFFF)
    {
        LogError(L"ReportGameResult, Too Long: %d entries", count);
        return;
    }
    _byte* request = GetSendBuffer((_dword) size);
    if (request == _null)
        return;
    // A block with a length but a null pointer is skipped over, not copied; the fill makes those
    // bytes zero instead of leftovers in the send buffer.
    ZeroFill(request, (_dword) size);
    WriteHeader(request, _OP_REPORT, 1, 0);
    WriteAt<_qword>(request, 8, gameID);
    WriteAt<_word>(request, 16, (_word) (entries != _null ? count : 0));
    _dword position = _REPORT_FIXED;
    for (_dword i = 0; entries != _null && i < count; i++)
    {
        const GameResultEntry& entry = entries[i];
        WriteAt<_dword>(request, position, entry.m_Value);
        WriteAt<_dword>(request, position + 4, entry.m_FirstLength);
        WriteAt<_dword>(request, position + 8, entry.m_SecondLength);
        // For lengths 3 and 5 in the first entry, at 18, the blocks start at 30 and 33 and the
        // next entry at 38.
        position += _REPORT_ENTRY_FIXED;
        if (entry.m_FirstLength != 0 && entry.m_First != _null)
            Tessik::Memory::MemCpy(request + position, entry.m_First, entry.m_FirstLength);
        position += entry.m_FirstLength;
        if (entry.m_SecondLength != 0 && entry.m_Second != _null)
            Tessik::Memory::MemCpy(request + position, entry.m_Second, entry.m_SecondLength);
        position += entry.m_SecondLength;
    }
    // Used for the log text only: a request of 180 bytes is logged as 180 - 18 + 30 = 192.
    const _dword logged = (_dword) size - _REPORT_FIXED + _REPORT_LOGGED_EXTRA;
    _dword server = matchServerID;
    if (server == 0)
    {
        server = DispatcherOf(gameID);
        if (server == 0)
            LogError(L"ReportGameResult No GameID: %I64u, UserNumber: %d, TotalBuffer: %d", gameID, count, logged);
    }
    SendDataToServerByID(server, request, (_dword) size, L"ReportGameResult, GameID: %I64u, UserNumber: %d, buffersize: %d",
                         gameID, count, logged);
}

_dword GameClient::ChangeServerStatus(_dword payload, _dword status)
{
    _byte request[_STATUS_SIZE] = {};
    WriteHeader(request, _OP_SERVER_STATUS, 1, 0);
    QLFC::QLUID local = QLFC::QLUID();
    m_pFramework->GetLocalQLUID(&local);
    // The id has bytes 8 to 26, 19 in all; the status written at 27 would cut into anything
    // longer.
    Tessik::Memory::MemCpy(request + 8, &local, sizeof(local));
    WriteAt<_dword>(request, 27, status);
    WriteAt<_dword>(request, 31, payload);
    SendPacket(request, sizeof(request), L"Change Server Status, Payload: %d", payload);
    return 1;
}

_bool GameClient::CancelMatch(_dword roomID)
{
    _byte request[_CANCEL_SIZE] = {};
    WriteHeader(request, _OP_CANCEL, 1, 0);
    WriteAt<_dword>(request, 8, roomID);
    const RoomInfo* room = m_pFramework->FindRoom(roomID);
    return SendDataToServerByID(room != _null ? room->m_MatchServerID : 0, request, sizeof(request),
                                L"CancelMatch RoomID: %d", roomID);
}

_bool GameClient::ReportPreassignedGame(_dword preassignedNumber, _dword gameNumber, _dword runningNumber,
                                        _dword priority, _dword matchServerID, _dword context)
{
    _byte request[_PREASSIGNED_SIZE] = {};
    WriteHeader(request, _OP_PREASSIGNED, 1, context);
    // The wire order is game, running, preassigned, priority, which differs from the parameter
    // order. The match server id is used as given, without a DispatcherOf lookup.
    WriteAt<_dword>(request, 8, gameNumber);
    WriteAt<_dword>(request, 12, runningNumber);
    WriteAt<_dword>(request, 16, preassignedNumber);
    WriteAt<_dword>(request, 20, priority);
    return SendDataToServerByID(matchServerID, request, sizeof(request),
                                L"ReportPreassignedGame, game number:%d, preassinged game number:%d, running game number:%d, priority:%d",
                                gameNumber, preassignedNumber, runningNumber, priority);
}

// Each measured address that an index server of the link's list holds gives
// that server's pair once; the current index server takes the latency of
// the live connection, and its pair always ends the list.
void GameClient::SendGS2ISPingValue(_dword count, const Tessik::Address* addresses, const int* roundTrips)
{
    Tessik::Array<_dword> ids(20, 10);
    Tessik::Array<int> trips(20, 10);
    const int current = m_pFramework->CurrentISIndex();
    const int latency = m_pFramework->CurrentISLatency();
    const Tessik::Array<ISEntry>* servers = m_pLink->GetISEntries();
    for (_dword s = 0; servers != _null && s < servers->Number(); s++)
    {
        const ISEntry& server = (*servers)[s];
        for (_dword a = 0; a < IPC_ENTRY_ADDRESSES; a++)
        {
            // A zero IP marks an empty slot; without the skip it would match a measured address
            // that is zero too.
            if (server.m_Addresses[a].mIP == 0)
                continue;
            for (_dword m = 0; addresses != _null && m < count; m++)
            {
                if (!(addresses[m] == server.m_Addresses[a]))
                    continue;
                // A server is listed once, by its first matching address and not its fastest: if
                // its first address measured 50 and its second 30, 50 is sent.
                _bool known = _false;
                for (_dword k = 0; k < ids.Number(); k++)
                    known = known || ids[k] == server.m_ServerID;
                if (known)
                    continue;
                ids.Append(server.m_ServerID);
                trips.Append((int) server.m_ServerID == current ? latency : roundTrips[m]);
            }
        }
    }
    QLFC::QLUID server = QLFC::QLUID();
    m_pLink->GetISQLUID(&server);
    // Appended without the duplicate test, so the list is never empty and an id found above can
    // appear again.
    ids.Append(server.m_Field2);
    trips.Append(latency);
    // Two bytes of count follow the 8-byte header, then 8 bytes for each pair: three pairs make 10
    // + 24 = 34.
    const _dword size = _PING_FIXED + _PING_PAIR * ids.Number();
    _byte* request = GetSendBuffer(size);
    if (request == _null)
        return;
    ZeroFill(request, size);
    WriteHeader(request, _OP_PING_VALUES, 1, 0);
    WriteAt<_word>(request, 8, (_word) ids.Number());
    for (_dword i = 0; i < ids.Number(); i++)
    {
        WriteAt<_dword>(request, _PING_FIXED + i * _PING_PAIR, ids[i]);
        // Negative round trips keep their bit pattern, so -1 goes out as 0xFFFFFFFF.
        WriteAt<_dword>(request, _PING_FIXED + i * _PING_PAIR + 4, (_dword) trips[i]);
    }
    SendWithLog(&m_PingRequester, request, size, L"UpdateGS2ISPingValue Response, Number: %d", ids.Number());
}

}
