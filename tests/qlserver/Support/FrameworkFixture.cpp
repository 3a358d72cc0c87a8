/*
 * Builds a ClientFramework on a fake processor and a fake link, and undoes it after the test.
 * SetUp creates the fakes first, so a test can adjust them before Start constructs the framework.
 * The framework then collects its parts through the static factories, which also leave the client
 * pointers in the fixture. Later helpers feed events in through the fake link and read back what
 * it and the log recorded.
 */
#include "tests/qlserver/Support/FrameworkFixture.h"


using namespace QLClientHelper1;
using QLFC::QLUID;

ClientFrameworkTest* ClientFrameworkTest::sCurrent = _null;

void ClientFrameworkTest::SetUp()
{
    mManager = Tessik::CreateNetworkManager();
    // The factories are static and have no this pointer, so they find the running test through
    // sCurrent. It must be set before NewFramework.
    sCurrent = this;
    mFramework = _null;
    mUI.mEvents.clear();
    mLog.mLines.clear();
    mProcessor = new FakeProcessor();
    mLink = new FakeLink();
    // FakeLink reports itself connected while this QLUID is not empty. A test for the unconnected
    // state has to clear it.
    mLink->mISQLUID = ServerID(2, 1);
    mProcessor->mReleased = &mProcessorReleased;
    mLink->mDestroyed = &mLinkDestroyed;
}

void ClientFrameworkTest::TearDown()
{
    // Once a framework exists, disposing of the fakes is left to it. They are freed here only when
    // the test never made one, so that they are not freed twice.
    if (mFramework != _null)
        mFramework->Release();
    else
    {
        mProcessor->Release();
        delete mLink;
    }
    mFramework = _null;
    if (mSession != _null)
        mManager->ReleaseSession(&mSession);
    mManager->DeleteSingleton(1);
}

ClientFramework* ClientFrameworkTest::NewFramework()
{
    // The optional factories are chosen here, so changing a mWith flag after this call has no
    // effect. Without its flag a client's factory is null and the fixture's pointer to it stays
    // null.
    const FrameworkParts parts = { TakeProcessor, TakeLink, AddClients, mWithChat ? MakeChatClient : _null,
                                   mWithBuddy ? MakeBuddyClient : _null, mWithGame ? MakeGameClient : _null };
    return new ClientFramework(parts);
}

void ClientFrameworkTest::Start(int sessionID, int maxConnections)
{
    mFramework = NewFramework();
    mFramework->Initialize(&mUI, sessionID, maxConnections);
    // The log is attached after Initialize, so mLog holds nothing that was logged during it.
    mFramework->SetLog(&mLog);
}

void ClientFrameworkTest::ReportServers(const std::vector<ServerRecord>& servers)
{
    // The table is filled before the event, so a client that queries the link from inside its
    // callback already finds the new servers.
    mLink->mServers = servers;
    Events().OnServerListChanged(1, (_dword) servers.size(), servers.data());
    Forget();
}

void ClientFrameworkTest::Forget()
{
    mLink->mCalls.clear();
    mLink->mSent.clear();
    mLog.mLines.clear();
    if (mServiceEvents != _null)
        mServiceEvents->clear();
}

std::vector<_byte> ClientFrameworkTest::LastSent() const
{
    // Calling back() on an empty vector is undefined, hence the early return.
    if (mLink->mSent.empty())
        return {};
    const std::string& last = mLink->mSent.back();
    return std::vector<_byte>(last.begin(), last.end());
}

size_t ClientFrameworkTest::LogCount(const std::wstring& text) const
{
    size_t count = 0;
    // Counts lines, not occurrences: a line that holds text twice adds 1, and an empty text
    // matches every line.
    for (const std::wstring& line : mLog.mLines)
        count += line.find(text) != std::wstring::npos ? 1 : 0;
    return count;
}

QLFC::QLIP::IQLIP* ClientFrameworkTest::TakeProcessor()
{
    return sCurrent->mProcessor;
}

IIPC_Client* ClientFrameworkTest::TakeLink()
{
    return sCurrent->mLink;
}

void ClientFrameworkTest::AddClients(Tessik::Array<BaseClient*>& clients)
{
    sCurrent->mISClient = new RecordingClient(3, _CHAT_SERVERS);
    sCurrent->mChat = new RecordingClient(_CHAT_PROTO, _CHAT_TYPE);
    clients.Append(sCurrent->mISClient);
    clients.Append(sCurrent->mChat);
}

ChatClient* ClientFrameworkTest::MakeChatClient()
{
    sCurrent->mChatClient = new ChatClient();
    return sCurrent->mChatClient;
}

BuddyClient* ClientFrameworkTest::MakeBuddyClient()
{
    sCurrent->mBuddyClient = new BuddyClient();
    return sCurrent->mBuddyClient;
}

GameClient* ClientFrameworkTest::MakeGameClient()
{
    sCurrent->mGameClient = new GameClient();
    return sCurrent->mGameClient;
}

std::vector<Tessik::Address> ListOf(ClientFramework& framework)
{
    Tessik::Array<Tessik::Address> list;
    framework.GetISList(&list);
    std::vector<Tessik::Address> addresses;
    for (_dword i = 0; i < list.Number(); i++)
        addresses.push_back(list[i]);
    return addresses;
}

ServerRecord Record(QLUID qluid, _dword type, _dword version, _dword status)
{
    return ServerRecord{ qluid, type, version, status };
}

ISEntry Entry(_dword serverID, std::vector<Tessik::Address> addresses)
{
    ISEntry entry = ISEntry();
    entry.m_ServerID = serverID;
    // The list must fit m_Addresses and its size must fit the byte that holds the count; neither
    // is checked here.
    entry.m_AddressCount = (_byte) addresses.size();
    for (size_t i = 0; i < addresses.size(); i++)
        entry.m_Addresses[i] = addresses[i];
    return entry;
}
