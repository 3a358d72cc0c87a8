// The tracker program as a child process: a client session of this process
// logs in to it over loopback, gets its version answer and has its report
// logged; wrong command lines end with the usage line's exit code.
#include "tests/Network/BT/Support/BTSessionFixture.h"
#include "tests/Network/BT/Support/ManifestWriter.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Network/Packets/NATHelperPackets.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Network/Support/UDPTestSupport.h"
#include "tests/Support/GenerousWait.h"

#include <string.h>

#include <sstream>

using namespace Tessik;
using BTTest::BTSessionFixture;

namespace
{

const wchar_t* const _PROGRAM = L"\"" TESSIK_WIDEN(TRACKER_PATH) L"\"";

class TrackerProgramTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mResources = CreateResourceManager();
        mVersions = std::wstring(mFolder.Path().Text()) + L"\\versions";
        ::CreateDirectoryW(mVersions.c_str(), nullptr);
        ::CreateDirectoryW((mVersions + L"\\vk").c_str(), nullptr);
        mManifest = mVersions + L"\\vk\\gamemain_v1.025.qlmf";
        ASSERT_TRUE(BTTest::WriteManifest(*mResources, mManifest, "1.025", { "vk_data", "vk_base" }));
    }

    void TearDown() override
    {
        mTracker.Kill();
        BTSessionFixture::TearDown();
        mResources->DeleteSingleton(1);
    }

    // The size of the one log file in folder; 0 while there is none.
    static _dword LogBytes(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((folder + L"\\*.info").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return 0;
        ::FindClose(search);
        WIN32_FILE_ATTRIBUTE_DATA attributes;
        const std::wstring name = folder + L"\\" + found.cFileName;
        return ::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes) ? attributes.nFileSizeLow : 0;
    }

    // The lines of the tracker's error log in the folder "Log" beside its
    // copy in the scratch folder.
    std::vector<std::wstring> ErrorLogLines() const
    {
        WIN32_FIND_DATAW found;
        const std::wstring folder = std::wstring(mFolder.Path().Text()) + L"\\Log\\";
        HANDLE search = ::FindFirstFileW((folder + L"*[Error].log").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return {};
        ::FindClose(search);
        // The tracker keeps writing the file, so it is read with writers allowed.
        HANDLE file = ::CreateFileW((folder + found.cFileName).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return {};
        std::wstring text(64 * 1024, L'\0');
        DWORD read = 0;
        ::ReadFile(file, &text[0], (DWORD) (text.size() * sizeof(wchar_t)), &read, nullptr);
        ::CloseHandle(file);
        text.resize(read / sizeof(wchar_t));
        if (!text.empty() && text[0] == 0xFEFF)
            text.erase(0, 1);
        std::vector<std::wstring> lines;
        std::wistringstream stream(text);
        for (std::wstring line; std::getline(stream, line, L'\n');)
            lines.push_back(line);
        return lines;
    }

    // The port of the output's first line that begins with said, 0 when the
    // program did not say it in time.
    _word WaitForPort(const std::string& said)
    {
        if (!TestSupport::WaitFor([&] { return mTracker.Output().find("[TRACKER] Running") != std::string::npos; }))
            return 0;
        const std::string output = mTracker.Output();
        const size_t at = output.find(said);
        return at == std::string::npos ? 0 : (_word) std::stoul(output.substr(at + said.size()));
    }

    IResourceManager* mResources = nullptr;
    TestSupport::ScratchFolder mFolder;
    TestSupport::ChildProcess mTracker;
    std::wstring mVersions;
    std::wstring mManifest;
};

}

TEST_F(TrackerProgramTest, AClientLogsInGetsTheVersionOfTheFolderAndItsReportIsLogged)
{
    const _word port = ReleasedAddress().mPort;
    ASSERT_NE(0, port);
    const std::wstring logs = std::wstring(mFolder.Path().Text()) + L"\\logs";
    ::CreateDirectoryW(logs.c_str(), nullptr);
    const std::wstring command = std::wstring(_PROGRAM) + L" --host tcp://127.0.0.1:" + std::to_wstring(port) +
                                 L" --versions \"" + mVersions + L"\" --client-log \"" + logs + L"\"";
    ASSERT_TRUE(mTracker.Start(command.c_str(), mFolder.Path().Text()));

    BTSession* client = CreateSession(11);
    const Address address = NetworkTest::Loopback(Address::_TYPE_TCP, port);
    ASSERT_TRUE(ConnectToTrackerProgram(*client, address));
    const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
    ASSERT_TRUE(client->Login(0, 2, &announced));
    ASSERT_TRUE(Wait(*client, [&] { return client->GetPeers().GetOwnEntry().mPublic.mPort != 0; }));

    ASSERT_NE(0u, client->RequestGameMainManifest(L"vk", L"latest"));
    GameMainManifestInfo info;
    ASSERT_TRUE(Wait(*client, [&] { return client->TakeGameMainManifestAck(&info, 1) != 0; }));
    EXPECT_EQ(L"1.025", std::wstring(info.mVersion.Text()));
    EXPECT_EQ(L"gamemain_v1.025.qlmf", std::wstring(info.mFile.Text()));
    ByteBuffer manifest;
    ASSERT_TRUE(FileSystem::Open(mManifest.c_str(), manifest));
    EXPECT_EQ(manifest.GetSize(), info.mSize);
    ASSERT_EQ(2u, info.mPackages.Number());
    EXPECT_EQ(L"vk_base", std::wstring(info.mPackages[0].Text()));
    EXPECT_EQ(L"vk_data", std::wstring(info.mPackages[1].Text()));

    // A version the folder does not hold is answered with size 0.
    ASSERT_NE(0u, client->RequestGameMainManifest(L"vk", L"2.0"));
    ASSERT_TRUE(Wait(*client, [&] { return client->GetTaskNumber() == 0; }));
    EXPECT_FALSE(client->TakeGameMainManifestAck(&info, 1));

    // The client's first report goes out at its first one-second step after
    // the login answer: one record after the header.
    StartFreshSecond(*client);
    EXPECT_TRUE(Wait(*client, [&] { return LogBytes(logs) == 8 + 56; }));
}

// Hosts at port 0 of one address share a port over TCP and UDP, where the
// launcher looks for a tracker it was given; at the UDP one the tracker
// introduces a peer to the peer it wants to reach: the target hears of the
// requester as the tracker sees it.
TEST_F(TrackerProgramTest, BothProtocolsShareOnePortAndTheUDPOneIntroducesPeers)
{
    const std::wstring command = std::wstring(_PROGRAM) + L" --host tcp://127.0.0.1:0 --host udp://127.0.0.1:0" +
                                 L" --versions \"" + mVersions + L"\"";
    const std::wstring output = std::wstring(mFolder.Path().Text()) + L"\\tracker.txt";
    ASSERT_TRUE(mTracker.StartWithOutput(command.c_str(), mFolder.Path().Text(), output.c_str()));
    const _word tcp = WaitForPort("[TRACKER] Hosting tcp://127.0.0.1:");
    const _word udp = WaitForPort("[TRACKER] Hosting udp://127.0.0.1:");
    ASSERT_NE(0, tcp) << mTracker.Output();
    EXPECT_EQ(tcp, udp) << mTracker.Output();
    EXPECT_NE(std::string::npos, mTracker.Output().find("[TRACKER] Introducing peers at udp://127.0.0.1:" +
                                                        std::to_string(udp)))
        << mTracker.Output();

    UDPTest::PlainSocket requester, target;
    IntroduceMePacket request;
    NATHelperPackets::BuildIntroduceMe(request, 11, requester.GetAddress(), target.GetAddress());
    const Address tracker = NetworkTest::Loopback(Address::_TYPE_UDP, udp);
    ASSERT_TRUE(requester.SendTo(tracker, UDPTest::Bytes(reinterpret_cast<const char*>(&request), sizeof(request))));
    Address sender = {};
    const UDPTest::Bytes received = target.Receive(&sender);
    ASSERT_EQ(sizeof(IntroductionPacket), received.size());
    IntroductionPacket introduction;
    memcpy(&introduction, received.data(), sizeof(introduction));
    EXPECT_EQ((_dword) Packet::_TYPE_NAT_INTRODUCED, (_dword) introduction.mHeader.mMagicCode);
    EXPECT_EQ(11u, (_dword) introduction.mHeader.mSessionID);
    EXPECT_EQ(requester.GetAddress(), introduction.mRequesterPublic);
    EXPECT_EQ(target.GetAddress(), introduction.mTarget);
    EXPECT_EQ(tracker, sender);
}

TEST_F(TrackerProgramTest, AWrongCommandLineEndsWithTheUsageCode)
{
    const std::wstring versions = L" --versions \"" + mVersions + L"\"";
    const std::wstring cases[] = {
        L"",
        versions,
        L" --host tcp://127.0.0.1:9",
        L" --host" + versions,
        L" --host tcp://127.0.0.1:9 --bogus 1" + versions,
        L" --host tcp://127.0.0.1" + versions,
        L" --host tcp://127.0.0.1:9" + versions + L" --seeder-address \"\"",
    };
    for (const std::wstring& arguments : cases)
    {
        TestSupport::ChildProcess tracker;
        ASSERT_TRUE(tracker.Start((std::wstring(_PROGRAM) + arguments).c_str(), mFolder.Path().Text()));
        _dword code = 0;
        ASSERT_TRUE(tracker.WaitForExit(NetworkTest::_GENEROUS_WAIT, code)) << arguments;
        EXPECT_EQ(2u, code) << arguments;
    }
}

// A product whose text carries a line end and a line of the tracker's own
// output gives one line in the tracker's error log, with the line end shown.
TEST_F(TrackerProgramTest, AVersionRequestWithALineInItsProductWritesOneLogLine)
{
    const _word port = ReleasedAddress().mPort;
    ASSERT_NE(0, port);
    mFolder.CopyIn(TESSIK_WIDEN(TRACKER_PATH), L"VKTracker.exe");
    const std::wstring command = L"\"" + std::wstring(mFolder.Path().Text()) + L"\\VKTracker.exe\" --host " +
                                 L"tcp://127.0.0.1:" + std::to_wstring(port) + L" --versions \"" + mVersions + L"\"";
    const std::wstring output = std::wstring(mFolder.Path().Text()) + L"\\tracker.log";
    ASSERT_TRUE(mTracker.StartWithOutput(command.c_str(), mFolder.Path().Text(), output.c_str()));

    BTSession* client = CreateSession(11);
    ASSERT_TRUE(ConnectToTrackerProgram(*client, NetworkTest::Loopback(Address::_TYPE_TCP, port)));
    const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
    ASSERT_TRUE(client->Login(0, 2, &announced));
    ASSERT_TRUE(Wait(*client, [&] { return client->GetPeers().GetOwnEntry().mPublic.mPort != 0; }));
    ASSERT_NE(0u, client->RequestGameMainManifest(L"nosuch\r\n[TRACKER] FORGED-LINE Running", L"latest"));
    ASSERT_TRUE(Wait(*client, [&] { return client->GetTaskNumber() == 0; }));

    std::vector<std::wstring> lines;
    std::wstring log;
    ASSERT_TRUE(NetworkTest::WaitUntil([&] {
        lines = ErrorLogLines();
        log.clear();
        for (const std::wstring& line : lines)
            log += line + L"\n";
        return log.find(L"[BT]: can not find game main manifest for nosuch") != std::wstring::npos;
    })) << log;
    // The client sends the product in lower case.
    std::vector<std::wstring> forged;
    for (const std::wstring& line : lines)
        if (line.find(L"forged-line") != std::wstring::npos)
            forged.push_back(line);
    ASSERT_EQ(1u, forged.size()) << log;
    const std::wstring shown = L"[BT]: can not find game main manifest for nosuch??[tracker] forged-line running : latest";
    EXPECT_NE(std::wstring::npos, forged[0].find(shown + L"\r")) << log;
    EXPECT_EQ(std::string::npos, mTracker.Output().find("forged-line"));
}
