// The IBTSession slots that store the owner's settings: the user callbacks,
// options, budgets, the end of downloads and the mount prefix; and the link
// counts.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"

namespace Tessik
{

void BTSession::SetTrackerConnectedCallback(BTTrackerConnectedCallback function)
{
    mUserCallbacks.mTrackerConnected = function;
}

void BTSession::SetTrackerLostCallback(BTTrackerLostCallback function)
{
    mUserCallbacks.mTrackerLost = function;
}

void BTSession::SetTrackerConnectFailedCallback(BTTrackerConnectFailedCallback function)
{
    mUserCallbacks.mTrackerConnectFailed = function;
}

// Null switches the callback off: OnServerMessage tests the pointer before it calls.
void BTSession::SetServerMessageCallback(BTServerMessageCallback function)
{
    mUserCallbacks.mServerMessage = function;
}

void BTSession::SetClientLoginCallback(BTClientLoginCallback function)
{
    mUserCallbacks.mClientLogin = function;
}

void BTSession::SetClientLogoutCallback(BTClientLogoutCallback function)
{
    mUserCallbacks.mClientLogout = function;
}

void BTSession::SetShareFileCallback(BTShareFileCallback function)
{
    mUserCallbacks.mShareFile = function;
}

void BTSession::SetFileUnsharedCallback(BTFileUnsharedCallback function)
{
    mUserCallbacks.mFileUnshared = function;
}

// A check answer calls either this callback or the not-same one, before the task itself takes over
// the answer's size and hash.
void BTSession::SetFileSameCallback(BTFileSameCallback function)
{
    mUserCallbacks.mFileSame = function;
}

// OnCheckFileAckMessage picks this pointer or mFileSame into one BTFileSameCallback variable, so
// the two callback types must stay interchangeable.
void BTSession::SetFileNotSameCallback(BTFileNotSameCallback function)
{
    mUserCallbacks.mFileNotSame = function;
}

void BTSession::SetTaskActivatedCallback(BTTaskActivatedCallback function)
{
    mUserCallbacks.mTaskActivated = function;
}

// Runs after a download was stored and also when the tracker confirms that the local file is the
// same, so it does not prove that data was transferred.
void BTSession::SetFileReadyCallback(BTFileReadyCallback function)
{
    mUserCallbacks.mFileReady = function;
}

void BTSession::SetSpareCallback(BTSpareCallback function)
{
    mUserCallbacks.mSpare = function;
}

void BTSession::SetPeerRequestCallback(BTPeerRequestCallback function)
{
    mUserCallbacks.mPeerRequest = function;
}

// Called before the message is dispatched and only for messages of the BT category. It gets the id
// and length but no session id.
void BTSession::SetReceiveMessageCallback(BTReceiveMessageCallback function)
{
    mUserCallbacks.mReceiveMessage = function;
}

void BTSession::SetOptions(_dword holdforcheck, _dword, _dword verifyuploads)
{
    mOptions.Set(holdforcheck, verifyuploads);
}

// The budget is compared with mDownSamples[0], the bytes of the current one-second step.
// AcceptsFileData tests the stored budget against 0.
void BTSession::SetMaxDownloadSpeed(int bytes)
{
    ScopedLock lock(ManagerLock());
    mBudgets.SetDownload(bytes);
}

void BTSession::SetMaxUploadSpeed(int bytes)
{
    ScopedLock lock(ManagerLock());
    mBudgets.SetUpload(bytes);
}

// The flag outlasts this call, so a tracker link that comes later can still be told. The lock has
// to span building and sending, because mSendBuffer is shared by the session's other messages.
void BTSession::DownloadFinish()
{
    ScopedLock lock(ManagerLock());
    mOptions.MarkDownloadFinished();
    const _dword size = BTMessageBuilder::BuildDownloadFinish(mSendBuffer, _SEND_BUFFER_SIZE);
    SendToTracker(mSendBuffer, size);
}

// Taken under the lock: the network thread reads the prefix for every key.
void BTSession::SetMountPrefix(const _char* prefix)
{
    ScopedLock lock(ManagerLock());
    mMountPrefix = prefix;
    // Folded in place, so GetMountPrefix and the task and share lookups see the lowercase form:
    // "Data" is kept as "data".
    mMountPrefix.Lowercase();
    // The client product follows the prefix only while the peer base is still in its initial mode;
    // later changes leave it alone.
    if (mPeers.GetBase().GetMode() == BTPeerBase::_MODE_INIT)
        mPeers.GetBase().SetClientProduct(mMountPrefix);
    // Tick makes the same call at each update; here it is made at once, after the new prefix is in
    // place.
    SendPeersRequest(_false);
}

// Returns the session's own string, not a copy: the text changes with the next SetMountPrefix.
const String* BTSession::GetMountPrefix()
{
    ScopedLock lock(ManagerLock());
    return &mMountPrefix;
}

_dword BTSession::GetFirstClient()
{
    ScopedLock lock(ManagerLock());
    return GetGroupFirstConnection(_LINK_TRACKER_CLIENT);
}

_dword BTSession::GetNextClient(_dword connection)
{
    ScopedLock lock(ManagerLock());
    // The group is tested first, so the id of a peer link gives 0 instead of starting a walk
    // through the peer links.
    return GetConnectionGroup(connection) == _LINK_TRACKER_CLIENT ? GetGroupNextConnection(connection) : 0;
}

_dword BTSession::GetClientNumber()
{
    ScopedLock lock(ManagerLock());
    return GetGroupConnectionNumber(_LINK_TRACKER_CLIENT);
}

// Reads the same count as GetOutgoingLinkNumber, which takes no lock itself.
_dword BTSession::GetOutgoingPeerNumber()
{
    ScopedLock lock(ManagerLock());
    return GetGroupConnectionNumber(_LINK_PEER_OUT);
}

_dword BTSession::GetIncomingPeerNumber()
{
    ScopedLock lock(ManagerLock());
    return GetGroupConnectionNumber(_LINK_PEER_IN);
}

}
