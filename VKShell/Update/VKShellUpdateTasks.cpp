/*
 * Answers for a download task's id how far it is, how many bytes it lacks and how long they will
 * take. The resource downloader is asked anew on each call and nothing is kept here in between.
 * Ids 0 and -1 are settled here and never passed to the downloader. The remaining time is worked
 * out from the bytes left and the recent speed, while the progress is the downloader's own figure.
 */
#include "VKShell/Update/VKShellUpdateTasks.h"
#include "VKShell/Update/VKShellUpdateProgress.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IFileDownloader.h"
#include "Source/Storage/Download/IResourceDownloader.h"

namespace VKShellUpdate
{

namespace
{

const _dword _NO_TASK = (_dword) -1;
const _dword _SPEED_SECONDS = 10;

// The bytes that the task's files still lack.
double BytesLeft(Tessik::IResourceDownloader* resourcedownloader, _dword taskindex, _dword files)
{
    double left = 0.0;
    for (_dword i = 0; i < files; i++)
    {
        Tessik::DownloadFileState filestate = {};
        const _bool known = resourcedownloader->GetDownloadFileState(taskindex, i, &filestate);
        TESSIK_ASSERT( known );
        // A file of size 1000 at progress 0.25 adds 750; a finished file, or one whose state could
        // not be read, adds nothing.
        if (known && filestate.mProgress < 1.0f)
            left += (1.0 - filestate.mProgress) * filestate.mSize;
    }
    return left;
}

}

float UpdateProgress(_dword task, _bool wantTime)
{
    // The time is settled before the id is looked at, because TaskBytesLeft itself answers 0.0 for
    // ids 0 and -1.
    if (wantTime)
    {
        Tessik::IResourceDownloader* resourcedownloader = Tessik::GetResourceDownloaderSingleton();
        if (resourcedownloader == _null)
            return 0.0f;
        const float speed = resourcedownloader->GetDownloadSpeed(_SPEED_SECONDS);
        return (float) RemainingMilliseconds(TaskBytesLeft(task), speed);
    }
    if (task == 0)
        return 0.0f;
    if (task == _NO_TASK)
        return 1.0f;
    Tessik::IResourceDownloader* resourcedownloader = Tessik::GetResourceDownloaderSingleton();
    if (resourcedownloader == _null)
        return 0.0f;
    // Zeroed first, so a failed query that leaves the state alone reads as progress 0.0.
    Tessik::DownloadTaskState taskstate = {};
    const _bool known =
        resourcedownloader->GetDownloadTaskState(resourcedownloader->GetDownloadTaskIndex(task), &taskstate, _true);
    TESSIK_ASSERT( known );
    return taskstate.mProgress;
}

double TaskBytesLeft(_dword task)
{
    Tessik::IResourceDownloader* resourcedownloader = Tessik::GetResourceDownloaderSingleton();
    if (task == 0 || task == _NO_TASK || resourcedownloader == _null)
        return 0.0;
    const _dword taskindex = resourcedownloader->GetDownloadTaskIndex(task);
    Tessik::DownloadTaskState taskstate = {};
    const _bool known = resourcedownloader->GetDownloadTaskState(taskindex, &taskstate, _true);
    TESSIK_ASSERT( known );
    // The file count is used only when the query succeeded; otherwise the task counts as lacking
    // nothing.
    return known ? BytesLeft(resourcedownloader, taskindex, taskstate.mFileNumber) : 0.0;
}

void ReleaseFinishedTask(_dword& task)
{
    Tessik::IResourceDownloader* resourcedownloader = Tessik::GetResourceDownloaderSingleton();
    if (resourcedownloader != _null && task != 0 && task != _NO_TASK)
        resourcedownloader->ReleaseDownloadTask(task);
    // The id becomes -1 even when nothing was released, so a second call releases nothing and
    // UpdateProgress without wantTime reports 1.0.
    task = _NO_TASK;
}

}
