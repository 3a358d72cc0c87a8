/*
 * Runs a connection over a TCP socket. Outgoing packets are stamped in Send, then posted at once
 * or held while too many posts are under way, and OnSendCompleted posts held ones as room appears.
 * Incoming bytes pass from ProcessData through the splitter to OnPacket and ProcessPacket, and on
 * to the base class. Packet order must survive throughout, so a failed post or a full hold sets a
 * close reason.
 */
#include "Source/Network/Connections/TCPConnection.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/SocketIO.h"

namespace Tessik
{

TCPConnection::TCPConnection(ConnectionContext& context, SocketRecord* socket, const Address& local,
                             const Address& remote)
    : Connection(context, socket != _null ? socket->mIndex : 0,
                 socket != _null ? socket->mNetmask : (_dword) SocketRecord::_NETMASK_UNKNOWN, local, remote),
      mTCPSocket(socket), mSplitter(mBufferManager), mGather(mBufferManager), mSendsInFlight(0),
      mReceiveBlock(mBufferManager.GetMaxPacketSize())
{
    TESSIK_ASSERT( mTCPSocket != _null );
    mConnectedTimeout = _TCP_CONNECTED_TIMEOUT;
}

TCPConnection::~TCPConnection()
{
}

_bool TCPConnection::Connect()
{
    if (mPhase == INetworkSession::_PHASE_CLOSED || mTCPSocket == _null)
        return _false;
    Restart(Clock::GetTickCount());
    mFlags |= _FLAG_INITIATOR;
    mPhase = INetworkSession::_PHASE_CONNECTING;
    NetworkOperation* operation = NameOperation(mBufferManager.AllocOperation(_null, 0));
    if (operation == _null)
        return _false;
    mTCPSocket->mRemoteAddress = mCurrentRemoteAddress;
    if (mContext.GetSocketIO().Connect(*mTCPSocket, operation, mCurrentRemoteAddress))
        return _true;
    // A refused connect leaves the operation with this side, which must return it.
    mBufferManager.ReleaseOperation(operation);
    return _false;
}

// Everything sent before the close reaches the socket, as if nothing had been
// held.
void TCPConnection::Close()
{
    // Both sending steps come before the phase changes, because Send refuses packets once it is
    // closed. The flush goes first so that SendHeld also posts whatever the flush leaves held.
    if (mPhase == INetworkSession::_PHASE_CONNECTED)
        FlushDeferred();
    // The largest _dword lifts the in-flight limit for this last run.
    if (mPhase != INetworkSession::_PHASE_CLOSED && mTCPSocket != _null)
        SendHeld((_dword) -1);
    mGather.ReleaseAll();
    mPhase = INetworkSession::_PHASE_CLOSED;
}

// A failed post marks the link broken: a lost packet breaks the stream, so
// the session closes the connection with the send-failure reason. Behind a
// held packet every later one is held too, so the stream keeps its order.
_bool TCPConnection::Send(NetworkOperation* operation)
{
    Packet* packet = static_cast<Packet*>(operation->mData);
    TESSIK_ASSERT( operation->mLength >= sizeof( Packet ) && operation->mLength == packet->mPacketSize );
    if (mPhase == INetworkSession::_PHASE_CLOSED || mTCPSocket == _null)
    {
        mBufferManager.ReleaseOperation(operation);
        return _false;
    }
    // Stamped before the choice between holding and posting, so a held packet already carries its
    // ids when its turn comes.
    packet->mSecretCode = (_word) mSecretCode;
    packet->mSessionID = (_word) mRemoteSessionID;
    packet->mConnectionID = (_word) mRemoteConnectionID;
    if (mSendsInFlight >= _MAX_SENDS_IN_FLIGHT || !mGather.IsEmpty())
        return Hold(operation);
    return Post(operation);
}

_bool TCPConnection::Hold(NetworkOperation* operation)
{
    // Comparing with the room left avoids overflow in a sum; a packet that fills the room exactly
    // still fits.
    if (operation->mLength > SocketIO::_MAX_WAITING_BYTES - mGather.GetHeldBytes())
    {
        AddressText::TraceLine(L"[NK] Send Queue Full %s\r\n",
                                 mContext.GetSocketIO().GetSockets().GetLocalAddress(*mTCPSocket));
        mBufferManager.ReleaseOperation(operation);
        SetCloseReason(INetworkSession::_CLOSE_SEND_ERROR);
        return _false;
    }
    mGather.Hold(operation);
    return _true;
}

// On success the operation stays with the socket side and counts as in flight until
// OnSendCompleted; on failure it is released here. Callers must not touch it after either result.
_bool TCPConnection::Post(NetworkOperation* operation)
{
    if (mContext.GetSocketIO().SendTCP(*mTCPSocket, NameOperation(operation)))
    {
        mSendsInFlight++;
        return _true;
    }
    mBufferManager.ReleaseOperation(operation);
    SetCloseReason(INetworkSession::_CLOSE_SEND_ERROR);
    return _false;
}

_bool TCPConnection::OnSendCompleted()
{
    if (mSendsInFlight > 0)
        mSendsInFlight--;
    // A completion that arrives after the close has nothing to post and is not a failure.
    if (mPhase == INetworkSession::_PHASE_CLOSED || mTCPSocket == _null)
        return _true;
    return SendHeld(_MAX_SENDS_IN_FLIGHT);
}

_bool TCPConnection::SendHeld(_dword limit)
{
    while (!mGather.IsEmpty() && mSendsInFlight < limit)
    {
        NetworkOperation* operation = mGather.TakeSend();
        if (operation == _null)
        {
            SetCloseReason(INetworkSession::_CLOSE_SEND_ERROR);
            return _false;
        }
        if (!Post(operation))
            return _false;
    }
    return _true;
}

_bool TCPConnection::PostReceive()
{
    return PostReceiveOn(mTCPSocket, mReceiveBlock);
}

void TCPConnection::AdaptReceiveBlock(_dword length)
{
    // With a block of 4096, a receive of 4096 doubles it, one of 1000 halves it, and one from 1024
    // to 4095 leaves it alone, within the cap and the packet size.
    if (length >= mReceiveBlock)
        mReceiveBlock = mReceiveBlock * 2 < (_dword) _MAX_RECEIVE_BLOCK ? mReceiveBlock * 2 : (_dword) _MAX_RECEIVE_BLOCK;
    else if (length < mReceiveBlock / 4)
    {
        const _dword packet = mBufferManager.GetMaxPacketSize();
        mReceiveBlock = mReceiveBlock / 2 > packet ? mReceiveBlock / 2 : packet;
    }
}

_bool TCPConnection::ProcessData(void* data, _dword length)
{
    if (mPhase == INetworkSession::_PHASE_CLOSED)
        return _false;
    AdaptReceiveBlock(length);
    // OnPacket sets this for each packet; clearing it before and after keeps an old buffer from
    // passing for the current one.
    mCurrentReceiveBuffer = _null;
    const _bool accepted = mSplitter.Split(static_cast<_byte*>(data), length, mContext.IsDeferred(), *this);
    mCurrentReceiveBuffer = _null;
    return accepted;
}

_bool TCPConnection::OnPacket(Packet* packet, void* buffer)
{
    mCurrentReceiveBuffer = buffer;
    return ProcessPacket(packet);
}

_bool TCPConnection::ProcessPacket(Packet* packet)
{
    if (packet->mVersion != Packet::_PACKET_VERSION)
        return _false;
    // Must precede the base call, since Send stamps this code on what goes out from here on. Once
    // the phase has left _PHASE_ACCEPTED, a later connect packet cannot change it.
    if (packet->mMagicCode == Packet::_TYPE_CONNECT && mPhase == INetworkSession::_PHASE_ACCEPTED)
        mSecretCode = packet->mSecretCode;
    return Connection::ProcessPacket(packet);
}

}
