/*
 * Runs a connection over one socket record: it posts the connect, stamps and posts outgoing
 * packets, and turns received bytes back into packets. ProcessData hands the bytes to the
 * splitter, which calls OnPacket for a packet, and from there it goes through ProcessPacket to the
 * base class. Once the phase is closed, connecting, sending and receiving data are refused.
 */
#include "Network/TCPConnection.h"

#include "Common/Clock.h"
#include "Network/SocketIO.h"

namespace Tessik
{

// The base class is built before the assertion in the body runs, so the initializers test socket
// for null themselves.
TCPConnection::TCPConnection(ConnectionContext& context, SocketRecord* socket, const Address& local,
                             const Address& remote)
    : Connection(context, socket != _null ? socket->mIndex : 0,
                 socket != _null ? socket->mNetmask : (_dword) SocketRecord::_NETMASK_UNKNOWN, local, remote),
      mTCPSocket(socket), mSplitter(mBufferManager)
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
    // Both failure returns below leave the phase at connecting; the caller learns of the failure
    // from the result alone.
    mPhase = INetworkSession::_PHASE_CONNECTING;
    NetworkOperation* operation = NameOperation(mBufferManager.AllocOperation(_null, 0));
    if (operation == _null)
        return _false;
    mTCPSocket->mRemoteAddress = mCurrentRemoteAddress;
    if (mContext.GetSocketIO().Connect(*mTCPSocket, operation, mCurrentRemoteAddress))
        return _true;
    // The operation is released here only when the post failed; after a successful post it must
    // not be touched.
    mBufferManager.ReleaseOperation(operation);
    return _false;
}

void TCPConnection::Close()
{
    // The flush has to come before the phase changes, because Send refuses packets once the phase
    // is closed.
    if (mPhase == INetworkSession::_PHASE_CONNECTED)
        FlushDeferred();
    mPhase = INetworkSession::_PHASE_CLOSED;
}

// A failed post marks the link broken: a lost packet breaks the stream, so
// the session closes the connection with the send-failure reason.
_bool TCPConnection::Send(NetworkOperation* operation)
{
    Packet* packet = static_cast<Packet*>(operation->mData);
    TESSIK_ASSERT( operation->mLength >= sizeof( Packet ) && operation->mLength == packet->mPacketSize );
    if (mPhase == INetworkSession::_PHASE_CLOSED || mTCPSocket == _null)
    {
        // Send takes over the operation in every case and releases it on both failure paths, so
        // the caller must not release it again.
        mBufferManager.ReleaseOperation(operation);
        return _false;
    }
    // The codes are written at each send from the connection's current values, cut to a word.
    packet->mSecretCode = (_word) mSecretCode;
    packet->mSessionID = (_word) mRemoteSessionID;
    packet->mConnectionID = (_word) mRemoteConnectionID;
    if (mContext.GetSocketIO().SendTCP(*mTCPSocket, NameOperation(operation)))
        return _true;
    mBufferManager.ReleaseOperation(operation);
    SetCloseReason(INetworkSession::_CLOSE_SEND_ERROR);
    return _false;
}

_bool TCPConnection::PostReceive()
{
    return PostReceiveOn(mTCPSocket);
}

_bool TCPConnection::ProcessData(void* data, _dword length)
{
    if (mPhase == INetworkSession::_PHASE_CLOSED)
        return _false;
    // The buffer is named only while OnPacket handles a packet; clearing it on both sides keeps an
    // old pointer from outliving the call.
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
    // The accepting side takes over the code the connect request carries, before the base class
    // handles the packet. In other phases the stored code stays.
    if (packet->mMagicCode == Packet::_TYPE_CONNECT && mPhase == INetworkSession::_PHASE_ACCEPTED)
        mSecretCode = packet->mSecretCode;
    return Connection::ProcessPacket(packet);
}

}
