// The game library launch inside the launcher's process: the sample game
// library loaded out of a game version (pack and manifest) through the
// resource manager, the start message that makes and initialises the game
// object, the run on the direct path and the unload before a version switch.
#include "VKShell/Context/GameMain.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Entry/VKShellDialog.h"
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "tests/VKShell/Support/RecordingFramework.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/ScopedVariable.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ShellTest::ReadGameRuns;
using ShellTest::AddressText;
using ShellTest::MakeAddress;
using ShellTest::ValueOf;

namespace
{

// One run of the sample game as ReadGameRuns returns it; ValueOf looks up an entry in it by name.
typedef std::vector<std::string> GameRun;

// The launcher's window for the start message: a plain window with a disabled
// LOGIN button.
class StartWindow
{
public:
    // The button is created as a child of mWindow, so mWindow must stay declared before mLogin.
    // The button's id travels in the menu parameter, as is usual for child windows.
    StartWindow()
        : mWindow(::CreateWindowW(L"STATIC", L"Velkor", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr)),
          mLogin(::CreateWindowW(L"BUTTON", L"LOGIN", WS_CHILD | WS_DISABLED, 0, 0, 50, 20, mWindow,
                                 (HMENU) (UINT_PTR) VKShellWindow::_LOGIN_BUTTON, nullptr, nullptr))
    {
    }
    // Destroying the parent window destroys the button with it.
    ~StartWindow() { ::DestroyWindow(mWindow); }

    // Sends the start message the way the shell thread's post arrives.
    void Start(VKShellContext& context)
    {
        // Set again for every message, because a successful start clears mDialog. The handler is
        // called directly, so its effects are complete when Start returns.
        context.mDialog = mWindow;
        VKShellWindow::HandleMessage(context, mWindow, VKShellWindow::_MESSAGE_START_GAME, 0, 0);
    }
    bool LoginEnabled() const { return ::IsWindowEnabled(mLogin) != FALSE; }

    HWND mWindow;
    HWND mLogin;
};

class GameLibraryTest : public ::testing::Test
{
protected:
    // The folder must exist before it becomes the current directory and the variable's value.
    // Destruction runs the other way round, so the directory is left before the folder is deleted,
    // which Windows would refuse for a current directory.
    GameLibraryTest() : mInScratch(mScratch.Path()), mGameFolder(L"VKGAMEMAIN_FOLDER", mScratch.Path()) {}

    void SetUp() override
    {
        // The version's files have to exist before MountGameVersion opens them by relative names
        // in the scratch folder.
        ASSERT_TRUE(ShellTest::MakeGameVersion(mScratch.Path()));
        MountGameVersion(_true);
    }

    void TearDown() override
    {
        // The library is given up while the resource manager that it came from still exists;
        // MountGameVersion keeps the same order.
        mContext.UnloadGameLibrary();
        Tessik::ReleaseAllSingletons();
    }

    // A fresh resource manager with the game version mounted the way the
    // update procedure mounts it, libraries only from the archives.
    void MountGameVersion(_bool temporaryCopy)
    {
        mContext.UnloadGameLibrary();
        Tessik::ReleaseAllSingletons();
        mResources = Tessik::CreateResourceManager();
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_NE(nullptr, mResources);
        ASSERT_TRUE(mResources->OpenPackArchive(L"game.qlp", L"vkgamemain", 0, 0));
        Tessik::TextReader manifest;
        ASSERT_TRUE(manifest.LoadFile(L"game.txt"));
        ASSERT_TRUE(mResources->LoadTextManifest(manifest, 0));
        mResources->SetLoadLibraryFromDisk(0);
        // With a temporary copy the library is loaded from a file, without one straight from
        // memory; the first test checks both through IsFromMemory.
        mResources->SetLibraryTempCopy(temporaryCopy, 0);
    }

    // Has to be called before the run whose exit code it sets; the tests that do not call it
    // expect 0.
    void ChooseExitCode(const char* code) const { mScratch.WriteText(L"GameExit.txt", code); }

    // The only recorded run.
    GameRun OnlyRun() const
    {
        // Runs accumulate, so a test that runs the game more than once deletes GameRun.txt before
        // each run. The check is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        const std::vector<GameRun> runs = ReadGameRuns(mScratch.Path());
        EXPECT_EQ(1u, runs.size());
        return runs.empty() ? GameRun() : runs.back();
    }

    // The declaration order of these members matters: the next two are built from the scratch
    // folder's path.
    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
    TestSupport::ScopedVariable mGameFolder;
    Tessik::IResourceManager* mResources = nullptr;
    VKShellContext mContext;
};

// Every int field of the launch settings under the game's name for it.
struct IntField
{
    // The name under which the sample game records the field, spelled exactly as the recorded run
    // has it.
    const char* mName;
    // Exactly one of the two member pointers is set in each entry; IntOf picks the one that is not
    // null.
    int LaunchSettings::*mInt;
    _dword LaunchSettings::*mFlag;
};

// The order counts: FillEveryField numbers the fields from 1000 along this table and the first
// test counts along it again. An entry added or moved before musicvolume also changes the 23 in
// that test.
const IntField sIntFields[] = {
    { "windowx", &LaunchSettings::mWindowX, nullptr }, { "windowy", &LaunchSettings::mWindowY, nullptr },
    { "windowwidth", &LaunchSettings::mWindowWidth, nullptr },
    { "windowheight", &LaunchSettings::mWindowHeight, nullptr },
    { "multishell", nullptr, &LaunchSettings::mMultiShell }, { "enablecheat", nullptr, &LaunchSettings::mEnableCheat },
    { "downloadpdb", nullptr, &LaunchSettings::mDownloadPDB }, { "keepoldfile", nullptr, &LaunchSettings::mKeepOldFile },
    { "nopackage", nullptr, &LaunchSettings::mNoPackage },
    { "nobackdownload", nullptr, &LaunchSettings::mNoBackDownload }, { "noshare", nullptr, &LaunchSettings::mNoShare },
    { "nologin", nullptr, &LaunchSettings::mNoLogin }, { "fastrun", nullptr, &LaunchSettings::mFastRun },
    { "maxmaized", &LaunchSettings::mMaximized, nullptr }, { "firsttimeplay", &LaunchSettings::mFirstTimePlay, nullptr },
    { "enabletutorial", &LaunchSettings::mEnableTutorial, nullptr },
    { "obstaclefade", &LaunchSettings::mObstacleFade, nullptr }, { "detail", &LaunchSettings::mDetail, nullptr },
    { "combattext", &LaunchSettings::mCombatText, nullptr }, { "combathealth", &LaunchSettings::mCombatHealth, nullptr },
    { "swapmousebutton", &LaunchSettings::mSwapMouseButton, nullptr },
    { "hpdisplay", &LaunchSettings::mHPDisplay, nullptr }, { "mute", &LaunchSettings::mMute, nullptr },
    { "musicvolume", &LaunchSettings::mMusicVolume, nullptr }, { "soundvolume", &LaunchSettings::mSoundVolume, nullptr },
    { "charactershadow", &LaunchSettings::mCharacterShadow, nullptr },
    { "texturedensity", &LaunchSettings::mTextureDensity, nullptr },
    { "fsaalevel", &LaunchSettings::mFSAALevel, nullptr }, { "vsync", &LaunchSettings::mVSync, nullptr },
    { "anisotropicsampler", &LaunchSettings::mAnisotropicSampler, nullptr },
    { "enablequalityalpha", &LaunchSettings::mEnableQualityAlpha, nullptr },
    { "enablebufferstate", &LaunchSettings::mEnableBufferState, nullptr },
    { "enablefog", &LaunchSettings::mEnableFog, nullptr }, { "minimapwidth", &LaunchSettings::mMinimapWidth, nullptr },
    { "minimapheight", &LaunchSettings::mMinimapHeight, nullptr },
};

int& IntOf(LaunchSettings& settings, const IntField& field)
{
    // The flags are _dword fields; the cast lets both kinds be written through one int reference.
    return field.mInt != nullptr ? settings.*field.mInt : reinterpret_cast<int&>(settings.*field.mFlag);
}

// Distinct values in every field of the block, so that a field read at a wrong
// offset shows.
void FillEveryField(LaunchSettings& settings)
{
    settings.mGameVersion = 0x10002;
    settings.mLanguageCode = L"tr_tr";
    // The four addresses differ in IP and port, and one is UDP, so a mix-up between any two of
    // them shows.
    settings.mISAddress = MakeAddress(0x7F000001, Tessik::Address::_TYPE_TCP, 9001);
    settings.mDSAddress = MakeAddress(0x7F000002, Tessik::Address::_TYPE_TCP, 9002);
    settings.mGSAddress = MakeAddress(0x7F000003, Tessik::Address::_TYPE_UDP, 9003);
    settings.mGLSAddress = MakeAddress(0x7F000004, Tessik::Address::_TYPE_TCP, 9004);
    // The first field, windowx, gets 1000 and the last, minimapheight, gets 1034.
    int value = 1000;
    for (const IntField& field : sIntFields)
        IntOf(settings, field) = value++;
    // The same block is filled once per round of the test, and without the removal the second
    // round would hold 3,5,8,3,5,8.
    settings.mAllowedLanguages.RemoveAll();
    for (int language : { 3, 5, 8 })
        settings.mAllowedLanguages.Append(language);
}

}

// Follows the window path from start message to exit code, once with the library loaded from a
// temporary copy and once from memory. The values the game recorded are compared with the ones put
// into the launch settings.
TEST_F(GameLibraryTest, TheGameGetsWhatTheWindowGaveItAndItsSettingChangeStays)
{
    for (_bool temporaryCopy : { 1, 0 })
    {
        // Gives up the library of the previous round, so that the load below takes the new kind of
        // source.
        MountGameVersion(temporaryCopy);
        mContext.LoadGameLibrary(L"VKGameMain.dll");
        ASSERT_NE(nullptr, mContext.mGameLibrary);
        EXPECT_EQ(!temporaryCopy, mContext.mGameLibrary->IsFromMemory());
        EXPECT_EQ((_dword) -1, mContext.mGameMainTaskID);
        FillEveryField(mContext.mLaunchSettings);
        // The window path: the lobby ran (the fastrun field is set like every other).
        mContext.mISAddresses.Append(mContext.mLaunchSettings.mISAddress);
        // A reference to the block itself. The index server appended above keeps RunGame off the
        // direct path although fastrun is nonzero, so the game is initialised by the start message
        // alone.
        const LaunchSettings& given = mContext.mLaunchSettings;
        mContext.mUserName = L"Player One";
        // The game calls the framework it is handed by slot: a stand-in
        // whose lobby has no areas lets its lobby round end at once.
        RecordingFramework framework;
        mContext.mFramework = &framework;
        StartWindow window;
        window.Start(mContext);
        ASSERT_NE(nullptr, mContext.mGameMain);
        EXPECT_EQ(nullptr, mContext.mDialog) << "the window ends";
        ::DeleteFileW(mScratch.Path() + L"\\GameRun.txt");
        // Written before the run, and 7 differs from the usual 0, so the result below can only
        // come from the game.
        ChooseExitCode("7");

        EXPECT_EQ(7, VKShellDialog::RunGame(mContext));
        const GameRun run = OnlyRun();
        EXPECT_EQ("Player One", ValueOf(run, "username"));
        EXPECT_EQ("yes", ValueOf(run, "framework"));
        EXPECT_EQ(std::to_string(0x10002), ValueOf(run, "gameversion"));
        EXPECT_EQ("tr_tr", ValueOf(run, "language"));
        EXPECT_EQ(AddressText(given.mISAddress), ValueOf(run, "isaddress"));
        EXPECT_EQ(AddressText(given.mDSAddress), ValueOf(run, "dsaddress"));
        EXPECT_EQ(AddressText(given.mGSAddress), ValueOf(run, "gsaddress"));
        EXPECT_EQ(AddressText(given.mGLSAddress), ValueOf(run, "glsaddress"));
        // Counts along the table exactly as FillEveryField did.
        int expected = 1000;
        for (const IntField& field : sIntFields)
            EXPECT_EQ(std::to_string(expected++), ValueOf(run, field.mName)) << field.mName;
        EXPECT_EQ("3,5,8", ValueOf(run, "allowedlanguages"));
        // Entry 23 of the table, counted from 0, is musicvolume. It was given 1023, which the loop
        // above finds in the record, and the game then adds 5 to make 1028.
        EXPECT_EQ(1000 + 23 + 5, mContext.mLaunchSettings.mMusicVolume) << "the game's change stays in the block";
        // The framework is a local of this round, so the context must not keep its address. The
        // index servers are cleared so that the next round again starts with one.
        mContext.mFramework = nullptr;
        mContext.mISAddresses.RemoveAll();
    }
}

TEST_F(GameLibraryTest, ASecondStartMessageMakesNoSecondGame)
{
    mContext.LoadGameLibrary(L"VKGameMain.dll");
    StartWindow window;
    window.Start(mContext);
    GameMain* first = mContext.mGameMain;
    ASSERT_NE(nullptr, first);
    // The capture begins after the first start, so only the output of the second message is
    // searched for a failed assertion.
    DebugOutputCapture capture;
    window.Start(mContext);
    EXPECT_EQ(first, mContext.mGameMain);
    for (const std::wstring& text : capture.Texts())
        EXPECT_EQ(std::wstring::npos, text.find(L"Assert Failed")) << text;
}

TEST_F(GameLibraryTest, WithoutAGameObjectTheStartMessageLeavesTheLoginPossible)
{
    // A library that loads properly but offers no game object. It stands for the second case; the
    // first is having no library at all.
    Tessik::Library withoutExport;
    ASSERT_TRUE(withoutExport.Load(Tessik::System::GetProcessDir() + L"\\LoaderExports.dll"));
    // The cast gives both entries the same type, without which the list's type could not be
    // deduced.
    for (Tessik::Library* library : { (Tessik::Library*) nullptr, &withoutExport })
    {
        // A context of its own for each case keeps the fixture's context out of it.
        VKShellContext context;
        context.mGameLibrary = library;
        StartWindow window;
        DebugOutputCapture capture;
        window.Start(context);
        EXPECT_EQ(nullptr, context.mGameMain);
        // After a successful start mDialog is null; here it must still name the window, so that
        // the user can try again.
        EXPECT_EQ(window.mWindow, context.mDialog) << "the window stays";
        EXPECT_TRUE(window.LoginEnabled());
        EXPECT_TRUE(capture.Contains(L"[SHELL] The game cannot be started: no game library or game object\r\n"));
        // The library belongs to this test and not to the resource manager, so the context lets go
        // of it before it is destroyed.
        context.mGameLibrary = nullptr;
    }
}

TEST_F(GameLibraryTest, OnlyTheDirectPathInitialisesTheGameBeforeItsRun)
{
    // RunGame initialises the game itself only when fastrun is set and no index server is known;
    // each of the other two cases breaks one of these conditions.
    struct Case { _dword mFastRun; bool mIndexServer; const char* mInitialised; } cases[] = {
        { 1, false, "1" }, { 1, true, "0" }, { 0, false, "0" },
    };
    mContext.LoadGameLibrary(L"VKGameMain.dll");
    for (const Case& c : cases)
    {
        ::DeleteFileW(mScratch.Path() + L"\\GameRun.txt");
        mContext.mLaunchSettings.mFastRun = c.mFastRun;
        mContext.mISAddresses.RemoveAll();
        if (c.mIndexServer)
            mContext.mISAddresses.Append(MakeAddress(0x7F000001, Tessik::Address::_TYPE_TCP, 9000));
        mContext.mUserName = L"remembered";
        // Made directly and not through the start message, which would initialise the object and
        // hide what RunGame does.
        mContext.mGameMain = mContext.CreateGameMain();
        ASSERT_NE(nullptr, mContext.mGameMain);
        EXPECT_EQ(0, VKShellDialog::RunGame(mContext));
        const GameRun run = OnlyRun();
        EXPECT_EQ(c.mInitialised, ValueOf(run, "initialized"));
        // The user name and the framework are compared only for the initialised run. No framework
        // was set in this test, hence the "no".
        if (c.mInitialised == std::string("1"))
        {
            EXPECT_EQ("remembered", ValueOf(run, "username"));
            EXPECT_EQ("no", ValueOf(run, "framework"));
        }
        // Released and cleared here, so that the next case starts with a new object and the unload
        // in TearDown finds none to release.
        mContext.mGameMain->Release();
        mContext.mGameMain = nullptr;
    }
}

TEST_F(GameLibraryTest, UnloadingReleasesTheGameBeforeTheLibraryIsHandedBack)
{
    mContext.LoadGameLibrary(L"VKGameMain.dll");
    Tessik::Library* library = mContext.mGameLibrary;
    ASSERT_NE(nullptr, library);
    // The second load must neither replace the library nor take another reference; the count of 1
    // below proves the latter.
    mContext.LoadGameLibrary(L"VKGameMain.dll");
    EXPECT_EQ(library, mContext.mGameLibrary) << "a loaded library is kept";
    // The fixture holds the interface; the cast reaches GetLibraryReferences of the manager class.
    Tessik::ResourceManager* manager = static_cast<Tessik::ResourceManager*>(mResources);
    EXPECT_EQ(1u, manager->GetLibraryReferences(library));
    StartWindow window;
    window.Start(mContext);
    ASSERT_NE(nullptr, mContext.mGameMain);
    mContext.UnloadGameLibrary();
    EXPECT_EQ(nullptr, mContext.mGameMain);
    EXPECT_EQ(nullptr, mContext.mGameLibrary);
    // The old pointer serves only to ask the manager for its count; the test itself does not use
    // the library after the unload.
    EXPECT_EQ(0u, manager->GetLibraryReferences(library));
}
