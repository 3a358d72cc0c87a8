// The messages that reach a client on its tracker link: the server's text,
// the login answer, shared files, peer lists, check answers and game
// manifest answers.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/Sockets/AddressParser.h"

#include <string.h>

namespace Tessik
{

namespace
{

_bool IsZero(const MD5Code& hash)
{
    return hash.mA == 0 && hash.mB == 0 && hash.mC == 0 && hash.mD == 0;
}

MD5Code ToMD5(const _byte* hash)
{
    MD5Code code;
    memcpy(&code, hash, sizeof(code));
    return code;
}

}

void BTSession::OnServerMessage(_dword connection, const void* data, _dword length)
{
    String text;
    if (!BTMessageParser::ParseText(data, length, text))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_MESSAGE, length);
    if (mUserCallbacks.mServerMessage != _null)
        mUserCallbacks.mServerMessage(GetSessionID(), text);
}

// The answer to the login: this client's own entry, then the peer exchange
// starts.
void BTSession::OnServerInfo(_dword connection, const void* data, _dword length)
{
    BTServerInfoMessage message;
    if (!BTMessageParser::ParseFixed(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_SERVER_INFO, length);
    if (message.mConnectionID == 0)
        return;
    SetConnectionUserData(connection, message.mConnectionID);
    mPeers.TakeLoginAnswer(message.mAddress, LocalAddressWithHostIP(connection));
    SendPeersRequest(_true);
}

void BTSession::OnShareFile(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithStringPair<BTShareFileMessage> message;
    if (!BTMessageParser::ParseShareFile(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_SHARE_FILE, length);
    String path;
    BTFileKey::ResolveStringPair(message.mFile, message.mProduct, message.mHasProduct, GetResourceManagerSingleton(),
                                 path);
    const MD5Code hash = ToMD5(message.mFixed.mHash);
    if (mUserCallbacks.mShareFile != _null)
        mUserCallbacks.mShareFile(GetSessionID(), path, &hash, message.mFixed.mSize);
}

void BTSession::OnPeerListMessage(_dword connection, const void* data, _dword length)
{
    BTMessageParser::PeerList message;
    if (!BTMessageParser::ParsePeerList(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_PEER_LIST, length);
    BTTask* task = message.mFixed.mTaskID != 0 ? mTaskManager.GetTask(message.mFixed.mTaskID) : _null;
    if (task != _null)
        OnPeerList(message.mFixed, *task);
}

void BTSession::OnCheckFileAckMessage(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithText<BTCheckFileAckMessage> message;
    if (!BTMessageParser::ParseCheckFileAck(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_CHECK_FILE_ACK, length);
    const _bool same = message.mFixed.mSame == 1;
    const MD5Code hash = ToMD5(message.mFixed.mHash);
    Trace::Print(same ? L"[BT] Local file is same as tracker : %s\r\n" : L"[BT] Local file is not same as tracker : %s\r\n",
                 TraceText(message.mText).Get());
    BTFileSameCallback callback = same ? mUserCallbacks.mFileSame : mUserCallbacks.mFileNotSame;
    if (callback != _null)
        callback(GetSessionID(), message.mText, &hash, message.mFixed.mSize);
    if (BTTask* task = mTaskManager.GetTask(message.mFixed.mTaskID))
        OnCheckFileAck(hash, *task, message.mFixed.mSize, same);
}

void BTSession::OnManifestAck(_dword connection, const void* data, _dword length)
{
    BTMessageParser::ManifestAck message;
    if (!BTMessageParser::ParseManifestAck(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_MANIFEST_ACK, length);
    Trace::Print(L"[BT]: Got BTGameMainManifestAck\r\n");
    mTaskManager.FinishTaskById(message.mTaskID);
    if (!mTrackerLink.KeepManifestAck(message.mInfo))
        Trace::PrintError(L"[BT]: BTGamemainManifestAck is unvalid\r\n");
    mTaskManager.ReleaseTask(message.mTaskID);
}

// A tracker that does not know the file ("unknown" size or hash) does not
// take away what the task already knows.
void BTSession::OnPeerList(const BTPeerListMessage& message, BTTask& task)
{
    if (task.Finished() && task.mChunks.Number() > 0)
        return;
    if (message.mCount == 0)
        Trace::PrintError(L"[BT] Error, no peer sharing %s\r\n", TraceText(task.mRealName).Get());
    task.mTrackerRequested = 0;
    const _bool emptyfile = message.mCount == 0 && task.mMode == BTTask::_MODE_BACKGROUND && task.mRefCount == 1;
    if (message.mCount == 0 && !emptyfile)
        return;
    const _bool sizeunknown = message.mSize == BTMessage::_UNKNOWN_SIZE;
    const MD5Code hash = ToMD5(message.mHash);
    const _bool hashunknown = IsZero(hash);
    if ((sizeunknown && task.mSize != BTTask::_SIZE_UNKNOWN) || (hashunknown && !task.HashUnknown()))
        Trace::PrintError(L"[BT] Peer list for %s does not know the file, keeping size %u\r\n",
                          TraceText(task.mRealName).Get(),
                          task.mSize);
    // The tracker's size is the size of the bytes its peers send (a packed
    // file's stored size), which may differ from the size the task began with.
    const _dword size = emptyfile ? 0 : message.mSize;
    const _bool resized = (!sizeunknown || emptyfile) && size != task.mSize && task.mReceived == 0;
    if (!sizeunknown || emptyfile)
        task.mSize = size;
    if (!hashunknown)
        task.mHash = hash;
    task.mProgress = 0.0f;
    if (task.mChunks.Number() == 0 || resized)
    {
        task.ResetChunks();
        if (task.mSize == 0)
            return CompleteEmptyTask(task);
    }
    AskPeersForFile(task);
}

void BTSession::OnCheckFileAck(const MD5Code& hash, BTTask& task, _dword size, _bool same)
{
    const _bool unknown = IsZero(hash) && size == 0;
    task.mSize = unknown ? BTTask::_SIZE_UNKNOWN : size;
    task.mHash = hash;
    mTaskManager.MakeDownload(task);
    if (!same)
    {
        SendTrackerRequest(task, 2);
        return;
    }
    mTaskManager.FinishTask(task);
    ShareFile(task.mProduct, task.mRealName, &task.mHash, task.mSize);
    NotifyFileReady(task);
}

_bool BTSession::SendTrackerRequest(BTTask& task, _dword value)
{
    return AskForFile(task, value, _false);
}

// A game manifest request names a version, not a file: it has a message of
// its own and no peers to ask for. The peers are asked; before any data
// arrived, or when always is set, the tracker is asked as well: it names the
// size that the peers send, which may not be the size the task began with.
_bool BTSession::AskForFile(BTTask& task, _dword value, _bool always)
{
    if (task.mType == BTTask::_TYPE_MANIFEST || (task.Finished() && task.mChunks.Number() > 0) ||
        task.mTrackerRequested != 0)
        return _true;
    task.mTrackerRequests++;
    task.mLastTrackerTime = Clock::GetTickCount();
    task.mTrackerRequested = 1;
    if (task.mSize != BTTask::_SIZE_UNKNOWN && AskPeersForFile(task) && task.mReceived > 0 && !always)
        return _true;
    const _dword size = BTMessageBuilder::BuildDownloadFile(mSendBuffer, _SEND_BUFFER_SIZE, task.mID, value,
                                                            reinterpret_cast<const _byte*>(&task.mHash),
                                                            task.mSearchKey);
    // With this pass of the network thread, not at the flush interval: the
    // download waits for the answer.
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    return tracker != 0 && size != 0 && SendInPass(tracker, mSendBuffer, size);
}

Address BTSession::LocalAddressWithHostIP(_dword connection)
{
    Address local;
    GetLocalAddress(connection, local);
    if (local.mIP == 0)
        local.mIP = AddressParser::GetLocalIPv4(0);
    return local;
}

}
