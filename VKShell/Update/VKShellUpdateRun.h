// One run of the update procedure: its records and flags, and its steps, each
// in a file of its own. Shell thread only.
#pragma once

#include "VKShell/Update/VKShellUpdateManifest.h"
#include "VKShell/Update/VKShellUpdateProgress.h"

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

#include <windows.h>

class VKShellContext;

namespace VKShellUpdate
{

// The game library of every version.
const _char* const _GAME_LIBRARY = L"VKGameMain.dll";

struct UpdateRun
{
    explicit UpdateRun(VKShellContext& context, HWND window)
        : mContext(context), mWindow(window), mLocalValid(_false), mBackground(_false), mGameFilesFollow(_true)
    {
    }

    VKShellContext& mContext;
    HWND mWindow;
    // The file server's usable and latest versions.
    Tessik::GameMainManifestInfo mUsable;
    Tessik::GameMainManifestInfo mLatest;
    Tessik::String mTargetVersion;
    // A local version passed the check.
    _bool mLocalValid;
    // The download runs behind a playable version (the progress label).
    _bool mBackground;
    // The game files follow the manifest as a task of their own.
    _bool mGameFilesFollow;
    // The automatic download's share of the manifest in use, and the files
    // it has still to bring.
    AutoDownloadProgress mAutoDownload;
    MissingManifestFiles mMissingFiles;
};

// Steps before the version is known.
// The game folder made current and mounted, the temporary archive, the
// downloader prepared, a stale launcher copy in the game folder deleted.
void PrepareGameFolder(UpdateRun& run);
// 1 when DirectX and write access allow the game; otherwise the error line
// says why, and the call returns 0 once the window is gone.
_bool CheckEnvironment(UpdateRun& run);
// Outside a standalone run: connects the lobby and pumps until its version
// list has arrived (1) or the window is gone (0).
_bool WaitForLobby(UpdateRun& run);

// Steps with the file server.
// The usable and the latest version records; 0 when the window went first.
_bool FetchServerVersions(UpdateRun& run);
// Deletes a local manifest of the usable version's name whose checksum is not
// the server's (unless keepoldfile).
void DeleteStaleManifest(UpdateRun& run);
// 1 when the usable version may be played; otherwise both task ids are -1 and
// the error line says it is an invalid version.
_bool CheckLobbySupport(UpdateRun& run);

// Steps of the decision.
// The local check, and the game library of a valid local version.
void CheckLocalVersions(UpdateRun& run);
// What to fetch towards the target record, started.
void StartDownloads(UpdateRun& run);
// The progress area before the main loop.
void PrepareProgress(UpdateRun& run);

// The automatic download's counts start: the manifest in use as it is on the
// disk now, and the downloader's byte count downloadedNow.
void CountAutoDownload(UpdateRun& run, _dword downloadedNow);

// The main loop and its passes: every 500 ms until the window is gone or a
// game object exists; then the window ends with 1 when it is still open.
void RunMainLoop(UpdateRun& run);

// A finished task; 0 when a new launcher is being installed and the loop
// must end.
_bool FinishTask(UpdateRun& run, _dword task);

}
