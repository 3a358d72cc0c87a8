// The tracker role of a real BT session: client sessions of the same process
// connect over loopback, log in, report and ask for game manifests; a second
// seeder is refused until the first one leaves.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

using namespace Tessik;
using BTTest::BTSessionFixture;

namespace
{

// The tracker's session id. It is used twice, to create the tracker's session and as the remote
// session in ConnectTracker, so both must stay the same; the clients here take 11 to 14 and never
// clash with it.
const _dword _TRACKER = 20;

// The session takes plain functions as callbacks, which cannot reach the fixture object, so the
// event goes into the fixture's static log. Tests look up the exact text, for example "logout 1"
// for connection 1.
void OnClientLogin(_dword, _dword connection)
{
    BTSessionFixture::Log().mEvents.push_back(L"login " + std::to_wstring(connection));
}

void OnClientLogout(_dword, _dword connection)
{
    BTSessionFixture::Log().mEvents.push_back(L"logout " + std::to_wstring(connection));
}

class BTSessionTrackerRoleTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        // The resource manager is made before the first session and deleted after the base
        // TearDown, so it exists for as long as the fixture works with its sessions.
        mResources = CreateResourceManager();
        mTracker = CreateSession(_TRACKER);
        mTracker->SetClientLoginCallback(OnClientLogin);
        mTracker->SetClientLogoutCallback(OnClientLogout);
        ASSERT_TRUE(mTracker->HostTrackerAt(0, NetworkTest::Loopback(Address::_TYPE_TCP)));
        // The address is read back after hosting, and clients connect to this value rather than to
        // a fixed port. A failed assertion here ends SetUp and skips the test body, while TearDown
        // still runs.
        ASSERT_TRUE(mTracker->GetHostAddress(BTSession::_LINK_TRACKER_CLIENT, mAddress));
        ScopedLock lock(Lock());
        // Without this a login with mode 1 from a loopback address would be refused, and the
        // seeder tests could not get past their first login.
        mTracker->GetTrackerRole().GetAdmission().AllowLoopback(1);
        IGameManifestVersions& versions = mTracker->GetTrackerRole().GetVersions();
        // The 1 in both calls creates what is not there yet, which is why the product's result can
        // be dereferenced at once in a fresh table.
        GameManifestVersion* entry = versions.FindVersion(L"1.5", *versions.FindProductVersions(L"vk", 1), 1);
        versions.SetVersionFile(*entry, MD5Code::Parse(L"00112233445566778899aabbccddeeff"), 1234,
                                L"gamemain_v1.5.qlmf", L"2026-12-19");
        versions.AddPackName(*entry, L"vk_data");
    }

    void TearDown() override
    {
        BTSessionFixture::TearDown();
        mResources->DeleteSingleton(1);
    }

    // A client session of id connected to the tracker and logged in with
    // mode, its peer links hosted on a port the system chooses (announced as
    // 0); waits for the login answer.
    BTSession* LoggedIn(_dword id, _dword mode)
    {
        BTSession* client = CreateSession(id);
        // These are EXPECTs because a fatal assertion needs a function that returns void. After a
        // failure the session is still returned, so the test runs on and may fail again further
        // down.
        EXPECT_TRUE(client->ConnectTracker(&mAddress, _TRACKER));
        EXPECT_TRUE(Wait(*client, [&] { return client->IsTrackerConnected(); }));
        const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
        EXPECT_TRUE(client->Login(0, mode, &announced));
        // The own entry's public address stays 0 until the tracker's answer fills it in, so a
        // non-zero IP is the sign that the login was answered.
        EXPECT_TRUE(WaitTicking(*client, [&] { return client->GetPeers().GetOwnEntry().mPublic.mIP != 0; }));
        return client;
    }

    IResourceManager* mResources = nullptr;
    BTSession* mTracker = nullptr;
    Address mAddress = {};
};

}

TEST_F(BTSessionTrackerRoleTest, AClientLogsInAndGetsTheLatestVersion)
{
    BTSession* client = LoggedIn(11, 2);
    {
        ScopedLock lock(Lock());
        // Only one client is connected, so the first client is the one that has just logged in.
        const _dword connection = mTracker->GetFirstClient();
        Address seen;
        mTracker->GetRemoteAddress(connection, seen);
        EXPECT_EQ(seen, client->GetPeers().GetOwnEntry().mPublic) << "the answer names the address the tracker sees";
        IBTSession::ClientInfo info = {};
        ASSERT_TRUE(mTracker->GetClientInfo(connection, &info));
        EXPECT_EQ(2u, info.mLoginMode);
        // The tracker keeps the announced address, port 0 included, apart from the address it sees
        // on the link.
        EXPECT_EQ(NetworkTest::Loopback(Address::_TYPE_TCP, 0), info.mLoginAddress);
        EXPECT_TRUE(Log().HasEvent(L"login " + std::to_wstring(connection)));
    }
    // The table holds "vk" and "1.5"; asking for "VK" and "LATEST" shows that neither the product
    // nor the selector depends on case. The expected values below are those SetUp registered.
    ASSERT_NE(0u, client->RequestGameMainManifest(L"VK", L"LATEST"));
    GameMainManifestInfo info;
    // The condition has a side effect: the call that returns non-zero also fills info, so the wait
    // has to end on that very call.
    ASSERT_TRUE(WaitTicking(*client, [&] { return client->TakeGameMainManifestAck(&info, 1) != 0; }));
    EXPECT_EQ(1234u, info.mSize);
    EXPECT_EQ(L"1.5", std::wstring(info.mVersion.Text()));
    EXPECT_EQ(L"gamemain_v1.5.qlmf", std::wstring(info.mFile.Text()));
    ASSERT_EQ(1u, info.mPackages.Number());
    EXPECT_EQ(L"vk_data", std::wstring(info.mPackages[0].Text()));
}

// Mode 1 asks for the seeder's place, which one connection holds at a time. The second session is
// turned away, the first one leaves, and the same second session then gets the place with an
// unchanged login.
TEST_F(BTSessionTrackerRoleTest, ASecondSeederIsClosedAndAcceptedOnceTheFirstIsGone)
{
    BTSession* first = LoggedIn(11, 1);
    BTSession* second = CreateSession(12);
    ASSERT_TRUE(second->ConnectTracker(&mAddress, _TRACKER));
    ASSERT_TRUE(Wait(*second, [&] { return second->IsTrackerConnected(); }));
    const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
    ASSERT_TRUE(second->Login(0, 1, &announced));
    // On the client the refusal shows only as the loss of the link.
    ASSERT_TRUE(Wait(*second, [&] { return !second->IsTrackerConnected(); })) << "the tracker closed the link";
    second->Logout();

    first->DisconnectTracker();
    // The tracker learns of the disconnect later than the call returns. Logging in again before
    // the place is free would be refused just like the first attempt.
    ASSERT_TRUE(Wait(*first, [&] { return mTracker->GetTrackerRole().GetSeederConnection() == 0; }));
    EXPECT_TRUE(Log().HasEvent(L"logout 1"));
    ASSERT_TRUE(second->ConnectTracker(&mAddress, _TRACKER));
    ASSERT_TRUE(Wait(*second, [&] { return second->IsTrackerConnected(); }));
    ASSERT_TRUE(second->Login(0, 1, &announced));
    ASSERT_TRUE(WaitTicking(*second, [&] { return mTracker->GetTrackerRole().GetSeederConnection() != 0; }));
    ScopedLock lock(Lock());
    // There is room for more than the one expected entry, so a first seeder left behind in the
    // list would show up as a count of 2.
    PeerListEntry entries[4];
    ASSERT_EQ(1u, mTracker->GetTrackerRole().GetSeeders().Get(entries, 4));
    EXPECT_EQ(announced, entries[0].mAddress) << "observed loopback address with the login's port";
}

TEST_F(BTSessionTrackerRoleTest, ARequestForAFileTheTrackerSharesGetsItsSizeAndHash)
{
    const MD5Code hash = MD5Code::Parse(L"0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(mTracker->ShareFile(L"vk", L"data.pak", &hash, 4096));
    BTSession* client = LoggedIn(13, 1);  // a seeder: the answer lists it
    client->SetMountPrefix(L"vk");
    float* progress = nullptr;
    // The tasks start without a hash and with size -1, so any size or hash found in them later
    // came from the tracker.
    const _dword known = client->StartCheckFile(L"data.pak", nullptr, (_dword) -1, &progress);
    const _dword unknown = client->StartCheckFile(L"other.pak", nullptr, (_dword) -1, &progress);
    {
        ScopedLock lock(Lock());
        // The unknown file's answer comes first.
        ASSERT_TRUE(client->SendTrackerRequest(*client->GetTaskManager().GetTask(unknown), 2));
        ASSERT_TRUE(client->SendTrackerRequest(*client->GetTaskManager().GetTask(known), 2));
    }
    // The known file was asked for last, so its size arriving means the answer for the unknown
    // file has been handled too. The check that the unknown size is still -1 is therefore not made
    // too early.
    ASSERT_TRUE(WaitTicking(*client, [&] { return client->GetTaskManager().GetTask(known)->mSize == 4096; }));
    ScopedLock lock(Lock());
    EXPECT_TRUE(client->GetTaskManager().GetTask(known)->mHash == hash);
    EXPECT_EQ((_dword) -1, client->GetTaskManager().GetTask(unknown)->mSize);
}

TEST_F(BTSessionTrackerRoleTest, TheSeederReachesClientsThroughThePeerExchangeUntilItLeaves)
{
    BTSession* seeder = CreateSession(11);
    ASSERT_TRUE(seeder->ConnectTracker(&mAddress, _TRACKER));
    ASSERT_TRUE(Wait(*seeder, [&] { return seeder->IsTrackerConnected(); }));
    // A definite port is announced here instead of 0. The tracker joins it to the loopback address
    // it observes, which gives exactly this address, the one both peer bases are asked for below.
    const Address handedout = NetworkTest::Loopback(Address::_TYPE_TCP, ReleasedAddress().mPort);
    ASSERT_TRUE(seeder->Login(0, 1, &handedout));
    // The seeder has to be in place before the client logs in, as the client looks for it in the
    // exchange that comes with its own login answer.
    ASSERT_TRUE(WaitTicking(*seeder, [&] { return mTracker->GetTrackerRole().GetSeederConnection() != 0; }));
    BTSession* client = CreateSession(12);
    client->SetMountPrefix(L"vk");
    client->GetPeers().SetAllowLoopbackPeers(_true);
    ASSERT_TRUE(client->ConnectTracker(&mAddress, _TRACKER));
    ASSERT_TRUE(Wait(*client, [&] { return client->IsTrackerConnected(); }));
    const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
    ASSERT_TRUE(client->Login(0, 2, &announced));
    EXPECT_TRUE(WaitTicking(*client, [&] { return client->GetPeers().GetBase().IsSeeder(handedout); }))
        << "the login answer's peer exchange names the seeder";

    seeder->DisconnectTracker();
    ASSERT_TRUE(Wait(*seeder, [&] { return mTracker->GetTrackerRole().GetSeederConnection() == 0; }));
    ScopedLock lock(Lock());
    // This asks the tracker's peer base, not the client's; the test does not require the client to
    // forget an address it was given.
    EXPECT_FALSE(mTracker->GetPeers().GetBase().IsSeeder(handedout)) << "a seeder that left is handed out no more";
}

// The clock stands still, so no flush interval passes: the answer to an idle
// link leaves as soon as it is made.
TEST_F(BTSessionTrackerRoleTest, AnAnswerToAnIdleLinkLeavesWithoutWaitingForTheFlushInterval)
{
    const MD5Code hash = MD5Code::Parse(L"00112233445566778899aabbccddeeff");
    ASSERT_TRUE(mTracker->ShareFile(L"vk", L"idle.pak", &hash, 2048));
    BTSession* client = LoggedIn(14, 1);
    client->SetMountPrefix(L"vk");
    float* progress = nullptr;
    const _dword task = client->StartCheckFile(L"idle.pak", nullptr, (_dword) -1, &progress);
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(client->SendTrackerRequest(*client->GetTaskManager().GetTask(task), 2));
        // The request is flushed by hand, so that the only delay left to observe is that of the
        // tracker's answer.
        ASSERT_TRUE(client->Flush(client->GetGroupFirstConnection(BTSession::_LINK_TRACKER)));
    }
    // Wait is used on purpose: WaitTicking would move the clock and let a flush interval pass, and
    // the test would then succeed even if the answer had been held back.
    EXPECT_TRUE(Wait(*client, [&] { return client->GetTaskManager().GetTask(task)->mSize == 2048; }));
}
