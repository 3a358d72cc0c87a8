// The update procedure's main loop: every 500 ms it pumps, answers a
// standalone login, keeps the automatic download going, shows the progress
// line and the bars, and finishes a completed task.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Status/VKShellStatus.h"
#include "VKShell/Update/VKShellUpdateManifest.h"
#include "VKShell/Update/VKShellUpdateRun.h"
#include "VKShell/Update/VKShellUpdateTasks.h"
#include "VKShell/Update/VKShellUpdateWait.h"

#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IResourceDownloader.h"

namespace VKShellUpdate
{

namespace
{

const _dword _NO_TASK = (_dword) -1;
const _dword _SPEED_SECONDS = 10;

// The task the loop follows: the manifest's while it runs, else the game
// files', else 0 (the automatic download).
_dword ActiveTask(const VKShellContext& context)
{
    if (context.mManifestTaskID != _NO_TASK)
        return context.mManifestTaskID;
    if (context.mGameMainTaskID != _NO_TASK)
        return context.mGameMainTaskID;
    return 0;
}

// Keeps the automatic download on; its progress counts from the progress
// set-up before the loop or from the first pass that saw it run, and later
// passes count the files still missing. Returns the downloader's byte count
// now.
_dword KeepAutoDownload(UpdateRun& run, Tessik::IResourceDownloader& downloader)
{
    const _dword downloaded = downloader.GetTotalDownloadBytes();
    if (downloader.GetAutoDownload() == 0)
        downloader.SetAutoDownload(1);
    if (run.mAutoDownload.IsStarted())
        run.mAutoDownload.Recount(run.mMissingFiles.Recount(), downloaded);
    else
        CountAutoDownload(run, downloaded);
    return downloaded;
}

// The bytes the automatic download has still to bring; its share goes to the
// background percentage, which is shown from now on.
double AutoDownloadBytesLeft(UpdateRun& run, _dword downloaded)
{
    if (!run.mAutoDownload.IsStarted())
        return 0.0;
    IShellWindow* face = IShellWindow::GetSingleton();
    const float fraction = run.mAutoDownload.Fraction(downloaded);
    face->ShowBackgroundPercent(run.mWindow, fraction);
    face->SetBackgroundPercentValue(run.mWindow, fraction);
    return run.mAutoDownload.BytesLeft(downloaded);
}

// 1 while a peer link of the downloader is up: some source answers.
_bool HasSources(Tessik::IResourceDownloader& downloader)
{
    return downloader.GetOutgoingPeerNumber() + downloader.GetIncomingPeerNumber() > 0;
}

// The label, the speed and the time left, or why nothing flows; no line once
// nothing is left to bring.
void ShowProgressLine(UpdateRun& run, _dword task, float speed, double bytesLeft, _bool sources)
{
    const _char* label = task != 0 && !run.mBackground ? L"SHELLUI_UPDATEDL" : L"SHELLUI_BACKDL";
    const ProgressLineState state = { speed, bytesLeft, sources, Tessik::DiskSpace::IsWaiting() };
    using VKShellStatus::ShellText;
    const ProgressLineTexts texts = { ShellText(label), ShellText(L"SHELLUI_REMAINTIME"),
                                      ShellText(L"SHELLUI_WAITSERVER"), ShellText(L"SHELLUI_DISKFULL") };
    VKShellStatus::SetTextWhenChanged(run.mWindow, VKShellWindow::_PROGRESS_LINE, ProgressLineText(state, texts));
}

// The task's progress on the bars; 1 when it is complete.
_bool ShowTaskProgress(UpdateRun& run, _dword task)
{
    const VKShellContext& context = run.mContext;
    IShellWindow* face = IShellWindow::GetSingleton();
    const float progress = UpdateProgress(task, _false);
    if (run.mBackground)
        face->SetBackgroundPercentValue(run.mWindow, progress);
    if (task == context.mGameMainTaskID)
        face->SetGameFilesBarValue(run.mWindow, progress);
    else
        face->SetManifestBarValue(run.mWindow, progress, context.mManifestTaskID != _NO_TASK);
    return progress == 1.0f;
}

// A standalone login is answered once: the session counts as started.
void AnswerStandaloneLogin(VKShellContext& context)
{
    if (context.mStartRequested == 0)
        return;
    context.mStartRequested = 0;
    VKShellLobby::GetSingleton()->OnCreateSessionResult(VKShellLobby::_SESSION_STARTED);
}

// One pass after the wait; 0 when the loop must end (a new launcher).
_bool RunPass(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    AnswerStandaloneLogin(context);
    Tessik::IResourceDownloader* downloader = Tessik::GetResourceDownloaderSingleton();
    if (context.mLaunchSettings.mFastRun != 0 || downloader == _null)
        return _true;
    const _dword task = ActiveTask(context);
    _dword downloaded = 0;
    if (task == 0 && context.mLaunchSettings.mNoBackDownload == 0)
        downloaded = KeepAutoDownload(run, *downloader);
    const float speed = downloader->GetDownloadSpeed(_SPEED_SECONDS);
    const double left = task == 0 ? AutoDownloadBytesLeft(run, downloaded) : TaskBytesLeft(task);
    ShowProgressLine(run, task, speed, left, HasSources(*downloader));
    if (task == 0 || !ShowTaskProgress(run, task))
        return _true;
    return FinishTask(run, task);
}

}

void CountAutoDownload(UpdateRun& run, _dword downloadedNow)
{
    _dword total = 0, missing = 0;
    run.mMissingFiles.Collect(total, missing);
    run.mAutoDownload.Start(total, missing, downloadedNow);
}

void RunMainLoop(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    while (context.mDialog != _null && context.mGameMain == _null)
    {
        Pump();
        if (!WaitStep(context, _LOOP_WAIT) || !RunPass(run))
            return;
    }
    if (context.mDialog != _null)
        IShellWindow::GetSingleton()->EndFromShellThread(context.mDialog, 1);
}

}
