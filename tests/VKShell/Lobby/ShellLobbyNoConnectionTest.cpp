// The lobby link with the launcher's own framework against index-server
// addresses where no connection comes up, on the frozen clock: a port where
// nothing listens and one where a socket accepts and says nothing. When the
// login's time-out runs out first, the trace says that the connection was
// not made, not that the login went unanswered.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Lobby/VKShellLobbyWatch.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/LoopbackPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const std::wstring _NOT_MADE = L"[IS] The index server's connection was not made in 30 s (refused or unanswered), "
                               L"closing the lobby's connections\r\n";

}

TEST(ShellLobbyNoConnection, TheLoginsTimeOutSaysThatTheConnectionWasNotMade)
{
    TestSupport::SilentListener silent;
    ASSERT_NE(0, silent.GetAddress().mPort);
    const struct
    {
        const char* mName;
        Tessik::Address mAddress;
    } cases[] = {
        { "nothing listens", TestSupport::FreeLoopbackAddress() },
        { "a listener that says nothing", silent.GetAddress() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Tessik::INetworkManager* network = Tessik::CreateNetworkManager();
        VKShellContext context;
        context.mISAddresses.Append(c.mAddress);
        DebugOutputCapture trace;
        {
            VKShellLobby lobby(CreateClientFramework);
            lobby.ConnectLobby();
            Tessik::Clock::AdvanceTestClock(VKShellLobbyWatch::_STEP_TIMEOUT - 1);
            lobby.Pump();
            EXPECT_FALSE(trace.ContainsPart(L"closing the lobby's connections"));
            Tessik::Clock::AdvanceTestClock(1);
            lobby.Pump();
            EXPECT_TRUE(trace.Contains(_NOT_MADE));
            EXPECT_FALSE(trace.ContainsPart(L"[IS] No answer for "));
            lobby.ReleaseFramework();
        }
        network->DeleteSingleton(1);
    }
}
