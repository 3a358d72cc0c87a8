// Test support: a lobby server played from a script. It is an engine network
// session of its own, hosted on 127.0.0.1 at a port the system chooses, whose
// events run on the network thread. Each ConnectReq is answered with a
// ConnectRes (the echoed cookie, the server's result and QLUID, the
// requester's address as seen here) unless the server is told to stay
// silent, to close, or to send the answer cut short or oversized; every later
// frame is answered with the next frame of the script, as literal bytes.
// Everything it saw is recorded. Its methods take the manager's lock.
#pragma once

#include "Protocol/QLUID.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"

#include <deque>
#include <string>
#include <vector>

typedef std::string Bytes;

class ScriptedLobbyServer
{
public:
    // How a ConnectReq is answered.
    enum Behaviour
    {
        _ANSWER,     // the ConnectRes
        _SILENT,     // nothing
        _CLOSE,      // the connection is closed
        _SHORT,      // the ConnectRes without its last byte
        _OVERSIZED,  // the ConnectRes followed by _OVERSIZE zero bytes
    };
    enum
    {
        _OVERSIZE = 64,
    };

    // Hosts session id sessionID of manager (the session a lobby client names
    // as its remote session) on 127.0.0.1.
    ScriptedLobbyServer(Tessik::INetworkManager& manager, _dword sessionID);
    ~ScriptedLobbyServer();

    ScriptedLobbyServer(const ScriptedLobbyServer&) = delete;
    ScriptedLobbyServer& operator=(const ScriptedLobbyServer&) = delete;

    const Tessik::Address& GetAddress() const { return mAddress; }
    void SetQLUID(const QLFC::QLUID& qluid);
    void SetResult(_dword result);
    void SetBehaviour(Behaviour behaviour);
    // Answers the next frame that is not a ConnectReq with frame.
    void Script(const Bytes& frame);
    // Connects out to a lobby party listening at address in session
    // remoteSession; the connection counts once it is made.
    bool Connect(const Tessik::Address& address, _dword remoteSession);
    // Sends frame at once on the connection made last, or on the index-th
    // (from 0); 1 when sent.
    bool Send(const Bytes& frame);
    bool SendOn(size_t index, const Bytes& frame);
    // Sends frames on the index-th connection in one engine packet, so that
    // the peer receives them all in one read; 1 when sent.
    bool SendTogetherOn(size_t index, const std::vector<Bytes>& frames);
    // Closes the connection made last, with notification.
    void CloseLast();

    // Frames received, in order: all of them, or those of the index-th
    // connection made (from 0).
    std::vector<Bytes> Received() const;
    std::vector<Bytes> ReceivedOn(size_t index) const;
    // Connections made and closed so far.
    size_t Connections() const;
    size_t Closed() const;

private:
    static void OnCreated(_dword session, _dword connection);
    static void OnDeleted(_dword session, _dword connection);
    static void OnPacket(_dword session, _dword connection, void* data, _dword length);
    static ScriptedLobbyServer* Of(_dword session);
    size_t IndexOf(_dword connection) const;
    void Answer(_dword connection, const Bytes& frame);
    void AnswerConnect(_dword connection, const Bytes& frame);

    Tessik::INetworkManager& mManager;
    Tessik::INetworkSession* mSession;
    Tessik::Address mAddress;
    QLFC::QLUID mQLUID;
    _dword mResult;
    Behaviour mBehaviour;
    std::deque<Bytes> mScript;
    std::vector<std::pair<size_t, Bytes>> mReceived;  // {index of the connection, frame}
    std::vector<_dword> mConnections;
    size_t mClosed;
};

// A frame's bytes.
template <typename Frame>
Bytes FrameBytes(const Frame& frame)
{
    return Bytes(reinterpret_cast<const char*>(&frame), sizeof(frame));
}
