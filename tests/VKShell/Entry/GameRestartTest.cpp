// The launcher's game run end to end in processes of their own: a game whose
// run returns non-zero makes the launcher start itself again, once, without
// the arguments of the first run, and the restarted launcher whose game
// returns 0 ends for good. Each process leaves no temporary library copy.
#include "VKShell/Entry/VKShellDialog.h"
#include "tests/VKShell/Support/LauncherPath.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/ScopedVariable.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

using ShellTest::ReadGameRuns;
using ShellTest::ValueOf;
using ShellTest::WaitForProcessEnd;
using ShellTest::WaitForRuns;

namespace
{

typedef std::vector<std::string> GameRun;

using TestSupport::_GENEROUS_WAIT;

const wchar_t* const _HARNESS = L"VKShellHarness.exe";

_bool MutexExists()
{
    HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, VKShellDialog::_SINGLE_INSTANCE_MUTEX);
    if (mutex != nullptr)
        ::CloseHandle(mutex);
    return mutex != nullptr;
}

// The number of running processes of the harness's file name.
int RunningHarnesses()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        if (Tessik::StringQuery::EqualsNoCase(entry.szExeFile, _HARNESS))
            count++;
    ::CloseHandle(snapshot);
    return count;
}

Tessik::String CopyFolderOf(const std::string& processId)
{
    return Tessik::System::GetTempDir() + L"\\QLTEMP" +
           Tessik::StringFormatter::LongToString(std::stoi(processId));
}

}

TEST(VKShellGameRun, AGameAskingForItRestartsTheLauncherOnceWithoutArguments)
{
    ASSERT_FALSE(MutexExists()) << "another launcher runs on this machine";
    ASSERT_EQ(0, RunningHarnesses());
    TestSupport::ScratchFolder folder;
    folder.CopyIn(VKShellTest::BuildPath(SHELL_HARNESS_PATH), _HARNESS);
    ASSERT_TRUE(ShellTest::MakeGameVersion(folder.Path()));
    folder.WriteText(L"DebugConfig.cfg", "MultiShell true\r\n");
    folder.WriteText(L"GameExit.txt", "3");
    TestSupport::ScopedVariable gameFolder(L"VKGAMEMAIN_FOLDER", folder.Path());
    const Tessik::String program = folder.Path() + L"\\" + _HARNESS;

    TestSupport::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(Tessik::String(L"\"") + program + L"\" -u", folder.Path()));
    _dword code = 1;
    ASSERT_TRUE(launcher.WaitForExit(_GENEROUS_WAIT, code));
    EXPECT_EQ(0u, code);
    const std::vector<GameRun> runs = WaitForRuns(folder.Path(), 2);
    ASSERT_EQ(2u, runs.size());
    ASSERT_TRUE(WaitForProcessEnd(ValueOf(runs[1], "process")));

    EXPECT_NE(ValueOf(runs[0], "process"), ValueOf(runs[1], "process"));
    EXPECT_NE(std::string::npos, ValueOf(runs[0], "commandline").find(" -u"));
    EXPECT_EQ(std::string::npos, ValueOf(runs[1], "commandline").find("-u")) << "no argument is passed on";
    for (const GameRun& run : runs)
    {
        EXPECT_EQ("harness player", ValueOf(run, "username"));
        EXPECT_EQ("1", ValueOf(run, "initialized"));
        EXPECT_FALSE(Tessik::FileSystem::IsFolder(CopyFolderOf(ValueOf(run, "process"))));
    }
    // The second launcher has ended: a restart of its own would be running now.
    EXPECT_EQ(0, RunningHarnesses());
    EXPECT_EQ(2u, ReadGameRuns(folder.Path()).size());
}
