/*
 * These tests write a DebugConfig.cfg into a scratch folder, make it the context's start folder
 * and check what loading leaves behind. One fixture covers options that need only the context; the
 * derived one adds a network manager and a resource manager for addresses and game libraries.
 * Trace settings are read by a separate pass, LoadTraceConfig, and the other options by
 * LoadDebugConfig. The context lives for a whole test, so a test that loads several texts must
 * first undo what the previous one left.
 */
#include "VKShell/Context/VKShellContext.h"
#include "tests/Support/TestProcess.h"
#include "tests/Support/WideText.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <string>

#include <gtest/gtest.h>
#include <vector>

using ShellTest::AddressText;
using ShellTest::MakeAddress;
using TestSupport::Text;

namespace
{

// A context whose start folder holds the given DebugConfig.cfg text.
class DebugConfigTest : public ::testing::Test
{
protected:
    // The file must be written before LoadDebugConfig runs, since the context reads it from its
    // start folder. Nothing in the context is reset here, so settings of an earlier Load in the
    // same test can remain.
    void Load(const char* text)
    {
        mFolder.WriteText(L"DebugConfig.cfg", text);
        mContext.mStartFolder = mFolder.Path();
        mContext.LoadDebugConfig();
    }
    // The trace mode that pass 1 leaves after starting from mode 0.
    _dword TraceModeAfter(const char* text)
    {
        mFolder.WriteText(L"DebugConfig.cfg", text);
        mContext.mStartFolder = mFolder.Path();
        // The mode belongs to the whole process, not to the context, so it is put back before
        // returning; otherwise one case would change the tracing of the tests that follow.
        const _dword saved = Tessik::Trace::GetMode();
        Tessik::Trace::SetMode(Tessik::Trace::_MODE_DEBUGGER);
        mContext.LoadTraceConfig();
        const _dword mode = Tessik::Trace::GetMode();
        Tessik::Trace::SetMode(saved);
        return mode;
    }

    TestSupport::ScratchFolder mFolder;
    VKShellContext mContext;
};

}

TEST_F(DebugConfigTest, TheFirstTracelogLineDecides)
{
    // Only the first tracelog line counts, even when its value is unknown: "tracelog bogus" leaves
    // the starting debugger mode alone and the "none" after it is not looked at. Other options
    // ahead of that line do not use up the turn.
    struct Case { const char* mText; _dword mMode; } cases[] = {
        { "tracelog none\r\ntracelog ide\r\n", Tessik::Trace::_MODE_NONE },
        { "tracelog FALSE\r\n", Tessik::Trace::_MODE_NONE },
        { "multishell true\r\ntracelog ide\r\n", Tessik::Trace::_MODE_DEBUGGER },
        { "tracelog bogus\r\ntracelog none\r\n", Tessik::Trace::_MODE_DEBUGGER },
        { "other\r\n", Tessik::Trace::_MODE_DEBUGGER },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mMode, TraceModeAfter(c.mText)) << c.mText;
}

TEST_F(DebugConfigTest, KeysAndValuesAreLowerCasedAndLaterLinesOverride)
{
    // Each line tests one rule. "nologin true" followed by "nologin yes" ends at 0, because a
    // later line wins and "yes" does not count as true. Tokens after the value are ignored, a
    // noshare without a value stays 0, and both leading letters of "vv1.005" are dropped.
    Load("FastRun_unknown x\r\nMultiShell TRUE\r\nnologin true\r\nnologin yes\r\n"
         "DebugUpdate true ; trailing tokens\r\nversion vv1.005\r\nweburl HTTP://Host/%s.html\r\n"
         "enablecheat true\r\nnoshare\r\n");
    EXPECT_EQ(1u, mContext.mLaunchSettings.mMultiShell);
    EXPECT_EQ(0u, mContext.mLaunchSettings.mNoLogin);
    EXPECT_EQ(1u, mContext.mDebugUpdate);
    EXPECT_EQ(0u, mContext.mLaunchSettings.mNoShare);
    EXPECT_EQ(0u, mContext.mLaunchSettings.mEnableCheat) << "never handed to the game";
    EXPECT_STREQ(L"1.005", (const _char*) mContext.mForcedVersion);
    EXPECT_STREQ(L"HTTP://Host/%s.html", (const _char*) mContext.mNewsURLFormat) << "the address keeps its case";
}

TEST_F(DebugConfigTest, KnownLanguagesReplaceTheAllowedList)
{
    // The first known language empties the old list and later ones are added in file order, so
    // DE_DE and fr_fr give 5 and 6. Unknown names are skipped, and a file with nothing but unknown
    // names leaves 1 and 8 in place.
    struct Case { const char* mText; std::vector<int> mAllowed; } cases[] = {
        { "language xx_yy\r\nlanguage DE_DE\r\nlanguage fr_fr\r\nlanguage zz\r\n", { 5, 6 } },
        { "language xx_yy\r\n", { 1, 8 } },
    };
    for (const Case& c : cases)
    {
        // Both cases share one context, so the list is set back to 1 and 8 each time; without that
        // the second case would start from the first one's 5 and 6.
        mContext.mLaunchSettings.mAllowedLanguages.RemoveAll();
        mContext.mLaunchSettings.mAllowedLanguages.Append(1);
        mContext.mLaunchSettings.mAllowedLanguages.Append(8);
        Load(c.mText);
        const Tessik::Array<int>& allowed = mContext.mLaunchSettings.mAllowedLanguages;
        std::vector<int> found;
        for (_dword i = 0; i < allowed.Number(); i++)
            found.push_back(allowed[i]);
        EXPECT_EQ(c.mAllowed, found) << c.mText;
    }
}

TEST_F(DebugConfigTest, AMissingFileChangesNothing)
{
    mContext.mStartFolder = mFolder.Path();
    mContext.LoadDebugConfig();
    EXPECT_EQ(0u, mContext.mLaunchSettings.mMultiShell);
    EXPECT_EQ(0u, mContext.mForcedVersion.Length());
}

namespace
{

// Addresses are compared as texts, so that a failing test prints readable lists instead of raw
// bytes.
std::vector<std::string> Describe(const Tessik::Array<Tessik::Address>& addresses)
{
    std::vector<std::string> texts;
    for (_dword i = 0; i < addresses.Number(); i++)
        texts.push_back(AddressText(addresses[i]));
    return texts;
}

// The options that need the engine: a network manager to parse addresses and
// a resource manager for the game version, in a scratch start folder.
class DebugConfigEngineTest : public DebugConfigTest
{
protected:
    // The scratch folder belongs to the base class and so exists before it becomes the current
    // folder, and both happen before the managers are created in the body.
    DebugConfigEngineTest() : mInScratch(mFolder.Path())
    {
        Tessik::CreateNetworkManager();
        Tessik::CreateResourceManager();
    }
    ~DebugConfigEngineTest() override
    {
        // The game library is unloaded while the managers still exist. Only after this body do the
        // current-folder guard and then the base class's context and folder go.
        mContext.UnloadGameLibrary();
        Tessik::ReleaseAllSingletons();
    }

    Tessik::ScopedCurrentDir mInScratch;
};

}

TEST_F(DebugConfigEngineTest, AddressOptionsGatherListsAndTheLastServerLineWins)
{
    Load("isaddress 127.0.0.1:7788\r\nISAddress tcp://127.0.0.2:8088\r\nfsaddress udp://127.0.0.3:9000\r\n"
         "dsaddress 127.0.0.4:1\r\ndsaddress 127.0.0.5:2\r\ngsaddress TCP://127.0.0.6:3\r\nglsaddress 127.0.0.7\r\n");
    const _word udp = Tessik::Address::_TYPE_UDP;
    const _word tcp = Tessik::Address::_TYPE_TCP;
    EXPECT_EQ(std::vector<std::string>({ AddressText(MakeAddress(0x7F000001, udp, 7788)),
                                         AddressText(MakeAddress(0x7F000002, tcp, 8088)) }),
              Describe(mContext.mISAddresses));
    EXPECT_EQ(std::vector<std::string>({ AddressText(MakeAddress(0x7F000003, udp, 9000)) }),
              Describe(mContext.mFSAddresses));
    const LaunchSettings& settings = mContext.mLaunchSettings;
    EXPECT_EQ(AddressText(MakeAddress(0x7F000005, udp, 2)), AddressText(settings.mDSAddress));
    EXPECT_EQ(AddressText(MakeAddress(0x7F000006, tcp, 3)), AddressText(settings.mGSAddress));
    // The glsaddress line has no port, and the result is address 0 with port 0, not 127.0.0.7.
    EXPECT_EQ(AddressText(MakeAddress(0, udp, 0)), AddressText(settings.mGLSAddress))
        << "stored as the parser returns it";
    EXPECT_EQ(0u, mContext.mStandaloneManifest.Length());
    EXPECT_EQ(nullptr, mContext.mGameLibrary);
}

TEST_F(DebugConfigEngineTest, FastRunLoadsTheLibraryAndMakesTheGameOnlyWithoutAnIndexServer)
{
    const Tessik::String library = Tessik::System::GetProcessDir() + L"\\VKGameMain.dll";
    ASSERT_TRUE(Tessik::FileSystem::Copy(library, mFolder.Path() + L"\\Game\\VKGameMain.dll"));
    struct Case
    {
        const char* mText;
        bool mGameMade;
    } cases[] = {
        { "FastRun Game\\VKGameMain.dll missing.txt\r\nversion v1.005\r\n", true },
        { "fastrun game\\vkgamemain.dll missing.txt\r\nisaddress 127.0.0.1:7788\r\n", false },
    };
    for (const Case& c : cases)
    {
        // Unloading also has to remove the game made by the first case, since the second expects
        // none. The task number goes back to 0 so that the -1 checked below must come from this
        // load.
        mContext.UnloadGameLibrary();
        mContext.mISAddresses.RemoveAll();
        mContext.mGameMainTaskID = 0;
        Load(c.mText);
        EXPECT_NE(nullptr, mContext.mGameLibrary) << c.mText;
        EXPECT_EQ((_dword) -1, mContext.mGameMainTaskID) << c.mText;
        EXPECT_EQ(c.mGameMade, mContext.mGameMain != nullptr) << c.mText;
        // The game folder is taken from the library's path and lower-cased, so
        // "Game\VKGameMain.dll" gives "game".
        EXPECT_STREQ(L"game", (const _char*) mContext.mGameFolder) << c.mText;
        EXPECT_EQ(1u, mContext.mLaunchSettings.mFastRun) << c.mText;
        EXPECT_EQ(1u, mContext.mLaunchSettings.mKeepOldFile) << c.mText;
    }
    // Only the first case has a version line; the forced 1.005 is still there after the second
    // load because the resource manager is the same one.
    EXPECT_STREQ(L"1.005", Tessik::GetResourceManagerSingleton()->GetManifestVersion()) << "forced under fastrun";
}

TEST_F(DebugConfigEngineTest, StandaloneTakesTheGameLibraryFromItsArchivesUnlessDebugLibrary)
{
    ASSERT_TRUE(ShellTest::MakeGameVersion(mFolder.Path()));
    ASSERT_TRUE(Tessik::FileSystem::CreateDir(L"VELKOR"));
    // The relative names work because the fixture made the scratch folder current. The pack is
    // renamed so that the archive is found as "vkgamemain" below.
    ASSERT_TRUE(Tessik::FileSystem::Move(L"game.qlp", L"VELKOR\\vkgamemain.qlp"));
    ASSERT_TRUE(Tessik::FileSystem::Move(L"game.txt", L"VELKOR\\game.txt"));
    // A loose library in the game folder that is not the game's.
    ASSERT_TRUE(Tessik::FileSystem::Copy(Tessik::System::GetProcessDir() + L"\\LoaderExports.dll",
                                         L"VELKOR\\VKGameMain.dll"));
    struct Case
    {
        const char* mText;
        bool mTheGame;
    } cases[] = {
        { "standalone game.txt\r\n", true },
        { "standalone game.txt\r\ndebuglibrary true\r\n", false },
    };
    for (const Case& c : cases)
    {
        // The library goes before the managers, and new managers follow, so the second case cannot
        // find archives that the first one opened.
        mContext.UnloadGameLibrary();
        Tessik::ReleaseAllSingletons();
        Tessik::CreateNetworkManager();
        Tessik::CreateResourceManager();
        Load(c.mText);
        ASSERT_NE(nullptr, mContext.mGameLibrary) << c.mText;
        // The export tells the two libraries apart: the game's library from the archive has
        // CreateGameMain, the loose one copied above does not.
        EXPECT_EQ(c.mTheGame, mContext.mGameLibrary->GetProcAddress(L"CreateGameMain") != nullptr) << c.mText;
        EXPECT_NE(nullptr, Tessik::GetResourceManagerSingleton()->FindArchive(L"vkgamemain")) << c.mText;
        EXPECT_STREQ(L"game.txt", (const _char*) mContext.mStandaloneManifest);
        EXPECT_EQ(Text(mFolder.Path()), Text(Tessik::FileSystem::GetCurrentDir())) << "the start folder again";
    }
}
