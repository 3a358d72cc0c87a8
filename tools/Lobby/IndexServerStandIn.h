// The lobby stand-in: an index server of the lobby on our messaging
// processor, for the lobby's tests and for a local deployment's lobby. It
// listens on 127.0.0.1 at a port the system chooses, on a network session of
// its own whose events run on the network thread, and answers the clients of
// the index-server protocol from what it was given: a connect with the
// connect result (logged in with a description by default) and, when that
// logs the client in, the server table; the queries for index servers, file
// servers (in one message, or split in two), system information and the
// available versions with their lists; and a login relayed to the account
// servers with the account service's answer (through the index server) and
// the session service's (directly), each login with a user of its own; and
// the relays to its chat servers, its buddy master, its match master, its
// news server, its directory with the game-data and guild servers it names
// and its item exchange, whose answers it sends as their data, and to its
// master lobby, which answers nothing; a game that a chat room asks to
// start goes to the match master, which answers the room's members. It
// records every message it got, every login and every game server's status
// report. Its methods take the network manager's lock.
#pragma once

#include "tools/Lobby/BuddyServerStandIn.h"
#include "tools/Lobby/ChatServerStandIn.h"
#include "tools/Lobby/DirectoryServerStandIn.h"
#include "tools/Lobby/ExchangeServerStandIn.h"
#include "tools/Lobby/GameDataServerStandIn.h"
#include "tools/Lobby/IndexMessages.h"
#include "tools/Lobby/MasterLobbyStandIn.h"
#include "tools/Lobby/MatchServerStandIn.h"
#include "tools/Lobby/NewsServerStandIn.h"

#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Sockets/Address.h"
#include "qlserver/clienthelper/QLIP/IProcessor.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

#include <string>
#include <utility>
#include <vector>

namespace LobbyStandIn
{

// The user's lobby identity that the stand-in's session answer names by
// default.
QLFC::QLUID StandInUserQLUID();

class IndexServerStandIn : private QLFC::QLIP::IProcessor
{
public:
    enum
    {
        // The session that the lobby's clients name at their index server.
        _DEFAULT_SESSION = 3,
    };

    // On session sessionID of manager (the published one); nothing runs
    // until Start.
    explicit IndexServerStandIn(Tessik::INetworkManager& manager, _dword sessionID = _DEFAULT_SESSION);
    // Stops listening and releases the session.
    ~IndexServerStandIn();

    IndexServerStandIn(const IndexServerStandIn&) = delete;
    IndexServerStandIn& operator=(const IndexServerStandIn&) = delete;

    // Opens the session and listens on 127.0.0.1 at a port the system
    // chooses; 1 when it listens (0 when the session is taken or was started
    // before).
    bool Start();
    // The same at listen (its IPv4 address and port, the port 0 for one the
    // system chooses; always TCP).
    bool StartAt(const Tessik::Address& listen);
    // Where it listens (TCP); unset before Start succeeded.
    const Tessik::Address& GetAddress() const { return mAddress; }
    // The text "tcp://A.B.C.D:PORT" of that address.
    std::wstring AddressText() const;

    // What it answers with.
    void SetConnectResult(_dword result, const std::wstring& description);
    void SetServers(const std::vector<QLClientHelper1::ServerRecord>& servers);
    void SetISEntries(const std::vector<QLClientHelper1::ISEntry>& entries);
    // The file servers; with firstPart below their number the answer comes
    // as two messages, the first with firstPart entries.
    void SetFSEntries(const std::vector<QLClientHelper1::FSEntry>& servers, size_t firstPart = (size_t) -1);
    void SetSysInfo(const QLClientHelper1::SysInfoRecord& record);
    void SetVersions(const std::vector<_dword>& versions);
    // The login's answers: the account service's result (104000 by
    // default), and the session's (105000 by default) with the user's lobby
    // identity, the session user id, the session name and the account name
    // (the login's own name when empty).
    void SetValidateResult(_dword result);
    void SetSessionAnswer(_dword result, const QLFC::QLUID& user, _dword sessionUserID,
                          const std::wstring& sessionName, const std::wstring& accountName);

    // A login as it arrived: the user name and the password field.
    struct Login
    {
        std::wstring mUserName;
        Bytes mPasswordField;
    };
    std::vector<Login> Logins() const;

    // Every chat text that the chat servers passed on, as "ROOM FROM: TEXT".
    std::vector<std::wstring> ChatLines() const;
    // Every buddy chat line that the buddy master carried, as "FROM>TO: TEXT".
    std::vector<std::wstring> BuddyChatLines() const;
    // The stored messages that the buddy service keeps.
    std::vector<BuddyServerStandIn::StoredMessage> BuddyMessages() const;
    // Every game that the match master started, in order.
    std::vector<MatchServerStandIn::Game> MatchGames() const;
    // Every data request that the directory kept, and every game server's
    // status report that the master lobby took, in order.
    std::vector<DirectoryServerStandIn::DataRequest> DirectoryDataRequests() const;
    std::vector<MasterLobbyStandIn::Report> GameServerReports() const;

    // Every message received, in order; those of one operation.
    std::vector<Bytes> Received() const;
    std::vector<Bytes> ReceivedOf(_byte op) const;

private:
    // IProcessor: the index-server protocol's packets, from a connection
    // without a QLUID or from a QLUID.
    void OnConnectResult(const QLFC::QLUID*, const QLFC::QLIP::ConnectResult*) override {}
    _bool OnReceiveByHandle(_dword handle, const void* payload, _dword length, _byte type, _dword version) override;
    _bool OnReceive(const QLFC::QLUID* source, const void* payload, _dword length, _byte type,
                    _dword version) override;
    void OnConnectionDeleted(_dword) override {}
    void OnDisconnect(const QLFC::QLUID*, _dword) override {}
    _byte GetProcessorType() override { return _PROTOCOL_TYPE; }

    // One answer and the protocol it travels as.
    struct Answer
    {
        Answer(const Bytes& bytes, _byte protocol = _PROTOCOL_TYPE, _dword version = _PROTOCOL_VERSION)
            : mBytes(bytes), mProtocol(protocol), mVersion(version)
        {
        }
        Bytes mBytes;
        _byte mProtocol;
        _dword mVersion;
    };

    // Where a message came from and where an answer goes: a connection
    // without a QLUID, or a QLUID.
    struct Peer
    {
        bool mByQLUID;
        _dword mHandle;
        QLFC::QLUID mQLUID;
    };
    // A relay to one of the chat servers, recorded and answered to the
    // peers its answers name; 0 for any other message.
    bool RelayToChat(const Peer& source, const void* payload, _dword length);
    // The same for the buddy master, and data sent to a user through the
    // relay server.
    bool RelayToBuddy(const Peer& source, const void* payload, _dword length);
    // The same for the match master.
    bool RelayToMatch(const Peer& source, const void* payload, _dword length);
    // The games that the chat rooms asked for, each answered by the match
    // master to the room's members.
    void StartRequestedGames();
    // The same for the news server.
    bool RelayToNews(const Peer& source, const void* payload, _dword length);
    // The same for the directory, the game-data server and the master lobby
    // (by server type) and for the guild server.
    bool RelayToDirectoryServices(const Peer& source, const void* payload, _dword length);
    bool RelayByTypeToDirectoryServices(const Peer& source, const void* payload, _dword length);
    bool RelayToGuild(const Peer& source, const void* payload, _dword length);
    // A relay to the item exchange's server type, answered the same way.
    bool RelayToExchange(const Peer& source, const void* payload, _dword length);
    // The data of a relay of protocol to a server that serves accepts, with
    // the relay recorded; 0 (nothing recorded) for any other message or one
    // whose size field is wrong.
    bool TakeRelayTo(bool (*serves)(const QLFC::QLUID&), _byte protocol, const void* payload, _dword length,
                     Bytes* data);
    // The same for a relay to a server type.
    bool TakeRelayByType(_dword serverType, _byte protocol, const void* payload, _dword length, Bytes* data);
    // A server's message to the known peer of index peer, as its data.
    void Deliver(size_t peer, const QLFC::QLUID& server, _byte protocol, const Bytes& message);
    // A server's answer to the peer its relay came from; nothing when empty.
    void AnswerFrom(const Peer& source, const QLFC::QLUID& server, _byte protocol, const Bytes& answer);
    // The user id of the client behind source (0 before its login).
    _dword UserOf(const Peer& source) const;
    // The account name of the logged-in user (empty when unknown).
    std::wstring NameOfUser(_dword user) const;
    // The user that the last login gave to the client of handle.
    void NoteLoginOf(_dword handle);
    size_t PeerIndex(const Peer& peer);
    void SendTo(const Peer& peer, const Bytes& message);

    // Records message; its answers, in the order they are sent.
    std::vector<Answer> Take(const void* payload, _dword length);
    std::vector<Answer> AnswersTo(const Bytes& message);
    std::vector<Answer> FSAnswers(_dword context) const;
    std::vector<Answer> LoginAnswers(const Bytes& relay);
    // The lobby identity of the nth login (from 0): the session answer's,
    // its id counted on by nth.
    QLFC::QLUID UserOfLogin(_dword nth) const;

    Tessik::INetworkManager& mManager;
    _dword mSessionID;
    QLFC::QLIP::IQLIP* mProcessor;
    Tessik::Address mAddress;
    _dword mConnectResult;
    std::wstring mDescription;
    std::vector<QLClientHelper1::ServerRecord> mServers;
    std::vector<QLClientHelper1::ISEntry> mISEntries;
    std::vector<QLClientHelper1::FSEntry> mFSEntries;
    size_t mFSFirstPart;
    QLClientHelper1::SysInfoRecord mSysInfo;
    std::vector<_dword> mVersions;
    _dword mValidateResult;
    _dword mSessionResult;
    QLFC::QLUID mSessionUser;
    _dword mSessionUserID;
    std::wstring mSessionName;
    std::wstring mAccountName;
    std::vector<Login> mLogins;
    std::vector<Bytes> mReceived;
    ChatServerStandIn mChat;
    BuddyServerStandIn mBuddy;
    MatchServerStandIn mMatch;
    DirectoryServerStandIn mDirectory;
    std::vector<MasterLobbyStandIn::Report> mGameServerReports;
    std::vector<Peer> mPeers;
    // The user id of each connection that logged in, by its handle.
    std::vector<std::pair<_dword, _dword>> mHandleUsers;
};

}
