/*
 * Runs two connections against each other in memory. Send stamps the header of an outgoing packet
 * and appends its bytes to mSent, Pump moves them one at a time to the peer's ProcessData, and
 * answers queue up the same way until both queues are empty. What the connections report lands in
 * the recorder that each was built with. The helpers at the end read and write packet fields and
 * make repeatable test content.
 */
#include "tests/Network/Support/ConnectionFixture.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Packets/Packet.h"

namespace ConnectionTest
{

using Tessik::Connection;
using Tessik::INetworkSession;
using Tessik::NetworkOperation;

// Members are built in the order the class declares them, and the later ones take references to
// the earlier ones, so mStatistic, mBuffers, mSockets and mLock must stay declared ahead of
// mSocketIO.
ConnectionRecorder::ConnectionRecorder()
    : mStatistic(), mBuffers(mStatistic), mSockets(mBuffers, mStatistic), mLock(_true),
      mSocketIO(mLock, mSockets, mBuffers, mStatistic)
{
    mStatistic.Reset();
}

ConnectionRecorder::~ConnectionRecorder()
{
}

void ConnectionRecorder::OnPayload(Connection&, void* data, _dword length, void*)
{
    // The bytes are copied because ProcessData releases its pooled buffer once the packet has been
    // handled.
    mPayloads.push_back(Bytes(static_cast<const char*>(data), length));
}

void ConnectionRecorder::OnLatency(Connection& connection, _bool notify)
{
    mLatencies.push_back(connection.GetLatency());
    if (notify)
        mLatencyEvents.push_back(connection.GetLatency());
}

LoopConnection::LoopConnection(ConnectionRecorder& context, _dword session, _dword id, _bool initiator)
    : Connection(context, 0, 0xFFFFFF00, Tessik::Address(), Tessik::Address()), mRecorder(context)
{
    mLocalSessionID = session;
    mLocalConnectionID = id;
    mRemoteSessionID = session == 1 ? 2 : 1;
    mSecretCode = 0x5A17;
    mPhase = initiator ? INetworkSession::_PHASE_NEW : INetworkSession::_PHASE_ACCEPTED;
}

_bool LoopConnection::Connect()
{
    // Flag and phase are set before the request goes out, so the connection is already in the
    // requested phase when an answer is pumped back.
    mFlags |= _FLAG_INITIATOR;
    mPhase = INetworkSession::_PHASE_REQUESTED;
    return SendConnectRequest();
}

_bool LoopConnection::Send(NetworkOperation* operation)
{
    // The header is filled in before the copy below, so the recorded bytes carry it. The IDs and
    // the code are cut to 16 bits.
    Tessik::Packet* packet = static_cast<Tessik::Packet*>(operation->mData);
    packet->mSecretCode = (_word) mSecretCode;
    packet->mSessionID = (_word) mRemoteSessionID;
    packet->mConnectionID = (_word) mRemoteConnectionID;
    if (!mFailSends)
        mSent.push_back(Bytes(static_cast<const char*>(operation->mData), operation->mLength));
    // The operation is released whether the send succeeds or fails, so a caller must not touch it
    // afterwards.
    mRecorder.mBuffers.ReleaseOperation(operation);
    return !mFailSends;
}

_bool LoopConnection::ProcessData(void* data, _dword length)
{
    void* buffer = mRecorder.mBuffers.AllocBuffer(length);
    Tessik::Memory::MemCpy(buffer, data, length);
    mCurrentReceiveBuffer = buffer;
    const _bool accepted = ProcessPacket(static_cast<Tessik::Packet*>(buffer));
    // Cleared before the release, so the connection keeps no pointer to a buffer that went back to
    // the pool.
    mCurrentReceiveBuffer = _null;
    mRecorder.mBuffers.ReleaseBuffer(buffer);
    return accepted;
}

ConnectionPair::ConnectionPair(_bool compress)
    : mInitiatorEvents(), mAcceptorEvents(), mInitiator(mInitiatorEvents, 1, 1, _true),
      mAcceptor(mAcceptorEvents, 2, 2, _false)
{
    if (compress)
        mInitiator.mFlags |= Connection::_FLAG_ASK_COMPRESS;
}

void ConnectionPair::Handshake()
{
    mInitiator.Connect();
    Pump();
}

bool ConnectionPair::Pump()
{
    // The bound ends an exchange in which the two sides keep answering each other; running into it
    // counts as failure.
    for (int round = 0; round < 10000; round++)
    {
        LoopConnection* from = !mInitiator.mSent.empty()  ? &mInitiator
                               : !mAcceptor.mSent.empty() ? &mAcceptor
                                                          : nullptr;
        if (from == nullptr)
            return true;
        LoopConnection* to = from == &mInitiator ? &mAcceptor : &mInitiator;
        // Copied out first, since erasing the front element would invalidate a reference to it.
        Bytes packet = from->mSent.front();
        from->mSent.erase(from->mSent.begin());
        if (!to->ProcessData(&packet[0], (_dword) packet.size()))
            return false;
    }
    return false;
}

_dword ReadDword(const Bytes& bytes, size_t offset)
{
    _dword value = 0;
    // Starts at the highest byte: 78 56 34 12 gives 0x12345678. Without the unsigned cast a byte
    // from 0x80 up would be sign-extended and spoil the upper bits.
    for (int i = 3; i >= 0; i--)
        value = (value << 8) | (unsigned char) bytes[offset + i];
    return value;
}

_word ReadWord(const Bytes& bytes, size_t offset)
{
    return (_word) ((unsigned char) bytes[offset] | ((unsigned char) bytes[offset + 1] << 8));
}

void WriteWord(Bytes& bytes, size_t offset, _word value)
{
    bytes[offset] = (char) (value & 0xFF);
    bytes[offset + 1] = (char) (value >> 8);
}

void WriteDword(Bytes& bytes, size_t offset, _dword value)
{
    for (int i = 0; i < 4; i++)
        bytes[offset + i] = (char) ((value >> (8 * i)) & 0xFF);
}

Bytes TextLike(size_t length)
{
    static const char words[] = "peer tracker chunk upload download manifest version session packet ";
    Bytes data(length, ' ');
    for (size_t i = 0; i < length; i++)
        data[i] = words[(i * 7 + i / 13) % (sizeof(words) - 1)];
    return data;
}

Bytes Noise(size_t length, unsigned int seed)
{
    Bytes data(length, ' ');
    unsigned int state = seed;
    for (size_t i = 0; i < length; i++)
    {
        state = state * 1103515245 + 12345;
        // Takes bits 16 to 23 of the state, because the low bits of such a generator repeat after
        // short periods. The same seed gives the same bytes.
        data[i] = (char) (state >> 16);
    }
    return data;
}

}
