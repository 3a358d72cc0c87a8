// The player settings file and the cached index-server list, both inside the
// launcher's own archive: round trips, the account lines, the language
// fallback, the protected password and the lines that are not used.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellISList.h"
#include "VKShell/Settings/VKShellPassword.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "tests/Support/TestProcess.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::Text;

namespace
{

// The first part is the name the archive is mounted under, so the same path works for the pack and
// the folder. With the folder it is also a real path on disk.
const _char* const _SHELL_CONFIG = L"VKShell\\ShellConfig.cfg";

// A scratch start folder with the launcher's archive mounted as the pack
// "VKShell.qlp" (or the folder "VKShell").
class ShellConfigTest : public ::testing::Test
{
protected:
    // The pack is mounted in the constructor body, when the scratch folder is already the current
    // directory, since the archive names are relative.
    ShellConfigTest() : mInScratch(mScratch.Path()) { Mount(false); }
    void TearDown() override { Tessik::ReleaseAllSingletons(); }

    // Opens the archive if it is there and creates it only otherwise. A second call therefore
    // keeps what was saved, and the tests use it to read the settings back through a new manager.
    void Mount(bool folder)
    {
        Tessik::ReleaseAllSingletons();
        Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
        ASSERT_NE(nullptr, resources);
        if (folder)
        {
            if (!resources->OpenFileArchive(L"VKShell", L"VKShell"))
            {
                ASSERT_TRUE(resources->CreateFileArchive(L"VKShell", L"VKShell"));
            }
        }
        else if (!resources->OpenPackArchive(L"VKShell.qlp", L"VKShell", 0, 0))
        {
            ASSERT_TRUE(resources->CreatePackArchive(L"VKShell.qlp", L"VKShell"));
        }
    }

    // Replaces a resource with exactly this text, two bytes per character and no terminator. The
    // result of the delete is not checked, because the resource need not exist yet.
    static void Store(const _char* name, const std::wstring& text)
    {
        Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
        resources->DeleteResource(name);
        ASSERT_TRUE(resources->SaveResourceData(name, text.data(), (_dword) (text.size() * 2), _null));
    }

    // Returns a marker instead of failing when the resource is absent, so a comparison with
    // expected text shows the reason.
    static std::wstring Stored(const _char* name)
    {
        Tessik::ByteBuffer bytes;
        if (!Tessik::GetResourceManagerSingleton()->LoadResource(name, bytes, _true))
            return L"<missing>";
        return std::wstring((const wchar_t*) bytes.GetData(), bytes.GetSize() / 2);
    }

    // Counts only text that ends in a full line break: "a\r\nb" gives the single line "a". A lone
    // carriage return or line feed does not split a line.
    static std::vector<std::wstring> Lines(const std::wstring& text)
    {
        std::vector<std::wstring> lines;
        for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // Gives the first line of that key, whole. The bar is part of the comparison, so a longer key
    // with the same beginning does not match.
    static std::wstring LineOf(const std::wstring& text, const std::wstring& key)
    {
        for (const std::wstring& line : Lines(text))
            if (line.compare(0, key.size() + 1, key + L"|") == 0)
                return line;
        return L"<none>";
    }

    // Declared before the directory guard and so destroyed after it: the process leaves the folder
    // before the folder goes away.
    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
};

}

TEST_F(ShellConfigTest, EverySettingComesBackAndTheFileKeepsItsOrder)
{
    {
        VKShellContext context;
        context.mLocalVersions.Append(LocalVersionEntry(0x00010007, L"v1007.txt", L"0123456789abcdef0123456789abcdef"));
        // The low word is written in decimal with three digits, so 0x0002000A becomes 2.010 and
        // not 2.00A. It is appended last on purpose, to give the sort something to do.
        context.mLocalVersions.Append(LocalVersionEntry(0x0002000A, L"v2010.txt", L"fedcba9876543210fedcba9876543210"));
        context.mRememberName = 1;
        context.mRememberPassword = 1;
        context.mUserName = L"Player One";
        // The bar is also the separator of the file, and the accented letter lies outside ASCII;
        // both have to survive the round trip.
        context.mPassword = L"s3cr\x00e9t|pass";
        context.mTheme = 2;
        context.mLaunchSettings.mLanguageCode = L"tr_tr";
        context.mLaunchSettings.mMusicVolume = 35;
        context.mLaunchSettings.mMinimapHeight = -4;
        context.mLaunchSettings.mMaximized = 1;
        context.SortLocalVersions();
        context.SaveShellConfig();
    }
    const std::wstring text = Stored(_SHELL_CONFIG);
    const std::vector<std::wstring> lines = Lines(text);
    // Two versions, then user name, password and theme, then the language, then 21 settings from
    // firsttimeplay at index 6 to minimapheight at index 26, then the last one at index 27: 28
    // lines. A new setting changes this sum and the indexes below.
    ASSERT_EQ(2u + 3u + 1u + 21u + 1u, lines.size()) << text;
    EXPECT_EQ(L"localversion|2.010|v2010.txt|fedcba9876543210fedcba9876543210", lines[0]);
    EXPECT_EQ(L"localversion|1.007|v1007.txt|0123456789abcdef0123456789abcdef", lines[1]);
    EXPECT_EQ(L"username|Player One", lines[2]);
    // Only the key is compared, nine characters with its bar, since the protected value is not
    // known beforehand.
    EXPECT_EQ(L"password|", lines[3].substr(0, 9));
    EXPECT_EQ(std::wstring::npos, text.find(L"s3cr")) << "the password never stands in the clear";
    EXPECT_EQ(L"theme|2", lines[4]);
    EXPECT_EQ(L"language|tr_tr", lines[5]);
    EXPECT_EQ(L"firsttimeplay|0", lines[6]);
    EXPECT_EQ(L"musicvolume|35", lines[15]);
    EXPECT_EQ(L"minimapheight|-4", lines[26]);
    EXPECT_EQ(L"maxmaized|1", lines[27]);

    // A new manager opens the pack again, so the values below come from the stored file and not
    // from the first context.
    Mount(false);
    VKShellContext loaded;
    loaded.LoadShellConfig();
    ASSERT_EQ(2u, loaded.mLocalVersions.Number());
    EXPECT_EQ(0x0002000Au, VersionOf(loaded.mLocalVersions[0]));
    EXPECT_EQ(L"v1007.txt", Text(loaded.mLocalVersions[1].mObject2));
    EXPECT_EQ(L"0123456789abcdef0123456789abcdef", Text(loaded.mLocalVersions[1].mObject3));
    EXPECT_EQ(L"Player One", Text(loaded.mUserName));
    EXPECT_EQ(L"s3cr\x00e9t|pass", Text(loaded.mPassword));
    EXPECT_EQ(1u, loaded.mRememberName);
    EXPECT_EQ(1u, loaded.mRememberPassword);
    EXPECT_EQ(2, loaded.mTheme);
    EXPECT_EQ(L"tr_tr", Text(loaded.mLaunchSettings.mLanguageCode));
    EXPECT_EQ(35, loaded.mLaunchSettings.mMusicVolume);
    EXPECT_EQ(-4, loaded.mLaunchSettings.mMinimapHeight);
    EXPECT_EQ(1, loaded.mLaunchSettings.mMaximized);
    EXPECT_EQ(text, Stored(_SHELL_CONFIG)) << "loading a protected file rewrites nothing";
}

TEST_F(ShellConfigTest, TheFileLivesOnlyInsideTheLaunchersArchive)
{
    // The pack has to come first: the folder case leaves a real ShellConfig.cfg on disk, which the
    // pack case would then find.
    struct Case { const char* mName; bool mFolder; } cases[] = { { "pack", false }, { "folder", true } };
    for (const Case& c : cases)
    {
        Mount(c.mFolder);
        {
            VKShellContext context;
            context.mTheme = 3;
            context.SaveShellConfig();
        }
        _dword size = 0;
        // A folder archive keeps its resources as plain files, so the path exists on disk. With
        // the pack the same path must not exist, or the settings would have been written beside
        // the archive.
        EXPECT_EQ(c.mFolder, Tessik::FileSystem::GetFileSize(L"VKShell\\ShellConfig.cfg", size) != 0) << c.mName;
        Mount(c.mFolder);
        VKShellContext loaded;
        loaded.LoadShellConfig();
        EXPECT_EQ(3, loaded.mTheme) << c.mName;
    }
}

// The user name is written if it is remembered and has no bar, line feed or carriage return. The
// password is written only beside a written name, so a refused name drops it too. The public
// computer line appears only when no name is remembered.
TEST_F(ShellConfigTest, TheAccountLinesFollowTheThreeBoxes)
{
    struct Case
    {
        const char* mName;
        _dword mRememberName, mRememberPassword, mPublicPC;
        const wchar_t* mUser;
        const wchar_t* mUserLine;
        bool mPasswordLine;
        const wchar_t* mPublicLine;
    } cases[] = {
        { "name and password", 1, 1, 0, L"anna", L"username|anna", true, L"<none>" },
        { "name only", 1, 0, 0, L"anna", L"username|anna", false, L"<none>" },
        { "public computer", 0, 0, 1, L"anna", L"<none>", false, L"publicpc|true" },
        { "a password without a name", 0, 1, 0, L"anna", L"<none>", false, L"<none>" },
        { "public computer beside a remembered name", 1, 0, 1, L"anna", L"username|anna", false, L"<none>" },
        { "a name with a bar", 1, 1, 0, L"an|na", L"<none>", false, L"<none>" },
        { "a name with a line feed", 1, 1, 0, L"an\nna", L"<none>", false, L"<none>" },
        { "a name with a carriage return", 1, 1, 0, L"an\rna", L"<none>", false, L"<none>" },
    };
    for (const Case& c : cases)
    {
        VKShellContext context;
        context.mRememberName = c.mRememberName;
        context.mRememberPassword = c.mRememberPassword;
        context.mPublicPC = c.mPublicPC;
        context.mUserName = c.mUser;
        context.mPassword = L"pw";
        // Each save replaces the whole file; lines left from the case before would show in the
        // count below.
        context.SaveShellConfig();
        const std::wstring text = Stored(_SHELL_CONFIG);
        EXPECT_EQ(c.mUserLine, LineOf(text, L"username")) << c.mName;
        EXPECT_EQ(c.mPasswordLine, LineOf(text, L"password") != L"<none>") << c.mName;
        EXPECT_EQ(c.mPublicLine, LineOf(text, L"publicpc")) << c.mName;
        // 24 lines are always there: the theme, the language and 22 further settings. Each account
        // line adds one, and a text starting with "<" stands for a line that is absent. "name and
        // password" gives 24 + 1 + 1 = 26, "public computer" gives 25.
        EXPECT_EQ(24u + (c.mUserLine[0] != L'<') + c.mPasswordLine + (c.mPublicLine[0] != L'<'), Lines(text).size())
            << c.mName << ": no line broken apart";
    }
}

// The stored code is only replaced when at least two languages are allowed: { 1, 8 } turns de_de
// into en_us, while { 8 } and an empty list keep it. A code that is unknown, or known only in
// another case, is ignored and the language set before stays.
TEST_F(ShellConfigTest, AStoredLanguageThatIsNotAllowedFallsBack)
{
    struct Case
    {
        const wchar_t* mLine;
        std::vector<int> mAllowed;
        const wchar_t* mCode;
    } cases[] = {
        { L"language|de_de\r\n", { 1, 8 }, L"en_us" },
        { L"language|de_de\r\n", { 5, 8 }, L"de_de" },
        { L"language|de_de\r\n", { 8, 3, 2 }, L"en_eu" },
        { L"language|de_de\r\n", { 8 }, L"de_de" },
        { L"language|de_de\r\n", {}, L"de_de" },
        { L"language|xx_yy\r\n", { 1, 8 }, L"fr_fr" },
        { L"language|DE_DE\r\n", { 1, 8 }, L"fr_fr" },
    };
    for (const Case& c : cases)
    {
        Store(_SHELL_CONFIG, c.mLine);
        VKShellContext context;
        // No case stores this code or falls back to it, so finding it afterwards means the line
        // had no effect.
        context.mLaunchSettings.mLanguageCode = L"fr_fr";
        // Leaves only the case's own numbers in the list, whatever a new context starts with.
        context.mLaunchSettings.mAllowedLanguages.RemoveAll();
        for (int id : c.mAllowed)
            context.mLaunchSettings.mAllowedLanguages.Append(id);
        context.LoadShellConfig();
        EXPECT_EQ(c.mCode, Text(context.mLaunchSettings.mLanguageCode)) << c.mLine << " " << c.mAllowed.size();
    }
}

TEST_F(ShellConfigTest, APasswordInTheClearIsReadAndRewrittenProtected)
{
    // Besides the clear password the text holds two keys with two values each and one key that the
    // launcher does not know.
    Store(_SHELL_CONFIG, L"username|bob\r\npassword|hunter2\r\nwindowpos|10|20\r\nwindowsize|640|480\r\nmystery|1\r\n");
    VKShellContext context;
    context.LoadShellConfig();
    EXPECT_EQ(L"hunter2", Text(context.mPassword));
    EXPECT_EQ(10, context.mLaunchSettings.mWindowX);
    EXPECT_EQ(20, context.mLaunchSettings.mWindowY);
    EXPECT_EQ(640, context.mLaunchSettings.mWindowWidth);
    EXPECT_EQ(480, context.mLaunchSettings.mWindowHeight);

    // No save is called here; loading a clear password rewrites the file at once. The whole file
    // is written anew, so keys that are not part of the written form disappear with it.
    const std::wstring text = Stored(_SHELL_CONFIG);
    EXPECT_EQ(std::wstring::npos, text.find(L"hunter2")) << text;
    const std::wstring line = LineOf(text, L"password");
    ASSERT_NE(L"<none>", line);
    Tessik::String revealed;
    // Skips the nine characters of "password|" and passes on the bare value, which has to turn
    // back into the password the player typed.
    EXPECT_TRUE(VKShellPassword::Reveal(line.substr(9).c_str(), revealed));
    EXPECT_EQ(L"hunter2", Text(revealed));
    EXPECT_EQ(L"<none>", LineOf(text, L"windowpos")) << "read, never written";
    EXPECT_EQ(L"<none>", LineOf(text, L"mystery"));
}

// Looking like Base64 is not enough to count as protected. When the system cannot unprotect the
// value, the text as it stands is the password, not the bytes it would decode to, so a clear
// password of that form still works.
TEST_F(ShellConfigTest, APasswordValueThatOnlyLooksProtectedIsThePasswordItself)
{
    // Base64 text that the system cannot unprotect.
    Store(_SHELL_CONFIG, L"username|bob\r\npassword|Zm9vYmFy\r\n");
    VKShellContext context;
    context.LoadShellConfig();
    EXPECT_EQ(L"Zm9vYmFy", Text(context.mPassword));
    // The stored text has no line for the box itself, only the two account lines, yet the box is
    // set after loading.
    EXPECT_EQ(1u, context.mRememberPassword);
}

TEST_F(ShellConfigTest, WithoutAFileOrAResourceManagerNothingChanges)
{
    VKShellContext context;
    context.LoadShellConfig();
    // The value of a new context, still there because the mounted pack holds no settings file.
    EXPECT_EQ(80, context.mLaunchSettings.mMusicVolume);
    EXPECT_EQ(0u, context.mLocalVersions.Number());
    // With the manager gone, saving and loading both have to return quietly, and the save must not
    // fall back to a loose file on disk.
    Tessik::ReleaseAllSingletons();
    context.SaveShellConfig();
    context.LoadShellConfig();
    _dword size = 0;
    EXPECT_FALSE(Tessik::FileSystem::GetFileSize(L"VKShell\\ShellConfig.cfg", size));
}

TEST_F(ShellConfigTest, TheIndexServerListKeepsOnlyLinesOfItsOwnForm)
{
    Tessik::String text;
    VKShellISList::AppendLine(text, { 0x7F000001, Tessik::Address::_TYPE_TCP, 7788 }, 5);
    VKShellISList::AppendLine(text, { 0x7F0000FE, Tessik::Address::_TYPE_UDP, 8088 }, 6);
    EXPECT_EQ(L"tcp://127.0.0.1:7788|5|1|9\r\nudp://127.0.0.254:8088|6|1|9\r\n", Text(text));
    ASSERT_TRUE(VKShellISList::Save(text));
    EXPECT_EQ(Text(text), Stored(L"VKShell\\NewISList.cfg"));

    // Of the four added lines, the first fails on its fourth field, the second has no fourth field
    // and the third fails on its third field. The last is kept, as a fifth field does no harm.
    Store(L"VKShell\\NewISList.cfg", Text(text) + L"tcp://127.0.0.2:1|7|1|8\r\ntcp://127.0.0.3:1|7|1\r\n"
                                                  L"tcp://127.0.0.4:1|7|2|9\r\ntcp://127.0.0.5:1|7|1|9|extra\r\n");
    Tessik::Array<Tessik::String> addresses;
    ASSERT_TRUE(VKShellISList::LoadAddresses(addresses));
    // The two lines written above and the one with the extra field, in file order and cut down to
    // the address before the first bar.
    ASSERT_EQ(3u, addresses.Number());
    EXPECT_EQ(L"tcp://127.0.0.1:7788", Text(addresses[0]));
    EXPECT_EQ(L"udp://127.0.0.254:8088", Text(addresses[1]));
    EXPECT_EQ(L"tcp://127.0.0.5:1", Text(addresses[2]));
}
