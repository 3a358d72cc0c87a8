// What a client's tracker sees of it decides whether other clients can dial
// it: only over UDP do the tracker link and the peer links share one socket,
// so only there is the public address the tracker announces the address at
// which the client takes peer links. A client that logged in over UDP then
// serves a download to another client that dials that address.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include <gtest/gtest.h>

using namespace Tessik;

namespace
{

const _dword _TRACKER = 50;
const _dword _OTHER = 51;

class BTTrackerPeerAddressTest : public BTTest::BTPeerClientFixture
{
protected:
    // A client of session id logged in (mode 2) over type at a tracker role
    // of this process; over UDP its peer links share the tracker link's
    // socket, over TCP they get a port of their own.
    BTSession* LogInOther(_word type)
    {
        BTSession* tracker = CreateSession(_TRACKER);
        BTSession* other = CreateSession(_OTHER);
        Address hosted = {};
        {
            ScopedLock lock(Lock());
            EXPECT_TRUE(tracker->HostTrackerAt(0, NetworkTest::Loopback(type)));
            EXPECT_TRUE(tracker->GetHostAddress(BTSession::_LINK_TRACKER_CLIENT, hosted));
        }
        other->SetMountPrefix(L"product");
        const Address local = NetworkTest::Loopback(type);
        EXPECT_TRUE(other->ConnectTrackerFrom(&local, &hosted, _TRACKER));
        EXPECT_TRUE(WaitTicking(*other, [&] { return other->IsTrackerConnected(); }));
        if (type == Address::_TYPE_UDP)
            EXPECT_TRUE(other->LoginAtTrackerAddress(0, 2));
        else
            EXPECT_TRUE(other->Login(0, 2, &local));
        EXPECT_TRUE(WaitTicking(*other, [&] { return other->GetPeers().GetOwnEntry().mPublic.mType != 0; }));
        return other;
    }

    static Address PeerLinkAddress(BTSession& session)
    {
        Address address = {};
        session.GetHostAddress(BTSession::_LINK_PEER_IN, address);
        return address;
    }
};

TEST_F(BTTrackerPeerAddressTest, OverTCPTheTrackerSeesTheOutgoingPortNotThePeerLinks)
{
    BTSession* other = LogInOther(Address::_TYPE_TCP);
    ScopedLock lock(Lock());
    const Address peerlinks = PeerLinkAddress(*other);
    ASSERT_NE(0, peerlinks.mPort);
    EXPECT_EQ(peerlinks.mIP, other->GetPeers().GetOwnEntry().mPublic.mIP);
    EXPECT_NE(peerlinks.mPort, other->GetPeers().GetOwnEntry().mPublic.mPort);
}

TEST_F(BTTrackerPeerAddressTest, OverUDPAnotherClientDownloadsFromTheAddressTheTrackerSaw)
{
    BTSession* other = LogInOther(Address::_TYPE_UDP);
    PeerEntry announced = {};
    {
        ScopedLock lock(Lock());
        announced = other->GetPeers().GetOwnEntry();
        EXPECT_EQ(PeerLinkAddress(*other), announced.mPublic);
    }
    BTTest::ServingPeer& served = BTTest::ServeFile(*mManager, *other, mFile, false);
    {
        ScopedLock lock(Lock());
        announced.mRemoteSession = _OTHER;
        ASSERT_NE(nullptr, mClient->GetPeers().GetBase().AddPeer(announced));
    }
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_FALSE(served.mAsked.empty());
}

}
