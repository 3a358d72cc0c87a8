/*
 * Works by early returns, each stage adding to what the earlier ones set, so the order of the
 * tests is part of the result.
 */
#include "VKShell/Update/VKShellUpdateDecision.h"

namespace VKShellUpdate
{

DownloadDecision DecideDownload(Tessik::StringPtr targetVersion, Tessik::StringPtr versionInUse, _bool lobbyVersion,
                                _bool localValid)
{
    // Game files follow by default; only the last branch clears that flag. Equal versions return
    // these values unchanged, with no manifest fetch.
    DownloadDecision decision = { DownloadDecision::_NOTHING, _false, _true, _false, _false };
    if (Tessik::StringQuery::Equals(targetVersion, versionInUse))
        return decision;
    decision.mStartManifest = _true;
    if (Tessik::StringQuery::Length(versionInUse) == 0)
    {
        decision.mKind = DownloadDecision::_UPDATE;
        return decision;
    }
    decision.mBackground = _true;
    if (lobbyVersion)
    {
        decision.mKind = DownloadDecision::_BACKGROUND;
        decision.mShowBackgroundLine = localValid;
        return decision;
    }
    decision.mKind = DownloadDecision::_MANIFEST_ONLY;
    decision.mGameFilesFollow = _false;
    return decision;
}

}
