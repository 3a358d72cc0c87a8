// What a client does with the file checks between peers: asking its peer
// links whether they hold a task's file, answering that question, and taking
// the answer.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"

#include <string.h>

namespace Tessik
{

namespace
{

const _dword _MAX_MISSES = 9;

}

// A seeder's link holds every file at once and is asked for chunks at once;
// the others are asked whether they hold it, with this pass of the network
// thread (a download waits for their answers). A link whose close has begun
// is neither counted nor asked. Returns 1 when at least one other peer link
// exists.
_bool BTSession::AskPeersForFile(BTTask& task)
{
    const _dword size = BTMessageBuilder::BuildResourceCheckReq(
        mSendBuffer, _SEND_BUFFER_SIZE, task.mID, reinterpret_cast<const _byte*>(&task.mHash), task.mFullKey);
    _bool found = _false;
    Array<_dword> seeders(4, 4);
    const _dword kinds[] = { _LINK_PEER_OUT, _LINK_PEER_IN };
    for (_dword kind : kinds)
    {
        for (_dword cid = GetGroupFirstConnection(kind); cid != 0; cid = GetGroupNextConnection(cid))
        {
            if (IsLinkGoing(cid))
                continue;
            found = _true;
            if (task.HasSharer(cid))
                continue;
            if (mPeers.IsSeederLink(cid))
            {
                mTaskManager.AddSharer(task, cid, IsLANLink(cid), _true);
                seeders.Append(cid);
                continue;
            }
            const BTPeerLink* link = GetPeerLink(cid);
            if (size != 0 && (link == _null || link->mMissCount < _MAX_MISSES || IsLANLink(cid)))
                SendInPass(cid, mSendBuffer, size);
        }
    }
    // The requests are built in the send buffer, so they follow the loop.
    for (_dword i = 0; i < seeders.Number(); i++)
        mTaskManager.RequestChunks(seeders[i]);
    return found;
}

// A new peer link is asked for the file of every running task whose
// checksum is known.
void BTSession::AskNewPeer(_dword connection)
{
    Array<BTTask*> tasks(20, 10);
    mTaskManager.CollectActiveTasks(tasks);
    for (_dword i = 0; i < tasks.Number(); i++)
    {
        if (tasks[i]->HashUnknown())
            continue;
        const _dword size = BTMessageBuilder::BuildResourceCheckReq(mSendBuffer, _SEND_BUFFER_SIZE, tasks[i]->mID,
                                                                    reinterpret_cast<const _byte*>(&tasks[i]->mHash),
                                                                    tasks[i]->mFullKey);
        SendInPass(connection, mSendBuffer, size);
    }
}

void BTSession::OnResourceCheckReq(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithText<BTFileKeyRequestMessage> message;
    if (!BTMessageParser::ParseFileKeyRequest(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_RESOURCE_CHECK_REQ, length);
    String product, path;
    BTFileKey::ResolveFileKey(message.mText, GetResourceManagerSingleton(), product, path);
    MD5Code asked;
    memcpy(&asked, message.mFixed.mHash, sizeof(asked));
    const _bool has = mUploads.HoldsFile(asked, product, path);
    _byte answer[sizeof(BTResourceCheckAckMessage)];
    const _dword answersize = BTMessageBuilder::BuildResourceCheckAck(answer, sizeof(answer), message.mFixed.mTaskID,
                                                                      has ? 1 : 0);
    SendInPass(connection, answer, answersize);
}

void BTSession::OnResourceCheckAck(_dword connection, const void* data, _dword length)
{
    BTResourceCheckAckMessage message;
    if (!BTMessageParser::ParseFixed(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_RESOURCE_CHECK_ACK, length);
    if (message.mHas != 1)
        return mPeers.CountMiss(connection);
    BTTask* task = mTaskManager.GetTask(message.mTaskID);
    if (task == _null || task->mType == BTTask::_TYPE_DONE)
        return;
    task->mTrackerRequested = 0;
    if (task->mChunks.Number() == 0)
        task->ResetChunks();
    mTaskManager.AddSharer(*task, connection, IsLANLink(connection), mPeers.IsSeederLink(connection));
    mTaskManager.RequestChunks(connection);
}

}
