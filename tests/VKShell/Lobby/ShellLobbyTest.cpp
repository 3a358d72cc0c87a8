// The launcher's lobby link against a recording framework: the index servers
// it tries, the answers of the index server (login, file servers, versions,
// index-server lists), the login handed to the shell thread's pump, its log
// and the framework's release.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKLobbyLog.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Language/VKShellLanguage.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Dialog/VKShellWindowFace.h"
#include "tests/VKShell/Support/RecordingFramework.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Sockets/AddressText.h"
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using QLClientHelper1::FSEntry;
using QLClientHelper1::ISEntry;
using ShellTest::AddressText;
using ShellTest::MakeAddress;
using Tessik::Address;

namespace
{

// Key of the cached index-server list in the resource storage. StoreISList and StoredISList use it
// as the lobby link does, so a test can plant a list or read back what was written.
const _char* const _IS_LIST = L"VKShell\\NewISList.cfg";
const _dword _LOOPBACK = 0x7F000001;

Address TCP(_dword ip, _word port)
{
    return MakeAddress(ip, Address::_TYPE_TCP, port);
}

Address UDP(_dword ip, _word port)
{
    return MakeAddress(ip, Address::_TYPE_UDP, port);
}

// Comparing the texts instead of the Address values lets a failed expectation print readable
// addresses. The order is kept, so comparing two results also checks the order in which servers
// are tried.
std::vector<std::string> Texts(const std::vector<Address>& addresses)
{
    std::vector<std::string> texts;
    for (const Address& address : addresses)
        texts.push_back(AddressText(address));
    return texts;
}

class ShellLobbyTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    ShellLobbyTest() : mNetwork(Tessik::CreateNetworkManager()) {}
    ~ShellLobbyTest() override
    {
        // The framework has to go while the context, the recording framework and the network
        // manager are still alive, so it is released here and not left to the members'
        // destructors. A test may have released it already; the second call then does nothing.
        mLobby.ReleaseFramework();
        mNetwork->DeleteSingleton(1);
    }

    // The index-server list file of the launcher's archive.
    void StoreISList(const std::wstring& text)
    {
        // Any earlier list is removed first, so the stored text is exactly the one given.
        mResources->DeleteResource(_IS_LIST);
        // The size is in bytes, two for each UTF-16 character, and no terminating zero is stored.
        // StoredISList divides by two again for the same reason.
        ASSERT_TRUE(mResources->SaveResourceData(_IS_LIST, text.data(), (_dword) (text.size() * 2), nullptr));
    }

    std::wstring StoredISList()
    {
        Tessik::ByteBuffer bytes;
        // A list that cannot be loaded gives a marker text, which keeps "no list at all" apart
        // from "an empty list" in a failed comparison.
        if (!mResources->LoadResource(_IS_LIST, bytes, _true))
            return L"<missing>";
        return std::wstring((const wchar_t*) bytes.GetData(), bytes.GetSize() / 2);
    }

    // The option lines as the developer options parse them (default UDP).
    void AddISOption(const wchar_t* text)
    {
        Address address = {};
        mNetwork->ParseAddress(&address, Address::_TYPE_UDP, Tessik::String(text));
        mContext.mISAddresses.Append(address);
    }

    // The calls after the first count of them.
    std::vector<std::string> CallsAfter(size_t count) const
    {
        // The count must not be larger than the number of recorded calls, since it is added to the
        // begin iterator unchecked. Callers take mCalls.size() before the step they test, and the
        // recorder only has to append after that.
        return std::vector<std::string>(mFramework.mCalls.begin() + count, mFramework.mCalls.end());
    }

    Tessik::INetworkManager* mNetwork;
    VKShellContext mContext;
    RecordingFramework mFramework;
    // Declared after the context and the recording framework, so it is destroyed before them. The
    // factory passed in makes the lobby link work with mFramework instead of a real framework.
    VKShellLobby mLobby{ RecordingFramework::Make };
    DebugOutputCapture mTrace;
};

// The index servers tried for the options and the cached list.
struct CandidateCase
{
    // Also becomes the name of the generated test, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* mName;
    std::vector<const wchar_t*> mOptions;
    // Empty means that no list is stored at all, not that an empty one is.
    std::wstring mCachedList;
    // The expected servers in the order of trying. The first one is also looked up in the trace,
    // so the vector must not be empty.
    std::vector<Address> mTried;
};

void PrintTo(const CandidateCase& candidates, std::ostream* out)
{
    *out << candidates.mName;
}

class ShellLobbyCandidateTest : public ShellLobbyTest, public ::testing::WithParamInterface<CandidateCase>
{
};

// Builds usable list lines that differ only in the last number of the address. That number is the
// loop index, so the count has to stay below 257 for the addresses to be valid.
std::wstring ManyCachedLines(int count)
{
    std::wstring text;
    for (int i = 0; i < count; i++)
        text += L"udp://127.0.1." + std::to_wstring(i) + L":6000|3|1|9\r\n";
    return text;
}

std::vector<Address> DefaultsAndManyLines(int count)
{
    // The two defaults come first and use up two of the 64 places, which is why the case with 70
    // stored lines expects only 62 of them.
    std::vector<Address> tried = { TCP(_LOOPBACK, 7788), TCP(_LOOPBACK, 8088) };
    // 0x7F000100 + i is 127.0.1.i, the address of line i in ManyCachedLines. The lines say udp,
    // yet TCP is expected here because cached entries are tried over TCP.
    for (int i = 0; i < count; i++)
        tried.push_back(TCP(0x7F000100 + i, 6000));
    return tried;
}

}

TEST_P(ShellLobbyCandidateTest, TheIndexServersTriedAreTracedAndHandedToTheFramework)
{
    const CandidateCase& candidates = GetParam();
    for (const wchar_t* option : candidates.mOptions)
        AddISOption(option);
    // Everything has to be in place before ConnectLobby, which reads the options and the cached
    // list when it is called.
    if (!candidates.mCachedList.empty())
        StoreISList(candidates.mCachedList);
    mLobby.ConnectLobby();
    EXPECT_EQ(Texts(candidates.mTried), Texts(mFramework.mISList));
    // One trace line for each server tried, so a server that is dropped by the limit or by the
    // filter must not be traced either.
    EXPECT_EQ(candidates.mTried.size(), CountPartOf(mTrace, L"[IS] Selecting IS : "));
    EXPECT_TRUE(mTrace.Contains(L"[IS] Selecting IS : " + TestSupport::Text(Tessik::AddressText::WithScheme(candidates.mTried[0])) +
                                L"\r\n"));
    // The complete call sequence, order included: the log and the client data are set before the
    // server list, and the list before the connection is started.
    EXPECT_EQ((std::vector<std::string>{ "Create", "Initialize 3 100", "SetLog", "SetClientInfo 1 9 0 80 1",
                                         "SetISList", "ConnectIS" }),
              mFramework.mCalls);
}

// In the third case four lines are stored and two survive: the one with 2 in its middle field and
// the one ending in 8 are dropped, while 7|1|9 and 8|1|9 pass. The udp line and the line without a
// scheme both come out as TCP. In the second case a usable cached line is present but, like the
// defaults, is ignored because options were given.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShellLobbyCandidateTest,
    ::testing::Values(
        CandidateCase{ "TheTwoDefaultsWithoutOptionsOrList", {}, L"", { TCP(_LOOPBACK, 7788), TCP(_LOOPBACK, 8088) } },
        CandidateCase{ "OnlyTheOptionsWhenThereAreAny",
                       { L"udp://127.0.0.9:4000", L"tcp://127.0.0.8:4001" },
                       L"tcp://127.0.0.2:5001|7|1|9\r\n",
                       { UDP(0x7F000009, 4000), TCP(0x7F000008, 4001) } },
        CandidateCase{ "TheListsUsableLinesAsTCPAfterTheDefaults", {},
                       L"udp://127.0.0.2:5001|7|1|9\r\ntcp://127.0.0.3:5002|7|2|9\r\ntcp://127.0.0.4:5003|7|1|8\r\n"
                       L"127.0.0.5:5004|8|1|9\r\n",
                       { TCP(_LOOPBACK, 7788), TCP(_LOOPBACK, 8088), TCP(0x7F000002, 5001), TCP(0x7F000005, 5004) } },
        CandidateCase{ "AtMostSixtyFourInAll", {}, ManyCachedLines(70), DefaultsAndManyLines(62) }),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.mName); });

TEST_F(ShellLobbyTest, TheFrameworkIsMadeOnceAndAFailedInitialisationConnectsNothing)
{
    // Makes the recorded Initialize report failure, so the first ConnectLobby has to stop before
    // the log, the client data and the server list are set.
    mFramework.mInitializes = _false;
    mLobby.ConnectLobby();
    EXPECT_EQ((std::vector<std::string>{ "Create", "Initialize 3 100" }), mFramework.mCalls);
    // The pointer stays in the context after the failure, which is how the next ConnectLobby knows
    // that a framework exists.
    EXPECT_EQ(&mFramework, mContext.mFramework);
    mLobby.ConnectLobby();
    // The second call repeats neither Create nor Initialize; the only call it adds is ConnectIS.
    EXPECT_EQ((std::vector<std::string>{ "Create", "Initialize 3 100", "ConnectIS" }), mFramework.mCalls);
}

namespace
{

// What the lobby link asks after the index server's answer.
struct ConnectAnswerCase
{
    const char* mName;
    // Nonzero for a login that succeeded. It also decides whether the test expects the server's
    // address and description in the context or an untouched address.
    _dword mConnected;
    _dword mCode;
    std::vector<Address> mFileServerOptions;
    std::vector<std::string> mCalls;
    // Tracker addresses expected in the downloader, in the order they were added.
    std::vector<std::wstring> mTrackers;
};

void PrintTo(const ConnectAnswerCase& answer, std::ostream* out)
{
    *out << answer.mName;
}

class ShellLobbyConnectAnswerTest : public ShellLobbyTest, public ::testing::WithParamInterface<ConnectAnswerCase>
{
};

}

TEST_P(ShellLobbyConnectAnswerTest, ALoginAsksForFileServersAndVersionsAFailureConnectsAgain)
{
    const ConnectAnswerCase& answer = GetParam();
    for (const Address& address : answer.mFileServerOptions)
        mContext.mFSAddresses.Append(address);
    // The address the framework reports as its remote end. It differs from the servers in the
    // tried list, so finding it in the launch settings shows that it was taken from the
    // connection.
    mFramework.mRemote = TCP(0x7F000003, 7788);
    mLobby.ConnectLobby();
    // Leaves the calls made by ConnectLobby itself out of the comparison below.
    const size_t before = mFramework.mCalls.size();
    mLobby.OnConnectISResult(answer.mConnected, QLFC::QLUID(), answer.mCode, L"index server 3", nullptr);
    EXPECT_EQ(answer.mCalls, CallsAfter(before));
    EXPECT_EQ(answer.mTrackers, mFiles.mServers);
    if (answer.mConnected != 0)
    {
        EXPECT_EQ(AddressText(mFramework.mRemote), AddressText(mContext.mLaunchSettings.mISAddress));
        EXPECT_EQ(L"index server 3", TestSupport::Text(mContext.mISDescription));
    }
    else
        EXPECT_EQ(Address(), mContext.mLaunchSettings.mISAddress);
}

// File server options replace the query for the list: each becomes one tracker with its own
// scheme, and only the versions are asked for. Both failures expect no call, because a retry would
// need the clock to move and a pump, and this test does neither.
INSTANTIATE_TEST_SUITE_P(
    Answers, ShellLobbyConnectAnswerTest,
    ::testing::Values(
        ConnectAnswerCase{ "LoggedIn", 1, 0, {}, { "QueryFSList 0", "QueryAvailableVersion 0" }, {} },
        ConnectAnswerCase{ "LoggedInWithFileServerOptions", 1, 0,
                           { UDP(0x7F000007, 9000), TCP(0x7F000007, 9001) },
                           { "QueryAvailableVersion 0" },
                           { L"udp://127.0.0.7:9000", L"tcp://127.0.0.7:9001" } },
        ConnectAnswerCase{ "FailedConnectsAgainOnlyAfterAPause", 0, 104065, {}, {}, {} },
        ConnectAnswerCase{ "RefusedIsNotTriedAgain", 0, 103102, {}, {}, {} }),
    [](const ::testing::TestParamInfo<ConnectAnswerCase>& info) { return std::string(info.param.mName); });

TEST_F(ShellLobbyTest, EachFileServerAddressBecomesATCPAndAUDPTracker)
{
    Tessik::Array<FSEntry> servers;
    FSEntry two = {};
    two.m_AddressCount = 2;
    two.m_Addresses[0] = TCP(0x7F000004, 7100);
    two.m_Addresses[1] = UDP(0x7F000005, 7200);
    servers.Append(two);
    FSEntry unset = {};
    // The count claims nine addresses, but only slot 4 holds one with a usable type. Slot 0 has
    // type 0 and the others are zeroed, so this entry adds just the two trackers on port 7400.
    unset.m_AddressCount = 9;
    unset.m_Addresses[0] = MakeAddress(0x7F000006, 0, 7300);
    unset.m_Addresses[4] = UDP(0x7F000008, 7400);
    servers.Append(unset);
    mLobby.OnRecvFSList(0, &servers);
    // Whatever its own type, each usable address gives a tcp tracker followed by a udp one with
    // the same port. Three usable addresses therefore make six trackers.
    EXPECT_EQ((std::vector<std::wstring>{ L"tcp://127.0.0.4:7100", L"udp://127.0.0.4:7100", L"tcp://127.0.0.5:7200",
                                          L"udp://127.0.0.5:7200", L"tcp://127.0.0.8:7400", L"udp://127.0.0.8:7400" }),
              mFiles.mServers);
    EXPECT_TRUE(mTrace.Contains(L"[IS] Got FS address from IS : udp://127.0.0.5:7200\r\n"));
    // A missing list is accepted and adds nothing, so the six trackers from before stay.
    mLobby.OnRecvFSList(0, nullptr);
    EXPECT_EQ(6u, mFiles.mServers.size());
}

TEST_F(ShellLobbyTest, TheVersionsAreKeptSortedAndTracedAsReceived)
{
    Tessik::Array<_dword> versions;
    // The major number is in the high word and the minor one in the low word, so plain numeric
    // order is version order: 0x10003 sorts before 0x20000. The values are appended out of order
    // on purpose, to tell the sorted copy from the traced one.
    versions.Append(0x10003);
    versions.Append(0x10001);
    versions.Append(0x20000);
    versions.Append(0x10002);
    mLobby.OnRecvAvailableVersion(0, &versions);
    ASSERT_EQ(4u, mContext.mLobbyVersions.Number());
    EXPECT_EQ(0x10001u, mContext.mLobbyVersions[0]);
    EXPECT_EQ(0x10002u, mContext.mLobbyVersions[1]);
    EXPECT_EQ(0x10003u, mContext.mLobbyVersions[2]);
    EXPECT_EQ(0x20000u, mContext.mLobbyVersions[3]);
    EXPECT_EQ(1u, mContext.mVersionListReceived);
    const std::vector<std::wstring> texts = mTrace.Texts();
    const std::vector<std::wstring> expected = { L"[IS] Got version from lobby, total 4 versions\r\n",
                                                 L"    00010003\r\n", L"    00010001\r\n", L"    00020000\r\n",
                                                 L"    00010002\r\n" };
    // Without this check a shorter trace would make the iterator below start before the beginning
    // of the vector.
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::wstring>(texts.end() - expected.size(), texts.end()));
}

TEST_F(ShellLobbyTest, AnEmptyVersionListStillEndsTheWait)
{
    // An entry from before, which shows that a received list replaces the kept one even when it is
    // empty.
    mContext.mLobbyVersions.Append(0x10001);
    Tessik::Array<_dword> none;
    mLobby.OnRecvAvailableVersion(0, &none);
    EXPECT_EQ(0u, mContext.mLobbyVersions.Number());
    EXPECT_EQ(1u, mContext.mVersionListReceived);
    // With no version known, the context answers with this word instead of a number.
    EXPECT_EQ(L"latest", TestSupport::Text(mContext.GetLatestVersion()));
}

TEST_F(ShellLobbyTest, ANewIndexServerListReplacesTheCachedOne)
{
    // A line that must be gone afterwards, so the comparison below fails if new entries were
    // merely added to the old list.
    StoreISList(L"tcp://127.0.0.99:1|1|1|9\r\n");
    ISEntry entries[2] = {};
    entries[0].m_ServerID = 5;
    entries[0].m_AddressCount = 2;
    entries[0].m_Addresses[0] = TCP(0x7F000002, 7788);
    entries[0].m_Addresses[1] = UDP(0x7F000002, 7789);
    entries[1].m_ServerID = 6;
    entries[1].m_AddressCount = 1;
    entries[1].m_Addresses[0] = TCP(0x7F000003, 8088);
    mLobby.OnNewISList(entries, 2);
    // One line for each address, so server 5 with two addresses appears twice. The address keeps
    // its own scheme in the file, although ConnectLobby later tries it over TCP.
    EXPECT_EQ(L"tcp://127.0.0.2:7788|5|1|9\r\nudp://127.0.0.2:7789|5|1|9\r\ntcp://127.0.0.3:8088|6|1|9\r\n",
              StoredISList());
    EXPECT_TRUE(mTrace.Contains(L"[IS] New IS List Received\r\n"));
    EXPECT_TRUE(mTrace.Contains(L"[IS] New IS Found udp://127.0.0.2:7789|5|1|9\r\n"));
    // The lines written are the ones the next start tries.
    mLobby.ConnectLobby();
    // The two defaults and the three lines just written. A line written in a form that
    // ConnectLobby's filter rejects would lower this number.
    EXPECT_EQ(5u, mFramework.mISList.size());
}

TEST_F(ShellLobbyTest, AnIndexServerListWithoutAddressesKeepsTheCachedOne)
{
    const wchar_t* const cached = L"tcp://127.0.0.99:1|1|1|9\r\n";
    StoreISList(cached);
    // Two kinds of nothing are tried: no entries at all, and below an entry whose address count is
    // zero. Each has to leave the stored text alone and trace the line once.
    mLobby.OnNewISList(nullptr, 0);
    EXPECT_EQ(cached, StoredISList());
    ISEntry none[1] = {};
    none[0].m_ServerID = 5;
    mLobby.OnNewISList(none, 1);
    EXPECT_EQ(cached, StoredISList());
    EXPECT_EQ(2u, CountPartOf(mTrace, L"[IS] New IS List is empty, the cached list is kept\r\n"));
}

TEST_F(ShellLobbyTest, TheLoginReachesTheFrameworkAtTheShellThreadsNextPump)
{
    // The login takes the game version from the manifest: "1.002" becomes 0x10002 in the launch
    // settings and the pair 1 2 in the recorded client data.
    mResources->SetManifestVersion(L"1.002");
    mLobby.ConnectLobby();
    const size_t before = mFramework.mCalls.size();
    mLobby.Login(L"player", L"s3cret");
    EXPECT_EQ(before, mFramework.mCalls.size()) << "the window thread calls nothing of the framework";
    EXPECT_EQ(L"player", TestSupport::Text(mContext.mUserName));
    mLobby.Pump();
    mLobby.Pump();
    // Two pumps give two Updates but one Validate, so a waiting login is handed over once and then
    // forgotten. The client data is set again before it, because the version changed since the
    // connection.
    EXPECT_EQ((std::vector<std::string>{ "SetClientInfo 1 9 1 2 0", "Validate player", "Update", "Update" }),
              CallsAfter(before));
    EXPECT_EQ(L"s3cret", mFramework.mPassword);
    EXPECT_EQ(0x10002u, mContext.mLaunchSettings.mGameVersion);
    EXPECT_EQ(0u, CountPartOf(mTrace, L"s3cret"));
}

TEST_F(ShellLobbyTest, AStandaloneLoginAsksTheShellThreadToStartTheSession)
{
    // A manifest set here switches the login to the standalone road: no lobby is connected, the
    // framework stays unmade and the session start is requested instead.
    mContext.mStandaloneManifest = L"game.txt";
    mLobby.Login(L"player", L"s3cret");
    mLobby.Pump();
    EXPECT_EQ(1u, mContext.mStartRequested);
    EXPECT_TRUE(mFramework.mCalls.empty());
}

TEST_F(ShellLobbyTest, TheFrameworksLinesReachTheTraceThroughTheLog)
{
    mLobby.ConnectLobby();
    ASSERT_NE(nullptr, mFramework.mLog);
    EXPECT_TRUE(mFramework.mLog->Open(0, 0, 0));
    // The caller passes neither a prefix nor a line end; the log formats the arguments and adds
    // both.
    mFramework.mLog->Log(L"[IP] SEND %s To: %s(%d)", L"Connect to IS request", L"IS", 3);
    EXPECT_TRUE(mTrace.Contains(L"[IS] [IP] SEND Connect to IS request To: IS(3)\r\n"));
}

TEST_F(ShellLobbyTest, ReleasingTheFrameworkForgetsItOnce)
{
    mLobby.ConnectLobby();
    mLobby.ReleaseFramework();
    EXPECT_EQ(nullptr, mContext.mFramework);
    mLobby.ReleaseFramework();
    // Pumping after the release has to be harmless, and no Update may reach the framework that is
    // gone.
    mLobby.Pump();
    EXPECT_EQ(1u, mFramework.Count("Release"));
    EXPECT_EQ(0u, mFramework.Count("Update"));
}

namespace
{

// The lobby link's retries and step time-outs on the frozen clock.
class ShellLobbyRetryTest : public ShellLobbyTest
{
protected:
    size_t Connects() const
    {
        return (size_t) std::count(mFramework.mCalls.begin(), mFramework.mCalls.end(), std::string("ConnectIS"));
    }

    // Moves the clock and pumps the lobby link.
    void After(_dword milliseconds)
    {
        // The clock moves before the pump, since pauses and time-outs are only acted on inside
        // Pump. A long step is still a single pump, so a follow-up that needs another pump does
        // not happen within it.
        Tessik::Clock::AdvanceTestClock(milliseconds);
        mLobby.Pump();
    }

    // Reports a failure with a code that the lobby link does try again, unlike _NO_PERMISSION.
    void Fail() { mLobby.OnConnectISResult(0, QLFC::QLUID(), 101003, L"", nullptr); }
    void LogIn() { mLobby.OnConnectISResult(1, QLFC::QLUID(), 0, L"index server", nullptr); }
};

}

TEST_F(ShellLobbyRetryTest, AFailedConnectionIsTriedAgainAfterAPauseThatGrowsToSomeSeconds)
{
    mLobby.ConnectLobby();
    ASSERT_EQ(1u, Connects());
    size_t connects = 1;
    // The pause doubles with each failure and then stays at 8000 ms, which is why that value is
    // listed twice. Each round checks the last millisecond before the retry and then the retry
    // itself.
    for (_dword pause : { 1000u, 2000u, 4000u, 8000u, 8000u })
    {
        Fail();
        EXPECT_EQ(connects, Connects()) << pause;
        After(pause - 1);
        EXPECT_EQ(connects, Connects()) << pause;
        After(1);
        EXPECT_EQ(++connects, Connects()) << pause;
        EXPECT_TRUE(mTrace.Contains(L"[IS] The lobby is tried again in " + std::to_wstring(pause) + L" ms\r\n"));
    }
    // A login alone does not start the pauses anew: a lobby that logs in and
    // then drops the connection is still tried at the longest pause.
    LogIn();
    Fail();
    After(VKShellLobbyWatch::_LONGEST_PAUSE - 1);
    EXPECT_EQ(connects, Connects());
    After(1);
    EXPECT_EQ(++connects, Connects());
    // A lobby that answered every step does.
    LogIn();
    Tessik::Array<_dword> versions;
    // The empty list is enough: what counts is that the step was answered. The next failure then
    // waits 1000 ms again instead of the longest pause.
    mLobby.OnRecvAvailableVersion(0, &versions);
    Fail();
    After(1000);
    EXPECT_EQ(connects + 1, Connects());
}

TEST_F(ShellLobbyRetryTest, ARefusalThatIsNotTriedAgainIsNotWatchedEither)
{
    mLobby.ConnectLobby();
    mLobby.OnConnectISResult(0, QLFC::QLUID(), VKShellLobby::_NO_PERMISSION, L"", nullptr);
    // Longer than the longest pause, so a retry planned at the refusal would have fallen due by
    // now.
    After(VKShellLobbyWatch::_STEP_TIMEOUT + VKShellLobbyWatch::_LONGEST_PAUSE);
    EXPECT_EQ(1u, Connects());
}

// A step that the lobby leaves unanswered: the login, with or without a
// connection to the index server, or the version list after it.
struct SilentStepCase
{
    const char* mName;
    // Gives the framework a remote address before the time-out. The lobby link uses it to tell a
    // connection that was never made from a login that got no answer.
    bool mConnected;
    bool mLoggedIn;
    const wchar_t* mLine;
};

class ShellLobbySilentStepTest : public ShellLobbyRetryTest, public ::testing::WithParamInterface<SilentStepCase>
{
};

TEST_P(ShellLobbySilentStepTest, IsGivenUpAfterItsTimeOutAndTheLobbyIsConnectedAgain)
{
    mLobby.ConnectLobby();
    if (GetParam().mConnected)
        mFramework.mRemote = TCP(_LOOPBACK, 7788);
    if (GetParam().mLoggedIn)
        LogIn();
    After(VKShellLobbyWatch::_STEP_TIMEOUT - 1);
    EXPECT_FALSE(mTrace.ContainsPart(L"closing the lobby's connections"));
    After(1);
    EXPECT_TRUE(mTrace.Contains(GetParam().mLine));
    // Giving up only closes the connections; the new attempt has to wait for the first pause.
    EXPECT_EQ(1u, Connects());
    // The loss that the closed connections report waits for the same retry.
    Fail();
    // The reported loss neither adds a second attempt nor moves the planned one, so exactly one
    // more ConnectIS follows.
    After(VKShellLobbyWatch::_FIRST_PAUSE);
    EXPECT_EQ(2u, Connects());
    EXPECT_TRUE(mTrace.Contains(L"[IS] Connecting to the lobby again\r\n"));
    // The new attempt has its own time-out.
    After(VKShellLobbyWatch::_STEP_TIMEOUT);
    EXPECT_EQ(2u, CountPartOf(mTrace, L"closing the lobby's connections"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ShellLobbySilentStepTest,
    ::testing::Values(SilentStepCase{ "TheConnection", false, false,
                                      L"[IS] The index server's connection was not made in 30 s (refused or "
                                      L"unanswered), closing the lobby's connections\r\n" },
                      SilentStepCase{ "TheLogin", true, false,
                                      L"[IS] No answer for the index server's login in 30 s, closing the lobby's "
                                      L"connections\r\n" },
                      SilentStepCase{ "TheVersionList", true, true,
                                      L"[IS] No answer for the lobby's version list in 30 s, closing the lobby's "
                                      L"connections\r\n" }),
    [](const ::testing::TestParamInfo<SilentStepCase>& info) { return std::string(info.param.mName); });

TEST_F(ShellLobbyRetryTest, ALobbyThatAnsweredEveryStepIsNotGivenUp)
{
    mLobby.ConnectLobby();
    LogIn();
    Tessik::Array<_dword> versions;
    versions.Append(0x10002);
    mLobby.OnRecvAvailableVersion(0, &versions);
    // Well past several time-outs: once the version list has arrived, no step is left to be
    // watched.
    After(VKShellLobbyWatch::_STEP_TIMEOUT * 4);
    EXPECT_FALSE(mTrace.ContainsPart(L"closing the lobby's connections"));
    EXPECT_EQ(1u, Connects());
}

// While the window waits for the lobby, its line says that the lobby is being
// reached again, and that it checks once the lobby answers.
TEST_F(ShellLobbyRetryTest, TheWindowSaysThatTheLobbyIsReachedAgain)
{
    VKShellLanguage language;
    VKShellWindowFace face;
    // A plain static window serves as the dialog. Its child carries the error line's id, passed
    // through the menu argument, and that id is all that is needed to find and set the text.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    ::CreateWindowExW(0, L"STATIC", L"Checking ...", WS_CHILD, 0, 0, 100, 20, window,
                      (HMENU) (INT_PTR) VKShellWindow::_ERROR_LINE, nullptr, nullptr);
    mContext.mDialog = window;
    wchar_t text[128] = {};
    mLobby.ConnectLobby();
    Fail();
    ::GetDlgItemTextW(window, VKShellWindow::_ERROR_LINE, text, 128);
    // The expected text is built from the same language entry plus the dots, so the test does not
    // depend on the wording.
    EXPECT_STREQ((std::wstring(language.GetShellUIText(L"SHELLUI_WAITLOBBY").Text()) + L" ...").c_str(), text);
    After(VKShellLobbyWatch::_FIRST_PAUSE);
    LogIn();
    ::GetDlgItemTextW(window, VKShellWindow::_ERROR_LINE, text, 128);
    EXPECT_STREQ((std::wstring(language.GetShellUIText(L"SHELLUI_CHECKING").Text()) + L" ...").c_str(), text);
    // Cleared before the window is destroyed, so that the release in the fixture's destructor
    // finds no handle to a dead window.
    mContext.mDialog = nullptr;
    ::DestroyWindow(window);
}
