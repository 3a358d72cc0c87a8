// The framework against an index server that accepts the connection and then
// misbehaves: one that says nothing at one step of the login, where closing
// every connection of the lobby session (as the launcher does when a step
// takes too long) must end in one failed index-server result, from which the
// launcher connects again; and one that asks the live connection to connect
// again, which must be reported as its loss the same way.
#include "tests/qlserver/Support/FrameworkFakes.h"
#include "tests/qlserver/Support/IPCLinkTestSupport.h"
#include "tests/qlserver/Support/ScriptedLobbyServer.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace QLClientHelper1;

namespace
{

enum
{
    _CLIENT_SESSION = 5,
    _SERVER_SESSION = 3,
};

// The step at which the server falls silent: how it answers the connect, what
// it says after it, and how many frames it has seen once it is silent.
struct SilentStep
{
    const char* mName;
    ScriptedLobbyServer::Behaviour mBehaviour;
    bool mAnswersTheLogin;
    size_t mFramesSeen;
};

Bytes LoggedInAnswer()
{
    return LinkMessage(2).PutDword(IPC_RESULT_LOGGED_IN).PutBytes(Bytes(6, '\0')).PutText(L"welcome").Get();
}

class ClientFrameworkScriptedServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = Tessik::CreateNetworkManager();
        mServer.reset(new ScriptedLobbyServer(*mManager, _SERVER_SESSION));
        mFramework = CreateClientFramework();
        ASSERT_NE(nullptr, mFramework);
        ASSERT_TRUE(mFramework->Initialize(&mUI, _CLIENT_SESSION, 0));
        mFramework->SetLog(&mLog);
    }

    void TearDown() override
    {
        mFramework->Release();
        mServer.reset();
        mManager->DeleteSingleton(1);
    }

    size_t Failures() const
    {
        return (size_t) std::count_if(mUI.mEvents.begin(), mUI.mEvents.end(),
                                      [](const std::wstring& event) { return event.find(L"ConnectIS 0 ") == 0; });
    }

    Tessik::INetworkManager* mManager = nullptr;
    std::unique_ptr<ScriptedLobbyServer> mServer;
    IClientFramework* mFramework = nullptr;
    EventUI mUI;
    RecordingLinkLog mLog;
};

class ClientFrameworkSilentServerTest : public ClientFrameworkScriptedServerTest,
                                        public ::testing::WithParamInterface<SilentStep>
{
};

}

TEST_P(ClientFrameworkSilentServerTest, ClosingTheLobbysConnectionsReportsTheFailure)
{
    mServer->SetBehaviour(GetParam().mBehaviour);
    if (GetParam().mAnswersTheLogin)
        mServer->Script(LinkFrame(LoggedInAnswer()));
    mFramework->SetISAddress(mServer->GetAddress());
    EXPECT_NE(0u, mFramework->GetUIProcessor()->ConnectIS());
    ASSERT_TRUE(PumpUntil(*mFramework, [&] { return mServer->Received().size() == GetParam().mFramesSeen; }));
    if (GetParam().mAnswersTheLogin)
    {
        ASSERT_TRUE(PumpUntil(*mFramework, [&] { return mLog.Count(L"[IP] RECV Connect to IS response") == 1; }));
    }
    EXPECT_EQ(0u, Failures());
    {
        Tessik::ScopedLock lock(*mManager->GetLock());
        mManager->GetSession(_CLIENT_SESSION)->CloseAll(1);
    }
    ASSERT_TRUE(PumpUntil(*mFramework, [&] { return Failures() == 1; }));
    EXPECT_FALSE(mFramework->IsLobbyReady());
    EXPECT_TRUE(PumpUntil(*mFramework, [&] { return mServer->Closed() == 1; }));
    EXPECT_EQ(1u, Failures());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClientFrameworkSilentServerTest,
    ::testing::Values(SilentStep{ "NoConnectAnswer", ScriptedLobbyServer::_SILENT, false, 1 },
                      SilentStep{ "NoLoginAnswer", ScriptedLobbyServer::_ANSWER, false, 2 },
                      SilentStep{ "NoServerTableAfterTheLogin", ScriptedLobbyServer::_ANSWER, true, 2 }),
    [](const ::testing::TestParamInfo<SilentStep>& info) { return std::string(info.param.mName); });

TEST_F(ClientFrameworkScriptedServerTest, AConnectRequestOnTheLiveConnectionIsReportedAsItsLoss)
{
    mFramework->SetISAddress(mServer->GetAddress());
    EXPECT_NE(0u, mFramework->GetUIProcessor()->ConnectIS());
    ASSERT_TRUE(PumpUntil(*mFramework, [&] { return mServer->Received().size() == 2; }));
    ASSERT_TRUE(mServer->Send(ConnectReqFrame(7, QLFC::QLIP::QLIP_CONNECT_WITHOUT_QLUID, QLFC::QLUID())));
    ASSERT_TRUE(PumpUntil(*mFramework, [&] { return Failures() == 1; }));
    EXPECT_EQ(1u, mLog.Count(L"[FRMWK] ERROR IS: "));
    EXPECT_TRUE(PumpUntil(*mFramework, [&] { return mServer->Closed() == 1; }));
    // The launcher's next attempt is a new connection that logs in.
    mServer->Script(LinkFrame(LoggedInAnswer()));
    EXPECT_NE(0u, mFramework->GetUIProcessor()->ConnectIS());
    ASSERT_TRUE(PumpUntil(*mFramework, [&] { return mLog.Count(L"[IP] RECV Connect to IS response") == 1; }));
    EXPECT_EQ(2u, mServer->Connections());
}
