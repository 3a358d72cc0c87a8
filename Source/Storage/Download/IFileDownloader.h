// Tessik::IFileDownloader: the face through which the resource downloader
// fetches files by name, whatever carries them (peers or plain HTTP file
// servers). Storage owns it; the BT and the HTTP downloaders of the network
// implement it. Other modules call it by slot: the order below is a binary
// contract, every slot has its own name, arguments are plain 32-bit values,
// and slot 0 destroys the object (there is no compiler destructor slot).
// Task ids are 1 and up; 0 means "no task". A task's progress is a float from
// 0.0 to 1.0 that the owner reads through the pointer handed out when the task
// is made; it stays below 1.0 until the file is stored.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"

namespace Tessik
{

struct GameMainManifestInfo;

// (server text): the downloader connected to a file server.
typedef void (*FileServerConnectedCallback)(const _char* server);
// (name, checksum, size, task): a file task was activated or its file is ready.
typedef void (*FileTaskCallback)(const _char* name, const MD5Code* checksum, _dword size, _dword task);

#pragma pack(push, 4)
// One file task as GetTaskInfo reports it.
struct DownloadFileState
{
    const _char* mName;
    _dword mSize;
    // KiB per second.
    float mSpeed;
    float mProgress;
    _dword mReserved;
};

// One peer of a file task as GetTaskPeer writes it: "a.b.c.d:port".
struct DownloadFilePeer
{
    enum
    {
        _ADDRESS_LENGTH = 32,
    };

    _char mAddress[_ADDRESS_LENGTH];
};
#pragma pack(pop)

static_assert(sizeof(DownloadFileState) == 20, "file state layout");
static_assert(sizeof(DownloadFilePeer) == 64, "file peer layout");

class IFileDownloader
{
public:
    // 0: destroys the downloader and frees it.
    virtual void Release() = 0;
    // 1 to 5: the user callbacks (null clears one).
    virtual void SetConnectedCallback(FileServerConnectedCallback function) = 0;
    virtual void SetDownloadedCallback(FileTaskCallback function) = 0;
    virtual void SetCheckedCallback(FileTaskCallback function) = 0;
    virtual void SetBackgroundDownloadedCallback(FileTaskCallback function) = 0;
    virtual void SetBackgroundCheckedCallback(FileTaskCallback function) = 0;
    // 6, 7: file servers; the current one as text ("" before any).
    virtual void AddServer(const _char* address) = 0;
    virtual const _char* GetCurrentServer() = 0;
    // 8 to 13: new tasks; each returns the task id (0: none) and, when progress
    // is given, the address of the task's progress value.
    virtual _dword CheckFile(const _char* name, const MD5Code* checksum, _dword size, float** progress) = 0;
    virtual _dword CheckResource(const _char* name, float** progress) = 0;
    virtual _dword DownloadFile(const _char* name, const MD5Code* checksum, _dword size, float** progress) = 0;
    virtual _dword DownloadResource(const _char* name, float** progress) = 0;
    virtual _dword DownloadFileInBackground(const _char* name, const MD5Code* checksum, _dword size,
                                            float** progress) = 0;
    virtual _dword DownloadResourceInBackground(const _char* name, float** progress) = 0;
    // 14 to 16: one task; 1 when the id named one.
    virtual _bool ReleaseTask(_dword task) = 0;
    virtual _bool PauseTask(_dword task) = 0;
    virtual _bool ResumeTask(_dword task) = 0;
    // 17, 18: rate limits in bytes per second (-1 unlimited, 0 none).
    virtual void SetMaxDownloadSpeed(int bytes) = 0;
    virtual void SetMaxUploadSpeed(int bytes) = 0;
    // 19: tells the file server that this client has what it needs.
    virtual void DownloadFinish() = 0;
    // 20, 21: hold and release the activation of new tasks.
    virtual void LockTaskActivation() = 0;
    virtual void UnlockTaskActivation() = 0;
    // 22, 23: what a task reports; 1 when something was written.
    virtual _bool GetTaskInfo(_dword task, DownloadFileState* state) = 0;
    virtual _bool GetTaskPeer(_dword task, _dword index, DownloadFilePeer* peer) = 0;
    // 24 to 31: traffic over the newest n (1 to 10) seconds and in total;
    // speeds in KiB per second.
    virtual _dword GetDownloadBytes(_dword seconds) = 0;
    virtual float GetDownloadSpeed(_dword seconds) = 0;
    virtual _dword GetUploadBytes(_dword seconds) = 0;
    virtual float GetUploadSpeed(_dword seconds) = 0;
    virtual _dword GetTotalDownloadBytes() = 0;
    virtual float GetAverageDownloadSpeed() = 0;
    virtual _dword GetTotalUploadBytes() = 0;
    virtual float GetAverageUploadSpeed() = 0;
    // 32 to 34: peers and tasks.
    virtual _dword GetOutgoingPeerNumber() = 0;
    virtual _dword GetIncomingPeerNumber() = 0;
    virtual _dword GetTaskNumber() = 0;
    // 35, 36: the product prefix of mounted names.
    virtual void SetMountPrefix(const _char* product) = 0;
    virtual const _char* GetMountPrefix() = 0;
    // 37, 38: game manifest versions: a request task (0: none), then the
    // answer copied out once it is held (clear 1 marks it taken).
    virtual _dword RequestGameMainManifest(const _char* product, const _char* version) = 0;
    virtual _bool TakeGameMainManifestAck(GameMainManifestInfo* info, _bool clear) = 0;

protected:
    // Destroyed only through slot 0.
    ~IFileDownloader() {}
};

}
