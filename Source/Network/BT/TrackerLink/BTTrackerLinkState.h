// Tessik::BTTrackerLinkState: what a client's tracker link has told and been
// told about this client: the mode of its last login, the login that hosted
// its peer links and what it announced, the user name it announces, its own
// peer entry from the login answer (with the remote session id that its
// peers name) and the last game manifest answer. Runs under the network
// manager's lock.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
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

    // The remote session id that this client's entry names.
    void SetOwnRemoteSession(_dword session) { mOwnRemoteSession = session; }
    // The login answer: this client's public address as the tracker sees it
    // and its private address.
    void TakeLoginAnswer(const Address& publicaddress, const Address& privateaddress);
    // This client's entry; all zero until the login answer.
    const PeerEntry& GetOwnEntry() const { return mOwnEntry; }
    // 1 once the login answer gave this client its public address.
    _bool KnowsOwnAddress() const { return mOwnEntry.mPublic.mType != 0; }

    // Keeps a game manifest answer; 0 when it names no manifest (size 0).
    _bool KeepManifestAck(const GameMainManifestInfo& info);
    // Copies the kept answer into info, forgetting it when take is 1; 0 when
    // none is kept.
    _bool TakeManifestAck(GameMainManifestInfo& info, _dword take);

private:
    _dword mLoginMode;
    _dword mHostingMode;
    Address mHostingAnnounced;
    String mUserName;
    _dword mOwnRemoteSession;
    PeerEntry mOwnEntry;
    GameMainManifestInfo mManifestAck;
};

}
