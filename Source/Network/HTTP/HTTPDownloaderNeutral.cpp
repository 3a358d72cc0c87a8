// The slots that the HTTP downloader only answers: callbacks are kept but never
// called, and there are no checks, background tasks, pauses, limits, peers,
// statistics or manifest versions over plain HTTP.
#include "Source/Common/Text/String.h"
#include "Source/Network/HTTP/HTTPDownloader.h"

namespace Tessik
{

// Like the four setters below, this replaces the stored pointer and has no other effect. A caller
// learns that a file is done from the progress value, which reaches 1 once the file is in storage.
void HTTPDownloader::SetConnectedCallback(FileServerConnectedCallback function)
{
    mConnectedCallback = function;
}

void HTTPDownloader::SetDownloadedCallback(FileTaskCallback function)
{
    mDownloadedCallback = function;
}

void HTTPDownloader::SetCheckedCallback(FileTaskCallback function)
{
    mCheckedCallback = function;
}

void HTTPDownloader::SetBackgroundDownloadedCallback(FileTaskCallback function)
{
    mBackgroundDownloadedCallback = function;
}

void HTTPDownloader::SetBackgroundCheckedCallback(FileTaskCallback function)
{
    mBackgroundCheckedCallback = function;
}

// The answer does not depend on the servers added, so it cannot tell whether AddServer worked.
const _char* HTTPDownloader::GetCurrentServer()
{
    return StringQuery::EmptyText();
}

// Task ids start at 1, so 0 reads as "no task". The progress pointer is not written, here or in
// the three methods below, so the caller must not follow it afterwards.
_dword HTTPDownloader::CheckFile(const _char*, const MD5Code*, _dword, float**)
{
    return 0;
}

_dword HTTPDownloader::CheckResource(const _char*, float**)
{
    return 0;
}

_dword HTTPDownloader::DownloadFileInBackground(const _char*, const MD5Code*, _dword, float**)
{
    return 0;
}

_dword HTTPDownloader::DownloadResourceInBackground(const _char*, float**)
{
    return 0;
}

// Answers 0 for a live task too; a queued or running download simply goes on.
_bool HTTPDownloader::PauseTask(_dword)
{
    return _false;
}

_bool HTTPDownloader::ResumeTask(_dword)
{
    return _false;
}

void HTTPDownloader::SetMaxDownloadSpeed(int)
{
}

void HTTPDownloader::SetMaxUploadSpeed(int)
{
}

void HTTPDownloader::DownloadFinish()
{
}

void HTTPDownloader::LockTaskActivation()
{
}

void HTTPDownloader::UnlockTaskActivation()
{
}

// The state is left unwritten, so its content means nothing after this 0. GetTaskPeer treats its
// peer the same way.
_bool HTTPDownloader::GetTaskInfo(_dword, DownloadFileState*)
{
    return _false;
}

_bool HTTPDownloader::GetTaskPeer(_dword, _dword, DownloadFilePeer*)
{
    return _false;
}

// Bytes fetched by the servers are not counted here or in the totals below, so 0 does not mean
// that nothing was transferred.
_dword HTTPDownloader::GetDownloadBytes(_dword)
{
    return 0;
}

float HTTPDownloader::GetDownloadSpeed(_dword)
{
    return 0.0f;
}

_dword HTTPDownloader::GetUploadBytes(_dword)
{
    return 0;
}

float HTTPDownloader::GetUploadSpeed(_dword)
{
    return 0.0f;
}

_dword HTTPDownloader::GetTotalDownloadBytes()
{
    return 0;
}

float HTTPDownloader::GetAverageDownloadSpeed()
{
    return 0.0f;
}

_dword HTTPDownloader::GetTotalUploadBytes()
{
    return 0;
}

float HTTPDownloader::GetAverageUploadSpeed()
{
    return 0.0f;
}

_dword HTTPDownloader::GetOutgoingPeerNumber()
{
    return 0;
}

_dword HTTPDownloader::GetIncomingPeerNumber()
{
    return 0;
}

// Stays 0 even while the pool holds tasks, so it is no test for whether downloads are finished.
_dword HTTPDownloader::GetTaskNumber()
{
    return 0;
}

void HTTPDownloader::SetMountPrefix(const _char*)
{
}

const _char* HTTPDownloader::GetMountPrefix()
{
    return StringQuery::EmptyText();
}

_dword HTTPDownloader::RequestGameMainManifest(const _char*, const _char*)
{
    return 0;
}

// Leaves info unwritten and ignores the clear flag, in line with RequestGameMainManifest, which
// starts no request.
_bool HTTPDownloader::TakeGameMainManifestAck(GameMainManifestInfo*, _bool)
{
    return _false;
}

}
