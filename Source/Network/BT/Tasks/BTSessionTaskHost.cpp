// What the task manager asks of its BT session: link records and their LAN
// test, chunk requests on peer links, the streams of downloads; and where
// the session hands received pieces and started tasks to the manager.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

_bool BTSession::IsLANLink(_dword connection)
{
    return mLANTest != _null ? mLANTest(*this, connection) : IsLANConnection(connection);
}

_dword BTSession::GetOutgoingLinkNumber()
{
    return GetGroupConnectionNumber(_LINK_PEER_OUT);
}

void BTSession::SendChunkRequest(_dword connection, const BTTask& task, _dword offset, _dword length)
{
    SetConnectionTimer(connection, BTTask::_CHUNK_TIMEOUT);
    const _dword size = BTMessageBuilder::BuildFileDataReq(mSendBuffer, _SEND_BUFFER_SIZE, task.mID, offset, length,
                                                           mMountPrefix, task.mRealName);
    // At once: while pieces stream in, the deferred sends leave only every
    // 100 ms, and the link would run dry waiting for its next request.
    SendNow(connection, mSendBuffer, size);
}

IDataStream* BTSession::CreateTaskStream(const BTTask& task)
{
    IResourceManager* resources = GetResourceManagerSingleton();
    return resources != _null ? resources->CreateMemoryStream(task.mRealName, task.mSize, &task.mHash) : _null;
}

void BTSession::GetPeerAddress(_dword connection, Address& address)
{
    const BTPeerLink* link = GetPeerLink(connection);
    if (link != _null)
        address = link->mAddress;
    else
        GetRemoteAddress(connection, address);
}

// The first piece makes the file's stream; a task whose stream cannot be
// made waits and starts again later.
void BTSession::AcceptChunkData(BTTask& task, const _byte* data, _dword offset, _dword length, _dword connection)
{
    // A piece no chunk awaits (one repeating bytes another link delivered)
    // makes no stream.
    if (task.mDataStream == _null && !mTaskManager.AwaitsPiece(task, connection, offset))
    {
        mRefusedBytes += length;
        return;
    }
    if (task.mDataStream == _null)
        task.mDataStream = CreateTaskStream(task);
    if (task.mDataStream == _null)
    {
        mRefusedBytes += length;
        return mTaskManager.HoldBack(task);
    }
    if (!mTaskManager.OnChunkData(task, connection, data, offset, length))
        mRefusedBytes += length;
}

void BTSession::RequestChunks(_dword connection)
{
    mTaskManager.RequestChunks(connection);
}

void BTSession::StartTask(BTTask& task)
{
    mTaskManager.StartTask(task);
}

// A file of size 0 is complete without any piece.
void BTSession::CompleteEmptyTask(BTTask& task)
{
    task.mChunks.Clear();
    task.mChunks.Append(BTChunk(0, BTChunk::_RECEIVED));
    OnDownloadComplete(task);
}

void BTSession::OnDownloadComplete(BTTask& task)
{
    mTaskManager.CompleteDownload(task);
}

IResourceManager* BTSession::GetResources()
{
    return GetResourceManagerSingleton();
}

// A file stored into a target folder is not shared.
void BTSession::OnFileStored(BTTask& task)
{
    if (task.mTargetFolder.Length() == 0)
        ShareFile(task.mProduct, task.mRealName, &task.mHash, task.mSize);
    mStatistics.mFiles++;
    NotifyFileReady(task);
}

void BTSession::BlackListPeer(const Address& address)
{
    mPeers.BlackList(address);
}

}
