// The BT downloader's file slots: each goes to its BT session, with the
// mode (normal 2, background 1) the slot stands for; traffic figures are
// read from the session's statistics.
#include "Source/Network/BT/Downloader/BTDownloader.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/Session/BTStatistics.h"
#include "Source/Network/Core/INetworkManager.h"


namespace Tessik
{

// TrackerConnected calls this once the login is sent and the NAT helper is set, with the text of
// the current server; null switches the notice off.
void BTDownloader::SetConnectedCallback(FileServerConnectedCallback function)
{
    mConnected = function;
}

// OnTaskActivated picks this one for every mode other than background; with null the event is
// dropped.
void BTDownloader::SetDownloadedCallback(FileTaskCallback function)
{
    mActivated = function;
}

void BTDownloader::SetCheckedCallback(FileTaskCallback function)
{
    mChecked = function;
}

void BTDownloader::SetBackgroundDownloadedCallback(FileTaskCallback function)
{
    mBackgroundActivated = function;
}

void BTDownloader::SetBackgroundCheckedCallback(FileTaskCallback function)
{
    mBackgroundChecked = function;
}

_dword BTDownloader::CheckFile(const _char* name, const MD5Code* checksum, _dword size, float** progress)
{
    return mSession->StartCheckFile(name, checksum, size, progress);
}

_dword BTDownloader::CheckResource(const _char* name, float** progress)
{
    return mSession->StartCheckResource(name, progress);
}

// The session's task callbacks carry a mode, and OnTaskActivated and OnFileReady compare it with
// _MODE_BACKGROUND to pick the owner's callback, so the mode chosen here must match the slot.
_dword BTDownloader::DownloadFile(const _char* name, const MD5Code* checksum, _dword size, float** progress)
{
    return mSession->DownloadFile(name, checksum, size, BTTask::_MODE_NORMAL, progress);
}

_dword BTDownloader::DownloadResource(const _char* name, float** progress)
{
    return mSession->DownloadResource(name, BTTask::_MODE_NORMAL, progress);
}

_dword BTDownloader::DownloadFileInBackground(const _char* name, const MD5Code* checksum, _dword size,
                                              float** progress)
{
    return mSession->DownloadFile(name, checksum, size, BTTask::_MODE_BACKGROUND, progress);
}

_dword BTDownloader::DownloadResourceInBackground(const _char* name, float** progress)
{
    return mSession->DownloadResource(name, BTTask::_MODE_BACKGROUND, progress);
}

_bool BTDownloader::ReleaseTask(_dword task)
{
    return mSession->ReleaseTask(task);
}

_bool BTDownloader::PauseTask(_dword task)
{
    return mSession->PauseTask(task);
}

_bool BTDownloader::ResumeTask(_dword task)
{
    return mSession->ResumeTask(task);
}

void BTDownloader::SetMaxDownloadSpeed(int bytes)
{
    mSession->SetMaxDownloadSpeed(bytes);
}

void BTDownloader::SetMaxUploadSpeed(int bytes)
{
    mSession->SetMaxUploadSpeed(bytes);
}

void BTDownloader::DownloadFinish()
{
    mSession->DownloadFinish();
}

void BTDownloader::LockTaskActivation()
{
    mSession->LockTaskActivation();
}

void BTDownloader::UnlockTaskActivation()
{
    mSession->UnlockTaskActivation();
}

// Copies the session's record field by field into the interface's own structure. On a null state
// or a failed lookup it returns false before the first write, so the caller's structure keeps its
// old contents.
_bool BTDownloader::GetTaskInfo(_dword task, DownloadFileState* state)
{
    IBTSession::TaskInfo info;
    if (state == _null || !mSession->GetTaskInfo(task, &info))
        return _false;
    state->mName = info.mName;
    state->mSize = info.mSize;
    state->mSpeed = info.mSpeed;
    state->mProgress = info.mProgress;
    state->mReserved = 0;
    return _true;
}

// The session names no peer of a task yet, so nothing is written.
_bool BTDownloader::GetTaskPeer(_dword task, _dword index, DownloadFilePeer* peer)
{
    return peer != _null && mSession->GetTaskPeer(task, index, 0) != 0;
}

namespace
{

// Speeds cover at most the ten samples kept.
_dword CappedSeconds(_dword seconds)
{
    // 3 stays 3 and 15 becomes 10; both the loop in SampleBytes and the divisors of the speeds
    // rely on this cap.
    return seconds < (_dword) BTStatistics::_SAMPLE_NUMBER ? seconds : (_dword) BTStatistics::_SAMPLE_NUMBER;
}

}

// Adds up the first samples of the array, one per second asked for. The manager's lock, under
// which the network thread runs its callbacks, is held for the whole sum; 0 seconds gives 0.
_dword BTDownloader::SampleBytes(const _dword* samples, _dword seconds)
{
    ScopedLock lock(*mManager.GetLock());
    _dword sum = 0;
    for (_dword i = 0; i < CappedSeconds(seconds); i++)
        sum += samples[i];
    return sum;
}

_dword BTDownloader::GetDownloadBytes(_dword seconds)
{
    return SampleBytes(mSession->GetStatistics()->mDownSamples, seconds);
}

// KiB per second over the capped span. The divisor must be the capped count: ten samples of 102400
// bytes, asked for as 60 seconds, give 1024000 / 1024 / 10 = 100, where dividing by 60 would
// report about 17. Zero seconds returns 0 instead of dividing by zero.
float BTDownloader::GetDownloadSpeed(_dword seconds)
{
    const _dword n = CappedSeconds(seconds);
    return n != 0 ? GetDownloadBytes(n) / 1024.0f / n : 0.0f;
}

_dword BTDownloader::GetUploadBytes(_dword seconds)
{
    return SampleBytes(mSession->GetStatistics()->mUpSamples, seconds);
}

float BTDownloader::GetUploadSpeed(_dword seconds)
{
    const _dword n = CappedSeconds(seconds);
    return n != 0 ? GetUploadBytes(n) / 1024.0f / n : 0.0f;
}

_dword BTDownloader::GetTotalDownloadBytes()
{
    return mSession->GetStatistics()->mReceived;
}

// KiB per second over the whole duration, the factor 1000 turning milliseconds into seconds:
// 2048000 bytes in 4000 ms give 2000 * 1000 / 4000 = 500. Dividing by 1024.0f first makes the
// multiplication a floating-point one, which cannot wrap as an integer product could.
float BTDownloader::GetAverageDownloadSpeed()
{
    const BTStatistics* statistics = mSession->GetStatistics();
    return statistics->mDuration != 0 ? statistics->mReceived / 1024.0f * 1000.0f / statistics->mDuration : 0.0f;
}

_dword BTDownloader::GetTotalUploadBytes()
{
    return mSession->GetStatistics()->mDataUp;
}

float BTDownloader::GetAverageUploadSpeed()
{
    const BTStatistics* statistics = mSession->GetStatistics();
    return statistics->mDuration != 0 ? statistics->mDataUp / 1024.0f * 1000.0f / statistics->mDuration : 0.0f;
}

_dword BTDownloader::GetOutgoingPeerNumber()
{
    return mSession->GetOutgoingPeerNumber();
}

_dword BTDownloader::GetIncomingPeerNumber()
{
    return mSession->GetIncomingPeerNumber();
}

_dword BTDownloader::GetTaskNumber()
{
    return mSession->GetTaskNumber();
}

void BTDownloader::SetMountPrefix(const _char* product)
{
    mSession->SetMountPrefix(product);
}

// The result is never a null made from a missing prefix: that case gives the empty text. Otherwise
// the text belongs to the session's String, so copy it before the prefix is set again.
const _char* BTDownloader::GetMountPrefix()
{
    const String* prefix = mSession->GetMountPrefix();
    return prefix != _null ? prefix->Text() : L"";
}

_dword BTDownloader::RequestGameMainManifest(const _char* product, const _char* version)
{
    return mSession->RequestGameMainManifest(product, version);
}

_bool BTDownloader::TakeGameMainManifestAck(GameMainManifestInfo* info, _bool clear)
{
    return mSession->TakeGameMainManifestAck(info, clear ? 1 : 0);
}

}
