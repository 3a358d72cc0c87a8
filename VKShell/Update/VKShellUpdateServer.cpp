// The update procedure with the file server: the usable and the latest
// version records, a stale local manifest, and whether the lobby accepts the
// usable version.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Context/VKShellUpdateArchives.h"
#include "VKShell/Status/VKShellStatus.h"
#include "VKShell/Update/VKShellUpdateRun.h"
#include "VKShell/Update/VKShellUpdateWait.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Download/IResourceDownloader.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace VKShellUpdate
{

namespace
{

const _char* const _PRODUCT = L"VK_NDX_XJ";
// How long the file server may leave a version unanswered before the window
// says that it waits for it (engine milliseconds); the wait goes on.
const _dword _SERVER_SILENCE = 30000;

// Says once that the file server has not answered for version yet.
void ShowServerSilence(HWND window, Tessik::StringPtr version)
{
    Tessik::Trace::Print(L"[SHELL] The file server has not answered for version %s yet\r\n",
                         Tessik::TraceText(version).Get());
    if (window == _null)
        return;
    Tessik::String text;
    text.Format(L"%s <font color=00FFFF>%s</font>", VKShellStatus::ShellText(L"SHELLUI_WAITSERVER").Text(),
                version.Text());
    VKShellStatus::ShowErrorText(window, text);
}

// Asks the file server for version and polls its answer into record every
// 200 ms; 0 when the window went first. An answer that comes after the line
// said the server was silent puts the line back to "Checking ...".
_bool FetchVersion(UpdateRun& run, Tessik::StringPtr version, Tessik::GameMainManifestInfo& record)
{
    Tessik::IResourceDownloader* downloader = Tessik::GetResourceDownloaderSingleton();
    if (downloader == _null)
        return _false;
    downloader->RequestGameMainManifest(_PRODUCT, version);
    const _dword asked = Tessik::Clock::GetTickCount();
    _bool silenceShown = _false;
    while (!downloader->TakeGameMainManifestAck(&record, _true))
    {
        if (!WaitStep(run.mContext, _SHORT_WAIT))
            return _false;
        if (!silenceShown && Tessik::Clock::GetTickCount() - asked >= _SERVER_SILENCE)
        {
            ShowServerSilence(run.mWindow, version);
            silenceShown = _true;
        }
    }
    if (silenceShown)
        VKShellStatus::ShowWaitLine(run.mWindow, L"SHELLUI_CHECKING");
    return _true;
}

void TraceRecord(const _char* format, const Tessik::GameMainManifestInfo& record)
{
    Tessik::Trace::Print(format, record.mFile.Text(), record.mVersion.Text(), record.mDate.Text());
}

Tessik::MD5Code ChecksumOf(const Tessik::GameMainManifestInfo& record)
{
    Tessik::MD5Code checksum;
    Tessik::Memory::MemCpy(&checksum, record.mHash, sizeof(checksum));
    return checksum;
}

}

_bool FetchServerVersions(UpdateRun& run)
{
    if (!FetchVersion(run, run.mTargetVersion, run.mUsable))
        return _false;
    TraceRecord(L"[SHELL] Usable version on file server : %s(%s[%s])\r\n", run.mUsable);
    if (!FetchVersion(run, L"latest", run.mLatest))
        return _false;
    TraceRecord(L"[SHELL] Latest version on file server : %s(%s[%s])\r\n", run.mLatest);
    MountArchives(run.mContext, run.mUsable);
    MountArchives(run.mContext, run.mLatest);
    return _true;
}

void DeleteStaleManifest(UpdateRun& run)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null || run.mContext.mLaunchSettings.mKeepOldFile != 0)
        return;
    Tessik::MD5Code found;
    if (!resources->SearchResource(run.mUsable.mFile, _null, &found) || found == ChecksumOf(run.mUsable))
        return;
    Tessik::Trace::Print(L"[SHELL] Delete local invalid manifest\r\n");
    resources->DeleteResource(run.mUsable.mFile);
}

_bool CheckLobbySupport(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    const _dword version = VKShellContext::ParseVersion(run.mUsable.mVersion);
    _bool bad = version == 0;
    if (context.mForcedVersion.Length() == 0 && !context.ListsLobbyVersion(version))
    {
        Tessik::Trace::Print(L"[SHELL] Version not support by lobby server\r\n");
        Tessik::Trace::PrintError(L"[SHELL] Version not support by lobby server\r\n");
        bad = _true;
    }
    if (!bad)
        return _true;
    context.mManifestTaskID = (_dword) -1;
    context.mGameMainTaskID = (_dword) -1;
    VKShellStatus::ShowErrorLine(run.mWindow, L"SHELLUI_BADVERSION", _true);
    return _false;
}

}
