// The helper DLL as the launcher runs it: the system's rundll32 by its full
// path, the helper by its quoted full path, one of its four decorated entry
// points and a command line. Every run ends the process with 0 and leaves no
// helper file behind, whatever the command line held.
#include "tests/VKShell/Support/LauncherPath.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

// A generous bound against a hang, not a measurement.
const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;

class HelperDll : public ::testing::Test
{
protected:
    void SetUp() override { Fill(); }

    // The helper and the three files a, b and c, each with its own bytes.
    void Fill()
    {
        mFolder.CopyIn(VKShellTest::BuildPath(HELPER_DLL_PATH), L"HelperDll.dll");
        mFolder.WriteText(L"a", "bytes of a");
        mFolder.WriteText(L"b", "bytes of b");
        mFolder.WriteText(L"c", "bytes of c");
    }

    Tessik::String Path(const wchar_t* name) const { return mFolder.Path() + L"\\" + name; }

    std::string Read(const wchar_t* name) const
    {
        std::ifstream file((const _char*) Path(name), std::ios::binary);
        if (!file)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Runs one entry point with a command line in the folder; 1 when rundll32
    // ended with 0.
    _bool RunHelper(const wchar_t* entry, const Tessik::String& line)
    {
        const Tessik::String command = Tessik::String(L"\"") + Tessik::System::GetSystemDir() +
                                       L"\\rundll32.exe\" \"" + Path(L"HelperDll.dll") + L"\"," + entry + L" " +
                                       line;
        TestSupport::ChildProcess helper;
        _dword code = 1;
        return helper.Start(command, mFolder.Path()) && helper.WaitForExit(_PROCESS_WAIT, code) && code == 0;
    }

    TestSupport::ScratchFolder mFolder;
};

}

TEST_F(HelperDll, EachEntryPointDoesItsFileWorkAndRemovesItself)
{
    struct Case
    {
        const wchar_t* mEntry;
        const wchar_t* mLine;
        const char* mA;
        const char* mB;
        const char* mC;
    };
    const Case cases[] = {
        { L"_Move@16", L"a|b|c", "<missing>", "bytes of b", "bytes of a" },
        { L"_Move@16", L"a|b", "<missing>", "bytes of a", "bytes of c" },
        { L"_Move@16", L"a b c", "bytes of a", "bytes of b", "bytes of c" },
        { L"_Move@16", L"missing|c", "bytes of a", "bytes of b", "bytes of c" },
        { L"_MoveAndRun@16", L"a|c", "<missing>", "bytes of b", "bytes of a" },
        { L"_MoveAndRunCommand@16", L"a|b|c", "<missing>", "bytes of a", "bytes of c" },
        { L"_Delete@16", L"b", "bytes of a", "<missing>", "bytes of c" },
        { L"_Delete@16", L"missing", "bytes of a", "bytes of b", "bytes of c" },
    };
    for (const Case& one : cases)
    {
        Fill();
        // Relative names: the helper runs in the folder, as the launcher starts it.
        EXPECT_TRUE(RunHelper(one.mEntry, one.mLine)) << one.mEntry << " " << one.mLine;
        EXPECT_EQ(one.mA, Read(L"a")) << one.mEntry << " " << one.mLine;
        EXPECT_EQ(one.mB, Read(L"b")) << one.mEntry << " " << one.mLine;
        EXPECT_EQ(one.mC, Read(L"c")) << one.mEntry << " " << one.mLine;
        EXPECT_EQ("<missing>", Read(L"HelperDll.dll")) << one.mEntry << " " << one.mLine;
        EXPECT_EQ("<missing>", Read(L"c.exeold"));
        EXPECT_EQ("<missing>", Read(L"b.exeold"));
    }
}

// The destination lies in a folder with a blank in its name, beside a program
// named by the folder's first word: only a quoted start runs the destination,
// with the arguments after the second bar.
TEST_F(HelperDll, MoveAndRunCommandStartsTheDestinationQuotedWithTheArguments)
{
    mFolder.CopyIn(VKShellTest::BuildPath(PROCESS_PROBE_PATH), L"probe.new");
    mFolder.CopyIn(VKShellTest::BuildPath(PROCESS_PROBE_PATH), L"with.exe");
    ASSERT_TRUE(Tessik::FileSystem::CreateDir(Path(L"with blank")));
    mFolder.WriteText(L"with blank\\probe.exe", "old program");
    HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, L"VelkorHelperProbeStarted");
    ASSERT_NE(nullptr, started);

    EXPECT_TRUE(RunHelper(L"_MoveAndRunCommand@16",
                          Path(L"probe.new") + L"|" + Path(L"with blank\\probe.exe") + L"|\"" +
                              Path(L"probe.txt") + L"\" VelkorHelperProbeStarted"));
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(started, _PROCESS_WAIT)) << "the new program did not start";
    ::CloseHandle(started);
    EXPECT_NE("<missing>", Read(L"probe.txt"));
    EXPECT_EQ("<missing>", Read(L"probe.new"));
    EXPECT_EQ("<missing>", Read(L"HelperDll.dll"));
}
