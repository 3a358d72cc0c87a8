// The buddy master of the lobby stand-in: it logs users in, hands each the
// buddy list of every other user logged in (online), tells the others of a
// status change, and carries buddy data (a chat line, an invitation) to the
// user it names. Beside it stands the lobby's relay server, which carries
// data sent to a user to that user while logged in, and otherwise keeps it
// as a stored message of the user's: the user hears of the stored messages'
// headers at the login, and may fetch and delete them. It only computes: the
// index server stand-in hands it every relay to its servers with the peer it
// came from, and sends its answers to the peers they name, each as the
// server's data. Not thread-safe; its owner locks.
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
        _RELAY_SERVER_TYPE = 0x80,
        // The results of data carried or kept, and of a deletion.
        _RESULT_RELAYED = 108060,
        _RESULT_DELETED = 108070,
        _RESULT_NOT_DELETED = 108071,
        // The type of a stored message that carries a value.
        _MESSAGE_VALUE = 3,
    };

    struct Delivery
    {
        size_t mPeer;
        Bytes mMessage;
    };

    // A user's stored message: its id (counted from 1), whose it is, who
    // sent it (its title names the sender) and the value it carries.
    struct StoredMessage
    {
        _dword mID;
        _dword mOwner;
        std::wstring mSender;
        std::wstring mTitle;
        _dword mValue;
    };

    // The master's QLUID; the records of the master and the relay server.
    static QLFC::QLUID ServerQLUID();
    static std::vector<QLClientHelper1::ServerRecord> ServerRecords();
    static bool Serves(const QLFC::QLUID& target);

    // A request to the master of peer (whose user id is user); the answers.
    std::vector<Delivery> Answer(size_t peer, _dword user, const Bytes& request);
    // Data that peer (user, whose account name is name) sends to a user
    // through the relay server; the answers.
    std::vector<Delivery> Relay(size_t peer, _dword user, const std::wstring& name, const Bytes& request);

    // The stored messages that nobody deleted.
    std::vector<StoredMessage> StoredMessages() const { return mStored; }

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
    std::vector<Delivery> MessagesAnswer(size_t peer, _dword user, const Bytes& request);
    std::vector<Delivery> DeleteAnswer(size_t peer, _dword user, const Bytes& request);
    // The headers of the user's stored messages; none when there are none.
    std::vector<Delivery> HeadersOf(size_t peer, _dword user) const;
    const Member* FindMember(_dword user) const;

    std::vector<Member> mMembers;
    std::vector<std::wstring> mChatLines;
    std::vector<StoredMessage> mStored;
    _dword mNextMessage = 1;
};

}
