// The buddy master of the lobby stand-in: it logs users in, hands each the
// buddy list of every other user logged in (online), tells the others of a
// status change, and carries buddy data (a chat line, an invitation) to the
// user it names. It only computes: the index server stand-in hands it every
// relay to its server with the peer it came from, and sends its answers to
// the peers they name, each as the server's data. Not thread-safe; its owner
// locks.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

#include <string>
#include <vector>

namespace LobbyStandIn
{

class BuddyServerStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 7,
        _SERVER_TYPE = 0x100000,
    };

    struct Delivery
    {
        size_t mPeer;
        Bytes mMessage;
    };

    static QLFC::QLUID ServerQLUID();
    static QLClientHelper1::ServerRecord ServerRecordOf();
    static bool Serves(const QLFC::QLUID& target);

    // A request of peer (whose user id is user); the answers.
    std::vector<Delivery> Answer(size_t peer, _dword user, const Bytes& request);

    // Every buddy chat line carried, as "FROM>TO: TEXT".
    std::vector<std::wstring> ChatLines() const { return mChatLines; }

private:
    struct Member
    {
        size_t mPeer;
        _dword mUserID;
    };

    std::vector<Delivery> LoginAnswer(size_t peer, _dword user, const Bytes& request);
    std::vector<Delivery> StatusAnswer(size_t peer, _dword user, const Bytes& request);
    std::vector<Delivery> DataAnswer(_dword user, const Bytes& request);

    std::vector<Member> mMembers;
    std::vector<std::wstring> mChatLines;
};

}
