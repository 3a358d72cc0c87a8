// The self-update decision in the launcher's process: the helper command and
// the paths it refuses, and every case in which no update starts (keepoldfile,
// no launcher in the manifest, the running executable already equal, a new
// launcher whose bytes do not carry the manifest's checksum, a helper that
// cannot be written). None of them leaves a patch file or the helper, and none
// releases anything.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Update/VKShellSelfUpdate.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/TestProcess.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::Text;

namespace
{

const _char* const _REAL_NAME = L"vkgamemain\\vkshell_ndx_xj.exe";

TEST(VKShellSelfUpdate, TheHelperCommandNamesRundllAndTheHelperByFullPath)
{
    VKShellUpdate::HelperCommand command;
    ASSERT_TRUE(VKShellUpdate::FormatHelperCommand(L"C:\\Velkor game\\HelperDll.dll",
                                                   L"C:\\Velkor game\\VKShell_NDX_XJ.exe.exepatch",
                                                   L"C:\\Velkor game\\VKShell_NDX_XJ.exe", command));
    EXPECT_EQ(Text(Tessik::System::GetSystemDir()) + L"\\rundll32.exe", Text(command.mProgram));
    EXPECT_EQ(L"\"C:\\Velkor game\\HelperDll.dll\",_MoveAndRun@16 C:\\Velkor game\\VKShell_NDX_XJ.exe.exepatch|"
              L"C:\\Velkor game\\VKShell_NDX_XJ.exe",
              Text(command.mArguments));
}

TEST(VKShellSelfUpdate, PathsThatWouldChangeTheHelperCommandAreRefused)
{
    const std::wstring longPath = L"C:\\" + std::wstring(MAX_PATH, L'x');
    const wchar_t* helper = L"C:\\v\\HelperDll.dll";
    const wchar_t* patch = L"C:\\v\\VKShell_NDX_XJ.exe.exepatch";
    const wchar_t* exe = L"C:\\v\\VKShell_NDX_XJ.exe";
    struct Case
    {
        const wchar_t* mHelper;
        const wchar_t* mPatch;
        const wchar_t* mExe;
    };
    const Case cases[] = {
        { helper, L"C:\\v\\a|C:\\v\\b", exe },
        { helper, patch, L"C:\\v\\x.exe|C:\\v\\VKShell_NDX_XJ.exe" },
        { helper, patch, L"C:\\v\\VKShell_NDX_XJ.exe\" -evil" },
        { L"C:\\v\\HelperDll.dll\",_Delete@16 C:\\v\\x", patch, exe },
        { helper, patch, longPath.c_str() },
        { longPath.c_str(), patch, exe },
        { helper, L"", exe },
        { helper, patch, L"" },
    };
    for (const Case& one : cases)
    {
        VKShellUpdate::HelperCommand command;
        EXPECT_FALSE(VKShellUpdate::FormatHelperCommand(one.mHelper, one.mPatch, one.mExe, command))
            << one.mHelper << " " << one.mPatch << " " << one.mExe;
    }
}

// A game version in the current folder: the folder "version" mounted as the
// package "vkgamemain", with a manifest that lists the launcher under a
// checksum the case chooses.
class SelfUpdateDecision : public ::testing::Test
{
protected:
    SelfUpdateDecision() : mInScratch(mScratch.Path()) {}

    void TearDown() override { Tessik::ReleaseAllSingletons(); }

    // The version's launcher holds bytes; the manifest lists it with the named
    // checksum of listedBytes (none when null).
    void MountVersion(const std::string& bytes, const std::string* listedBytes)
    {
        ASSERT_TRUE(Tessik::FileSystem::Save((_dword) bytes.size(), bytes.data(), L"version\\vkshell_ndx_xj.exe"));
        ASSERT_TRUE(Tessik::FileSystem::Save(5, "other", L"version\\other.dat"));
        std::string manifest = "launcher|$\r\nv1.003|#\r\n*|[]\r\nother.dat|" +
                               NamedChecksum(L"vkgamemain\\other.dat", "other") + "|5|vkgamemain\r\n";
        if (listedBytes != nullptr)
            manifest += "vkshell_ndx_xj.exe|" + NamedChecksum(_REAL_NAME, *listedBytes) + "|" +
                        std::to_string(listedBytes->size()) + "|vkgamemain\r\n";
        mScratch.WriteText(L"launcher.txt", manifest.c_str());
        Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
        ASSERT_NE(nullptr, resources);
        ASSERT_TRUE(resources->OpenFileArchive(L"version", L"vkgamemain"));
        Tessik::TextReader reader;
        ASSERT_TRUE(reader.LoadFile(L"launcher.txt"));
        ASSERT_TRUE(resources->LoadTextManifest(reader, 0));
    }

    static std::string NamedChecksum(const _char* name, const std::string& bytes)
    {
        Tessik::MD5Code code;
        Tessik::MD5::ComputeNamed(name, bytes.data(), (_dword) bytes.size(), code);
        const std::wstring text = Text(code.ToString());
        return std::string(text.begin(), text.end());
    }

    static std::string RunningExecutable()
    {
        Tessik::ByteBuffer bytes;
        EXPECT_TRUE(bytes.LoadFile(Tessik::System::GetProcessFileName()));
        return std::string((const char*) bytes.GetData(), bytes.GetSize());
    }

    // 1 when a patch file or the helper lies in the start folder.
    _bool WroteUpdateFiles() const
    {
        const Tessik::String exeName =
            Tessik::StringFormatter::GetFileName(Tessik::System::GetProcessFileName(), _true, _false);
        _dword size = 0;
        return Tessik::FileSystem::GetFileSize(mScratch.Path() + L"\\" + exeName + L".exepatch", size) ||
               Tessik::FileSystem::GetFileSize(mScratch.Path() + L"\\HelperDll.dll", size);
    }

    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
};

}

TEST_F(SelfUpdateDecision, NoUpdateStartsWithoutANewLauncherThatMatchesTheManifest)
{
    const std::string running = RunningExecutable();
    const std::string changed = running + "changed";
    // The same size as the changed one, other bytes.
    const std::string listed = running + "CHANGED";
    struct Case
    {
        const char* mName;
        bool mKeepOldFile;
        const std::string* mBytes;
        const std::string* mListed;
        const wchar_t* mErrorLine;
    };
    const Case cases[] = {
        { "keepoldfile", true, &changed, &changed, nullptr },
        { "no launcher listed", false, &changed, nullptr, nullptr },
        { "running one listed", false, &running, &running, nullptr },
        { "bytes not the listed ones", false, &changed, &listed,
          L"[SHELL] The new launcher does not match its manifest checksum\r\n" },
        // This test program carries no helper: the patch written is removed again.
        { "no helper to write", false, &changed, &changed, L"[SHELL] The self update files cannot be written\r\n" },
    };
    for (const Case& one : cases)
    {
        Tessik::ReleaseAllSingletons();
        MountVersion(*one.mBytes, one.mListed);
        VKShellContext context;
        context.mLaunchSettings.mKeepOldFile = one.mKeepOldFile ? 1 : 0;
        DebugOutputCapture capture;
        EXPECT_EQ(1, VKShellUpdate::SelfUpdate(context)) << one.mName;
        EXPECT_FALSE(WroteUpdateFiles()) << one.mName;
        EXPECT_NE(nullptr, Tessik::GetResourceManagerSingleton()) << one.mName << ": nothing was released";
        if (one.mErrorLine != nullptr)
        {
            EXPECT_TRUE(capture.Contains(one.mErrorLine)) << one.mName;
        }
    }
}
