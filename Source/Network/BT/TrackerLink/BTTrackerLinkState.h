// Tessik::BTTrackerLinkState: what a client's tracker link has told and been
// told about this client: the mode of its last login, the user name it
// announces and the last game manifest answer (its own peer entry from the
// login answer is the peers'). Runs under the network manager's lock.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/GameMainManifestInfo.h"

namespace Tessik
{

class BTTrackerLinkState
{
public:
    BTTrackerLinkState();

    // The mode of the last login (0 before any).
    void SetLoginMode(_dword mode) { mLoginMode = mode; }
    _dword GetLoginMode() const { return mLoginMode; }
    // The user name announced on every tracker link (empty: none).
    void SetUserName(const _char* name) { mUserName = name; }
    const String& GetUserName() const { return mUserName; }

    // Keeps a game manifest answer; 0 when it names no manifest (size 0).
    _bool KeepManifestAck(const GameMainManifestInfo& info);
    // Copies the kept answer into info, forgetting it when take is 1; 0 when
    // none is kept.
    _bool TakeManifestAck(GameMainManifestInfo& info, _dword take);

private:
    _dword mLoginMode;
    String mUserName;
    GameMainManifestInfo mManifestAck;
};

}
