/*
 * Turns a room's request for a game into the notices its members get, and answers cancels.
 * StartGame records the game in mGames, the only state here, and builds three messages for each
 * member; the count of recorded games numbers the next one. Answer keeps no state: a cancel is
 * confirmed without touching mGames. Both return deliveries by peer index and leave the sending to
 * the caller.
 */
#include "tools/Lobby/MatchServerStandIn.h"

#include "tools/Lobby/MessageBytes.h"

#include "Source/Common/System/Math.h"

namespace LobbyStandIn
{

namespace
{

// The type number of the match servers (15) above the server number.
const _dword _SERVER_ID = (15u << 16) | 1;

enum : _byte
{
    _OP_START_GAME = 15,
    _OP_START_MATCH = 20,
    _OP_CANCEL = 21,
    _OP_CANCEL_ANSWER = 24,
    _OP_MATCH_STATUS = 28,
};

enum : _dword
{
    _CANCEL_SIZE = 12,
    // The games that wait while a room is matched: its own.
    _WAITING_GAMES = 1,
};

Bytes RoomNotice(_byte op, _dword roomID)
{
    Bytes notice = ServiceHeader(op, 0);
    Append<_dword>(notice, roomID);
    return notice;
}

Bytes MatchStatus(_dword roomID)
{
    Bytes status = ServiceHeader(_OP_MATCH_STATUS, 0);
    Append<_dword>(status, _WAITING_GAMES);
    Append<_dword>(status, roomID);
    return status;
}

Bytes StartGameNotice(const MatchServerStandIn::Game& game, const Tessik::Address& gameServer)
{
    // Append writes as many bytes as its type has, so a changed type or order here shifts every
    // field behind it. The zero word fills the session up to four bytes.
    Bytes notice = ServiceHeader(_OP_START_GAME, 0);
    Append<_dword>(notice, MatchServerStandIn::_RESULT_MATCHED);
    Append<_dword>(notice, game.mRoomID);
    Append<_qword>(notice, game.mGameID);
    Append<_dword>(notice, game.mToken);
    Append<Tessik::Address>(notice, gameServer);
    Append<_word>(notice, game.mSession);
    Append<_word>(notice, 0);
    return notice;
}

}

QLFC::QLUID MatchServerStandIn::ServerQLUID()
{
    return StandInServerQLUID(_SERVER_ID);
}

QLClientHelper1::ServerRecord MatchServerStandIn::ServerRecordOf()
{
    return UsableServerRecord(ServerQLUID(), _SERVER_TYPE);
}

bool MatchServerStandIn::Serves(const QLFC::QLUID& target)
{
    // Only m_Field2 decides; the target's other fields are not compared.
    return target.m_Field2 == _SERVER_ID;
}

// Each member hears of the match, of the waiting game and of its start; the
// token is one that nobody outside may guess.
std::vector<MatchServerStandIn::Delivery> MatchServerStandIn::StartGame(_dword roomID,
                                                                        const std::vector<size_t>& members,
                                                                        const Tessik::Address& gameServer)
{
    // The id and the session both follow from the count: the third game gets 3 for each.
    Game game = { mGames.size() + 1, roomID, 0, (_word) (mGames.size() + 1) };
    // The token is drawn before the game is recorded, so a failure leaves no game behind, tells
    // nobody and lets the next call use the same number.
    if (!Tessik::Math::SecureRandom(&game.mToken, sizeof(game.mToken)))
        return {};
    mGames.push_back(game);
    std::vector<Delivery> deliveries;
    // The messages are the outer loop: two members give six deliveries, and both hear of the match
    // before either gets its status.
    for (const Bytes& message :
         { RoomNotice(_OP_START_MATCH, roomID), MatchStatus(roomID), StartGameNotice(game, gameServer) })
        for (size_t member : members)
            deliveries.push_back({ member, message });
    return deliveries;
}

std::vector<MatchServerStandIn::Delivery> MatchServerStandIn::Answer(size_t peer, const Bytes& request)
{
    if (OpOf(request) != _OP_CANCEL || request.size() != _CANCEL_SIZE)
        return {};
    Bytes answer = ServiceHeader(_OP_CANCEL_ANSWER, 0);
    Append<_dword>(answer, _RESULT_CANCELLED);
    Append<_dword>(answer, Read<_dword>(request, 8));
    return { Delivery{ peer, answer } };
}

}
