/*
 * Answers the lobby's chat requests from state held in memory: a tree of areas, the rooms in them
 * and the members of each room. Answer reads the service header, picks a handler by its operation
 * and returns a list of deliveries, each naming the receiving peer and the sending server; nothing
 * is sent here. Creating, joining and quitting change the member lists from which later user
 * lists, notices and relays are built, and the order of members decides who owns a room. A request
 * of the wrong size yields no deliveries and changes nothing. Game starts wait in a queue until
 * TakeGameRequests empties it.
 */
#include "tools/Lobby/ChatServerStandIn.h"

#include "qlserver/clienthelper/CP/ChatMessages.h"
#include "qlserver/clienthelper/CP/ChatRoomMessages.h"

#include <cstring>

using namespace QLClientHelper1;

namespace LobbyStandIn
{

namespace
{

// The lobby numbers server types 0x20 and 0x40 as 6 and 7 in the high half
// of a server's id field.
const _dword _MASTER_ID = (6u << 16) | 1;
// The low half is the server's own number, so this id is 0x70002 and the master's is 0x60001.
const _dword _ROOM_SERVER_ID = (7u << 16) | 2;
const _dword _ROOT = 1;
const _dword _MAX_USERS = 50;
const _dword _CREATED = 106000;
const _dword _JOINED = 106010;
// Shared by the join answer and the room data answer when the room id is not found.
const _dword _NO_ROOM = 106011;
const _dword _LEFT = 106030;
const _dword _DATA_SENT = 106020;
const _dword _DONE = 0;

// Copies only the fixed part and accepts longer input, so each handler also compares the request's
// size with what it expects. On false, value is left as it was.
template <typename T>
bool Read(const Bytes& bytes, T& value)
{
    if (bytes.size() < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return true;
}

// The object's memory is the message layout, so T has to be a plain struct without pointers. The
// length is passed explicitly because the bytes may contain zeros.
template <typename T>
Bytes Of(const T& value)
{
    return Bytes(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
void Put(Bytes& bytes, const T& value)
{
    bytes += Of(value);
}

void Header(QLClientHelper1::ServiceHeader& header, _byte op, _dword context)
{
    header.m_Operation = op;
    header.m_Version = 1;
    header.m_Zero = 0;
    header.m_Context = context;
}

// Cuts the field at its first zero. A field filled to the end has none; find then gives npos and
// the whole field is taken, without reading past it.
std::wstring FieldText(const _char* field, size_t characters)
{
    std::wstring text(field, field + characters);
    return text.substr(0, text.find(L'\0'));
}

// Writes no terminator: the caller passes a zeroed field and a count one short of its size.
void Copy(_char* field, size_t characters, const std::wstring& text)
{
    for (size_t i = 0; i < characters && i < text.size(); i++)
        field[i] = text[i];
}

}

// Room 100 exists from the start, so the first created room gets 101.
ChatServerStandIn::ChatServerStandIn() : mNextRoom(_ROOM + 1)
{
    mAreas.push_back({ _AREA, _ROOT, L"Velkor" });
    mAreas.push_back({ _SUB_AREA, _AREA, L"Arena" });
    // The room starts without members, so its record names owner 0 until someone joins.
    mRooms.push_back({ _ROOM, _AREA, L"Lobby", 1, {} });
}

QLFC::QLUID ChatServerStandIn::MasterQLUID()
{
    return StandInServerQLUID(_MASTER_ID);
}

QLFC::QLUID ChatServerStandIn::RoomServerQLUID()
{
    return StandInServerQLUID(_ROOM_SERVER_ID);
}

std::vector<ServerRecord> ChatServerStandIn::ServerRecords()
{
    return { UsableServerRecord(MasterQLUID(), _MASTER_TYPE), UsableServerRecord(RoomServerQLUID(), _ROOM_SERVER_TYPE) };
}

// Only m_Field2 is compared; the other fields of target play no part.
bool ChatServerStandIn::Serves(const QLFC::QLUID& target)
{
    return target.m_Field2 == _MASTER_ID || target.m_Field2 == _ROOM_SERVER_ID;
}

// The pointer leads into mRooms and must not be kept: CreateAnswer's push_back may move every
// room.
ChatServerStandIn::Room* ChatServerStandIn::FindRoom(_dword roomID)
{
    for (Room& room : mRooms)
        if (room.mID == roomID)
            return &room;
    return nullptr;
}

// The match is exact, and CreateAnswer accepts a name already in use, so of two rooms with one
// name the older is found.
ChatServerStandIn::Room* ChatServerStandIn::FindRoomByName(const std::wstring& name)
{
    for (Room& room : mRooms)
        if (room.mName == name)
            return &room;
    return nullptr;
}

// The owner is derived, not stored: it is the first member in the list. When that member quits,
// the next one in line becomes the owner.
Bytes ChatServerStandIn::RoomRecordOf(const Room& room) const
{
    RoomRecord record = RoomRecord();
    record.m_RoomID = room.mID;
    Copy(record.m_Name, ROOM_NAME_CHARACTERS - 1, room.mName);
    record.m_AreaID = room.mArea;
    record.m_RoomType = room.mType;
    record.m_Owner = room.mMembers.empty() ? 0 : room.mMembers[0].mUserID;
    record.m_MaxUsers = _MAX_USERS;
    record.m_ChatServerID = _ROOM_SERVER_ID;
    return Of(record);
}

std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::Answer(size_t peer, _dword user, const Bytes& request)
{
    QLClientHelper1::ServiceHeader header = QLClientHelper1::ServiceHeader();
    if (!Read(request, header))
        return {};
    switch (header.m_Operation)
    {
    case CP_OP_QUERY_LIST: return ListAnswer(peer, request);
    case CP_OP_CREATE_ROOM: return CreateAnswer(peer, user, request);
    case CP_OP_JOIN_ROOM:
    {
        CPJoinRoomRequest join;
        if (!Read(request, join) || request.size() != sizeof(join))
            return {};
        return JoinAnswer(peer, user, request, join.m_RoomID, FieldText(join.m_AccountName, CP_NAME_CHARACTERS));
    }
    case CP_OP_JOIN_ROOM_BY_NAME:
    {
        CPJoinRoomByNameRequest join;
        if (!Read(request, join) || request.size() != sizeof(join))
            return {};
        // An unknown name becomes room id 0. Rooms are numbered from 100 up, so JoinAnswer finds
        // none and answers _NO_ROOM, just as for an unknown id.
        const Room* room = FindRoomByName(FieldText(join.m_RoomName, CP_NAME_CHARACTERS));
        return JoinAnswer(peer, user, request, room != nullptr ? room->mID : 0,
                          FieldText(join.m_AccountName, CP_NAME_CHARACTERS));
    }
    case CP_OP_QUIT_ROOM: return QuitAnswer(peer, user, request);
    case CP_OP_ROOM_DATA: return RoomDataAnswer(peer, user, request);
    case CP_OP_ROOM_COMMAND: return CommandAnswer(peer, user, request);
    }
    return {};
}

// The kind of the query decides which of its fields count: the area id for sub-areas and rooms,
// the type mask for rooms, the room id for users. An area without entries gets a list with count
// 0, while an unknown room or kind gets no answer.
std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::ListAnswer(size_t peer, const Bytes& request)
{
    CPListQuery query;
    if (!Read(request, query) || request.size() != sizeof(query))
        return {};
    Bytes answer;
    switch (query.m_Kind)
    {
    case CP_LIST_ALL_AREAS:
    {
        CPAllAreasHeader header = CPAllAreasHeader();
        // This list returns the query's context; the area, room and user lists carry 0.
        Header(header.m_Header, CP_OP_ALL_AREAS, query.m_Header.m_Context);
        header.m_Count = (_dword) mAreas.size();
        answer = Of(header);
        for (const Area& area : mAreas)
        {
            // The name follows its entry directly without a terminator, so the byte length in the
            // entry is what tells a reader where the next entry starts.
            CPAreaEntry entry = { area.mID, area.mParent, 0, 0, (_word) (area.mName.size() * sizeof(_char)) };
            Put(answer, entry);
            answer += Bytes(reinterpret_cast<const char*>(area.mName.data()), area.mName.size() * sizeof(_char));
        }
        break;
    }
    case CP_LIST_SUB_AREAS:
    {
        std::vector<CPAreaCounts> counts;
        for (const Area& area : mAreas)
        {
            if (area.mParent != query.m_AreaID)
                continue;
            // Counts direct children only. In the initial state a query for the root yields area 2
            // with one room (Lobby) and one sub-area (Arena).
            CPAreaCounts count = { area.mID, 0, 0 };
            for (const Room& room : mRooms)
                count.m_SubRoomCount += room.mArea == area.mID ? 1 : 0;
            for (const Area& below : mAreas)
                count.m_SubLobbyCount += below.mParent == area.mID ? 1 : 0;
            counts.push_back(count);
        }
        CPAreaListHeader header = CPAreaListHeader();
        Header(header.m_Header, CP_OP_AREA_LIST, 0);
        header.m_AreaID = query.m_AreaID;
        header.m_Count = (_dword) counts.size();
        answer = Of(header);
        for (const CPAreaCounts& count : counts)
            Put(answer, count);
        break;
    }
    case CP_LIST_ROOMS:
    {
        Bytes rooms;
        _dword number = 0;
        for (const Room& room : mRooms)
        {
            // The type is a bit mask: a room of type 1 is listed for mask 3, but not for mask 2 or
            // 0.
            if (room.mArea != query.m_AreaID || (room.mType & query.m_RoomTypeMask) == 0)
                continue;
            rooms += RoomRecordOf(room);
            number++;
        }
        CPRoomListHeader header = CPRoomListHeader();
        Header(header.m_Header, CP_OP_ROOM_LIST, 0);
        header.m_AreaID = query.m_AreaID;
        header.m_RoomType = query.m_RoomTypeMask;
        header.m_RoomsNumber = number;
        header.m_RoomsOffset = 8;
        answer = Of(header) + rooms;
        break;
    }
    case CP_LIST_USERS:
    {
        const Room* room = FindRoom(query.m_RoomID);
        if (room == nullptr)
            return {};
        answer = UserList(*room, 1, room->mMembers);
        break;
    }
    default: return {};
    }
    // Users are known to the server that holds the rooms; areas and rooms are listed by the
    // master.
    const QLFC::QLUID from = query.m_Kind == CP_LIST_USERS ? RoomServerQLUID() : MasterQLUID();
    return { Delivery{ peer, from, answer } };
}

// sync tells how to take the list: joins and full lists are sent with 1, departures with 2.
// members may therefore be just a part of the room's own list.
Bytes ChatServerStandIn::UserList(const Room& room, _byte sync, const std::vector<Member>& members) const
{
    CPUserListHeader header = CPUserListHeader();
    Header(header.m_Header, CP_OP_USER_LIST, 0);
    header.m_SyncType = sync;
    header.m_RoomID = room.mID;
    header.m_UsersNumber = (_dword) members.size();
    header.m_UsersOffset = 8;
    Bytes list = Of(header);
    for (const Member& member : members)
    {
        CPUserEntry entry = CPUserEntry();
        entry.m_UserID = member.mUserID;
        entry.m_NickBytes = (_byte) (member.mName.size() * sizeof(_char));
        entry.m_NameBytes = entry.m_NickBytes;
        Put(list, entry);
        const Bytes name(reinterpret_cast<const char*>(member.mName.data()), member.mName.size() * sizeof(_char));
        // Nick and name are the same text here, so it is written twice to match the two lengths in
        // the entry.
        list += name + name;
    }
    return list;
}

// The creator is entered as first member at once and so owns the room without a separate join. The
// master answers, but the answer names the room server as the one that holds the room.
std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::CreateAnswer(size_t peer, _dword user,
                                                                         const Bytes& request)
{
    CPCreateRoomRequest create;
    if (!Read(request, create) || request.size() != sizeof(create))
        return {};
    Room room = { mNextRoom++, create.m_AreaID, FieldText(create.m_RoomName, ROOM_NAME_CHARACTERS),
                  create.m_RoomType, {} };
    room.mMembers.push_back({ peer, user, FieldText(create.m_NickName, CP_NAME_CHARACTERS) });
    mRooms.push_back(room);
    CPCreateRoomAnswer answer = CPCreateRoomAnswer();
    Header(answer.m_Header, CP_OP_CREATE_ROOM_ANSWER, create.m_Header.m_Context);
    answer.m_Result = _CREATED;
    answer.m_RoomID = room.mID;
    answer.m_ChatServerID = _ROOM_SERVER_ID;
    return { Delivery{ peer, MasterQLUID(), Of(answer) } };
}

// Tells the members already there about the newcomer, and gives the newcomer the answer first and
// the full list last. Joining a room with one member makes three deliveries: the answer, one
// notice, and a list of two.
std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::JoinAnswer(size_t peer, _dword user, const Bytes& request,
                                                                       _dword roomID, const std::wstring& account)
{
    QLClientHelper1::ServiceHeader header = QLClientHelper1::ServiceHeader();
    // The result can be ignored, since Answer has already read this header from the same bytes.
    Read(request, header);
    Room* room = FindRoom(roomID);
    CPJoinRoomAnswer answer = CPJoinRoomAnswer();
    Header(answer.m_Header, CP_OP_JOIN_ROOM_ANSWER, header.m_Context);
    answer.m_RoomID = roomID;
    answer.m_Result = room != nullptr ? _JOINED : _NO_ROOM;
    answer.m_ChatServerID = _ROOM_SERVER_ID;
    if (room == nullptr)
        return { Delivery{ peer, RoomServerQLUID(), Of(answer) } };
    const Member joined = { peer, user, account };
    std::vector<Delivery> deliveries;
    // Runs before the newcomer is added, so that only the earlier members get the notice.
    for (const Member& member : room->mMembers)
        deliveries.push_back({ member.mPeer, RoomServerQLUID(), UserList(*room, 1, { joined }) });
    room->mMembers.push_back(joined);
    // Has to follow the push_back: in an empty room the newcomer is now the first member, and the
    // record must name them as owner.
    std::memcpy(&answer.m_Room, RoomRecordOf(*room).data(), sizeof(answer.m_Room));
    deliveries.insert(deliveries.begin(), Delivery{ peer, RoomServerQLUID(), Of(answer) });
    deliveries.push_back({ peer, RoomServerQLUID(), UserList(*room, 1, room->mMembers) });
    return deliveries;
}

std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::QuitAnswer(size_t peer, _dword user, const Bytes& request)
{
    CPQuitRoomRequest quit;
    if (!Read(request, quit) || request.size() != sizeof(quit))
        return {};
    Room* room = FindRoom(quit.m_RoomID);
    if (room == nullptr)
        return {};
    std::vector<Member> left;
    std::vector<Member> stay;
    // Peer and user id must both match for a member to leave. The others keep their order, which
    // keeps the ownership order too. A room left empty stays in mRooms and can be joined again.
    for (const Member& member : room->mMembers)
        (member.mPeer == peer && member.mUserID == user ? left : stay).push_back(member);
    room->mMembers = stay;
    CPQuitRoomAnswer answer = CPQuitRoomAnswer();
    Header(answer.m_Header, CP_OP_QUIT_ROOM_ANSWER, quit.m_Header.m_Context);
    answer.m_Result = _LEFT;
    answer.m_RoomID = quit.m_RoomID;
    std::vector<Delivery> deliveries = { Delivery{ peer, RoomServerQLUID(), Of(answer) } };
    for (const Member& member : stay)
        deliveries.push_back({ member.mPeer, RoomServerQLUID(), UserList(*room, 2, left) });
    return deliveries;
}

// Answers the sender first, then passes the request on unchanged to members on other peers. Chat
// is also logged and gets the host's reply as the last delivery; other data types stop after the
// relay.
std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::RoomDataAnswer(size_t peer, _dword user,
                                                                           const Bytes& request)
{
    CPRoomData data;
    // The payload must fill the rest of the request exactly, which lets the text below be read by
    // m_Length without running past the end.
    if (!Read(request, data) || request.size() != sizeof(data) + data.m_Length)
        return {};
    Room* room = FindRoom(data.m_RoomID);
    CPRoomDataAnswer answer = CPRoomDataAnswer();
    Header(answer.m_Header, CP_OP_ROOM_DATA_ANSWER, 0);
    answer.m_Result = room != nullptr ? _DATA_SENT : _NO_ROOM;
    answer.m_DataType = data.m_DataType;
    answer.m_RoomID = data.m_RoomID;
    answer.m_To = data.m_To;
    std::vector<Delivery> deliveries = { Delivery{ peer, RoomServerQLUID(), Of(answer) } };
    if (room == nullptr)
        return deliveries;
    for (const Member& member : room->mMembers)
        if (member.mPeer != peer)
            deliveries.push_back({ member.mPeer, RoomServerQLUID(), request });
    if (data.m_DataType != CP_DATA_CHAT)
        return deliveries;
    const std::wstring text =
        FieldText(reinterpret_cast<const _char*>(request.data() + sizeof(data)), data.m_Length / sizeof(_char));
    // For example, user 7 saying "hi" in room 100 is kept as "100 7: hi".
    mChatLines.push_back(std::to_wstring(room->mID) + L" " + std::to_wstring(user) + L": " + text);
    deliveries.push_back({ peer, RoomServerQLUID(), HostReply(*room, user, text) });
    return deliveries;
}

// The room's host answers every chat line to its sender.
Bytes ChatServerStandIn::HostReply(const Room& room, _dword to, const std::wstring& line) const
{
    const std::wstring text = L"Host heard: " + line;
    CPRoomData reply = CPRoomData();
    Header(reply.m_Header, CP_OP_ROOM_DATA, 0);
    reply.m_To = to;
    reply.m_From = _HOST_USER;
    reply.m_DataType = CP_DATA_CHAT;
    reply.m_RoomID = room.mID;
    // Counts the terminator, which c_str() supplies: for "hi" the text has 14 characters and the
    // length covers 15.
    reply.m_Length = (_word) ((text.size() + 1) * sizeof(_char));
    return Of(reply) + Bytes(reinterpret_cast<const char*>(text.c_str()), reply.m_Length);
}

// Member settings are passed on to the other members as from the sender, a
// start of the game is kept for the match master; every command is answered.
std::vector<ChatServerStandIn::Delivery> ChatServerStandIn::CommandAnswer(size_t peer, _dword user,
                                                                          const Bytes& request)
{
    CPRoomCommand command;
    if (!Read(request, command) || request.size() != sizeof(command) + command.m_Length)
        return {};
    CPRoomCommandAnswer answer = CPRoomCommandAnswer();
    Header(answer.m_Header, CP_OP_ROOM_COMMAND_ANSWER, command.m_Header.m_Context);
    answer.m_Result = _DONE;
    answer.m_Command = command.m_Command;
    answer.m_RoomID = command.m_RoomID;
    std::vector<Delivery> deliveries = { Delivery{ peer, RoomServerQLUID(), Of(answer) } };
    Room* room = FindRoom(command.m_RoomID);
    if (room != nullptr && command.m_Command == CP_CMD_START_GAME)
        mGameRequests.push_back(GameRequestOf(*room));
    if (room == nullptr || command.m_Command != CP_CMD_SET_USER_INFO)
        return deliveries;
    // The sender's user id replaces whatever m_From the request held. Only the fixed part is
    // overwritten, so the settings behind it reach the other members as they came.
    Bytes notice = request;
    command.m_From = user;
    std::memcpy(&notice[0], &command, sizeof(command));
    for (const Member& member : room->mMembers)
        if (member.mPeer != peer)
            deliveries.push_back({ member.mPeer, RoomServerQLUID(), notice });
    return deliveries;
}

// Takes the peers as they are at the moment of the request; later joins and quits do not alter it.
ChatServerStandIn::GameRequest ChatServerStandIn::GameRequestOf(const Room& room) const
{
    GameRequest request{ room.mID, {} };
    for (const Member& member : room.mMembers)
        request.mMembers.push_back(member.mPeer);
    return request;
}

// The swap leaves the queue empty, so each request is handed out once.
std::vector<ChatServerStandIn::GameRequest> ChatServerStandIn::TakeGameRequests()
{
    std::vector<GameRequest> requests;
    requests.swap(mGameRequests);
    return requests;
}

}
