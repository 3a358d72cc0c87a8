// The match master of the lobby stand-in. When a member of a chat room asks
// the room's chat server to start its game, every member hears that matching
// of the room started, that one game waits, and then that the game is ready
// on the game server it names, with the game's id, a token and a session; a
// cancel is answered as done. It only computes: the index server stand-in
// hands it the rooms whose game was asked for and every relay to its server,
// and sends its answers to the peers they name, each as the server's data.
// Not thread-safe; its owner locks.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "Source/Network/Sockets/Address.h"
#include "qlserver/clienthelper/IS/IPCRecords.h"

#include <vector>

namespace LobbyStandIn
{

class MatchServerStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 10,
        _SERVER_TYPE = 0x8000,
        // The results of a game that was matched and of a cancel.
        _RESULT_MATCHED = 107200,
        _RESULT_CANCELLED = 107400,
    };

    struct Delivery
    {
        size_t mPeer;
        Bytes mMessage;
    };

    // A game that was started: its id (counted from 1), its room, its token
    // and its session on the game server.
    struct Game
    {
        _qword mGameID;
        _dword mRoomID;
        _dword mToken;
        _word mSession;
    };

    static QLFC::QLUID ServerQLUID();
    static QLClientHelper1::ServerRecord ServerRecordOf();
    static bool Serves(const QLFC::QLUID& target);

    // The game of room for its members (their peers), on gameServer.
    std::vector<Delivery> StartGame(_dword roomID, const std::vector<size_t>& members,
                                    const Tessik::Address& gameServer);
    // A request of peer: the answer to a cancel; nothing for any other.
    std::vector<Delivery> Answer(size_t peer, const Bytes& request);

    std::vector<Game> Games() const { return mGames; }

private:
    std::vector<Game> mGames;
};

}
