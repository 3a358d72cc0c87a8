// The update procedure on a shell thread of the test beside the real window:
// the standalone road to the game's start, the road from the file server's
// records to a playable downloaded version over a file downloader the test
// answers, the versions that may not be played, a file server that stays
// silent, and the window's close ending every wait.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Update/VKShellUpdate.h"
#include "tests/VKShell/Support/RecordingFramework.h"
#include "tests/VKShell/Support/ShellTestSupport.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"
#include "tests/Storage/Download/Support/FakeFileDownloader.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace VKShellWindow;

namespace
{

const _dword _NO_TASK = (_dword) -1;

// The part of the login area where the two progress bars stood: the hidden
// first box, the two boxes shown and their labels, below the password field
// and left of LOGIN and the figures.
const RECT _BELOW_THE_FIELDS = { 330, 225, 545, 300 };
// A point of the window's background, off every control.
const POINT _OFF_CONTROLS = { 20, 300 };

// The colours the window shows in area once it has painted itself anew, the
// pointer off its controls; empty when the window did not show.
std::vector<COLORREF> ShownPixels(ShellWindowRun& run, const RECT& area)
{
    std::vector<COLORREF> pixels;
    if (!TestSupport::PumpUntil([&] { return ::IsWindowVisible(run.Window()) != 0; }, TestSupport::_GENEROUS_WAIT))
        return pixels;
    run.PointAtClient(_OFF_CONTROLS.x, _OFF_CONTROLS.y);
    const auto offBoxes = [&] {
        return run.PointerStays() && !run.mControl.IsHovered(run.Control(_REMEMBER_PASSWORD_BOX)) &&
               !run.mControl.IsHovered(run.Control(_PUBLIC_PC_BOX));
    };
    if (!TestSupport::WaitFor(offBoxes))
        return pixels;
    ::RedrawWindow(run.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    run.PaintNow();
    HDC dc = ::GetDC(run.Window());
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(run.Window(), dc);
    return pixels;
}

// The pixels of area that differ between two pictures of it.
size_t DifferentPixels(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    size_t different = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        different += a[i] != b[i] ? 1 : 0;
    return different;
}

// The update procedure on a thread of its own, as the window's shell thread
// would run it.
class ShellThread
{
public:
    explicit ShellThread(HWND window) : mWindow(window), mThread(::CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
    ~ShellThread()
    {
        Ended();
        ::CloseHandle(mThread);
    }
    // 1 once the procedure has returned (within the generous bound).
    bool Ended() const { return ::WaitForSingleObject(mThread, TestSupport::_GENEROUS_WAIT) == WAIT_OBJECT_0; }
    bool HasEnded() const { return ::WaitForSingleObject(mThread, 0) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* self)
    {
        return VKShellUpdate::UpdateProc((_dword) (DWORD_PTR) static_cast<ShellThread*>(self)->mWindow, 0);
    }

    HWND mWindow;
    HANDLE mThread;
};

class UpdateProcTest : public ::testing::Test
{
protected:
    UpdateProcTest() : mInScratch(mScratch.Path())
    {
        Reopen();
        EXPECT_TRUE(ShellTest::MakeGameVersion(mScratch.Path()));
        Tessik::FileSystem::CreateDir(GameFolder());
    }
    ~UpdateProcTest() override
    {
        mShell.reset();
        mRun->mContext.UnloadGameLibrary();
        mRun.reset();
    }

    // A new window, engine and file downloader, with nothing asked yet.
    void Reopen()
    {
        mShell.reset();
        mRun.reset();
        mFiles.reset(new DownloadTest::FakeFileDownloader);
        mRun.reset(new ShellWindowRun);
        mDownloader = Tessik::CreateResourceDownloader(mFiles.get());
    }

    Tessik::String GameFolder() const { return mScratch.Path() + L"\\VELKOR"; }
    VKShellContext& Context() { return mRun->mContext; }

    // The game version made for the test in the game folder: its pack, and
    // its manifest unless the download is to bring it.
    void PlaceGameVersion(bool withManifest)
    {
        ASSERT_TRUE(Tessik::FileSystem::Copy(mScratch.Path() + L"\\game.qlp", GameFolder() + L"\\vkgamemain.qlp"));
        if (withManifest)
            PlaceManifest();
    }
    void PlaceManifest(const _char* file = L"game.txt")
    {
        ASSERT_TRUE(Tessik::FileSystem::Copy(mScratch.Path() + L"\\" + file, GameFolder() + L"\\" + file));
    }

    // The file server's record of the test's game version, as version, with
    // its manifest file: its checksum is the named checksum that a stored copy
    // of the manifest has.
    Tessik::GameMainManifestInfo Record(const _char* version, const _char* file = L"game.txt")
    {
        Tessik::GameMainManifestInfo record;
        record.mPackages.Append(Tessik::String(L"vkgamemain"));
        record.mVersion = version;
        record.mFile = file;
        record.mDate = L"2026-12-19";
        const Tessik::String manifest = mScratch.Path() + L"\\" + file;
        Tessik::MD5Code checksum;
        EXPECT_TRUE(Tessik::FileSystem::GetNamedFileChecksum(manifest, file, checksum));
        Tessik::Memory::MemCpy(record.mHash, &checksum, sizeof(checksum));
        EXPECT_TRUE(Tessik::FileSystem::GetFileSize(manifest, record.mSize));
        return record;
    }
    // A second version of the same files, 1.003, with the manifest game2.txt.
    void MakeSecondVersion()
    {
        Tessik::ByteBuffer bytes;
        ASSERT_TRUE(bytes.LoadFile(mScratch.Path() + L"\\game.txt"));
        std::string text((const char*) bytes.GetData(), bytes.GetSize());
        const size_t at = text.find("v1.002");
        ASSERT_NE(std::string::npos, at);
        text.replace(at, 6, "v1.003");
        ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), mScratch.Path() + L"\\game2.txt"));
    }

    // The local version entry of the test's game version: the MD5 of the
    // manifest's bytes.
    LocalVersionEntry LocalEntry()
    {
        Tessik::ByteBuffer bytes;
        EXPECT_TRUE(bytes.LoadFile(mScratch.Path() + L"\\game.txt"));
        Tessik::MD5Code checksum;
        Tessik::MD5::Compute(bytes.GetData(), bytes.GetSize(), checksum);
        return LocalVersionEntry(VKShellContext::ParseVersion(L"1.002"), Tessik::String(L"game.txt"),
                                 checksum.ToString());
    }

    // A lobby run whose version list holds the versions.
    void AnswerLobby(const std::vector<const _char*>& versions)
    {
        for (const _char* version : versions)
            Context().mLobbyVersions.Append(VKShellContext::ParseVersion(version));
        Context().mVersionListReceived = 1;
    }

    void Start()
    {
        ASSERT_TRUE(mRun->Open());
        mShell.reset(new ShellThread(mRun->Window()));
    }

    // Waits for condition while the engine clock moves on, so that the
    // resource downloader's polls come due.
    static bool WaitTicking(const std::function<bool()>& condition)
    {
        return TestSupport::WaitFor([&] {
            Tessik::Clock::AdvanceTestClock(101);
            return condition();
        });
    }
    bool WaitForText(int id, const std::wstring& text)
    {
        return WaitTicking([&] { return mRun->TextOf(id) == text; });
    }
    // A download with nothing left to bring shows no line: a text put there
    // is cleared by the next pass (it once read "Background download 0.0
    // KB/s ETA 00").
    bool WaitForNoProgressLine()
    {
        ::SetDlgItemTextW(mRun->Window(), _PROGRESS_LINE, L"a line of an earlier pass");
        return WaitForText(_PROGRESS_LINE, L"");
    }
    bool WaitForLoginState()
    {
        return WaitTicking([&] { return mRun->IsShown(_ACCOUNT_EDIT) && mRun->IsShown(_LOGIN_BUTTON); });
    }
    // Every file asked for so far arrives.
    void CompleteDownloads()
    {
        const size_t count = mFiles->DownloadNames().size();
        for (size_t task = 1; task <= count; task++)
            mFiles->SetProgress((_dword) task, 1.0f);
    }
    bool Asked(const std::wstring& name)
    {
        const std::vector<std::wstring> names = mFiles->DownloadNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void CloseWindow() { ::PostMessageW(mRun->Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }

    std::unique_ptr<DownloadTest::FakeFileDownloader> mFiles;
    // The lobby that the procedure pumps when a test makes it the context's
    // framework; it outlives the procedure's thread.
    RecordingFramework mLobby;
    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
    std::unique_ptr<ShellWindowRun> mRun;
    Tessik::IResourceDownloader* mDownloader;
    std::unique_ptr<ShellThread> mShell;
};

}

TEST_F(UpdateProcTest, TheStandaloneRoadOffersTheLoginAndTheLoginStartsTheGame)
{
    PlaceGameVersion(true);
    mScratch.WriteText(L"DebugConfig.cfg", "standalone game.txt\r\n");
    Context().LoadDebugConfig();
    ASSERT_NE(nullptr, Context().mGameLibrary);
    DebugOutputCapture trace;
    Start();

    ASSERT_TRUE(WaitForLoginState());
    EXPECT_NE(nullptr, mRun->mResources->FindArchive(L"qltemp"));
    EXPECT_EQ(Tessik::FileSystem::GetFullPath(GameFolder()), Tessik::FileSystem::GetCurrentDir());
    ASSERT_TRUE(WaitForNoProgressLine()) << "nothing to fetch: " << std::wstring(mRun->TextOf(_PROGRESS_LINE));
    EXPECT_EQ(1u, mDownloader->GetAutoDownload());
    EXPECT_TRUE(mFiles->ManifestRequests().empty()) << "no file server is asked";

    mRun->Type(_ACCOUNT_EDIT, L"player");
    mRun->Type(_PASSWORD_EDIT, L"secret");
    mRun->Click(_LOGIN_BUTTON);
    INT_PTR result = -1;
    ASSERT_TRUE(mRun->WaitForEnd(result));
    EXPECT_EQ(0, result);
    ASSERT_TRUE(mShell->Ended()) << "the procedure ends once the game exists";
    EXPECT_NE(nullptr, Context().mGameMain);
    EXPECT_EQ(0u, Context().mStartRequested) << "the login is answered once";
    EXPECT_TRUE(trace.Contains(L"[SHELL] Login game Login game 1.002[VKManifest]\r\n"));
}

// The automatic download of a file that nothing brings: without any source
// the line says that it waits for the file server; with a source but nothing
// flowing (a budget of 0) it shows no time, which once read 1193:02:47; once
// bytes flow the time comes back; while a download waits for disk space the
// line says that instead.
TEST_F(UpdateProcTest, TheLineSaysWhyNothingFlows)
{
    Tessik::ByteBuffer manifest;
    ASSERT_TRUE(manifest.LoadFile(mScratch.Path() + L"\\game.txt"));
    const std::string text = std::string((const char*) manifest.GetData(), manifest.GetSize()) +
                             "missing.dat|0123456789abcdef0123456789abcdef|5120|vkgamemain|needed\r\n";
    ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), mScratch.Path() + L"\\incomplete.txt"));
    PlaceGameVersion(false);
    PlaceManifest(L"incomplete.txt");
    mScratch.WriteText(L"DebugConfig.cfg", "standalone incomplete.txt\r\n");
    Context().LoadDebugConfig();
    mFiles->mSpeed = 0.0f;
    Start();
    ASSERT_TRUE(WaitForLoginState());

    struct Step
    {
        float mSpeed;
        _dword mPeers;
        bool mWaitsForSpace;
        const wchar_t* mLine;
    } steps[] = {
        { 0.0f, 0, false, L"Waiting for the file server ..." },
        { 0.0f, 1, false, L"Background download <font color=0000FF>0.0</font> KB/s" },
        { 0.5f, 1, false, L"Background download <font color=0000FF>0.5</font> KB/s ETA <font color=0000FF>10</font>" },
        { 0.0f, 1, true, L"<font color=0000FF>No disk space: the download waits</font>" },
        { 0.0f, 0, false, L"Waiting for the file server ..." },
    };
    for (const Step& step : steps)
    {
        mFiles->mSpeed = step.mSpeed;
        mFiles->mOutgoingPeers = step.mPeers;
        if (step.mWaitsForSpace)
            Tessik::DiskSpace::BeginWaiting();
        EXPECT_TRUE(WaitForText(_PROGRESS_LINE, step.mLine))
            << step.mSpeed << " " << step.mPeers << ": " << std::wstring(mRun->TextOf(_PROGRESS_LINE));
        if (step.mWaitsForSpace)
            Tessik::DiskSpace::EndWaiting();
    }
    CloseWindow();
    EXPECT_TRUE(mShell->Ended());
}

TEST_F(UpdateProcTest, AFreshInstallFetchesTheManifestThenTheGameFilesAndRecordsTheVersion)
{
    PlaceGameVersion(false);
    mFiles->AnswerManifestRequest(L"1.002", Record(L"1.002"));
    mFiles->AnswerManifestRequest(L"latest", Record(L"1.002"));
    AnswerLobby({ L"1.001", L"1.002" });
    DebugOutputCapture trace;
    Start();

    ASSERT_TRUE(WaitTicking([&] { return mRun->TextOf(_PROGRESS_LINE).find(L"Update speed ") == 0; }))
        << std::wstring(mRun->TextOf(_PROGRESS_LINE));
    EXPECT_TRUE(Asked(L"game.txt"));
    EXPECT_EQ((std::vector<std::wstring>{ L"1.002", L"latest" }), mFiles->ManifestRequests());
    EXPECT_TRUE(mRun->IsShown(_MANIFEST_BAR));
    EXPECT_TRUE(mRun->IsShown(_GAME_FILES_BAR));
    EXPECT_EQ(L"Game Version <font color=00FFFF>1.002</font>", mRun->TextOf(_CURRENT_VERSION_LINE));
    EXPECT_EQ(L"<font color=00FFFF>Version 1.002</font> Checking ...", mRun->TextOf(_MANIFEST_BAR));

    PlaceManifest();
    CompleteDownloads();
    ASSERT_TRUE(WaitTicking([&] {
        CompleteDownloads();
        return Context().mGameLibrary != nullptr;
    }));
    ASSERT_TRUE(WaitForLoginState());
    EXPECT_EQ(_NO_TASK, Context().mManifestTaskID);
    EXPECT_EQ(_NO_TASK, Context().mGameMainTaskID);
    ASSERT_EQ(1u, Context().mLocalVersions.Number());
    EXPECT_EQ(VKShellContext::ParseVersion(L"1.002"), VersionOf(Context().mLocalVersions[0]));
    EXPECT_STREQ(L"game.txt", (const _char*) Context().mLocalVersions[0].mObject2);
    EXPECT_STREQ(L"game.txt", (const _char*) Context().mManifestInUse);
    EXPECT_TRUE(trace.Contains(L"[SHELL] Usable version on file server : game.txt(1.002[2026-12-19])\r\n"));
    EXPECT_TRUE(trace.Contains(L"[SHELL] Update to 1.002[2026-12-19]\r\n"));
    EXPECT_FALSE(mShell->HasEnded()) << "the procedure waits for the login";

    // The bars went with the progress area: below the account fields the
    // window shows what a window that never downloaded shows there.
    const std::vector<COLORREF> afterDownload = ShownPixels(*mRun, _BELOW_THE_FIELDS);
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-after-download.png").c_str()));
    CloseWindow();
    EXPECT_TRUE(mShell->Ended());
    Context().UnloadGameLibrary();
    Reopen();
    ASSERT_TRUE(mRun->Open());
    mRun->SendFromShell(_MESSAGE_SHOW_LOGIN);
    const std::vector<COLORREF> neverDownloaded = ShownPixels(*mRun, _BELOW_THE_FIELDS);
    ASSERT_FALSE(neverDownloaded.empty());
    EXPECT_EQ(0u, DifferentPixels(afterDownload, neverDownloaded));
}

// Nothing is left to fetch: the background percentage shows 100 % from the
// moment it appears, not 0 % until the main loop's first pass has counted;
// the lobby's pump at the start of that pass sees what the window shows.
TEST_F(UpdateProcTest, AValidLocalVersionIsOfferedAtOnce)
{
    PlaceGameVersion(true);
    const Tessik::GameMainManifestInfo record = Record(L"1.002");
    Context().mLocalVersions.Append(LocalEntry());
    mFiles->AnswerManifestRequest(L"1.002", record);
    mFiles->AnswerManifestRequest(L"latest", record);
    AnswerLobby({ L"1.002" });
    struct Seen
    {
        std::mutex mLock;
        std::wstring mFirstPercentage;
    };
    const std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    VKShellControl* control = &mRun->mControl;
    mLobby.mOnUpdate = [seen, control] {
        std::lock_guard<std::mutex> hold(seen->mLock);
        if (seen->mFirstPercentage.empty() && control->mBackgroundPercentShown)
            seen->mFirstPercentage = control->BackgroundPercentText().Text();
    };
    Context().mFramework = &mLobby;
    DebugOutputCapture trace;
    Start();

    ASSERT_TRUE(WaitForLoginState());
    EXPECT_NE(nullptr, Context().mGameLibrary);
    EXPECT_EQ(L"Game Version <font color=00FFFF>1.002</font>", mRun->TextOf(_CURRENT_VERSION_LINE));
    EXPECT_TRUE(trace.Contains(L"[SHELL] Use local version 1.002[VKManifest]\r\n"));
    ASSERT_TRUE(WaitForNoProgressLine()) << "nothing to fetch: " << std::wstring(mRun->TextOf(_PROGRESS_LINE));
    EXPECT_EQ(_NO_TASK, Context().mManifestTaskID) << "the latest version is the one in use";
    EXPECT_TRUE(mFiles->DownloadNames().empty());
    CloseWindow();
    EXPECT_TRUE(mShell->Ended());
    std::lock_guard<std::mutex> hold(seen->mLock);
    EXPECT_EQ(L"100.0 %", seen->mFirstPercentage);
}

TEST_F(UpdateProcTest, ANewerLobbyVersionDownloadsBehindThePlayableOneAndIsSwitchedTo)
{
    PlaceGameVersion(true);
    MakeSecondVersion();
    Context().mLocalVersions.Append(LocalEntry());
    mFiles->AnswerManifestRequest(L"1.003", Record(L"1.003", L"game2.txt"));
    mFiles->AnswerManifestRequest(L"latest", Record(L"1.003", L"game2.txt"));
    AnswerLobby({ L"1.002", L"1.003" });
    DebugOutputCapture trace;
    Start();

    ASSERT_TRUE(WaitForLoginState()) << "the local version is playable at once";
    ASSERT_TRUE(WaitTicking([&] { return mRun->TextOf(_PROGRESS_LINE).find(L"Background download ") == 0; }));
    EXPECT_TRUE(Asked(L"game2.txt"));
    EXPECT_TRUE(trace.Contains(L"[SHELL] Use local version 1.002[VKManifest]\r\n"));
    EXPECT_TRUE(trace.Contains(L"[SHELL] Background update to 1.003[2026-12-19]\r\n"));
    EXPECT_EQ(L"<font color=00FFFF>Version 1.003</font>", mRun->TextOf(_BACKGROUND_VERSION_LINE));
    EXPECT_TRUE(mRun->IsShown(_BACKGROUND_VERSION_LINE));
    EXPECT_TRUE(mRun->mControl.mBackgroundPercentShown);

    PlaceManifest(L"game2.txt");
    ASSERT_TRUE(WaitTicking([&] {
        CompleteDownloads();
        return Context().mLocalVersions.Number() == 2 && Context().mGameLibrary != nullptr;
    }));
    EXPECT_TRUE(trace.Contains(L"[SHELL] Switching version to 1.003\r\n"));
    EXPECT_STREQ(L"game2.txt", (const _char*) Context().mManifestInUse);
    EXPECT_EQ(VKShellContext::ParseVersion(L"1.003"), VersionOf(Context().mLocalVersions[0]));
    EXPECT_STREQ(L"game2.txt", (const _char*) Context().mLocalVersions[0].mObject2);
    EXPECT_EQ(L"Game Version <font color=00FFFF>1.003</font>", mRun->TextOf(_CURRENT_VERSION_LINE));
    EXPECT_FALSE(mRun->IsShown(_BACKGROUND_VERSION_LINE));
    EXPECT_STREQ(L"1.003", mRun->mResources->GetManifestVersion());
    EXPECT_TRUE(WaitForNoProgressLine()) << "the download is done: " << std::wstring(mRun->TextOf(_PROGRESS_LINE));
    CloseWindow();
    EXPECT_TRUE(mShell->Ended());
}

TEST_F(UpdateProcTest, AVersionTheLobbyDoesNotListOrVersionZeroIsNotPlayed)
{
    struct Case
    {
        const char* mName;
        const _char* mUsable;
        const _char* mForced;
        bool mBad;
    } cases[] = {
        { "not listed", L"1.003", L"", true },
        { "not listed but forced", L"1.003", L"1.003", false },
        { "version 0 even when forced", L"0", L"1.003", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Reopen();
        mFiles->AnswerManifestRequest(c.mForced[0] != 0 ? c.mForced : L"1.002", Record(c.mUsable));
        mFiles->AnswerManifestRequest(L"latest", Record(c.mUsable));
        Context().mForcedVersion = c.mForced;
        AnswerLobby({ L"1.002" });
        Start();
        if (c.mBad)
        {
            ASSERT_TRUE(mShell->Ended()) << "the procedure stops";
            EXPECT_EQ(L"<font color=0000FF>Invalid Version</font>", mRun->TextOf(_ERROR_LINE));
            EXPECT_TRUE(mRun->IsShown(_ERROR_LINE));
            EXPECT_EQ(_NO_TASK, Context().mManifestTaskID);
            EXPECT_EQ(_NO_TASK, Context().mGameMainTaskID);
            EXPECT_NE(nullptr, Context().mDialog) << "the window stays";
        }
        else
        {
            ASSERT_TRUE(WaitTicking([&] { return Asked(L"game.txt"); })) << "the forced version is fetched";
            EXPECT_NE(L"<font color=0000FF>Invalid Version</font>", mRun->TextOf(_ERROR_LINE));
        }
        CloseWindow();
        EXPECT_TRUE(mShell->Ended());
    }
}

TEST_F(UpdateProcTest, AVersionTheFileServerLacksIsWaitedForWithAStatusAfterThirtySeconds)
{
    AnswerLobby({ L"1.002" });
    Start();
    ASSERT_TRUE(WaitTicking([&] { return !mFiles->ManifestRequests().empty(); }));
    const std::wstring status = L"Waiting for the file server <font color=00FFFF>1.002</font>";
    Tessik::Clock::AdvanceTestClock(30000);
    ASSERT_TRUE(WaitForText(_ERROR_LINE, status));
    EXPECT_TRUE(mRun->IsShown(_ERROR_LINE));

    // Still waiting: the version's answer arrives late, the procedure goes on
    // and the line says again that it checks.
    mFiles->AnswerManifestRequest(L"1.002", Record(L"1.002"));
    ASSERT_TRUE(WaitTicking([&] { return mFiles->ManifestRequests().size() == 2; }));
    EXPECT_EQ(L"latest", mFiles->ManifestRequests()[1]);
    EXPECT_TRUE(WaitForText(_ERROR_LINE, L"Checking ...")) << std::wstring(mRun->TextOf(_ERROR_LINE));
    CloseWindow();
    EXPECT_TRUE(mShell->Ended());
}

TEST_F(UpdateProcTest, ClosingTheWindowEndsEveryWait)
{
    struct Case
    {
        const char* mName;
        bool mStandalone;
        bool mLobbyAnswers;
    } cases[] = {
        { "the lobby's version list", false, false },
        { "the file server's answer", false, true },
        { "the main loop", true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Reopen();
        if (c.mStandalone)
            Context().mStandaloneManifest = L"game.txt";
        if (c.mLobbyAnswers)
            AnswerLobby({ L"1.002" });
        Start();
        ASSERT_TRUE(WaitTicking([&] { return mRun->mResources->FindArchive(L"qltemp") != nullptr; }));
        if (c.mLobbyAnswers)
        {
            ASSERT_TRUE(WaitTicking([&] { return !mFiles->ManifestRequests().empty(); }));
        }
        if (c.mStandalone)
        {
            ASSERT_TRUE(WaitForLoginState());
        }
        EXPECT_FALSE(mShell->HasEnded());
        CloseWindow();
        EXPECT_TRUE(mShell->Ended());
    }
}
