/*
 * Packs the sample library with the pack tool, then runs the tracker and the seeder on the result.
 * The programs report their ports only in their output, so Start reads the tracker's port from
 * there and passes it to the seeder. All three run with root as their current folder, which is why
 * their command lines use relative paths.
 */
#include "tests/VKShell/Support/VersionServers.h"
#include "tests/VKShell/Support/LauncherPath.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"
#include "tests/Support/GenerousWait.h"

#include <string>

namespace ShellTest
{

namespace
{

const char* const _HOSTING = "[TRACKER] Hosting tcp://127.0.0.1:";
const char* const _SERVING = "[SEEDER] Serving tcp://127.0.0.1:";

// The port at the end of the program's line that begins with said; 0 when it
// did not say so in time.
_word WaitForPort(const TestSupport::ChildProcess& program, const char* said)
{
    if (!TestSupport::WaitFor([&] { return program.Output().find(said) != std::string::npos; }))
        return 0;
    // One copy serves both the search and the cut, as the program may print more meanwhile.
    const std::string output = program.Output();
    return (_word) std::stoul(output.substr(output.find(said) + std::string(said).size()));
}

}

const _char* const VersionServers::_MANIFEST = L"gamemain_v1.002.qlmf";

VersionServers::~VersionServers()
{
    // The seeder goes first, while the tracker it is logged in at still runs.
    mSeeder.Kill();
    mTracker.Kill();
}

_bool VersionServers::BuildVersion(const Tessik::String& root)
{
    // The tool packs the folder root\source, so a test can add files to the version by saving them
    // there before Start.
    const Tessik::String library = Tessik::System::GetProcessDir() + L"\\VKGameMain.dll";
    if (!Tessik::FileSystem::Copy(library, root + L"\\source\\VKGameMain.dll") ||
        !Tessik::FileSystem::CreateDir(root + L"\\versions\\VK_NDX_XJ"))
        return _false;
    const std::wstring line = Quoted(VKShellTest::BuildPath(PACK_TOOL_PATH)) +
                              L" build source versions\\VK_NDX_XJ\\vkgamemain.qlp vkgamemain versions\\VK_NDX_XJ\\" +
                              _MANIFEST + L" -name VKManifest -version 1.002 -needed";
    TestSupport::ChildProcess tool;
    // Starts as a failure, so only an exit code of 0 that the tool really returned counts as
    // success.
    _dword code = 1;
    return tool.Start(line.c_str(), root) && tool.WaitForExit(TestSupport::_GENEROUS_WAIT, code) && code == 0;
}

_bool VersionServers::Start(const Tessik::String& root)
{
    if (!BuildVersion(root))
        return _false;
    const std::wstring tracker =
        Quoted(VKShellTest::BuildPath(TRACKER_PATH)) + L" --host tcp://127.0.0.1:0 --versions versions";
    if (!mTracker.StartWithOutput(tracker.c_str(), root, (root + L"\\tracker.txt").Text()))
        return _false;
    const _word port = WaitForPort(mTracker, _HOSTING);
    const std::wstring seeder = Quoted(VKShellTest::BuildPath(SEEDER_PATH)) + L" --tracker tcp://127.0.0.1:" +
                                std::to_wstring(port) + L" --versions versions";
    // The order of the conditions matters: without a tracker port the seeder is not started. mPort
    // is set only after both programs have reported, so it stays 0 on every failure.
    if (port == 0 || !mSeeder.StartWithOutput(seeder.c_str(), root, (root + L"\\seeder.txt").Text()) ||
        WaitForPort(mSeeder, _SERVING) == 0)
        return _false;
    mPort = port;
    return _true;
}

std::string VersionServers::Outputs() const
{
    return "tracker: " + mTracker.Output() + "\nseeder: " + mSeeder.Output();
}

}
