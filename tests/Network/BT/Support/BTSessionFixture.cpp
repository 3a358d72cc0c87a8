/*
 * Gives each test a manager in its own working folder and records what the sessions report. The
 * callbacks are plain functions without a context, so they write into one static log, as text
 * lines for user events and as raw bytes for packets at the tracker side. Tests connect a client
 * to a scripted tracker, send to it from there, and wait on conditions over the log. The waits
 * flush the client's tracker link before checking, since buffered sends would otherwise stay
 * behind.
 */
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Network/BT/Messages/BTMessage.h"

#include <algorithm>

namespace BTTest
{

using Tessik::Address;
using Tessik::BTSession;

// Exists only from SetUp to TearDown; Log dereferences it unchecked, so a callback outside that
// span would crash.
BTLog* BTSessionFixture::sLog = nullptr;

namespace
{

// Short form from the highest and lowest byte of the IP; the number after the colon is the address
// type, not a port. An mIP of 0x7F000001 gives "127.1:" and the type.
std::wstring AddressText(const Address* address)
{
    return std::to_wstring(address->mIP >> 24) + L"." + std::to_wstring(address->mIP & 0xFF) + L":" +
           std::to_wstring(address->mType);
}

void OnTrackerConnected(_dword sid, const Address*, const Address* remote)
{
    BTSessionFixture::Log().mEvents.push_back(L"connected " + std::to_wstring(sid) + L" " + AddressText(remote));
}

void OnTrackerLost(_dword sid, const Address*, const Address*)
{
    BTSessionFixture::Log().mEvents.push_back(L"lost " + std::to_wstring(sid));
}

void OnServerMessage(_dword, const _char* text)
{
    BTSessionFixture::Log().mEvents.push_back(L"message " + std::wstring(text));
}

void OnShareFile(_dword, const _char* path, const Tessik::MD5Code* hash, _dword size)
{
    // Of the hash only its mA part goes into the line.
    BTSessionFixture::Log().mEvents.push_back(L"share " + std::wstring(path) + L" " + std::to_wstring(hash->mA) +
                                              L" " + std::to_wstring(size));
}

void OnFileSame(_dword, const _char* name, const Tessik::MD5Code*, _dword size)
{
    BTSessionFixture::Log().mEvents.push_back(L"same " + std::wstring(name) + L" " + std::to_wstring(size));
}

void OnFileNotSame(_dword, const _char* name, const Tessik::MD5Code*, _dword size)
{
    BTSessionFixture::Log().mEvents.push_back(L"not same " + std::wstring(name) + L" " + std::to_wstring(size));
}

void OnTaskActivated(_dword, const _char* name, const Tessik::MD5Code*, _dword size, _dword, _dword task)
{
    BTSessionFixture::Log().mEvents.push_back(L"activated " + std::wstring(name) + L" " + std::to_wstring(size) +
                                              L" " + std::to_wstring(task));
}

void OnFileReady(_dword, const _char* name, const Tessik::MD5Code*, _dword size, _dword, _dword task)
{
    BTSessionFixture::Log().mEvents.push_back(L"ready " + std::wstring(name) + L" " + std::to_wstring(size) + L" " +
                                              std::to_wstring(task));
}

void OnTrackerPacket(_dword, _dword, void* data, _dword length)
{
    BTSessionFixture::Log().mTrackerReceived.push_back(Bytes(static_cast<const char*>(data), length));
}

void OnTrackerLinkCreated(_dword, _dword connection)
{
    BTTest::BTLog& log = BTSessionFixture::Log();
    log.mTrackerLinks++;
    // Zero means no link yet. Later links are counted but do not replace the first, so
    // SendFromTracker keeps writing to the first client.
    if (log.mTrackerConnection == 0)
        log.mTrackerConnection = connection;
}

void OnManagerUpdate(_dword)
{
    BTSessionFixture::Log().mUpdates++;
}

// condition, checked after client's tracker link was flushed, so that its
// buffered sends leave.
std::function<bool()> FlushingTrackerLink(BTSession& client, const std::function<bool()>& condition)
{
    // The client is captured by reference and must outlive the wait; the condition is copied.
    return [&client, condition] {
        client.FlushGroup(BTSession::_LINK_TRACKER, 0);
        return condition();
    };
}

_dword IdOf(const Bytes& message)
{
    // The id sits in bytes 2 and 3, low byte first: 0x34 0x12 gives 0x1234. The _byte casts keep
    // values from 0x80 up from turning negative. Messages under 4 bytes give 0.
    return message.size() >= 4 ? (_byte) message[2] | ((_byte) message[3] << 8) : 0;
}

}

std::vector<Bytes> BTLog::Received(_dword id) const
{
    std::vector<Bytes> found;
    for (const Bytes& message : mTrackerReceived)
        if (IdOf(message) == id)
            found.push_back(message);
    return found;
}

std::vector<_dword> BTLog::ReceivedIds() const
{
    std::vector<_dword> ids;
    for (const Bytes& message : mTrackerReceived)
        ids.push_back(IdOf(message));
    return ids;
}

bool BTLog::HasEvent(const std::wstring& line) const
{
    // The whole line has to match, numbers included; a part of it is not found.
    return std::find(mEvents.begin(), mEvents.end(), line) != mEvents.end();
}

void BTSessionFixture::SetUp()
{
    ManagerTest::SetUp();
    // The log must exist before the update callback is set, since OnManagerUpdate writes to it.
    sLog = new BTLog();
    mScratch.reset(new TestSupport::ScratchFolder());
    mInScratch.reset(new Tessik::ScopedCurrentDir(mScratch->Path()));
    mManager->SetUpdateCallback(OnManagerUpdate);
}

void BTSessionFixture::TearDown()
{
    // Order matters: the manager goes first while its callbacks still have a log, then the working
    // folder is left, because Windows cannot delete a process's current folder, and only then is
    // the folder removed.
    ManagerTest::TearDown();
    mInScratch.reset();
    mScratch.reset();
    delete sLog;
    sLog = nullptr;
}

BTSession* BTSessionFixture::CreateSession(_dword id)
{
    BTSession* session = static_cast<BTSession*>(mManager->CreateBTSession(id, 32));
    if (session == nullptr)
        return nullptr;
    session->SetTrackerConnectedCallback(OnTrackerConnected);
    session->SetTrackerLostCallback(OnTrackerLost);
    session->SetServerMessageCallback(OnServerMessage);
    session->SetShareFileCallback(OnShareFile);
    session->SetFileSameCallback(OnFileSame);
    session->SetFileNotSameCallback(OnFileNotSame);
    session->SetTaskActivatedCallback(OnTaskActivated);
    session->SetFileReadyCallback(OnFileReady);
    return session;
}

BTSession* BTSessionFixture::CreateTracker(_dword id, Address& address)
{
    BTSession* tracker = CreateSession(id);
    // Both callbacks are set before Host, so that the first link and its first packet are already
    // recorded.
    RecordPackets(id);
    mManager->SetCreateConnectionCallback(OnTrackerLinkCreated, id);
    EXPECT_TRUE(tracker->Host(NetworkTest::Loopback(Address::_TYPE_TCP), BTSession::_LINK_TRACKER_CLIENT));
    EXPECT_TRUE(tracker->GetHostAddress(BTSession::_LINK_TRACKER_CLIENT, address));
    return tracker;
}

void BTSessionFixture::RecordPackets(_dword id)
{
    mManager->SetReceivePacketCallback(OnTrackerPacket, id);
}

void BTSessionFixture::ConnectToTracker(BTSession& client, BTSession& tracker, const Address& address)
{
    ASSERT_TRUE(client.ConnectTracker(&address, tracker.GetSessionID()));
    // The client can see the link before the tracker side has logged it, and SendFromTracker needs
    // the logged connection. For a second client that value is already set, so only the client's
    // own state is waited for.
    ASSERT_TRUE(Wait(client, [&] { return client.IsTrackerConnected() && Log().mTrackerConnection != 0; }));
}

bool BTSessionFixture::ConnectToTrackerProgram(BTSession& client, const Address& address)
{
    const _dword trackersession = 10;
    const DWORD start = ::GetTickCount();
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it is 32
    // ms. The limit is checked between attempts, so the last one may run past it.
    while (::GetTickCount() - start < NetworkTest::_GENEROUS_WAIT)
    {
        if (!client.ConnectTracker(&address, trackersession))
            return false;
        // An attempt is settled when the link is up or when the tracker group has no connection
        // left, which means it failed and can be tried again after the pause.
        bool settled = Wait(client, [&] {
            return client.IsTrackerConnected() || client.GetGroupConnectionNumber(BTSession::_LINK_TRACKER) == 0;
        });
        if (settled && client.IsTrackerConnected())
            return true;
        ::Sleep(100);
    }
    return false;
}

void BTSessionFixture::SendFromTracker(BTSession& tracker, const std::function<_dword(void*, _dword)>& build)
{
    char message[4096];
    const _dword size = build(message, sizeof(message));
    // A builder returns 0 when it made no message; the test fails here instead of sending an empty
    // one.
    ASSERT_NE(0u, size);
    Tessik::ScopedLock lock(Lock());
    ASSERT_TRUE(tracker.SendNow(Log().mTrackerConnection, message, size));
}

bool BTSessionFixture::Wait(BTSession& client, const std::function<bool()>& condition)
{
    return NetworkTest::WaitUntil(FlushingTrackerLink(client, condition), mManager);
}

bool BTSessionFixture::WaitTicking(BTSession& client, const std::function<bool()>& condition)
{
    return NetworkTest::WaitTicking(FlushingTrackerLink(client, condition), mManager);
}

void BTSessionFixture::SettleTrackerLink(BTSession& client)
{
    size_t searches = 0;
    {
        Tessik::ScopedLock lock(Lock());
        // Earlier searches may be in the log already, so the wait below is for a higher count than
        // this, not for a first search.
        searches = Log().Received(Tessik::BTMessage::_ID_SEARCH_FILE).size();
    }
    ASSERT_TRUE(client.SearchFile(L"settle"));
    ASSERT_TRUE(Wait(client, [&] { return Log().Received(Tessik::BTMessage::_ID_SEARCH_FILE).size() > searches; }));
}

void BTSessionFixture::StartFreshSecond(BTSession& session)
{
    _dword duration = 0;
    {
        Tessik::ScopedLock lock(Lock());
        // Read before the clock moves; read afterwards, it could already include the step, and the
        // wait would see no change.
        duration = session.GetStatistics()->mDuration;
    }
    Tessik::Clock::AdvanceTestClock(BTSession::_SECOND);
    // Wait, unlike WaitTicking, leaves the engine clock alone, so the session stays near the start
    // of its new second.
    ASSERT_TRUE(Wait(session, [&] { return session.GetStatistics()->mDuration != duration; }));
}

bool BTSessionFixture::WaitForUpdates(_dword updates)
{
    _dword start = 0;
    {
        Tessik::ScopedLock lock(Lock());
        start = Log().mUpdates;
    }
    // Counted from the number at the call: with 5 updates so far and 3 wanted, it ends at 8.
    return NetworkTest::WaitTicking([&] { return Log().mUpdates - start >= updates; }, mManager);
}

}
