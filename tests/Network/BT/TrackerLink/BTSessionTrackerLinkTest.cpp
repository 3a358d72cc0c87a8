// A client BT session logged in to a scripted tracker side (a second BT
// session of the same process): every message a client sends to its tracker,
// and what it does with every answer.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/Sockets/SocketTable.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/WideText.h"

#include <algorithm>
#include <string.h>

using namespace Tessik;
using BTTest::BTSessionFixture;
using BTTest::Bytes;
namespace Build = Tessik::BTMessageBuilder;
namespace Parse = Tessik::BTMessageParser;

namespace
{

// Checks both directions of the link between a client session and its tracker by running both ends
// in one process. A test connects the client, sends answers built with the message builder from
// the tracker side, and parses what the fixture's log recorded from the client. The log grows
// through the whole test, so tests wait for a message or event line to appear before they read or
// count. To show that something did not happen, they wait for a later marker message or let the
// link settle, then check the count.
const _dword _CLIENT = 10;
const _dword _TRACKER = 20;

// Fills the four words with consecutive numbers, so Hash(5) is 5, 6, 7, 8. The seed is the first
// word, which is the number the share event lines show for a hash. Seeds used together in one test
// must differ, as 1 and 40 do.
MD5Code Hash(_dword seed)
{
    MD5Code code;
    code.mA = seed;
    code.mB = seed + 1;
    code.mC = seed + 2;
    code.mD = seed + 3;
    return code;
}

// Returns a view into the caller's object, not a copy, so the hash must outlive the use of the
// pointer. The tests pass named locals and never a temporary Hash(...) result.
const _byte* Bytes16(const MD5Code& code)
{
    return reinterpret_cast<const _byte*>(&code);
}

// The client, logged in to the tracker side, with the product "vkob" and a
// published resource manager that mounts products as folders.
class BTTrackerLinkTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        // The fixture comes up first because the sessions are created through it. No link is made
        // here: each test connects when it needs to, which lets some of them create tasks or set
        // callbacks before the link exists.
        BTSessionFixture::SetUp();
        mResources = CreateResourceManager();
        mResources->SetMountMode(1);
        // Fills mTrackerAddress as well as returning the session, so it must run before any test
        // connects to that address.
        mTracker = CreateTracker(_TRACKER, mTrackerAddress);
        mClient = CreateSession(_CLIENT);
        // Given in upper case on purpose of the checks below: requests are expected to carry the
        // key as "vkob:", so the prefix has to reach the tracker in lower case.
        mClient->SetMountPrefix(L"VKOB");
    }

    void TearDown() override
    {
        // The fixture goes down first, so the resource manager still exists while the fixture
        // shuts down.
        BTSessionFixture::TearDown();
        mResources->DeleteSingleton(1);
    }

    // Waits until the tracker side holds count messages of id.
    bool WaitForTracker(_dword id, size_t count = 1)
    {
        // Compares with "at least" because the log keeps everything since the start of the test.
        // The count is therefore a total, not the number of messages since the last wait: after
        // one report, waiting for the next one takes a count of 2.
        return Wait(*mClient, [&] { return Log().Received(id).size() >= count; });
    }

    bool WaitForEvent(const std::wstring& line)
    {
        return Wait(*mClient, [&] { return Log().HasEvent(line); });
    }

    // Logs in with mode 2 and answers with the login answer.
    void LogIn()
    {
        // The link must be up before Login, which fails without one. An ASSERT that fails in this
        // helper returns from the helper alone; the test is marked as failed but its body goes on.
        ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
        const Address announced = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
        ASSERT_TRUE(mClient->Login(0, 2, &announced));
        ASSERT_TRUE(WaitForTracker(BTMessage::_ID_LOGIN));
        SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildServerInfo(b, c, 1, 77, mPublic); });
        // The own entry taking over the public address is the sign that the client has handled the
        // answer. Without this wait a test could go on before the login is complete.
        ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetPeers().GetOwnEntry().mPublic == mPublic; }));
    }

    // The resource manager is released in TearDown. The two sessions come from the fixture's
    // create calls and are not deleted by this class.
    IResourceManager* mResources = nullptr;
    BTSession* mTracker = nullptr;
    BTSession* mClient = nullptr;
    Address mTrackerAddress = {};
    const Address mPublic = { 0x7F000009, Address::_TYPE_TCP, 4321 };
};

}

TEST_F(BTTrackerLinkTest, TheTrackerLinkSendsTheNameAndTheDownloadEndFirst)
{
    // Both calls come before the link exists, so the session has to remember them and send them by
    // itself once it is connected.
    mClient->SetUserName(L"player");
    mClient->DownloadFinish();
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    // The download end is the second of the two messages, so once it is there the name has arrived
    // too and the exact count below can be checked.
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_DOWNLOAD_FINISH));
    ScopedLock lock(Lock());
    const std::vector<Bytes>& received = Log().mTrackerReceived;
    ASSERT_EQ(2u, received.size());
    String name;
    ASSERT_TRUE(Parse::ParseUserName(received[0].data(), (_dword) received[0].size(), name));
    EXPECT_EQ(L"player", TestSupport::Text(name));
    EXPECT_EQ(8u, received[1].size());
    EXPECT_TRUE(Log().HasEvent(L"connected 10 127.1:1"));
}

TEST_F(BTTrackerLinkTest, LoginCarriesModeAddressAndSessionAndHostsThePeerLinks)
{
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    const Address announced = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
    ASSERT_TRUE(mClient->Login(0, 2, &announced));
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_LOGIN));
    ScopedLock lock(Lock());
    const Bytes login = Log().Received(BTMessage::_ID_LOGIN)[0];
    BTLoginMessage message;
    ASSERT_TRUE(Parse::ParseFixed(login.data(), (_dword) login.size(), message));
    EXPECT_EQ(36u, login.size());
    EXPECT_EQ((_dword) BTSession::_DEFAULT_PROTOCOL_ID, message.mProtocolID);
    EXPECT_EQ(2u, message.mMode);
    EXPECT_EQ(announced, message.mAddress);
    EXPECT_EQ(_CLIENT, message.mSessionID);
    // No login answer is sent in this test, so the hosting and the upload limit must come from the
    // Login call itself.
    EXPECT_TRUE(mClient->IsPeerHosting());
    EXPECT_EQ(BTSession::_DEFAULT_PEER_UPLOAD, mClient->GetMaxUploadSpeed());
}

// A login on a later tracker link keeps the peer links that the first login
// hosted, hosts nothing more and announces what the first login announced,
// for a seeder and for an ordinary peer alike: a tracker that came back
// answers only a client that logged in on its link. Without a tracker link
// such a login sends nothing; a login of the other role is refused while
// the links are hosted; after a logout the next login hosts them anew.
TEST_F(BTTrackerLinkTest, ALoginOnALaterTrackerLinkKeepsThePeerLinksAndAnnouncesThemAgain)
{
    // A seeder logs in with mode 1 and hosts two entries for incoming peer links; an ordinary peer
    // logs in with mode 2 and hosts one. The other role is the mode that must be refused while
    // those entries exist.
    const struct Case
    {
        const char* mName;
        _dword mMode;
        _dword mOtherRole;
        size_t mHostings;
    } cases[] = {
        { "seeder", 1, 2, 2 },
        { "ordinary peer", 2, 1, 1 },
    };
    _dword session = _CLIENT;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        // Each case gets a session of its own, 11 and then 12, so hostings of the earlier case
        // cannot be mistaken for its own. The lambdas capture the id by reference and so follow
        // the current case.
        BTSession* client = CreateSession(++session);
        const auto hostings = [&] {
            ScopedLock lock(Lock());
            // Counts entries that match both the session and the incoming peer group, because the
            // socket table belongs to the manager and also lists what other sessions and groups
            // host.
            const Array<SocketTable::HostingEntry>& all = mManager->GetSocketTable().GetHostings();
            size_t count = 0;
            for (_dword i = 0; i < all.Number(); i++)
                count += all[i].mSessionID == session && all[i].mGroupID == BTSession::_LINK_PEER_IN ? 1 : 0;
            return count;
        };
        const auto logins = [&] {
            ScopedLock lock(Lock());
            return Log().Received(BTMessage::_ID_LOGIN);
        };
        // The two addresses differ in type, UDP and TCP, so the address in a login message tells
        // which of the two calls it came from.
        const Address first = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
        const Address later = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
        // Both cases share one log. The first starts from 0 and sends three logins, so the second
        // starts from 3 and waits for 4, 5 and 6.
        const size_t before = logins().size();
        ConnectToTracker(*client, *mTracker, mTrackerAddress);
        ASSERT_TRUE(client->Login(0, entry.mMode, &first));
        ASSERT_TRUE(Wait(*client, [&] { return logins().size() == before + 1; }));
        Address hosted = {};
        ASSERT_TRUE(client->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
        ASSERT_EQ(entry.mHostings, hostings());

        client->DisconnectTracker();
        // The login without a link can be tried only after the link is really gone; until then the
        // same call could still succeed.
        ASSERT_TRUE(Wait(*client, [&] { return !client->IsTrackerConnected(); }));
        EXPECT_FALSE(client->Login(0, entry.mMode, &later)) << "no tracker link";
        ConnectToTracker(*client, *mTracker, mTrackerAddress);
        ASSERT_TRUE(client->Login(0, entry.mMode, &later));
        ASSERT_TRUE(Wait(*client, [&] { return logins().size() == before + 2; }));
        BTLoginMessage again;
        const Bytes message = logins().back();
        ASSERT_TRUE(Parse::ParseFixed(message.data(), (_dword) message.size(), again));
        EXPECT_EQ(entry.mMode, again.mMode);
        EXPECT_EQ(first, again.mAddress) << "what the login that hosted the links announced";
        // Comparing the address as well as the number of hostings catches links that were closed
        // and hosted again, which would leave the count unchanged.
        Address kept = {};
        EXPECT_TRUE(client->GetHostAddress(BTSession::_LINK_PEER_IN, kept));
        EXPECT_EQ(hosted, kept);
        EXPECT_EQ(entry.mHostings, hostings()) << "nothing hosted again";

        EXPECT_FALSE(client->Login(0, entry.mOtherRole, &later));
        // Logout gives up the peer links but leaves the tracker link up, so the next login goes
        // out without connecting again.
        client->Logout();
        ASSERT_TRUE(client->Login(0, entry.mMode, &later));
        ASSERT_TRUE(Wait(*client, [&] { return logins().size() == before + 3; }));
        const Bytes anew = logins().back();
        ASSERT_TRUE(Parse::ParseFixed(anew.data(), (_dword) anew.size(), again));
        EXPECT_EQ(later, again.mAddress) << "hosted anew after the logout";
        // A message that must not come cannot be waited for. Settling the link first gives a login
        // wrongly sent by the refused call time to show up in the count.
        SettleTrackerLink(*client);
        EXPECT_EQ(before + 3, logins().size()) << "the refused login sent nothing";
        EXPECT_EQ(entry.mHostings, hostings());
    }
}

TEST_F(BTTrackerLinkTest, LoginOfAPeerWithoutTrackerLinkFailsAndSendsNothing)
{
    const Address announced = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
    EXPECT_FALSE(mClient->Login(0, 2, &announced));
    EXPECT_FALSE(mClient->LoginAtTrackerAddress(0, 2));
    // A login that fails must not leave peer links hosted behind it.
    EXPECT_FALSE(mClient->IsPeerHosting());
}

TEST_F(BTTrackerLinkTest, TheLoginAnswerGivesTheOwnEntryAndAZeroConnectionIsIgnored)
{
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildServerInfo(b, c, 1, 0, mPublic); });
    // This text is a marker sent behind the zero answer on the same link. Once its event appears,
    // the client has already gone past that answer, so an own entry still of type 0 means it was
    // ignored and is not merely late.
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildMessage(b, c, L"after the zero answer"); });
    ASSERT_TRUE(WaitForEvent(L"message after the zero answer"));
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(0u, mClient->GetPeers().GetOwnEntry().mPublic.mType);
    }
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildServerInfo(b, c, 1, 77, mPublic); });
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetPeers().GetOwnEntry().mPublic == mPublic; }));
    ScopedLock lock(Lock());
    const PeerEntry& own = mClient->GetPeers().GetOwnEntry();
    // The link's local address has no IPv4 address of its own, so the private
    // address is the host's first one, which a stock hosts file puts on
    // 127.0.1.1 rather than on the loopback address.
    EXPECT_EQ(AddressParser::GetLocalIPv4(0), own.mPrivate.mIP);
    EXPECT_EQ(10u, own.mRemoteSession);
    // The connection number from the answer, 77, is stored as the user data of the tracker
    // connection, not in the own entry.
    EXPECT_EQ(77u, mClient->GetConnectionUserData(mClient->GetGroupFirstConnection(BTSession::_LINK_TRACKER)));
}

TEST_F(BTTrackerLinkTest, ServerTextAndSharedFilesReachTheirCallbacks)
{
    LogIn();
    const MD5Code hash = Hash(5);
    SendFromTracker(*mTracker, [](void* b, _dword c) { return Build::BuildMessage(b, c, L"welcome"); });
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildShareFile(b, c, Bytes16(hash), 99, L"a.pak", L"vkob"); });
    // With an empty product the file is reported by its bare name; with "vkob" the product and a
    // backslash go in front, as in vkob\a.pak.
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildShareFile(b, c, Bytes16(hash), 98, L"b.pak", L""); });
    ASSERT_TRUE(WaitForEvent(L"share vkob\\a.pak 5 99"));
    ASSERT_TRUE(WaitForEvent(L"share b.pak 5 98"));
    ScopedLock lock(Lock());
    // The text was sent ahead of both shares, so it needs no wait of its own once their events are
    // there.
    EXPECT_TRUE(Log().HasEvent(L"message welcome"));
}

TEST_F(BTTrackerLinkTest, SearchesUseTheSessionsFileKey)
{
    LogIn();
    ASSERT_TRUE(mClient->SearchFile(L"a.pak"));
    // A name that already carries a key before the colon goes out unchanged. The session's own key
    // is put only in front of a name without one, so a.pak becomes vkob:a.pak.
    ASSERT_TRUE(mClient->SearchFile(L"other:b.pak"));
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_SEARCH_FILE, 2));
    ScopedLock lock(Lock());
    const std::vector<Bytes> searches = Log().Received(BTMessage::_ID_SEARCH_FILE);
    String first, second;
    ASSERT_TRUE(Parse::ParseText(searches[0].data(), (_dword) searches[0].size(), first));
    ASSERT_TRUE(Parse::ParseText(searches[1].data(), (_dword) searches[1].size(), second));
    EXPECT_EQ(L"vkob:a.pak", TestSupport::Text(first));
    EXPECT_EQ(L"other:b.pak", TestSupport::Text(second));
}

// A check answered "not current" asks the tracker for the file; a later peer
// list that does not know the file keeps what the check answer told.
TEST_F(BTTrackerLinkTest, ACheckNotCurrentAsksForTheFileAndAnUnknownPeerListKeepsItsSize)
{
    LogIn();
    const MD5Code local = Hash(1), current = Hash(40);
    float* progress = nullptr;
    const _dword task = mClient->StartCheckFile(L"a.pak", &local, 100, &progress);
    ASSERT_NE(0u, task);
    // Checking the same file again returns the task that already exists. The count of check
    // requests further down confirms that the second call sent nothing.
    EXPECT_EQ(task, mClient->StartCheckFile(L"a.pak", &local, 100, &progress));
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_CHECK_FILE_REQ));
    {
        ScopedLock lock(Lock());
        const Bytes request = Log().Received(BTMessage::_ID_CHECK_FILE_REQ)[0];
        Parse::WithText<BTFileKeyRequestMessage> message;
        ASSERT_TRUE(Parse::ParseFileKeyRequest(request.data(), (_dword) request.size(), message));
        EXPECT_EQ(task, message.mFixed.mTaskID);
        EXPECT_EQ(0, memcmp(message.mFixed.mHash, &local, 16));
        EXPECT_EQ(L"vkob:a.pak", TestSupport::Text(message.mText));
        EXPECT_TRUE(Log().HasEvent(L"activated a.pak 100 " + std::to_wstring(task)));
    }
    // Result 0 means not current. The answer brings the tracker's hash and size, 40 to 43 and 200,
    // which replace the local 1 to 4 and 100 in the task.
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildCheckFileAck(b, c, 0, task, Bytes16(current), 200, L"a.pak"); });
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_DOWNLOAD_FILE));
    {
        ScopedLock lock(Lock());
        EXPECT_TRUE(Log().HasEvent(L"not same a.pak 200"));
        const Bytes request = Log().Received(BTMessage::_ID_DOWNLOAD_FILE)[0];
        Parse::WithText<BTDownloadFileMessage> message;
        ASSERT_TRUE(Parse::ParseDownloadFile(request.data(), (_dword) request.size(), message));
        EXPECT_EQ(task, message.mFixed.mTaskID);
        EXPECT_EQ(2u, message.mFixed.mKind);
        // The download request must ask for the hash from the answer, not the local one. Its text
        // is the key alone, "vkob:" without a file name, so the hash is what tells the file.
        EXPECT_EQ(0, memcmp(message.mFixed.mHash, &current, 16));
        EXPECT_EQ(L"vkob:", TestSupport::Text(message.mText));
        EXPECT_EQ(1u, Log().Received(BTMessage::_ID_CHECK_FILE_REQ).size());
    }
    const PeerListEntry entry = { NetworkTest::Loopback(Address::_TYPE_TCP, 9), 10 };
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildPeerList(b, c, task, nullptr, BTMessage::_UNKNOWN_SIZE, 1, &entry); });
    // The request mark falling back to 0 shows that the peer list was handled. Reading the task's
    // size before that would prove nothing, since it is 200 beforehand as well.
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetTaskManager().GetTask(task)->mTrackerRequested == 0; }));
    IBTSession::TaskInfo info;
    ASSERT_TRUE(mClient->GetTaskInfo(task, &info));
    EXPECT_EQ(200u, info.mSize);
    EXPECT_EQ(0, memcmp(&info.mHash, &current, 16));
}

TEST_F(BTTrackerLinkTest, ACheckCurrentMakesTheFileReady)
{
    LogIn();
    const MD5Code hash = Hash(2);
    float* progress = nullptr;
    const _dword task = mClient->StartCheckFile(L"b.pak", &hash, 50, &progress);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_CHECK_FILE_REQ));
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildCheckFileAck(b, c, 1, task, Bytes16(hash), 50, L"b.pak"); });
    ASSERT_TRUE(WaitForEvent(L"ready b.pak 50 " + std::to_wstring(task)));
    ScopedLock lock(Lock());
    EXPECT_TRUE(Log().HasEvent(L"same b.pak 50"));
    // StartCheckFile hands back a pointer to the task's progress, so the value is read through it
    // after the ready event and while the task still exists.
    EXPECT_FLOAT_EQ(1.0f, *progress);
}

TEST_F(BTTrackerLinkTest, AGameManifestAnswerIsKeptUntilTaken)
{
    LogIn();
    const _dword task = mClient->RequestGameMainManifest(L"vkob", L"latest");
    ASSERT_NE(0u, task);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_MANIFEST_REQ));
    {
        ScopedLock lock(Lock());
        const Bytes request = Log().Received(BTMessage::_ID_MANIFEST_REQ)[0];
        Parse::ManifestReq message;
        ASSERT_TRUE(Parse::ParseManifestReq(request.data(), (_dword) request.size(), message));
        EXPECT_EQ(task, message.mTaskID);
        EXPECT_EQ(L"vkob", TestSupport::Text(message.mProduct));
        EXPECT_EQ(L"latest", TestSupport::Text(message.mSelector));
    }
    GameMainManifestInfo sent;
    sent.mVersion = L"1203";
    sent.mFile = L"gamemain.man";
    sent.mDate = L"2026-12-19";
    sent.mSize = 777;
    sent.mPackages.Append(String(L"base.pak"));
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildGameMainManifestAck(b, c, task, sent); });
    GameMainManifestInfo taken;
    // With 0 as the second argument the answer is copied out and stays, so it is fine to call this
    // repeatedly while waiting. With 1 it is removed: the first such call below still succeeds,
    // the next one fails, and the task is gone too.
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->TakeGameMainManifestAck(&taken, 0); }));
    EXPECT_EQ(777u, taken.mSize);
    EXPECT_EQ(L"1203", TestSupport::Text(taken.mVersion));
    ASSERT_EQ(1u, taken.mPackages.Number());
    EXPECT_EQ(L"base.pak", TestSupport::Text(taken.mPackages[0]));
    EXPECT_TRUE(mClient->TakeGameMainManifestAck(&taken, 1));
    EXPECT_FALSE(mClient->TakeGameMainManifestAck(&taken, 1));
    EXPECT_EQ(0u, mClient->GetTaskNumber());
}

// A version selector names no file: asking for the versions, as the shell
// does for its target and for the newest one, asks the tracker for no peers.
// The file asked for afterwards is the only one the tracker hears of.
TEST_F(BTTrackerLinkTest, AGameManifestRequestAsksTheTrackerForNoPeers)
{
    LogIn();
    ASSERT_NE(0u, mClient->RequestGameMainManifest(L"vkob", L"1203"));
    ASSERT_NE(0u, mClient->RequestGameMainManifest(L"vkob", L"latest"));
    const MD5Code hash = Hash(9);
    // This request is also the marker. It is made after both manifest requests, so a peer request
    // caused by one of them would be in the log by the time this one arrives, and the count would
    // not be 1.
    const _dword file = mClient->DownloadFile(L"f.pak", &hash, 300, 2, nullptr);
    ASSERT_NE(0u, file);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_DOWNLOAD_FILE));
    ScopedLock lock(Lock());
    EXPECT_EQ(2u, Log().Received(BTMessage::_ID_MANIFEST_REQ).size());
    const std::vector<Bytes> requests = Log().Received(BTMessage::_ID_DOWNLOAD_FILE);
    ASSERT_EQ(1u, requests.size());
    Parse::WithText<BTDownloadFileMessage> request;
    ASSERT_TRUE(Parse::ParseDownloadFile(requests[0].data(), (_dword) requests[0].size(), request));
    EXPECT_EQ(file, request.mFixed.mTaskID);
}

TEST_F(BTTrackerLinkTest, ABadCategoryClosesTheLinkAndAnUnhandledIdIsIgnored)
{
    LogIn();
    SendFromTracker(*mTracker, [](void* b, _dword c) { return Build::BuildResourceCheckAck(b, c, 1, 1); });
    SendFromTracker(*mTracker, [](void* b, _dword c) { return Build::BuildMessage(b, c, L"still here"); });
    ASSERT_TRUE(WaitForEvent(L"message still here"));
    SendFromTracker(*mTracker, [](void* b, _dword c) {
        const _dword size = Build::BuildMessage(b, c, L"wrong category");
        // Overwrites the category in the first byte after building, leaving the rest of the
        // message intact, so the category alone is what makes the client close the link.
        static_cast<_byte*>(b)[0] = 2;
        return size;
    });
    ASSERT_TRUE(WaitForEvent(L"lost 10"));
    ScopedLock lock(Lock());
    EXPECT_FALSE(Log().HasEvent(L"message wrong category"));
    EXPECT_FALSE(mClient->IsTrackerConnected());
}

TEST_F(BTTrackerLinkTest, ASecondTrackerLinkIsClosedWithoutNotice)
{
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    ASSERT_TRUE(mClient->ConnectTracker(&mTrackerAddress, _TRACKER));
    // The order of these two waits matters. The tracker side has one connection before the second
    // arrives, so waiting for a count of 1 straight away could succeed too early; first both links
    // must have been seen.
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().mTrackerLinks == 2; }));
    ASSERT_TRUE(Wait(*mClient, [&] { return mTracker->GetGroupConnectionNumber(BTSession::_LINK_TRACKER_CLIENT) == 1; }));
    // A message that arrives over the remaining connection shows that the first link still works
    // and that the newcomer was the one closed.
    SendFromTracker(*mTracker, [](void* b, _dword c) { return Build::BuildMessage(b, c, L"first link"); });
    ASSERT_TRUE(WaitForEvent(L"message first link"));
    ScopedLock lock(Lock());
    EXPECT_EQ(1u, mClient->GetGroupConnectionNumber(BTSession::_LINK_TRACKER));
    EXPECT_FALSE(Log().HasEvent(L"lost 10"));
}

TEST_F(BTTrackerLinkTest, LogoutAndTheManyFilesAnswerEndTheLink)
{
    LogIn();
    mClient->Logout();
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_LOGOUT));
    EXPECT_FALSE(mClient->IsPeerHosting());
    // Logout alone does not end the tracker link. The client closes it when this answer, which has
    // no content, arrives.
    SendFromTracker(*mTracker, [](void* b, _dword c) { return Build::BuildEmpty(b, c, BTMessage::_ID_SHARE_MANY_FILES_ACK); });
    ASSERT_TRUE(Wait(*mClient, [&] { return !mClient->IsTrackerConnected(); }));
}

// The report goes out at the first one-second step after the login answer,
// then only once more than a minute passed.
TEST_F(BTTrackerLinkTest, TheClientReportsEveryMinute)
{
    LogIn();
    Clock::AdvanceTestClock(BTSession::_SECOND);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_CLIENT_INFO));
    {
        ScopedLock lock(Lock());
        const Bytes report = Log().Received(BTMessage::_ID_CLIENT_INFO)[0];
        BTClientInfoMessage message;
        ASSERT_TRUE(Parse::ParseFixed(report.data(), (_dword) report.size(), message));
        EXPECT_EQ(88u, report.size());
        EXPECT_EQ(mPublic, message.mId);
        EXPECT_EQ(0u, message.mDLPeerNumber);
    }
    _dword duration = 0;
    {
        ScopedLock lock(Lock());
        duration = mClient->GetStatistics()->mDuration;
    }
    Clock::AdvanceTestClock(30000);
    // Waits until the session has counted the half minute in its statistics. Without this the
    // check below could pass just because the step had not run yet.
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetStatistics()->mDuration >= duration + 30000; }));
    // The step that counted the half minute sent nothing.
    SettleTrackerLink(*mClient);
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(1u, Log().Received(BTMessage::_ID_CLIENT_INFO).size());
    }
    // Together with the first 30000 this makes 60001 milliseconds since the first report, just
    // past the minute, so the second report is due.
    Clock::AdvanceTestClock(30001);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_CLIENT_INFO, 2));
}

TEST_F(BTTrackerLinkTest, TasksMadeBeforeTheTrackerLinkAreAskedWhenItComesUp)
{
    const MD5Code hash = Hash(3);
    float* progress = nullptr;
    const _dword check = mClient->StartCheckFile(L"c.pak", &hash, 10, &progress);
    const _dword manifest = mClient->RequestGameMainManifest(L"vkob", L"1203");
    ASSERT_NE(0u, check);
    ASSERT_NE(0u, manifest);
    // No login is made here, since the scripted tracker side records requests either way. The link
    // coming up is enough to send what the earlier tasks need, under the task ids they were given.
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_CHECK_FILE_REQ));
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_MANIFEST_REQ));
    ScopedLock lock(Lock());
    const Bytes request = Log().Received(BTMessage::_ID_MANIFEST_REQ)[0];
    Parse::ManifestReq message;
    ASSERT_TRUE(Parse::ParseManifestReq(request.data(), (_dword) request.size(), message));
    EXPECT_EQ(manifest, message.mTaskID);
    EXPECT_EQ(L"1203", TestSupport::Text(message.mSelector));
}

namespace
{

// The connected callback receives no session, so the test leaves the client here. It must be set
// before the link can come up.
BTSession* sLoggingIn = nullptr;

// Logs in as an ordinary peer once the tracker link is up, as the BT
// downloader does.
void LogInWhenConnected(_dword, const Address*, const Address*)
{
    const Address announced = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
    sLoggingIn->Login(0, 2, &announced);
}

}

// The tracker answers only clients that logged in, and a request it drops is
// not asked again: the earlier tasks are asked after the owner's callback.
TEST_F(BTTrackerLinkTest, TasksMadeBeforeTheTrackerLinkAreAskedAfterTheLoginOfTheConnectedCallback)
{
    sLoggingIn = mClient;
    mClient->SetTrackerConnectedCallback(LogInWhenConnected);
    const MD5Code hash = Hash(5);
    const _dword task = mClient->DownloadFile(L"d.pak", &hash, 300, 2, nullptr);
    ASSERT_NE(0u, task);
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_DOWNLOAD_FILE));
    ScopedLock lock(Lock());
    const std::vector<_dword> ids = Log().ReceivedIds();
    const auto login = std::find(ids.begin(), ids.end(), (_dword) BTMessage::_ID_LOGIN);
    const auto request = std::find(ids.begin(), ids.end(), (_dword) BTMessage::_ID_DOWNLOAD_FILE);
    // The wait above already guarantees the download request, so the login is the one that could
    // be missing. If it were, its position would be the end of the list and the comparison below
    // would say little.
    ASSERT_NE(ids.end(), login);
    EXPECT_LT(login - ids.begin(), request - ids.begin());
}

// The tracker names the size its peers send (a packed file's stored size):
// a file not begun is cut into chunks of that size instead of the size it
// was asked with.
TEST_F(BTTrackerLinkTest, APeerListOfAnotherSizeResizesAFileNotBegun)
{
    LogIn();
    const MD5Code hash = Hash(7);
    const _dword task = mClient->DownloadFile(L"e.pak", &hash, 31015, 2, nullptr);
    ASSERT_NE(0u, task);
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_DOWNLOAD_FILE));
    const PeerListEntry entry = { NetworkTest::Loopback(Address::_TYPE_TCP, 9), 10 };
    SendFromTracker(*mTracker, [&](void* b, _dword n) { return Build::BuildPeerList(b, n, task, Bytes16(hash), 11419, 1, &entry); });
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetTaskManager().GetTask(task)->mTrackerRequested == 0; }));
    ScopedLock lock(Lock());
    const BTTask& downloading = *mClient->GetTaskManager().GetTask(task);
    EXPECT_EQ(11419u, downloading.mSize);
    // Guards the index below, since Number() - 1 on an empty list would wrap around.
    ASSERT_LT(0u, downloading.mChunks.Number());
    // The last entry of the list marks the end, so its offset equals the file size: 11419 after
    // the peer list, no longer the 31015 asked for.
    EXPECT_EQ(11419u, downloading.mChunks[downloading.mChunks.Number() - 1].mOffset) << "the end of the last chunk";
}

namespace
{

// The receive callback gets the id and length but no context, so it writes to the list of the
// running test through this pointer.
std::vector<std::pair<_dword, _dword>>* sMessages = nullptr;

void OnReceiveMessage(_dword id, _dword length)
{
    sMessages->push_back(std::make_pair(id, length));
}

}

// Every message of category 1 is counted and reported with its id and
// length; one cut short of its layout is dropped with a line, and the link
// stays.
TEST_F(BTTrackerLinkTest, MessagesAreCountedAndAShortOneIsDroppedWithALine)
{
    std::vector<std::pair<_dword, _dword>> messages;
    sMessages = &messages;
    mClient->SetReceiveMessageCallback(OnReceiveMessage);
    // Capturing starts before the link is made, so the line about the dropped message cannot be
    // missed.
    DebugOutputCapture capture;
    ConnectToTracker(*mClient, *mTracker, mTrackerAddress);
    // Reports a size 60 bytes less than what was built, so the message goes out cut to 16 bytes,
    // the length expected for id 4 below.
    SendFromTracker(*mTracker, [&](void* b, _dword c) { return Build::BuildServerInfo(b, c, 1, 77, mPublic) - 60; });
    SendFromTracker(*mTracker, [](void* b, _dword c) { return Build::BuildMessage(b, c, L"after"); });
    ASSERT_TRUE(WaitForEvent(L"message after"));
    ScopedLock lock(Lock());
    const std::vector<std::pair<_dword, _dword>> expected = { { 4, 16 }, { 1, 16 } };
    EXPECT_EQ(expected, messages);
    EXPECT_EQ(1u + 16 + 16, mClient->GetStatistics()->mReceived);
    // The short message is counted and passed to the callback, yet nothing of it is applied: the
    // own entry still has no public address.
    EXPECT_EQ(0u, mClient->GetPeers().GetOwnEntry().mPublic.mType);
    bool logged = false;
    for (const std::wstring& text : capture.Texts())
        logged = logged || text.find(L"[BT] Dropped malformed BTServerInfo") == 0;
    EXPECT_TRUE(logged);
    // The list is a local of this test, so the callback and the pointer are cleared before it goes
    // out of scope.
    mClient->SetReceiveMessageCallback(nullptr);
    sMessages = nullptr;
}

TEST_F(BTTrackerLinkTest, MountedFilesSharedTogetherAreUnsharedAtTheTracker)
{
    // The path is relative to the working directory, and the call fails if the folder already
    // exists, so the test needs a clean directory.
    ASSERT_TRUE(::CreateDirectoryW(L"pack", nullptr));
    const _char* const files[] = { L"pack\\a.pak", L"pack\\b.pak" };
    for (const _char* name : files)
    {
        FILE* file = _wfopen(name, L"wb");
        ASSERT_NE(nullptr, file);
        fputs("content", file);
        fclose(file);
    }
    ASSERT_TRUE(mResources->OpenFileArchive(L"pack", L"vkob"));
    EXPECT_FALSE(mClient->ShareAllResources(L"vkob", L"pack", 10)) << "sharing everything needs a tracker link";
    // Sharing the mounted files works without a tracker link, unlike the call before it, and both
    // count as shared before the login.
    EXPECT_EQ(2u, mClient->ShareGameMainManifests(L"pack", L"vkob"));
    EXPECT_EQ(2u, mClient->GetSharedFileNumber());
    MD5Code hash;
    _dword size = 0;
    ASSERT_TRUE(mResources->SearchResource(L"vkob\\a.pak", &size, &hash));

    LogIn();
    // The name is given in upper case although the file was mounted in lower case, so finding the
    // shared file must not depend on case.
    EXPECT_TRUE(mClient->UnshareFile(L"VKOB\\A.PAK", &hash, 1));
    ASSERT_TRUE(WaitForTracker(BTMessage::_ID_UNSHARE_FILE));
    {
        ScopedLock lock(Lock());
        const Bytes unshared = Log().Received(BTMessage::_ID_UNSHARE_FILE)[0];
        ASSERT_EQ(24u, unshared.size());
        // The message has 24 bytes: the hash fills bytes 4 to 19, and the last argument of
        // UnshareFile, 1, follows in byte 20.
        EXPECT_EQ(0, memcmp(unshared.data() + 4, &hash, 16));
        EXPECT_EQ(1, unshared[20]);
        EXPECT_EQ(1u, mClient->GetSharedFileNumber());
    }
    // Unsharing a file that is no longer shared still returns true. After the link has settled,
    // the log must hold the one message from the first call.
    EXPECT_TRUE(mClient->UnshareFile(L"vkob\\a.pak", &hash, 1)) << "gone already: nothing to send";
    SettleTrackerLink(*mClient);
    ScopedLock lock(Lock());
    EXPECT_EQ(1u, Log().Received(BTMessage::_ID_UNSHARE_FILE).size());
}
