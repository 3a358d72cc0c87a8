// The download decision of the update procedure: what to fetch once the
// target version is known and the local check has run.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace VKShellUpdate
{

struct DownloadDecision
{
    enum
    {
        _NOTHING = 0,    // the target is the version in use
        _UPDATE,         // nothing playable yet: "[SHELL] Update to %s[%s]"
        _BACKGROUND,     // a lobby version behind a playable one: "[SHELL] Background update to %s[%s]"
        _MANIFEST_ONLY,  // not a lobby version yet: "[SHELL] Background download %s[%s]"
    };

    _dword mKind;
    // The target manifest is fetched.
    _bool mStartManifest;
    // The game files follow the manifest as a task of their own; 0 leaves them
    // to the automatic download.
    _bool mGameFilesFollow;
    // The download runs behind a playable version (the progress label).
    _bool mBackground;
    // The background-version line is shown (over a valid local version); the
    // background percentage is shown for every _BACKGROUND decision.
    _bool mShowBackgroundLine;
};

// The decision for a target version text against the version of the manifest
// in use ("" when none is loaded); lobbyVersion: the lobby accepts the target
// (and debugupdate is off); localValid: a local version passed the check.
DownloadDecision DecideDownload(Tessik::StringPtr targetVersion, Tessik::StringPtr versionInUse, _bool lobbyVersion,
                                _bool localValid);

}
