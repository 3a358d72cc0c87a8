// The local versions on disk: which one the local check accepts, the record
// of a downloaded one and the sizes the automatic download starts from, with
// game versions of the sample game library made by the pack tool.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Update/VKShellUpdateManifest.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/TestProcess.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::Text;

namespace
{

// The high word is the major number and the low word the minor one, so this value is what the
// forced text "1.002" names and what the refusal lines print in hex as 00010002.
const _dword _V1002 = 0x00010002;

// Two game versions of version 1.002 in the scratch folder: "plain", and
// "launcher", whose archive also carries a launcher that is not this program.
// Each holds game.txt and, beside it, incomplete.txt: the same manifest with
// one more entry that no archive holds.
class LocalVersionTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the tests share both version folders and a file that one
    // test leaves there is seen by the next. The other launcher is written before MakeGameVersion
    // runs on its folder, because it has to exist when the archive is made.
    static void SetUpTestSuite()
    {
        sScratch = new TestSupport::ScratchFolder();
        ASSERT_TRUE(Tessik::FileSystem::CreateDir(sScratch->Path() + L"\\launcher"));
        ASSERT_TRUE(Tessik::FileSystem::CreateDir(sScratch->Path() + L"\\launcher\\version"));
        sScratch->WriteText(L"launcher\\version\\VKShell_NDX_XJ.exe", "another launcher");
        for (const _char* name : { L"plain", L"launcher" })
        {
            const Tessik::String folder = sScratch->Path() + L"\\" + name;
            ASSERT_TRUE(ShellTest::MakeGameVersion(folder));
            Tessik::ByteBuffer manifest;
            ASSERT_TRUE(manifest.LoadFile(folder + L"\\game.txt"));
            // The buffer has no terminator to rely on, hence the explicit size. The added entry
            // claims 5 bytes, the figure that the download test later expects as missing. It is
            // appended to the text as it stands, so game.txt has to end with a line break.
            const std::string text = std::string((const char*) manifest.GetData(), manifest.GetSize()) +
                                     "missing.dat|0123456789abcdef0123456789abcdef|5|vkgamemain|needed\r\n";
            ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), folder + L"\\incomplete.txt"));
        }
    }
    static void TearDownTestSuite() { delete sScratch; }

    // Runs before the fixture's members are destroyed, so the archives are released while the
    // version folder is still the current directory.
    void TearDown() override { Tessik::ReleaseAllSingletons(); }

    // Mounts a version as the update procedure does: its folder as "." and
    // its pack as "vkgamemain"; the launcher's own archive as "VKShell".
    Tessik::IResourceManager* Mount(const _char* version)
    {
        // The old manager goes first, since its archives were opened by paths relative to the
        // folder that is about to be left.
        Tessik::ReleaseAllSingletons();
        // The old guard has to be gone before the next one is built. With reset(new ...) alone the
        // new guard would enter its folder first and the old one would then be destroyed, putting
        // the earlier directory back.
        mInVersion.reset();
        mInVersion.reset(new Tessik::ScopedCurrentDir(sScratch->Path() + L"\\" + version));
        Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
        EXPECT_TRUE(resources->CreateFileArchive(L".", L"."));
        EXPECT_TRUE(resources->OpenPackArchive(L"game.qlp", L"vkgamemain", 0, 0));
        // The settings file lives in this archive, so RecordLocalVersion needs it mounted in order
        // to save.
        EXPECT_TRUE(resources->CreateFileArchive(L"VKShell", L"VKShell"));
        return resources;
    }

    // Hashes the whole file and returns the digest in the text form that LocalVersionEntry takes.
    // The name is resolved against the current directory, so Mount has to come first.
    static std::wstring MD5Of(const _char* file)
    {
        Tessik::ByteBuffer bytes;
        EXPECT_TRUE(bytes.LoadFile(file));
        Tessik::MD5Code code;
        Tessik::MD5::Compute(bytes.GetData(), bytes.GetSize(), code);
        return Text(code.ToString());
    }

    static TestSupport::ScratchFolder* sScratch;
    // Keeps the mounted version's folder current between Mount calls and until the fixture is
    // destroyed.
    std::unique_ptr<Tessik::ScopedCurrentDir> mInVersion;
};

TestSupport::ScratchFolder* LocalVersionTest::sScratch = nullptr;

}

TEST_F(LocalVersionTest, TheLocalCheckAcceptsOnlyACompleteListedVersion)
{
    // Each refused row differs from the "valid" row in a single input, so the expected line can
    // only come from that input. For example, "incomplete" swaps just the manifest, and its
    // checksum is still computed from the real file.
    struct Case
    {
        const char* mName;
        const _char* mVersion;
        const _char* mManifest;
        // False records a made-up checksum in place of the manifest's own.
        bool mRightChecksum;
        // Zero leaves the lobby's version list empty.
        _dword mLobbyVersion;
        // A forced version decides in place of the lobby's list: 1.002 is accepted with an empty
        // list, and 1.003 refuses the 1.002 entry although the lobby lists it.
        const _char* mForced;
        // With 1 the launcher in the archive may differ from the running program; with 0 the same
        // version is refused.
        _dword mKeepOldFile;
        const wchar_t* mLine;  // the line that explains a refusal, null when valid
    } cases[] = {
        { "valid", L"plain", L"game.txt", true, _V1002, L"", 0, nullptr },
        { "bad checksum", L"plain", L"game.txt", false, _V1002, L"", 0, L"[SHELL] Local manifest not match checksum\r\n" },
        { "no manifest", L"plain", L"other.txt", true, _V1002, L"", 0, L"[SHELL] Local manifest not existing\r\n" },
        { "launcher mismatch", L"launcher", L"game.txt", true, _V1002, L"", 0, L"[SHELL] Local exe not match checksum\r\n" },
        { "launcher mismatch kept", L"launcher", L"game.txt", true, _V1002, L"", 1, nullptr },
        { "incomplete", L"plain", L"incomplete.txt", true, _V1002, L"", 0, L"[SHELL] Local version not complete\r\n" },
        { "version not listed", L"plain", L"game.txt", true, 0x00010001, L"", 0,
          L"[SHELL] Server not support version 00010002\r\n" },
        { "forced", L"plain", L"game.txt", true, 0, L"1.002", 0, nullptr },
        { "another version forced", L"plain", L"game.txt", true, _V1002, L"1.003", 0,
          L"[SHELL] Skip none-debug version 00010002\r\n" },
    };
    for (const Case& c : cases)
    {
        // Each case gets a new resource manager, so a manifest loaded by an accepted case cannot
        // carry over into the next one.
        Tessik::IResourceManager* resources = Mount(c.mVersion);
        // other.txt is not on disk, and MD5Of would report a failure of its own when loading it,
        // so that row takes the made-up checksum too.
        const std::wstring md5 = c.mRightChecksum && c.mManifest != std::wstring(L"other.txt")
                                     ? MD5Of(c.mManifest) : L"0123456789abcdef0123456789abcdef";
        VKShellContext context;
        context.mLocalVersions.Append(LocalVersionEntry(_V1002, c.mManifest, md5.c_str()));
        if (c.mLobbyVersion != 0)
            context.mLobbyVersions.Append(c.mLobbyVersion);
        context.mForcedVersion = c.mForced;
        context.mLaunchSettings.mKeepOldFile = c.mKeepOldFile;
        // The capture has to exist before the check, as the reason for a refusal is only found in
        // the debug output.
        DebugOutputCapture capture;
        const _bool valid = context.CheckLocalVersion();
        EXPECT_EQ(c.mLine == nullptr, valid != 0) << c.mName;
        if (c.mLine != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.mLine)) << c.mName;
            // A refusal can come after the manifest was read, as with the incomplete version, so
            // the manager must be back to having no manifest and the context must name none.
            EXPECT_STREQ(L"", resources->GetManifestVersion()) << c.mName << ": nothing left loaded";
            EXPECT_EQ(0u, context.mManifestInUse.Length()) << c.mName;
            continue;
        }
        EXPECT_TRUE(capture.Contains(L"[SHELL] Local version is valid\r\n")) << c.mName;
        EXPECT_EQ(c.mManifest, Text(context.mManifestInUse)) << c.mName;
        EXPECT_EQ((_dword) -1, context.mManifestTaskID) << c.mName;
    }
}

// The lobby lists both versions and both checksums are right, so 1.003 can only fail for its
// missing file. The check then has to go on to the 1.002 entry instead of giving up at the first
// refusal.
TEST_F(LocalVersionTest, TheNewestValidEntryWins)
{
    Mount(L"plain");
    VKShellContext context;
    context.mLobbyVersions.Append(_V1002);
    context.mLobbyVersions.Append(0x00010003);
    context.mLocalVersions.Append(LocalVersionEntry(0x00010003, L"incomplete.txt", MD5Of(L"incomplete.txt").c_str()));
    context.mLocalVersions.Append(LocalVersionEntry(_V1002, L"game.txt", MD5Of(L"game.txt").c_str()));
    ASSERT_TRUE(context.CheckLocalVersion());
    EXPECT_EQ(L"game.txt", Text(context.mManifestInUse));
}

TEST_F(LocalVersionTest, ARecordedVersionCarriesItsManifestsChecksumAndIsSaved)
{
    Mount(L"plain");
    VKShellContext context;
    context.mLocalVersions.Append(LocalVersionEntry(0x00010001, L"old.txt", L"00000000000000000000000000000000"));
    // Only the version and the name are passed in; the checksum is taken from the manifest on
    // disk, which is why the version has to be mounted.
    context.RecordLocalVersion(_V1002, L"game.txt");
    ASSERT_EQ(2u, context.mLocalVersions.Number());
    EXPECT_EQ(_V1002, VersionOf(context.mLocalVersions[0])) << "a new entry comes first";
    EXPECT_EQ(MD5Of(L"game.txt"), Text(context.mLocalVersions[0].mObject3));

    // The same manifest under another spelling updates the entry found: its version becomes 1.004,
    // its name keeps the stored spelling and the count stays at 2.
    context.RecordLocalVersion(0x00010004, L"GAME.TXT");
    ASSERT_EQ(2u, context.mLocalVersions.Number()) << "the entry of that name, compared ignoring case";
    EXPECT_EQ(0x00010004u, VersionOf(context.mLocalVersions[0]));
    EXPECT_EQ(L"game.txt", Text(context.mLocalVersions[0].mObject2));

    // Nothing here calls SaveShellConfig, so what a second context loads was written by
    // RecordLocalVersion itself.
    VKShellContext loaded;
    loaded.LoadShellConfig();
    ASSERT_EQ(2u, loaded.mLocalVersions.Number()) << "saved";
    EXPECT_EQ(0x00010004u, VersionOf(loaded.mLocalVersions[0]));
    EXPECT_EQ(L"old.txt", Text(loaded.mLocalVersions[1].mObject2));
}

TEST_F(LocalVersionTest, TheAutomaticDownloadStartsFromTheMissingBytesOfTheManifestInUse)
{
    // The manifest lists the library's size as stored in its pack: the bytes
    // a download of it moves.
    _dword library = 0;
    // The expected size is read from the mounted pack and not written down, so the test holds
    // whatever size the library has.
    ASSERT_TRUE(Mount(L"plain")->SearchResource(L"vkgamemain\\VKGameMain.dll", &library, nullptr));
    struct Case { const _char* mManifest; _dword mTotal, mMissing; } cases[] = {
        { L"game.txt", library, 0 }, { L"incomplete.txt", library + 5, 5 },
    };
    for (const Case& c : cases)
    {
        // Mounting again gives each manifest an empty manager, so the totals of the two cases
        // cannot add up.
        Mount(L"plain");
        VKShellContext context;
        context.LoadManifest(c.mManifest);
        EXPECT_EQ(c.mManifest, Text(context.mManifestInUse));
        // Starting from 1 shows whether both values are really set: a count that left them alone
        // or only added to them would miss the expected 0.
        _dword total = 1, missing = 1;
        VKShellUpdate::CountManifestFiles(total, missing);
        EXPECT_EQ(c.mTotal, total) << c.mManifest;
        EXPECT_EQ(c.mMissing, missing) << c.mManifest;
    }
}

// Two loose entries beside the pack that no archive holds yet, listed with
// sizes the files do not have (as a manifest of unpacked sizes lists packed
// files): the count of what is missing follows the files that arrive.
TEST_F(LocalVersionTest, TheMissingFilesAreCountedAgainAsTheyArrive)
{
    Tessik::ByteBuffer manifest;
    ASSERT_TRUE(manifest.LoadFile(sScratch->Path() + L"\\plain\\game.txt"));
    const std::string text = std::string((const char*) manifest.GetData(), manifest.GetSize()) +
                             "*|[]\r\n"
                             "first.dat|0123456789abcdef0123456789abcdef|600|*\r\n"
                             "second.dat|0123456789abcdef0123456789abcdef|400|*\r\n";
    // Saved by its full path, because the version is only mounted on the next line.
    ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), sScratch->Path() + L"\\plain\\loose.txt"));
    Mount(L"plain");
    VKShellContext context;
    context.LoadManifest(L"loose.txt");
    // Collect remembers the entries that are missing, here 600 + 400 = 1000 bytes, and Recount
    // looks again only for those.
    VKShellUpdate::MissingManifestFiles files;
    _dword total = 0, missing = 0;
    files.Collect(total, missing);
    EXPECT_EQ(1000u, missing);
    EXPECT_EQ(1000u, files.Recount());

    // The file has 6 bytes but is listed with 600. Its presence alone takes off the full listed
    // size, leaving 1000 - 600 = 400.
    sScratch->WriteText(L"plain\\first.dat", "packed");
    EXPECT_EQ(400u, files.Recount());
    sScratch->WriteText(L"plain\\second.dat", "packed");
    EXPECT_EQ(0u, files.Recount());
    // Deleting the files checks that a found entry stays found, and also clears the folder that
    // the other tests share.
    Tessik::FileSystem::Delete(sScratch->Path() + L"\\plain\\first.dat");
    Tessik::FileSystem::Delete(sScratch->Path() + L"\\plain\\second.dat");
    EXPECT_EQ(0u, files.Recount()) << "a file found once is not counted again";
}
