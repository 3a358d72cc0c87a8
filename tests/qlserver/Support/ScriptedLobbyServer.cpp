/*
 * Plays the lobby's side of a connection for tests. The static callbacks find the server through
 * the session's user data; a connection event updates the counters, and a packet is recorded and
 * then answered, from the behaviour if it is a ConnectReq and from the script otherwise. Test
 * threads steer and read the same members through the public methods, which hold the manager's
 * lock. The callbacks take no lock themselves, so they must be called with it held. Connection ids
 * are appended and not removed, which keeps an index valid after its connection has closed.
 */
#include "tests/qlserver/Support/ScriptedLobbyServer.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Threads/Lock.h"

using namespace QLFC::QLIP;

// The user data is set before the callbacks, so that a callback can find this server, and hosting
// comes last, so that no connection arrives before they are in place. If hosting fails, mAddress
// keeps its initial value.
ScriptedLobbyServer::ScriptedLobbyServer(Tessik::INetworkManager& manager, _dword sessionID)
    : mManager(manager), mSession(manager.CreateSession(sessionID, 16)), mAddress(), mQLUID(),
      mResult(E_QLIP_SUCCESS), mBehaviour(_ANSWER), mClosed(0)
{
    mQLUID.m_Field1 = 1;
    // Gives 0x00030001: 3 in the upper 16 bits and 1 in the lower.
    mQLUID.m_Field2 = (3u << 16) | 1;
    mManager.SetSessionUserData(sessionID, this);
    mManager.SetCreateConnectionCallback(OnCreated, sessionID);
    mManager.SetDeleteConnectionCallback(OnDeleted, sessionID);
    mManager.SetReceivePacketCallback(OnPacket, sessionID);
    // 0x7F000001 is 127.0.0.1. Port 0 leaves the choice to the system, so the real port is known
    // only from GetHostAddress after hosting.
    const Tessik::Address loopback = { 0x7F000001, Tessik::Address::_TYPE_TCP, 0 };
    if (mSession != nullptr && mSession->Host(loopback, 1))
        mSession->GetHostAddress(1, mAddress);
}

ScriptedLobbyServer::~ScriptedLobbyServer()
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    if (mSession != nullptr)
    {
        // Cleared before the release, so that a callback raised by it gets null from Of and does
        // not touch an object being destroyed.
        mManager.SetSessionUserData(mSession->GetSessionID(), nullptr);
        mManager.ReleaseSession(&mSession);
    }
}

// Returns null when there is no manager or the session's user data has been cleared; the callbacks
// then ignore the event.
ScriptedLobbyServer* ScriptedLobbyServer::Of(_dword session)
{
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    return manager != nullptr ? static_cast<ScriptedLobbyServer*>(manager->GetSessionUserData(session)) : nullptr;
}

void ScriptedLobbyServer::OnCreated(_dword session, _dword connection)
{
    if (ScriptedLobbyServer* server = Of(session))
        server->mConnections.push_back(connection);
}

void ScriptedLobbyServer::OnDeleted(_dword session, _dword)
{
    if (ScriptedLobbyServer* server = Of(session))
        server->mClosed++;
}

void ScriptedLobbyServer::OnPacket(_dword session, _dword connection, void* data, _dword length)
{
    // The length is passed along because frames are binary and may hold zero bytes; the copy also
    // lets the record outlive the engine's buffer.
    if (ScriptedLobbyServer* server = Of(session))
        server->Answer(connection, Bytes(static_cast<const char*>(data), length));
}

// The session gives the id of a closed connection out again: a frame belongs
// to the connection made last with its id (none: an index past them all).
size_t ScriptedLobbyServer::IndexOf(_dword connection) const
{
    // Searches from the newest end. With ids {4, 7, 4}, id 4 gives index 2, id 7 gives 1, and id 9
    // runs down to 0 and gives (size_t) -1.
    size_t index = mConnections.size();
    while (index > 0 && mConnections[index - 1] != connection)
        index--;
    return index > 0 ? index - 1 : (size_t) -1;
}

void ScriptedLobbyServer::Answer(_dword connection, const Bytes& frame)
{
    // Recorded before the answer is chosen, so a frame that gets no answer still shows up in
    // Received.
    mReceived.push_back(std::make_pair(IndexOf(connection), frame));
    // The size is tested first because a frame of 0 or 1 bytes lacks the two bytes compared here.
    // Such a frame counts as an ordinary one and uses up a script entry.
    const bool connect = frame.size() >= 2 && frame[0] == QLIP_CLASS_QLIP && frame[1] == QLIP_CONNECT_REQ;
    if (connect)
        AnswerConnect(connection, frame);
    else if (!mScript.empty())
    {
        // Copied before pop_front, which destroys the queued element.
        const Bytes answer = mScript.front();
        mScript.pop_front();
        mSession->SendNow(connection, answer.data(), (_dword) answer.size());
    }
}

void ScriptedLobbyServer::AnswerConnect(_dword connection, const Bytes& frame)
{
    // A request cut short gets no reaction under any behaviour, not even a close, since reading
    // its cookie would run past the frame.
    if (mBehaviour == _SILENT || frame.size() < sizeof(QLIPConnectReq))
        return;
    if (mBehaviour == _CLOSE)
    {
        mSession->Close(connection, 1);
        return;
    }
    const QLIPConnectReq* request = reinterpret_cast<const QLIPConnectReq*>(frame.data());
    Tessik::Address requester;
    mSession->GetRemoteAddress(connection, requester);
    Bytes answer = FrameBytes(MakeConnectRes(request->m_Cookie, mResult, mQLUID, requester.mIP, requester.mPort));
    // Only the length changes: the bytes that remain are those of the correct answer.
    if (mBehaviour == _SHORT)
        answer.resize(answer.size() - 1);
    if (mBehaviour == _OVERSIZED)
        answer.append(_OVERSIZE, '\0');
    mSession->SendNow(connection, answer.data(), (_dword) answer.size());
}

void ScriptedLobbyServer::SetQLUID(const QLFC::QLUID& qluid)
{
    // The network thread reads this member while answering, hence the lock. Only answers built
    // from now on carry the new value.
    Tessik::ScopedLock lock(*mManager.GetLock());
    mQLUID = qluid;
}

void ScriptedLobbyServer::SetResult(_dword result)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mResult = result;
}

void ScriptedLobbyServer::SetBehaviour(Behaviour behaviour)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mBehaviour = behaviour;
}

void ScriptedLobbyServer::Script(const Bytes& frame)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // The script is one queue for the whole server: its frames go out in the order added, to
    // whichever connection sends next.
    mScript.push_back(frame);
}

bool ScriptedLobbyServer::Send(const Bytes& frame)
{
    // SendOn takes the lock again, so it must be one that a thread can take twice. Holding it here
    // keeps the chosen index the last one until the frame is sent.
    Tessik::ScopedLock lock(*mManager.GetLock());
    return !mConnections.empty() && SendOn(mConnections.size() - 1, frame);
}

bool ScriptedLobbyServer::SendOn(size_t index, const Bytes& frame)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // An index past the connections made gives false instead of an access outside the vector.
    return index < mConnections.size() &&
           mSession->SendNow(mConnections[index], frame.data(), (_dword) frame.size());
}

bool ScriptedLobbyServer::SendTogetherOn(size_t index, const std::vector<Bytes>& frames)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    if (index >= mConnections.size())
        return false;
    // Send only queues; the Flush below sends the frames together. If one cannot be queued, the
    // call returns without flushing those before it.
    for (const Bytes& frame : frames)
        if (!mSession->Send(mConnections[index], frame.data(), (_dword) frame.size()))
            return false;
    return mSession->Flush(mConnections[index]);
}

void ScriptedLobbyServer::CloseLast()
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // The id stays in mConnections, and mClosed rises only when OnDeleted is called.
    if (!mConnections.empty())
        mSession->Close(mConnections.back(), 1);
}

std::vector<Bytes> ScriptedLobbyServer::Received() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // A copy made under the lock, so the caller can examine it while the network thread goes on
    // recording.
    std::vector<Bytes> frames;
    for (const std::pair<size_t, Bytes>& received : mReceived)
        frames.push_back(received.second);
    return frames;
}

std::vector<Bytes> ScriptedLobbyServer::ReceivedOn(size_t index) const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    std::vector<Bytes> frames;
    for (const std::pair<size_t, Bytes>& received : mReceived)
        if (received.first == index)
            frames.push_back(received.second);
    return frames;
}

bool ScriptedLobbyServer::Connect(const Tessik::Address& address, _dword remoteSession)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // The result covers only the attempt. The connection gets its index later, when OnCreated is
    // called.
    return mSession->Connect(address, 0, 0, remoteSession);
}

size_t ScriptedLobbyServer::Connections() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // Counts every connection made, so closing one does not lower it.
    return mConnections.size();
}

size_t ScriptedLobbyServer::Closed() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mClosed;
}
