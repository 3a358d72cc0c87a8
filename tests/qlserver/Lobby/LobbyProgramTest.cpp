// The lobby program as a child process: the framework of this process logs in
// at its index server over loopback, gets the file servers and versions of
// its command line and logs an account in at the account server it lists;
// wrong command lines end with the usage line's exit code.
#include "tests/qlserver/Support/AccountFixture.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

using namespace QLClientHelper1;

namespace
{

// The quotes keep a path with spaces in one piece. Arguments are appended directly, so each
// argument string starts with a space.
const wchar_t* const _PROGRAM = L"\"" TESSIK_WIDEN(LOBBY_PATH) L"\"";
// Ends right before the port, which StartLobby reads from the text that follows.
const char* const _SERVING = "[LOBBY] Serving tcp://127.0.0.1:";
// The lobby session of the client, as the launcher's.
const _dword _CLIENT_SESSION = 3;

// The user's callbacks, keeping what the lists held.
class ListUI : public AccountUI
{
public:
    // Copies the entries, so they can still be checked after the framework is released, and
    // appends them, so a list sent in several parts adds up. The base class then records the event
    // as usual.
    void OnRecvFSList(_dword context, const Tessik::Array<FSEntry>* servers) override
    {
        for (_dword i = 0; i < servers->Number(); i++)
            mServers.push_back((*servers)[i]);
        AccountUI::OnRecvFSList(context, servers);
    }

    void OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions) override
    {
        for (_dword i = 0; i < versions->Number(); i++)
            mVersions.push_back((*versions)[i]);
        AccountUI::OnRecvAvailableVersion(context, versions);
    }

    std::vector<FSEntry> mServers;
    std::vector<_dword> mVersions;
};

class LobbyProgramTest : public ::testing::Test
{
protected:
    // The program serves until it is stopped, so it is killed even when an assertion ends a test
    // early.
    void TearDown() override { mLobby.Kill(); }

    // Starts the program with arguments; the port it serves at, 0 when it
    // did not say in time.
    _word StartLobby(const std::wstring& arguments)
    {
        const std::wstring command = std::wstring(_PROGRAM) + arguments;
        const std::wstring output = std::wstring(mFolder.Path().Text()) + L"\\lobby.txt";
        if (!mLobby.StartWithOutput(command.c_str(), mFolder.Path().Text(), output.c_str()))
            return 0;
        // The line with the address is the sign that the program is ready; before it there is no
        // port to connect to.
        if (!TestSupport::WaitFor([&] { return Said(_SERVING); }))
            return 0;
        const std::string said = mLobby.Output();
        // stoul stops at the first character that is not a digit, so the output behind the port
        // does no harm.
        return (_word) std::stoul(said.substr(said.find(_SERVING) + std::string(_SERVING).size()));
    }

    // Searches all output so far. The order of two lines is checked only when both are in one
    // text.
    bool Said(const std::string& text) const { return mLobby.Output().find(text) != std::string::npos; }

    TestSupport::ScratchFolder mFolder;
    // Declared after mFolder and so destroyed before it: the child goes before the folder that
    // holds its output.
    TestSupport::ChildProcess mLobby;
};

bool SameAddress(const Tessik::Address& address, _word type, _word port)
{
    return address.mIP == 0x7F000001 && address.mType == type && address.mPort == port;
}

}

TEST_F(LobbyProgramTest, AFrameworkLogsInAndGetsTheFileServersAndVersionsOfTheCommandLine)
{
    // Digits behind the point count as thousandths: 1.002 becomes 0x10002, and 1.2 is read as
    // 1.200, which is 0x100C8 as 200 is 0xC8. The options alternate to show that each list keeps
    // its own order.
    const _word port = StartLobby(L" --file-server tcp://127.0.0.1:7001 --version 1.002 "
                                  L"--file-server udp://127.0.0.1:7002 --version 1.2");
    ASSERT_NE(0, port);
    EXPECT_TRUE(Said("[LOBBY] File server tcp://127.0.0.1:7001\r\n[LOBBY] File server udp://127.0.0.1:7002\r\n"));
    EXPECT_TRUE(Said("[LOBBY] Version 1.002\r\n[LOBBY] Version 1.200\r\n"));

    Tessik::INetworkManager* manager = Tessik::CreateNetworkManager();
    IClientFramework* framework = CreateClientFramework();
    ASSERT_NE(_null, framework);
    ListUI ui;
    RecordingLinkLog log;
    framework->Initialize(&ui, _CLIENT_SESSION, 0);
    framework->SetLog(&log);
    framework->SetISAddress(Loopback(port));
    IUIProcessor& requests = *framework->GetUIProcessor();
    EXPECT_NE(0u, requests.ConnectIS());
    // The queries and the login below are sent only once the lobby is ready.
    EXPECT_TRUE(PumpUntil(*framework, [&] { return framework->IsLobbyReady(); }));
    EXPECT_EQ(1u, requests.QueryFSList(0));
    EXPECT_EQ(1u, requests.QueryAvailableVersion(0));
    // The two answers are separate messages, so the wait is for both.
    EXPECT_TRUE(PumpUntil(*framework, [&] { return !ui.mServers.empty() && !ui.mVersions.empty(); }));
    EXPECT_EQ(1u, requests.Validate(L"player", L"secret"));
    // Other events may come before it, so the wait looks at the latest event and only at how it
    // begins; the exact result is compared afterwards.
    EXPECT_TRUE(PumpUntil(*framework,
                          [&] { return !ui.mEvents.empty() && ui.mEvents.back().find(L"CreateSession") == 0; }));
    EXPECT_EQ(L"CreateSession 105000", ui.mEvents.back());
    // The login went to the account server of the table, which answered.
    EXPECT_EQ(1u, log.Count(L"[AP] RECV From: AS(262145), Return: "));
    EXPECT_EQ(0u, log.Count(L"[AP] ERROR SendDataToServer"));
    // The framework goes before the network manager it runs on, and while ui and log, which it was
    // given by pointer, still exist.
    framework->Release();
    manager->DeleteSingleton(1);

    ASSERT_EQ(2u, ui.mServers.size());
    // Each --file-server makes an entry of its own with one address, whose type follows from tcp
    // or udp.
    EXPECT_EQ(1, ui.mServers[0].m_AddressCount);
    EXPECT_TRUE(SameAddress(ui.mServers[0].m_Addresses[0], Tessik::Address::_TYPE_TCP, 7001));
    EXPECT_EQ(1, ui.mServers[1].m_AddressCount);
    EXPECT_TRUE(SameAddress(ui.mServers[1].m_Addresses[0], Tessik::Address::_TYPE_UDP, 7002));
    EXPECT_EQ((std::vector<_dword>{ 0x10002, 0x100C8 }), ui.mVersions);
    // The connect, the two queries and the relayed login, as the program
    // prints them.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Said("[LOBBY] Received op 15\r\n"); }));
    EXPECT_TRUE(Said("[LOBBY] Received op 1\r\n"));
    EXPECT_TRUE(Said("[LOBBY] Received op 9\r\n"));
    EXPECT_TRUE(Said("[LOBBY] Received op 22\r\n"));
}

TEST_F(LobbyProgramTest, AWrongCommandLineEndsWithTheUsageCode)
{
    const std::wstring server = L" --file-server tcp://127.0.0.1:7001";
    const std::wstring version = L" --version 1.002";
    // Both options are required, so the first three lines lack something. Others break one rule at
    // a time: 65536 does not fit a 16-bit port or the version's upper half, 1.0002 has four digits
    // behind the point, and 1 has no point. The final line gives --listen twice.
    const std::wstring cases[] = {
        L"",
        server,
        version,
        L" --file-server" + version,
        server + version + L" --bogus 1",
        L" --file-server tcp://127.0.0.1" + version,
        L" --file-server tcp://127.0.0.1:65536" + version,
        server + L" --version 1.0002",
        server + L" --version 1",
        server + L" --version v1.002",
        server + L" --version 1.002x",
        server + L" --version 65536.000",
        server + L" --version 0.000",
        server + version + L" --listen tcp://127.0.0.1",
        server + version + L" --listen tcp://127.0.0.1:0 --listen tcp://127.0.0.1:0",
    };
    for (const std::wstring& arguments : cases)
    {
        TestSupport::ChildProcess lobby;
        const std::wstring output = std::wstring(mFolder.Path().Text()) + L"\\wrong.txt";
        ASSERT_TRUE(lobby.StartWithOutput((std::wstring(_PROGRAM) + arguments).c_str(), mFolder.Path().Text(),
                                          output.c_str()));
        _dword code = 0;
        // A program that accepted the line would go on serving and never exit, so the wait has a
        // limit and running into it fails the test.
        ASSERT_TRUE(lobby.WaitForExit(TestSupport::_GENEROUS_WAIT, code)) << arguments;
        EXPECT_EQ(2u, code) << arguments;
        EXPECT_NE(std::string::npos, lobby.Output().find("usage: VKLobby")) << arguments;
    }
}
