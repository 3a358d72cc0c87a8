// Tessik::IBTSession: the face through which the owner of a peer-to-peer
// session drives it (the BT downloader in the launcher; a tracker program the
// tracker operations). Other modules call it by slot: the order below is a
// binary contract, every slot has its own name, arguments are plain 32-bit
// values, and there is no destructor slot (the network manager's
// ReleaseBTSession destroys the session). Unless marked "no lock", an
// operation runs under the network manager's lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

struct BTStatistics;
struct GameMainManifestInfo;

// The user callbacks; "sid" is the session id.
typedef void (*BTTrackerConnectedCallback)(_dword sid, const Address* local, const Address* remote);
typedef void (*BTTrackerLostCallback)(_dword sid, const Address* local, const Address* remote);
typedef void (*BTTrackerConnectFailedCallback)(_dword sid, const Address* remote);
typedef void (*BTServerMessageCallback)(_dword sid, const _char* text);
typedef void (*BTClientLoginCallback)(_dword sid, _dword connection);
typedef void (*BTClientLogoutCallback)(_dword sid, _dword connection);
typedef void (*BTShareFileCallback)(_dword sid, const _char* path, const MD5Code* hash, _dword size);
typedef void (*BTFileUnsharedCallback)(_dword sid, const MD5Code* hash);
typedef void (*BTFileSameCallback)(_dword sid, const _char* name, const MD5Code* hash, _dword size);
typedef void (*BTFileNotSameCallback)(_dword sid, const _char* name, const MD5Code* hash, _dword size);
typedef void (*BTTaskActivatedCallback)(_dword sid, const _char* name, const MD5Code* hash, _dword size,
                                        _dword mode, _dword task);
typedef void (*BTFileReadyCallback)(_dword sid, const _char* name, const MD5Code* hash, _dword size, _dword mode,
                                    _dword task);
typedef void (*BTSpareCallback)();
typedef void (*BTPeerRequestCallback)(_dword sid, _dword connection, const _char* path, const void* share,
                                      _dword entries);
typedef void (*BTReceiveMessageCallback)(_dword id, _dword length);

class IBTSession
{
public:
    // A client at the tracker role, as GetClientInfo reports it.
    struct ClientInfo
    {
        _dword mIdLow;
        _dword mIdHigh;
        const _char* mUserName;
        Address mRemoteAddress;
        Address mLoginAddress;
        _dword mSeeder;
        _dword mLoginMode;
        _dword mLatency;
        _dword mAge;
        _dword mDLFileNumber;
        _dword mULFileNumber;
        _dword mDLPeerNumber;
        _dword mULPeerNumber;
        float mDLSpeed;
        float mULSpeed;
        float mDataRate;
    };

    // A task as GetTaskInfo reports it.
    struct TaskInfo
    {
        MD5Code mHash;
        const _char* mName;
        _dword mSize;
        float mSpeed;
        float mProgress;
        _dword mReserved[2];
    };

    // 0 to 14: the user callbacks (no lock).
    virtual void SetTrackerConnectedCallback(BTTrackerConnectedCallback function) = 0;
    virtual void SetTrackerLostCallback(BTTrackerLostCallback function) = 0;
    virtual void SetTrackerConnectFailedCallback(BTTrackerConnectFailedCallback function) = 0;
    virtual void SetServerMessageCallback(BTServerMessageCallback function) = 0;
    virtual void SetClientLoginCallback(BTClientLoginCallback function) = 0;
    virtual void SetClientLogoutCallback(BTClientLogoutCallback function) = 0;
    virtual void SetShareFileCallback(BTShareFileCallback function) = 0;
    virtual void SetFileUnsharedCallback(BTFileUnsharedCallback function) = 0;
    virtual void SetFileSameCallback(BTFileSameCallback function) = 0;
    virtual void SetFileNotSameCallback(BTFileNotSameCallback function) = 0;
    virtual void SetTaskActivatedCallback(BTTaskActivatedCallback function) = 0;
    virtual void SetFileReadyCallback(BTFileReadyCallback function) = 0;
    virtual void SetSpareCallback(BTSpareCallback function) = 0;
    virtual void SetPeerRequestCallback(BTPeerRequestCallback function) = 0;
    virtual void SetReceiveMessageCallback(BTReceiveMessageCallback function) = 0;
    // 15: hold-for-check, verify-downloads, verify-uploads (no lock).
    virtual void SetOptions(_dword holdforcheck, _dword verifydownloads, _dword verifyuploads) = 0;
    // 16 to 20: the tracker role's hosting and the peer hosting.
    // 1 while tracker links are hosted (no lock).
    virtual _bool IsTrackerHosting() = 0;
    // Hosts tracker links over TCP and UDP at the address's port on every
    // local address; protocol id 0 means the built-in one; 1 when both hosts
    // succeed.
    virtual _bool HostTracker(_dword protocolid, const Address* address) = 0;
    virtual void StopTracker() = 0;
    virtual void UnhostTracker(const Address* address) = 0;
    virtual _bool IsPeerHosting() = 0;
    // 21 to 27: this client's tracker link. Login sends the login (hosting
    // peer links for modes 1 and above first) and returns the send result,
    // or 0.
    virtual _bool Login(_dword protocolid, _dword mode, const Address* address) = 0;
    virtual _bool LoginAtTrackerAddress(_dword protocolid, _dword mode) = 0;
    virtual void Logout() = 0;
    virtual _bool IsTrackerConnected() = 0;
    virtual _bool ConnectTrackerFrom(const Address* local, const Address* remote, _dword remotesession) = 0;
    virtual _bool ConnectTracker(const Address* remote, _dword remotesession) = 0;
    virtual void DisconnectTracker() = 0;
    // 28, 29: the tracker role's seeders (no lock).
    virtual _bool AddSeeder(const Address* address, _dword connection) = 0;
    virtual _bool RemoveSeeder(const Address* address) = 0;
    // 30, 31: the user name (sent at once when linked) and a file search.
    virtual _bool SetUserName(const _char* name) = 0;
    virtual _bool SearchFile(const _char* name) = 0;
    // 32 to 39: sharing.
    virtual _dword ShareGameMainManifests(const _char* archive, const _char* product) = 0;
    virtual _bool ShareMountedFile(const _char* product, const _char* file) = 0;
    virtual _bool ShareFile(const _char* product, const _char* name, const MD5Code* hash, _dword size) = 0;
    virtual _bool ShareResource(const _char* product, const _char* name) = 0;
    virtual _bool ShareAllResources(const _char* product, const _char* archive, _dword count) = 0;
    virtual _bool UnshareFile(const _char* name, const MD5Code* hash, _dword allowotherseeder) = 0;
    virtual _bool UnshareResource(const _char* name, _dword allowotherseeder) = 0;
    virtual _bool UnshareAllResources(const _char* archive, _dword allowotherseeder) = 0;
    // 40: keeps its place; returns 0 (no lock).
    virtual _dword Reserved40(_dword first, _dword second) = 0;
    // 41 to 48: tasks. The id of a task (0 on failure); *progress receives the
    // address of its progress value.
    virtual _dword StartCheckFile(const _char* name, const MD5Code* hash, _dword size, float** progress) = 0;
    virtual _dword StartCheckResource(const _char* name, float** progress) = 0;
    virtual _dword DownloadFile(const _char* name, const MD5Code* hash, _dword size, _dword mode,
                                float** progress) = 0;
    virtual _dword DownloadResource(const _char* name, _dword mode, float** progress) = 0;
    virtual _bool SetTaskName(_dword task, const _char* folder) = 0;
    virtual _bool ReleaseTask(_dword task) = 0;
    virtual _bool PauseTask(_dword task) = 0;
    virtual _bool ResumeTask(_dword task) = 0;
    // 49 to 51: budgets in bytes per second (-1 unlimited, 0 none) and the end
    // of the owner's downloads.
    virtual void SetMaxDownloadSpeed(int bytes) = 0;
    virtual void SetMaxUploadSpeed(int bytes) = 0;
    virtual void DownloadFinish() = 0;
    // 52, 53: task activation (no lock).
    virtual void LockTaskActivation() = 0;
    virtual _dword UnlockTaskActivation() = 0;
    // 54 to 68: queries.
    virtual _dword GetFirstClient() = 0;
    virtual _dword GetNextClient(_dword connection) = 0;
    virtual _bool GetClientInfo(_dword connection, ClientInfo* info) = 0;
    virtual _dword GetSharedFileNumber() = 0;
    virtual _dword GetSharerNumber(const MD5Code* hash) = 0;
    virtual _dword GetClientNumber() = 0;
    virtual _dword GetSharer(const MD5Code* hash, _dword index) = 0;
    virtual _dword GetTaskNumber() = 0;
    virtual _dword GetOutgoingPeerNumber() = 0;
    virtual _bool GetTaskInfo(_dword task, TaskInfo* info) = 0;
    // Keeps its place; returns 0 (no lock).
    virtual _dword GetTaskPeer(_dword first, _dword second, _dword third) = 0;
    virtual _dword GetUploadStreamNumber() = 0;
    virtual _dword GetIncomingPeerNumber() = 0;
    // 67, 68: keep their places; return 0 (no lock).
    virtual _dword Reserved67(_dword first, _dword second) = 0;
    virtual _dword Reserved68(_dword first, _dword second, _dword third) = 0;
    // 69 to 71: statistics (69 without the lock; the record stays valid for
    // the session's life).
    virtual BTStatistics* GetStatistics() = 0;
    virtual void PrintStatistics() = 0;
    virtual void ResetStatistics(_dword keeptotals) = 0;
    // 72, 73: the monitor window (no lock).
    virtual void ToggleMonitorWindow() = 0;
    virtual void RefreshMonitorWindow() = 0;
    // 74, 75: the product of this client, stored lower-cased; the first call
    // makes the session a client.
    virtual void SetMountPrefix(const _char* prefix) = 0;
    virtual const String* GetMountPrefix() = 0;
    // 76 to 79: game manifests and the client information log. The answer to
    // a request is taken with TakeGameMainManifestAck: 0 while none is held,
    // else the record is copied out (and with take 1 no longer held). 79 runs
    // without the lock.
    virtual _dword RequestGameMainManifest(const _char* product, const _char* selector) = 0;
    virtual _bool TakeGameMainManifestAck(GameMainManifestInfo* info, _dword take) = 0;
    virtual _bool RegisterGameMainManifest(const _char* product, const _char* file) = 0;
    virtual _bool EnableClientInfoLog(_bool on) = 0;

protected:
    ~IBTSession() {}
};

static_assert(sizeof(IBTSession::ClientInfo) == 72, "client record layout");
static_assert(sizeof(IBTSession::TaskInfo) == 40, "task record layout");

}
