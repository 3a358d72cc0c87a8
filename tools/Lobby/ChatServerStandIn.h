// The chat servers of the lobby stand-in: a chat master that lists the
// lobby's areas and their rooms and creates rooms, and one chat server that
// holds the rooms, lets clients join and leave them, tells the members who
// is in, passes room data and member settings on to the other members and
// answers each, and keeps the rooms whose game a member asked to start for
// the match master; the room's host answers every chat line to its sender.
// It only computes: the index server stand-in hands it every relay to one of
// its two servers with the peer it came from, and sends its answers to the
// peers they name, each as the server's data. Not thread-safe; its owner
// locks.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

#include <string>
#include <vector>

namespace LobbyStandIn
{

class ChatServerStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 6,
        _MASTER_TYPE = 0x20,
        _ROOM_SERVER_TYPE = 0x40,
        // The areas and the room there are before any is created.
        _AREA = 2,
        _SUB_AREA = 3,
        _ROOM = 100,
        // The user id of the room's host, who answers every chat line.
        _HOST_USER = 1,
    };

    // One message to a peer, from one of the two servers.
    struct Delivery
    {
        size_t mPeer;
        QLFC::QLUID mFrom;
        Bytes mMessage;
    };

    // One area "Velkor" under the root, one sub-area "Arena" under it, and the
    // room "Lobby" in the first.
    ChatServerStandIn();

    // The two servers' QLUIDs and their records of the server table.
    static QLFC::QLUID MasterQLUID();
    static QLFC::QLUID RoomServerQLUID();
    static std::vector<QLClientHelper1::ServerRecord> ServerRecords();
    // 1 when target is one of the two servers.
    static bool Serves(const QLFC::QLUID& target);

    // A request of peer (whose user id is user) to either server; the
    // answers.
    std::vector<Delivery> Answer(size_t peer, _dword user, const Bytes& request);

    // Every chat text that a member sent, as "ROOM FROM: TEXT".
    std::vector<std::wstring> ChatLines() const { return mChatLines; }

    // A room whose game a member asked to start: its id and the peers of its
    // members.
    struct GameRequest
    {
        _dword mRoomID;
        std::vector<size_t> mMembers;
    };
    // The rooms asked for since the last call.
    std::vector<GameRequest> TakeGameRequests();

private:
    struct Area
    {
        _dword mID;
        _dword mParent;
        std::wstring mName;
    };
    struct Member
    {
        size_t mPeer;
        _dword mUserID;
        std::wstring mName;
    };
    struct Room
    {
        _dword mID;
        _dword mArea;
        std::wstring mName;
        _dword mType;
        std::vector<Member> mMembers;
    };

    std::vector<Delivery> ListAnswer(size_t peer, const Bytes& request);
    std::vector<Delivery> CreateAnswer(size_t peer, _dword user, const Bytes& request);
    std::vector<Delivery> JoinAnswer(size_t peer, _dword user, const Bytes& request, _dword roomID,
                                     const std::wstring& account);
    std::vector<Delivery> QuitAnswer(size_t peer, _dword user, const Bytes& request);
    std::vector<Delivery> RoomDataAnswer(size_t peer, _dword user, const Bytes& request);
    std::vector<Delivery> CommandAnswer(size_t peer, _dword user, const Bytes& request);
    Room* FindRoom(_dword roomID);
    Room* FindRoomByName(const std::wstring& name);
    Bytes UserList(const Room& room, _byte sync, const std::vector<Member>& members) const;
    Bytes RoomRecordOf(const Room& room) const;
    Bytes HostReply(const Room& room, _dword to, const std::wstring& line) const;
    GameRequest GameRequestOf(const Room& room) const;

    std::vector<Area> mAreas;
    std::vector<Room> mRooms;
    _dword mNextRoom;
    std::vector<std::wstring> mChatLines;
    std::vector<GameRequest> mGameRequests;
};

}
