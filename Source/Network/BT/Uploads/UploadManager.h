// Tessik::UploadManager: serves the chunk requests that peers send to a BT
// session. Requests wait in two queues, those of links on the local network
// first; every session update serves them from cached streams as file data
// pieces of at most 1024 bytes, within the upload budget and at most 200 ms.
// A request is served up to one read of 512 KiB, and one link may have at
// most 512 KiB queued. Not thread-safe: used under the network manager's
// lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Common/Queue.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Uploads/UploadStreamCache.h"

namespace Tessik
{

class IUploadSession;

class UploadManager
{
public:
    enum
    {
        _MAX_LINK_QUEUED = 0x80000,
        _MAX_QUEUED = 0x3FFFFFFF,
        _MAX_READ = 0x80000,
        _PASS_LIMIT_MS = 200,
        _SLOW_PASS_MS = 500,
    };

    UploadManager() : mLANQueue(20, 10), mOtherQueue(20, 10), mLinkBytes(20, 10), mQueuedBytes(0) {}
    // Empties both queues; the cache closes its streams.
    ~UploadManager();

    UploadManager(const UploadManager&) = delete;
    UploadManager& operator=(const UploadManager&) = delete;

    // The part of a request of length that is served: at most one read; the
    // rest is never sent (the requester asks again).
    static _dword ServedLength(_dword length) { return length < (_dword) _MAX_READ ? length : (_dword) _MAX_READ; }
    // Queues the served length of length bytes at offset of the resource at
    // path for task of the link of connection, local requests in their own
    // queue. 0, with a line on the error output, when the link or the manager
    // has too much queued already.
    _bool AddRequest(_dword connection, StringPtr path, _dword task, _dword offset, _dword length, _bool lan);
    // Drops every request of the link of connection unanswered: the link is
    // gone, and its connection id may come back for another link.
    void DropLinkRequests(_dword connection);
    // Serves what the budgets allow; once per session update.
    void ProcessRequests(IUploadSession& session);
    // Closes the streams unused for a minute; once a second.
    void AgeCache() { mCache.Age(); }

    // Open streams of the cache.
    _dword GetUploadStreamNumber() const { return mCache.Number(); }
    // Bytes queued over all links, and for the link of connection.
    _qword GetQueuedBytes() const { return mQueuedBytes; }
    _qword GetLinkQueuedBytes(_dword connection) const;
    // Requests waiting.
    _dword GetRequestNumber() const { return mLANQueue.Number() + mOtherQueue.Number(); }

private:
    struct Request
    {
        String mPath;
        UploadStreamCache::Entry* mEntry;
        _dword mTask;
        _dword mOffset;
        _dword mLength;
        _dword mConnection;
    };
    typedef Pair<_dword, _qword> LinkBytes;

    _bool ServeQueue(Queue<Request>& queue, IUploadSession& session, _bool budgeted, _dword& sent, double start);
    void ServeOne(Queue<Request>& queue, IUploadSession& session, _dword limit, _dword& sent);
    _dword SendPieces(IUploadSession& session, const Request& request, _dword bytes);
    void Leave(Queue<Request>& queue);
    void DropFromQueue(Queue<Request>& queue, _dword connection);
    void Unqueue(_dword connection, _dword bytes);
    static _dword BudgetRoom(IUploadSession& session, _dword sent);

    Queue<Request> mLANQueue;
    Queue<Request> mOtherQueue;
    Array<LinkBytes> mLinkBytes;
    _qword mQueuedBytes;
    UploadStreamCache mCache;
};

}
