// The slots that the file downloader answers; without one they do nothing and
// answer 0 or "".
#include "Source/Storage/Download/IFileDownloader.h"
#include "Source/Storage/Download/ResourceDownloader.h"

namespace Tessik
{

// Passes calls on to mFileDownloader, testing it for null each time, so that callers can use the
// resource downloader without a transport. Most slots hand their arguments and results through
// unchanged. The two per-file queries first translate a position in mTasks and a position in that
// task's file list into the transport's own task number. No state is kept here; limits, counters
// and the manifest request live behind the file downloader.
void ResourceDownloader::AddServer(const _char* address)
{
    if (mFileDownloader != _null)
        mFileDownloader->AddServer(address);
}

// Without a file downloader the answer is the empty text, not null, so a caller can read it
// without a test.
const _char* ResourceDownloader::GetCurrentServer()
{
    return mFileDownloader != _null ? mFileDownloader->GetCurrentServer() : StringQuery::EmptyText();
}

void ResourceDownloader::SetMaxDownloadSpeed(int bytes)
{
    if (mFileDownloader != _null)
        mFileDownloader->SetMaxDownloadSpeed(bytes);
}

void ResourceDownloader::SetMaxUploadSpeed(int bytes)
{
    if (mFileDownloader != _null)
        mFileDownloader->SetMaxUploadSpeed(bytes);
}

// Both numbers are zero-based positions, not task ids. The tests must stay in this order, because
// mTasks[index] may be read only once index is known to be in range. With two tasks, index 2 is
// refused before its file list is touched.
_bool ResourceDownloader::GetDownloadFileState(_dword index, _dword file, DownloadFileState* state)
{
    if (mFileDownloader == _null || index >= mTasks.Number() || file >= mTasks[index]->mFiles.Number())
        return _false;
    return mFileDownloader->GetTaskInfo(mTasks[index]->mFiles[file].mTask, state);
}

// The positions are checked as in GetDownloadFileState; n is passed on unchecked, for the file
// downloader to judge.
_bool ResourceDownloader::GetDownloadFilePeer(_dword index, _dword file, _dword n, DownloadFilePeer* peer)
{
    if (mFileDownloader == _null || index >= mTasks.Number() || file >= mTasks[index]->mFiles.Number())
        return _false;
    return mFileDownloader->GetTaskPeer(mTasks[index]->mFiles[file].mTask, n, peer);
}

_dword ResourceDownloader::GetDownloadBytes(_dword seconds)
{
    return mFileDownloader != _null ? mFileDownloader->GetDownloadBytes(seconds) : 0;
}

float ResourceDownloader::GetDownloadSpeed(_dword seconds)
{
    return mFileDownloader != _null ? mFileDownloader->GetDownloadSpeed(seconds) : 0.0f;
}

_dword ResourceDownloader::GetUploadBytes(_dword seconds)
{
    return mFileDownloader != _null ? mFileDownloader->GetUploadBytes(seconds) : 0;
}

float ResourceDownloader::GetUploadSpeed(_dword seconds)
{
    return mFileDownloader != _null ? mFileDownloader->GetUploadSpeed(seconds) : 0.0f;
}

_dword ResourceDownloader::GetTotalDownloadBytes()
{
    return mFileDownloader != _null ? mFileDownloader->GetTotalDownloadBytes() : 0;
}

float ResourceDownloader::GetAverageDownloadSpeed()
{
    return mFileDownloader != _null ? mFileDownloader->GetAverageDownloadSpeed() : 0.0f;
}

_dword ResourceDownloader::GetTotalUploadBytes()
{
    return mFileDownloader != _null ? mFileDownloader->GetTotalUploadBytes() : 0;
}

float ResourceDownloader::GetAverageUploadSpeed()
{
    return mFileDownloader != _null ? mFileDownloader->GetAverageUploadSpeed() : 0.0f;
}

_dword ResourceDownloader::GetOutgoingPeerNumber()
{
    return mFileDownloader != _null ? mFileDownloader->GetOutgoingPeerNumber() : 0;
}

_dword ResourceDownloader::GetIncomingPeerNumber()
{
    return mFileDownloader != _null ? mFileDownloader->GetIncomingPeerNumber() : 0;
}

// This is the file downloader's own count, not the number of entries in mTasks, where one task can
// hold several files.
_dword ResourceDownloader::GetTaskNumber()
{
    return mFileDownloader != _null ? mFileDownloader->GetTaskNumber() : 0;
}

void ResourceDownloader::SetMountPrefix(const _char* product)
{
    if (mFileDownloader != _null)
        mFileDownloader->SetMountPrefix(product);
}

// The comparison with 0 reduces the file downloader's answer to a plain true or false.
_bool ResourceDownloader::RequestGameMainManifest(const _char* product, const _char* version)
{
    return mFileDownloader != _null && mFileDownloader->RequestGameMainManifest(product, version) != 0;
}

_bool ResourceDownloader::TakeGameMainManifestAck(GameMainManifestInfo* info, _bool clear)
{
    return mFileDownloader != _null && mFileDownloader->TakeGameMainManifestAck(info, clear);
}

}
