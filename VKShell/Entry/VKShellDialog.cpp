/*
 * Takes one launcher process from start to exit. Main reads the options into the context, settles
 * which launcher may run and hands over to RunShell, which mounts the archives, loads the
 * settings, shows the window or takes the direct path, runs the game and shuts down. The context
 * carries the state between these steps: its game object decides whether a window is needed and
 * whether there is a game to run. A nonzero game result makes Main start the launcher again.
 */
#include "VKShell/Entry/VKShellDialog.h"
#include "VKShell/Context/GameMain.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Entry/VKShellEngine.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Context/VKShellUpdateArchives.h"
#include "VKShell/Update/VKShellUpdateTasks.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Frame/VKShellFrame.h"
#include "VKShell/Language/VKShellLanguage.h"
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "VKShell/Window/Dialog/VKShellWindowFace.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Threads/Mutex.h"

#include <commctrl.h>
#include <objbase.h>

namespace VKShellDialog
{

const _char* const _SINGLE_INSTANCE_MUTEX = L"QL_VK_{5B53913F-6003-4db2-9C4B-1BB8F13224F1}";

namespace
{

const _dword _COMMAND_LINE_CHARACTERS = 1024;

void ReadCommandLine(VKShellContext& context, const char* commandLine)
{
    _char wide[_COMMAND_LINE_CHARACTERS];
    // A null command line is read as an empty one.
    Tessik::StringFormatter::AnsiToUnicode(commandLine != _null ? commandLine : "", wide, _COMMAND_LINE_CHARACTERS);
    if (HasNoNewsSwitch(wide))
        context.mNoNews = 1;
}

// 1 when another launcher holds the single-instance mutex. Under multishell
// nobody is asked.
_bool AnotherLauncherRuns(const VKShellContext& context)
{
    if (context.mLaunchSettings.mMultiShell != 0)
        return _false;
    // Opening finds an existing mutex without creating one. The handle is closed at once, because
    // holding it would keep the name alive and make CreateSingleInstanceMutex report this
    // process's own mutex as another launcher's.
    HANDLE existing = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, _SINGLE_INSTANCE_MUTEX);
    if (existing == _null)
        return _false;
    ::CloseHandle(existing);
    return _true;
}

// Creates the single-instance mutex, owned. Returns 0 when, without multishell,
// another launcher created it between the check and now.
_bool CreateSingleInstanceMutex(const VKShellContext& context, Tessik::Mutex& mutex)
{
    // The mutex is created under multishell too, so a later launcher without that option still
    // finds this one.
    mutex.Create(_SINGLE_INSTANCE_MUTEX);
    return context.mLaunchSettings.mMultiShell != 0 || !mutex.Existed();
}

// The restart runs the executable by its full path (quoted on the command
// line), without arguments.
void StartLauncherAgain()
{
    Tessik::System::StartProcess(Tessik::System::GetProcessFileName(), L"", L"");
}

void EnterStartFolder(const VKShellContext& context)
{
    Tessik::FileSystem::CreateDir(context.mStartFolder);
    Tessik::FileSystem::SetCurrentDir(context.mStartFolder);
}

void InstallExceptionFilter()
{
    ::SetUnhandledExceptionFilter(Tessik::Trace::ExceptionFilter);
    Tessik::Trace::SetExceptionContinueSearch(_true);
}

// The modal main window; returns when the window has ended and the shell
// thread that the window started has finished.
void RunWindow(VKShellContext& context, HINSTANCE instance)
{
    // These objects are built before the modal dialog and released in reverse order after it, so
    // they exist for each message it handles.
    VKShellWindowFace face;
    VKShellControl control;
    VKShellFrame frame;
    VKShellLanguage language;
    ::CoInitialize(_null);
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(VKShellWindow::_DIALOG_TEMPLATE), _null, DialogProc, 0);
    ::CoUninitialize();
    language.Release();
    frame.Release();
    control.Release();
    context.mShellThread.Close();
}

// The direct path: fastrun without an index-server address made the game
// object before any window, and no lobby ran.
_bool IsDirectPath(const VKShellContext& context)
{
    return context.mLaunchSettings.mFastRun != 0 && context.mISAddresses.Number() == 0;
}

// A game-files download that finished in the background while the game ran
// becomes a known local version.
void RecordBackgroundDownload(VKShellContext& context)
{
    const _dword task = context.mGameMainTaskID;
    // Neither 0 nor -1 names a task to ask about. Progress must be exactly 1.0, so a download at
    // 0.99 is not recorded.
    if (task == 0 || task == (_dword) -1 || VKShellUpdate::UpdateProgress(task, _false) != 1.0f)
        return;
    context.RecordLocalVersion(VKShellContext::ParseVersion(context.mTargetVersion), context.mTargetManifest);
}

}

int RunGame(VKShellContext& context)
{
    if (context.mGameMain == _null)
        return 0;
    if (IsDirectPath(context))
        context.mGameMain->Initialize(context.mUserName, _null, &context.mLaunchSettings);
    return context.mGameMain->Run();
}

_bool HasNoNewsSwitch(const _char* commandLine)
{
    // Position 0 is a hit at the very start of the line, so the result is compared with -1 and not
    // with 0.
    return Tessik::StringQuery::IndexOfText(commandLine, L"-u") != (_dword) -1;
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // RunWindow passes no parameter to the dialog, so the context is fetched from its singleton
    // for each message and must outlive the window.
    return VKShellWindow::HandleMessage(*VKShellContext::GetSingleton(), window, message, wparam, lparam);
}

int RunShell(VKShellContext* context, HINSTANCE instance)
{
    VKShellEngine::CreateSingletons();
    VKShellEngine::CreateDownloaders();
    VKShellEngine::MountShellArchive(*context);
    VKShellEngine::RestrictLibrariesToArchives(*context);
    // The settings file lies in the launcher's archive, so the archive is mounted first. The
    // language is checked after loading because the file may have changed it.
    context->LoadShellConfig();
    context->KeepLanguageAllowed();
    VKShellLobby lobby(CreateClientFramework);
    if (context->mGameMain == _null)
        RunWindow(*context, instance);
    else if (IsDirectPath(*context))
        VKShellUpdate::MountGameFolder(*context, _true);
    const int result = RunGame(*context);
    // Recording reads the manifest through the resource manager, so it has to happen before the
    // singletons are released.
    RecordBackgroundDownload(*context);
    // MountGameFolder may have left the game folder current. The start folder is restored before
    // the settings are saved, since the launcher's archive was mounted relative to it.
    EnterStartFolder(*context);
    context->SaveShellConfig();
    context->UnloadGameLibrary();
    // The lobby object lives until the function returns, so its framework is released explicitly
    // while the engine singletons still exist.
    lobby.ReleaseFramework();
    VKShellEngine::ReleaseSingletons();
    return result;
}

int Main(HINSTANCE instance, const char* commandLine, Tessik::Thread::UpdateFunction shellProcedure)
{
    InstallExceptionFilter();
    int result = 0;
    {
        VKShellContext context;
        context.mShellProcedure = shellProcedure;
        ReadCommandLine(context, commandLine);
        context.LoadTraceConfig();
        VKShellEngine::CreateSingletons();
        context.LoadDebugConfig();
        VKShellEngine::ApplyDebugResource(context);
        // RunShell normally releases the singletons. Both early exits leave before it is reached,
        // so they release them here.
        if (AnotherLauncherRuns(context))
        {
            VKShellEngine::ReleaseSingletons();
            return 0;
        }
        Tessik::Mutex mutex;
        if (!CreateSingleInstanceMutex(context, mutex))
        {
            VKShellEngine::ReleaseSingletons();
            return 0;
        }
        ::InitCommonControls();
        result = RunShell(&context, instance);
        Tessik::Trace::Print(L"[SHELL] See ya\r\n");
        // The mutex is closed before the restart below; otherwise the new process could find it
        // and quit as a second launcher.
        mutex.Close();
        ::SetUnhandledExceptionFilter(_null);
        if (result != 0)
            StartLauncherAgain();
    }
    return 0;
}

}
