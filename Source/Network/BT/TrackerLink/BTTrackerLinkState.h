// Tessik::BTTrackerLinkState: what a client's tracker link has told and been
// told about this client: the mode of its last login, the login that hosted
// its peer links and what it announced, the user name it announces, the last
// game manifest answer, and when the client last reported to the tracker (its
// own peer entry from the login answer is the peers'). Runs under the network
// manager's lock.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Peers/BTRequestPace.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

namespace Tessik
{

class BTTrackerLinkState
{
public:
    enum
    {
        _REPORT_INTERVAL = 60000,
    };

    BTTrackerLinkState();

    // The mode of the last login (0 before any).
    void SetLoginMode(_dword mode) { mLoginMode = mode; }
    _dword GetLoginMode() const { return mLoginMode; }
    // The login of mode that hosted the peer links announced address.
    void KeepHostingLogin(_dword mode, const Address& announced);
    // The peer links are no longer hosted.
    void ForgetHostingLogin() { mHostingMode = 0; }
    // 1 when a login of mode keeps the peer links that an earlier login of
    // the same role (seeder or ordinary peer) hosted; announced becomes the
    // address that login announced.
    _bool FindHostingLogin(_dword mode, Address& announced) const;
    // The user name announced on every tracker link (empty: none).
    void SetUserName(const _char* name) { mUserName = name; }
    const String& GetUserName() const { return mUserName; }

    // Keeps a game manifest answer; 0 when it names no manifest (size 0).
    _bool KeepManifestAck(const GameMainManifestInfo& info);
    // Copies the kept answer into info, forgetting it when take is 1; 0 when
    // none is kept.
    _bool TakeManifestAck(GameMainManifestInfo& info, _dword take);

    // The periodic report to the tracker is due at now: before it first went
    // out, then once more than a minute passed since it last did.
    _bool IsReportDue(_dword now) const { return mReportPace.IsDue(now, _REPORT_INTERVAL); }
    void MarkReportSent(_dword now) { mReportPace.MarkSent(now); }

private:
    _dword mLoginMode;
    _dword mHostingMode;
    Address mHostingAnnounced;
    String mUserName;
    GameMainManifestInfo mManifestAck;
    BTRequestPace mReportPace;
};

}
