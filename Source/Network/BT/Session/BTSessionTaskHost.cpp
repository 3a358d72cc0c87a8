// What the task manager and the piece delivery ask of their BT session: link
// records and their LAN test and timers, chunk requests on peer links, the
// download budget, the streams of downloads, and what follows a complete, a
// stored or a bad file.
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

void BTSession::SetLinkTimer(_dword connection, int milliseconds)
{
    SetConnectionTimer(connection, milliseconds);
}

_bool BTSession::AcceptsFileData()
{
    return mBudgets.GetDownload() != 0;
}

_bool BTSession::IsDownloadBudgetSpent()
{
    return mBudgets.IsDownloadSpent(mStatistics.mDownSamples[0]);
}

_bool BTSession::HasDownloadBudgetLeft()
{
    return mBudgets.HasDownloadLeft(mStatistics.mDownSamples[0]);
}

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
