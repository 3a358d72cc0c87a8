// Test support of the framework tests: a framework built on the fakes, with
// two service clients (one that claims the index-server protocol, one chat
// client), the user's callbacks and log, on the test's network manager.
#pragma once

#include "tests/qlserver/Support/FrameworkFakes.h"

#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "qlserver/clienthelper/BP/BuddyClient.h"
#include "qlserver/clienthelper/CP/ChatClient.h"
#include "qlserver/clienthelper/Framework/ClientFramework.h"
#include "qlserver/clienthelper/MP/GameClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum
{
    _CHAT_PROTO = 6,
    _CHAT_TYPE = 0x20,
    _CHAT_SERVERS = 0x40,
    _SESSION_TYPE = 0x8,
    _TIMEOUT_RESULT = 30001,
};

class ClientFrameworkTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Initialize (the user's callbacks, session and connections) and SetLog.
    void Start(int sessionID = 0, int maxConnections = 0);
    // A framework on the fakes, not initialised.
    QLClientHelper1::ClientFramework* NewFramework();
    // Hands servers to the link as its server table and reports them
    // connected (kind 1); then forgets what that sent and logged.
    void ReportServers(const std::vector<QLClientHelper1::ServerRecord>& servers);
    // Forgets the link's calls and sent requests, the log's lines and the
    // service callbacks that mServiceEvents records.
    void Forget();
    // The bytes of the last request that reached the link (none before one did).
    std::vector<_byte> LastSent() const;
    // The log lines that contain text.
    size_t LogCount(const std::wstring& text) const;

    QLFC::QLIP::IProcessor& Packets() { return *mProcessor->mProtoProcessor; }
    QLClientHelper1::IIPC_Client_Event_Receiver& Events() { return *mLink->mReceiver; }
    QLClientHelper1::IUIProcessor& Requests() { return *mFramework->GetUIProcessor(); }

    Tessik::INetworkManager* mManager = _null;
    Tessik::INetworkSession* mSession = _null;
    FakeProcessor* mProcessor = _null;
    FakeLink* mLink = _null;
    RecordingClient* mISClient = _null;
    RecordingClient* mChat = _null;
    // With mWithChat set before Start, the framework has its chat client.
    bool mWithChat = false;
    QLClientHelper1::ChatClient* mChatClient = _null;
    // With mWithBuddy set before Start, the framework has its buddy client.
    bool mWithBuddy = false;
    QLClientHelper1::BuddyClient* mBuddyClient = _null;
    // With mWithGame set before Start, the framework has its game client.
    bool mWithGame = false;
    QLClientHelper1::GameClient* mGameClient = _null;
    QLClientHelper1::ClientFramework* mFramework = _null;
    EventUI mUI;
    // The recorded callbacks of the service under test, when it has its own.
    std::vector<std::wstring>* mServiceEvents = _null;
    RecordingLinkLog mLog;
    bool mProcessorReleased = false;
    bool mLinkDestroyed = false;

private:
    static QLFC::QLIP::IQLIP* TakeProcessor();
    static QLClientHelper1::IIPC_Client* TakeLink();
    static void AddClients(Tessik::Array<QLClientHelper1::BaseClient*>& clients);
    static QLClientHelper1::ChatClient* MakeChatClient();
    static QLClientHelper1::BuddyClient* MakeBuddyClient();
    static QLClientHelper1::GameClient* MakeGameClient();
    static ClientFrameworkTest* sCurrent;
};

// The framework's index-server candidates.
std::vector<Tessik::Address> ListOf(QLClientHelper1::ClientFramework& framework);
QLClientHelper1::ServerRecord Record(QLFC::QLUID qluid, _dword type, _dword version,
                                     _dword status = QLClientHelper1::IPC_SERVER_USABLE);
QLClientHelper1::ISEntry Entry(_dword serverID, std::vector<Tessik::Address> addresses);
