// The launcher executable as a process and as a module that exports services.
#include "VKShell/Entry/VKShellDialog.h"
#include "qlserver/clienthelper/ErrorMsg/IErrorMsg.h"
#include "tests/Support/ForeignModule.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"
#include "tests/VKShell/Support/LauncherPath.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::ChildProcess;
using TestSupport::ScratchFolder;

namespace
{

// The limit is in milliseconds; the waiting loops below add up their 50 ms sleeps against it.
const _dword _START_TIMEOUT = TestSupport::_GENEROUS_WAIT;

// A folder with its own copy of the launcher, started in that folder.
class LauncherFolder
{
public:
    // Each instance has a folder of its own, so two launchers in one test can have different
    // DebugConfig.cfg files, logs and packs.
    LauncherFolder() { mFolder.CopyIn(VKShellTest::LauncherExePath(), L"VKShell_NDX_XJ.exe"); }

    _bool Start(ChildProcess& process, const _char* arguments = L"")
    {
        // The program path is quoted because the scratch folder's path may contain spaces; the
        // arguments follow outside the quotes.
        Tessik::String line = Tessik::String(L"\"") + mFolder.Path() + L"\\VKShell_NDX_XJ.exe\" " + arguments;
        return process.Start(line, mFolder.Path());
    }
    const ScratchFolder& Folder() const { return mFolder; }

private:
    ScratchFolder mFolder;
};

_bool SingleInstanceMutexExists()
{
    // The mutex is opened, not created: a probe that created it would itself look like a running
    // launcher. The handle is closed at once, because a handle left open would keep the mutex
    // alive after its launcher has ended.
    HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, VKShellDialog::_SINGLE_INSTANCE_MUTEX);
    if (mutex == _null)
        return _false;
    ::CloseHandle(mutex);
    return _true;
}

// The launchers' main windows that are shown.
std::vector<HWND> ShownLaunchers()
{
    std::vector<HWND> shown;
    // Each search goes on behind the window found last, so several launchers with the same title
    // are all met. A window counts only once it is visible.
    for (HWND window = ::FindWindowExW(_null, _null, _null, L"VELKOR"); window != _null;
         window = ::FindWindowExW(_null, window, _null, L"VELKOR"))
        if (::IsWindowVisible(window))
            shown.push_back(window);
    return shown;
}

// The shown launcher windows once there are number of them; fewer when the
// wait ran out.
std::vector<HWND> WaitForLaunchersShown(size_t number)
{
    // The windows are looked up once before any sleep, so launchers already on screen cost no
    // waiting. The result can also hold more than the number asked for.
    std::vector<HWND> shown = ShownLaunchers();
    for (_dword waited = 0; shown.size() < number && waited < _START_TIMEOUT; waited += 50)
    {
        ::Sleep(50);
        shown = ShownLaunchers();
    }
    return shown;
}

_bool WaitForSingleInstanceMutex()
{
    for (_dword waited = 0; waited < _START_TIMEOUT; waited += 50)
    {
        if (SingleInstanceMutexExists())
            return _true;
        ::Sleep(50);
    }
    return _false;
}

}

TEST(VKShellCommandLine, MinusUAnywhereTurnsTheNewsOff)
{
    // The switch is a plain, case-sensitive search for "-u" anywhere in the line. That is why
    // "--user" and "x-ux" turn the news off, while "-U" and "u-" do not.
    struct Case { const _char* mLine; _bool mNoNews; } cases[] = {
        { L"-u", 1 }, { L"a -u b", 1 }, { L"--user", 1 }, { L"x-ux", 1 }, { L"", 0 }, { L"-U", 0 }, { L"u-", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mNoNews, VKShellDialog::HasNoNewsSwitch(c.mLine)) << (const wchar_t*) c.mLine;
}

TEST(VKShellProcess, ASecondLauncherExitsSilently)
{
    ASSERT_FALSE(SingleInstanceMutexExists()) << "another launcher runs on this machine";
    LauncherFolder first, second;
    ChildProcess running, another;
    ASSERT_TRUE(first.Start(running));
    // The second launcher may start only when the first one holds the mutex; started earlier, it
    // could win the race and the roles would be swapped.
    ASSERT_TRUE(WaitForSingleInstanceMutex());

    ASSERT_TRUE(second.Start(another));
    // The code starts at 1, so the 0 expected below has to come from the process.
    _dword code = 1;
    EXPECT_TRUE(another.WaitForExit(_START_TIMEOUT, code));
    EXPECT_EQ(0u, code);
    // A wait of 0 only asks whether the process has ended; false means that it is still running.
    EXPECT_FALSE(running.WaitForExit(0, code)) << "the first launcher goes on";
}

TEST(VKShellProcess, UnderMultishellTwoLaunchersRunSideBySide)
{
    ASSERT_FALSE(SingleInstanceMutexExists()) << "another launcher runs on this machine";
    LauncherFolder first, second;
    // Only the second folder gets the option, so the newcomer's own setting is what lets it run
    // beside a launcher with default settings.
    second.Folder().WriteText(L"DebugConfig.cfg", "MultiShell true\r\n");
    ChildProcess running, another;
    ASSERT_TRUE(first.Start(running));
    ASSERT_TRUE(WaitForSingleInstanceMutex());

    ASSERT_TRUE(second.Start(another, L"-u"));
    EXPECT_EQ(2u, WaitForLaunchersShown(2).size()) << "the second launcher must show its window too";
    _dword code = 0;
    EXPECT_FALSE(another.WaitForExit(0, code)) << "the second launcher must keep running";
}

namespace
{

// The text of the one trace log that a launcher in the folder wrote.
Tessik::String ReadTraceLog(const ScratchFolder& folder)
{
    WIN32_FIND_DATAW found;
    // Square brackets are ordinary characters in a Windows file pattern; only the star is a
    // wildcard here.
    Tessik::String pattern = folder.Path() + L"\\Log\\*[Trace].log";
    HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return Tessik::String();
    ::FindClose(search);
    Tessik::String path = folder.Path() + L"\\Log\\" + found.cFileName;
    // Write sharing is allowed so that the log can be opened even if another handle still has it
    // open for writing.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, _null, OPEN_EXISTING, 0, _null);
    // The buffer is static because 32768 wide characters are a lot for the stack. One character is
    // left out of the read, so the zeroed last place always ends the text; a longer log is cut
    // there.
    static _char text[32768];
    ::ZeroMemory(text, sizeof(text));
    DWORD read = 0;
    ::ReadFile(file, text, sizeof(text) - sizeof(_char), &read, _null);
    ::CloseHandle(file);
    // A leading byte order mark is skipped, so that it does not become part of the text.
    return Tessik::String(text[0] == 0xFEFF ? text + 1 : text);
}

}

namespace
{

// Starts the folder's launcher with -u, closes its window once it shows and
// waits for the exit code; 0 when it does not start, show or end in time.
_bool RunUntilTheWindowIsClosed(LauncherFolder& folder, _dword& code)
{
    ChildProcess launcher;
    if (!folder.Start(launcher, L"-u"))
        return _false;
    const std::vector<HWND> shown = WaitForLaunchersShown(1);
    // Exactly one window is required, because with two it would be unclear which one belongs to
    // this launcher. The close request is then posted as the title bar's close button would send
    // it.
    if (shown.size() != 1)
        return _false;
    ::PostMessageW(shown[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    return launcher.WaitForExit(_START_TIMEOUT, code);
}

}

TEST(VKShellProcess, ClosingTheWindowEndsTheLauncherWithoutARestart)
{
    ASSERT_FALSE(SingleInstanceMutexExists()) << "another launcher runs on this machine";
    LauncherFolder folder;
    folder.Folder().WriteText(L"DebugConfig.cfg", "tracelog\r\n");
    _dword code = 1;
    ASSERT_TRUE(RunUntilTheWindowIsClosed(folder, code));
    EXPECT_EQ(0u, code);
    const Tessik::String log = ReadTraceLog(folder.Folder());
    const _char* const farewell = L"[SHELL] See ya\r\n";
    // The farewell is 16 characters long, so in a log of 100 characters its last occurrence must
    // start at 84. Anything written after it would break the equality.
    EXPECT_EQ(log.Length() - Tessik::StringQuery::Length(farewell), log.LastIndexOf(farewell))
        << "the shell's last line: " << (const wchar_t*) log;
    EXPECT_FALSE(SingleInstanceMutexExists()) << "no second launcher was started";
}

namespace
{

// The settings text inside folder's VKShell.qlp ("<missing>" without one);
// text replaces it first when given.
std::wstring ShellConfigInPack(const Tessik::String& folder, const std::wstring* text)
{
    // The pack is opened by its bare name, so the folder must be current first. The singletons are
    // released before returning, which ends this process's use of the pack before a launcher is
    // started on it.
    Tessik::ScopedCurrentDir inFolder(folder);
    Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
    std::wstring stored = L"<missing>";
    // An existing pack is preferred, and a new one is created only when there is text to store. A
    // plain read therefore never creates a pack and returns "<missing>" instead.
    if (resources->OpenPackArchive(L"VKShell.qlp", L"VKShell", 0, 0) ||
        (text != nullptr && resources->CreatePackArchive(L"VKShell.qlp", L"VKShell")))
    {
        // The size is given in bytes, two for each UTF-16 unit, without a terminator; the read
        // below divides by 2 again.
        if (text != nullptr)
            resources->SaveResourceData(L"VKShell\\ShellConfig.cfg", text->data(), (_dword) text->size() * 2, _null);
        Tessik::ByteBuffer bytes;
        if (resources->LoadResource(L"VKShell\\ShellConfig.cfg", bytes, _true))
            stored.assign((const wchar_t*) bytes.GetData(), bytes.GetSize() / 2);
    }
    Tessik::ReleaseAllSingletons();
    return stored;
}

}

TEST(VKShellProcess, TheSettingsLiveInTheLaunchersPackAndAClearPasswordIsRewritten)
{
    ASSERT_FALSE(SingleInstanceMutexExists()) << "another launcher runs on this machine";
    LauncherFolder folder;
    const std::wstring old = L"username|bob\r\npassword|plainpass\r\ntheme|1\r\n";
    // The old settings are written and read back first, so a later difference must come from the
    // launcher's run.
    ASSERT_EQ(old, ShellConfigInPack(folder.Folder().Path(), &old));
    _dword code = 1;
    ASSERT_TRUE(RunUntilTheWindowIsClosed(folder, code));

    const std::wstring text = ShellConfigInPack(folder.Folder().Path(), nullptr);
    // Position 0 shows that the user name is still the first line and the password key still
    // follows it. Only the password's value may differ, and the theme line must survive the
    // rewrite.
    EXPECT_EQ(0u, text.find(L"username|bob\r\npassword|")) << text;
    EXPECT_EQ(std::wstring::npos, text.find(L"plainpass")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"\r\ntheme|1\r\n")) << text;
    _dword size = 0;
    EXPECT_FALSE(Tessik::FileSystem::GetFileSize(folder.Folder().Path() + L"\\VKShell\\ShellConfig.cfg", size))
        << "never a loose file";
}

TEST(VKShellExports, TheExecutableExportsThePatternApiToForeignModules)
{
    typedef void* (*Compile)(const char*, int, const char**, int*, const unsigned char*);
    typedef int (*Execute)(const void*, const void*, const char*, int, int, int, int*, int);
    typedef void (*Free)(void*);
    HMODULE module = TestSupport::LoadExecutableAsModule(VKShellTest::LauncherExePath());
    ASSERT_NE(_null, module);
    Compile compile = TestSupport::GetExport<Compile>(module, "pcre_compile");
    Execute execute = TestSupport::GetExport<Execute>(module, "pcre_exec");
    // pcre_free is an exported variable that holds a function pointer, not a function. Its export
    // address is therefore a pointer to that pointer, and the call at the end has to dereference
    // it.
    Free* release = TestSupport::GetExport<Free*>(module, "pcre_free");
    ASSERT_NE(nullptr, compile);
    ASSERT_NE(nullptr, execute);
    ASSERT_NE(nullptr, release);
    for (const char* hook : { "pcre_compile2", "pcre_callout", "pcre_malloc", "pcre_stack_malloc", "pcre_stack_free" })
        EXPECT_NE(nullptr, TestSupport::GetExport<void*>(module, hook)) << hook;

    const char* error = _null;
    int offset = 0;
    void* pattern = compile("(\\d+)-(\\w+)", 0, &error, &offset, _null);
    ASSERT_NE(nullptr, pattern) << error;
    const char subject[] = "abc 42-xyz";
    // The matcher wants three integers for each reported range: the whole match and two groups
    // make 9. The first six receive start and end offsets, the last three are its working space.
    int vector[9];
    // The result 3 counts the whole match and both groups. In "abc 42-xyz" the digits run from 4
    // up to 6, and "xyz" starts at 7.
    EXPECT_EQ(3, execute(pattern, _null, subject, (int) sizeof(subject) - 1, 0, 0, vector, 9));
    EXPECT_EQ(4, vector[2]);
    EXPECT_EQ(6, vector[3]);
    EXPECT_EQ(7, vector[4]);
    (*release)(pattern);
    ::FreeLibrary(module);
}

TEST(VKShellExports, TheExecutableExportsTheResultMessagesToForeignModules)
{
    typedef ClientHelpClass::IErrorMsg* (*Create)();
    typedef void (*Release)();
    HMODULE module = TestSupport::LoadExecutableAsModule(VKShellTest::LauncherExePath());
    ASSERT_NE(_null, module);
    Create create = TestSupport::GetExport<Create>(module, "CreateErrorMsg");
    Release release = TestSupport::GetExport<Release>(module, "ReleaseErrorMsg");
    ASSERT_NE(nullptr, create);
    ASSERT_NE(nullptr, release);

    ClientHelpClass::IErrorMsg* messages = create();
    ASSERT_NE(nullptr, messages);
    // A second create hands out the same object, not a new one.
    EXPECT_EQ(messages, create());
    EXPECT_EQ(1u, messages->GetLanguage());
    const Tessik::String name = messages->GetErrorMsg(104062);
    EXPECT_EQ(std::wstring(L"AP_E_ValidateUserNameNotExist"), std::wstring(name.Text()));
    // Release is code inside the loaded module, so both calls must come before FreeLibrary.
    release();
    release();
    ::FreeLibrary(module);
}

