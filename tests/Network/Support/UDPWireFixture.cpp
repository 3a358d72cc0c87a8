/*
 * Drives one UDP connection by hand from the other end of a real socket pair. SetUp opens the
 * manager's socket and the peer, then builds the connection between them; Handshake brings it to
 * the connected phase. After that, tests pass crafted packets in through Deliver, move time with
 * UpdateAfter, and read the replies with Receive or Drain. Calls into the connection hold the
 * manager's lock, while the blocking receives run outside it.
 */
#include "tests/Network/Support/UDPWireFixture.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Sockets/SocketIO.h"


namespace UDPTest
{

using Tessik::Packet;
using Tessik::ScopedLock;

namespace
{

// Must differ from anything the connection sends. It is sent and compared with sizeof, so its
// closing zero is part of the datagram.
const char _MARKER[] = "end of what was sent";

}

void UDPWireTest::SetUp()
{
    ManagerTest::SetUp();
    mEvents.reset(new ManagerRecorder(*mManager));
    mPeer.reset(new PlainSocket());
    mPeerAddress = mPeer->GetAddress();
    // MakeConnection takes this lock again on the same thread, so the lock has to be reentrant.
    // The recorder and the peer address must be ready by then, as the connection is built from
    // them.
    ScopedLock lock(Lock());
    mSocket = mManager->GetSocketTable().OpenSocket(NetworkTest::Loopback(Tessik::Address::_TYPE_UDP), 2);
    ASSERT_NE(nullptr, mSocket);
    mSocket->mRefCount = 1;
    MakeConnection();
}

void UDPWireTest::TearDown()
{
    {
        ScopedLock lock(Lock());
        // The connection uses the manager's socket and buffers, so it is destroyed, under the
        // lock, before the manager goes down.
        mConnection.reset();
    }
    mPeer.reset();
    // The initial sequence is shared by all connections, so a value set by one test must not reach
    // the next.
    Tessik::UDPConnection::SetInitialSequence(0);
    ManagerTest::TearDown();
}

void UDPWireTest::MakeConnection(Tessik::NATHelper* helper)
{
    ScopedLock lock(Lock());
    const Tessik::Address local = mManager->GetSocketTable().GetLocalAddress(*mSocket);
    mConnection.reset(new Tessik::UDPConnection(*mEvents, mSocket, local, mPeerAddress, helper));
    mConnection->mSecretCode = _CODE;
    mConnection->mLocalSessionID = _LOCAL_SESSION;
    mConnection->mLocalConnectionID = _LOCAL_ID;
    mConnection->mRemoteSessionID = _PEER_SESSION;
}

// The ASSERT macros leave only this helper, not the calling test, which goes on after a failure.
void UDPWireTest::Handshake(_dword delay)
{
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mConnection->Connect());
    }
    const Bytes request = Receive();
    ASSERT_EQ(0x62, TypeOf(request));
    // The clock moves between request and accept, so to the connection the answer took delay
    // milliseconds.
    Tessik::Clock::AdvanceTestClock(delay);
    Tessik::AcceptPacket accept;
    Tessik::PacketBuilder::BuildAccept(accept, _PEER_SESSION, _PEER_ID, 0, 0, 0, Packet::_FLAG_ORDERED_PING);
    // The built header is cut off because FromPeer puts its own in front.
    const Bytes body(reinterpret_cast<const char*>(&accept) + sizeof(Packet), sizeof(accept) - sizeof(Packet));
    // The accept acknowledges the request with its sequence plus one: request 0 is answered with
    // 1, and 65535 wraps to 0 through the _word cast.
    ASSERT_TRUE(Deliver(FromPeer(0x63, SequenceOf(request), (_word) (SequenceOf(request) + 1), body, 0, _false)));
    ASSERT_EQ(Tessik::INetworkSession::_PHASE_CONNECTED, mConnection->mPhase);
    // Takes the connection's final accept off the peer socket, so later reads begin with what the
    // test itself causes.
    ASSERT_EQ(0x63, TypeOf(Receive()));
}

Bytes UDPWireTest::FromPeer(_byte type, _word sequence, _word acknowledge, const Bytes& body, _byte frame,
                            _bool ackflag) const
{
    Bytes packet = MakePacket(type, sequence, acknowledge, body, frame);
    // Points into the string's own storage, so the writes below change the packet in place.
    Packet* header = reinterpret_cast<Packet*>(&packet[0]);
    header->mSecretCode = _CODE;
    header->mSessionID = _LOCAL_SESSION;
    header->mConnectionID = _LOCAL_ID;
    header->mAckFlag = ackflag ? 1 : 0;
    return packet;
}

bool UDPWireTest::Deliver(const Bytes& datagram)
{
    ScopedLock lock(Lock());
    // An empty datagram still gets a one-byte buffer, but ProcessData is told the true length of
    // 0.
    void* buffer = ToBuffer(mManager->GetBufferManager(), datagram.empty() ? Bytes(1, 0) : datagram);
    const bool accepted = mConnection->ProcessData(buffer, (_dword) datagram.size());
    // Drops the reference that ToBuffer gave to this function.
    mManager->GetBufferManager().ReleaseBuffer(buffer);
    return accepted;
}

Bytes UDPWireTest::Receive()
{
    return mPeer->Receive();
}

std::vector<Bytes> UDPWireTest::Drain()
{
    {
        ScopedLock lock(Lock());
        const Tessik::BufferManager::Piece piece = { _MARKER, sizeof(_MARKER) };
        Tessik::NetworkOperation* operation = mManager->GetBufferManager().AllocGatherOperation(&piece, 1, _true);
        // Sent from the connection's socket to the same peer, so over loopback it arrives behind
        // the earlier datagrams. The lock is released before the blocking reads below.
        EXPECT_TRUE(mManager->GetSocketIO().SendUDP(*mSocket, operation, mPeerAddress));
    }
    std::vector<Bytes> datagrams;
    for (Bytes datagram = Receive(); !datagram.empty(); datagram = Receive())
    {
        if (datagram == Bytes(_MARKER, sizeof(_MARKER)))
            return datagrams;
        datagrams.push_back(datagram);
    }
    ADD_FAILURE() << "the marker did not come back";
    return datagrams;
}

int UDPWireTest::SoleAcknowledgement()
{
    const std::vector<Bytes> acknowledgements = OfType(Drain(), Packet::_TYPE_ACK_ONLY);
    // Drain has emptied the socket, so datagrams of other types are lost to later reads. -1 cannot
    // be mistaken for a real acknowledgement, which lies between 0 and 65535.
    return acknowledgements.size() == 1 ? AcknowledgeOf(acknowledgements[0]) : -1;
}

bool UDPWireTest::UpdateAfter(_dword milliseconds)
{
    Tessik::Clock::AdvanceTestClock(milliseconds);
    ScopedLock lock(Lock());
    return mConnection->Update(Tessik::Clock::GetTickCount());
}

bool UDPWireTest::SendData(const Bytes& payload)
{
    ScopedLock lock(Lock());
    return mConnection->SendNow(payload.data(), (_dword) payload.size());
}

_byte TypeOf(const Bytes& datagram)
{
    // A datagram shorter than a header gives 0 instead of a read past its end; the three readers
    // below do the same.
    return datagram.size() >= sizeof(Packet) ? reinterpret_cast<const Packet*>(datagram.data())->mMagicCode : 0;
}

_word SequenceOf(const Bytes& datagram)
{
    return datagram.size() >= sizeof(Packet) ? reinterpret_cast<const Packet*>(datagram.data())->mSequence : 0;
}

_word AcknowledgeOf(const Bytes& datagram)
{
    return datagram.size() >= sizeof(Packet) ? reinterpret_cast<const Packet*>(datagram.data())->mAcknowledge : 0;
}

_byte AckFlagOf(const Bytes& datagram)
{
    return datagram.size() >= sizeof(Packet) ? reinterpret_cast<const Packet*>(datagram.data())->mAckFlag : 0;
}

std::vector<Bytes> OfType(const std::vector<Bytes>& datagrams, _byte type)
{
    std::vector<Bytes> found;
    for (const Bytes& datagram : datagrams)
        if (TypeOf(datagram) == type)
            found.push_back(datagram);
    return found;
}

}
