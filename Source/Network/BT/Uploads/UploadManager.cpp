/*
 * Takes chunk requests into two queues and sends them out as file data pieces. AddRequest only
 * counts and queues; ProcessRequests works on the front request of a queue, gets its stream from
 * the cache, reads once into the session's send buffer and sends from there. The total and
 * per-link byte counts must match what the queues hold, so bytes leave them through Unqueue, which
 * Leave calls for a whole request.
 */
#include "Source/Network/BT/Uploads/UploadManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Uploads/IUploadSession.h"
#include "Source/Storage/Faces/IDataStream.h"

#include <string.h>

namespace Tessik
{

UploadManager::~UploadManager()
{
    // Leave ends the use a request has on its cache entry. The cache is a member, destroyed after
    // this body, so the entries still exist here.
    while (mLANQueue.Number() > 0)
        Leave(mLANQueue);
    while (mOtherQueue.Number() > 0)
        Leave(mOtherQueue);
}

_qword UploadManager::GetLinkQueuedBytes(_dword connection) const
{
    Array<LinkBytes>::ConstIterator found = mLinkBytes.SearchAscending(connection);
    return found.Valid() ? found->mObject2 : 0;
}

_bool UploadManager::AddRequest(_dword connection, StringPtr path, _dword task, _dword offset, _dword length,
                                _bool lan)
{
    length = ServedLength(length);
    if (mQueuedBytes > _MAX_QUEUED)
    {
        Trace::PrintErrorTime();
        Trace::PrintError(L"[P2P] Drop request because current has %d bytes in queue.\r\n", (int) mQueuedBytes);
        return _false;
    }
    // Exactly 512 KiB is allowed: with 0x70000 bytes queued, a request of 0x10000 is taken and one
    // of 0x10001 is refused.
    if (GetLinkQueuedBytes(connection) + length > _MAX_LINK_QUEUED)
    {
        Trace::PrintError(L"[P2P] Drop request from cid(%d) because it has %u bytes in queue\r\n", connection,
                          (_dword) GetLinkQueuedBytes(connection));
        return _false;
    }
    Request request;
    request.mPath = path;
    request.mEntry = _null;
    request.mTask = task;
    request.mOffset = offset;
    request.mLength = length;
    request.mConnection = connection;
    (lan ? mLANQueue : mOtherQueue).Enqueue(request);
    mQueuedBytes += length;
    Array<LinkBytes>::Iterator found = mLinkBytes.SearchAscending(connection);
    if (found.Valid())
        found->mObject2 += length;
    else
        mLinkBytes.InsertAscending(LinkBytes(connection, length));
    return _true;
}

void UploadManager::DropLinkRequests(_dword connection)
{
    // Zero bytes stands for no requests, which holds because OnFileDataReq lets no request of
    // length 0 through.
    if (GetLinkQueuedBytes(connection) == 0)
        return;
    DropFromQueue(mLANQueue, connection);
    DropFromQueue(mOtherQueue, connection);
}

// One turn of the queue: the link's requests leave, the others go round to
// the back in their order.
void UploadManager::DropFromQueue(Queue<Request>& queue, _dword connection)
{
    // The count is fixed at the start because kept requests go back into the same queue: with A1
    // B1 A2 C1 and A dropped, four turns leave B1 C1. A kept request carries its cache entry
    // along, so its use is not ended.
    for (_dword turn = queue.Number(); turn > 0; turn--)
    {
        if (queue.Front().mConnection == connection)
        {
            Leave(queue);
            continue;
        }
        const Request kept = queue.Front();
        queue.Front().mPath = L"";
        queue.Dequeue();
        queue.Enqueue(kept);
    }
}

// Local requests first, whatever the budget once serving started; then the
// others while the budget of this second lasts.
void UploadManager::ProcessRequests(IUploadSession& session)
{
    if (mQueuedBytes == 0)
        return;
    const double start = Clock::GetPreciseMilliseconds();
    const int queued = (int) mQueuedBytes;
    _dword sent = session.GetUploadedThisSecond();
    // A spent budget holds back local requests too. Once under way they are not cut by it, but
    // their bytes still add to sent and leave less for the other queue.
    if (BudgetRoom(session, sent) > 0 && ServeQueue(mLANQueue, session, _false, sent, start))
        ServeQueue(mOtherQueue, session, _true, sent, start);
    const double elapsed = Clock::GetPreciseMilliseconds() - start;
    if (elapsed <= _SLOW_PASS_MS)
        return;
    Trace::PrintErrorTime();
    Trace::PrintError(L"UploadManager::ProcessRequests, %d bytes in queue", queued);
    Trace::PrintError(L" time(%f)\r\n", elapsed);
}

// The bytes the upload budget still allows this second, at most one read;
// never below 0.
_dword UploadManager::BudgetRoom(IUploadSession& session, _dword sent)
{
    const int budget = session.GetUploadBudget();
    if (budget < 0)
        return _MAX_READ;
    // Local traffic can carry sent past the budget, and the comparison keeps the unsigned
    // difference from wrapping: a budget of 100000 with 120000 sent gives 0, with 70000 sent
    // 30000.
    const _dword room = (_dword) budget > sent ? (_dword) budget - sent : 0;
    return room < (_dword) _MAX_READ ? room : (_dword) _MAX_READ;
}

// 0 when the pass ends here: the budget is spent or the time is up.
_bool UploadManager::ServeQueue(Queue<Request>& queue, IUploadSession& session, _bool budgeted, _dword& sent,
                                double start)
{
    while (queue.Number() > 0)
    {
        const _dword limit = budgeted ? BudgetRoom(session, sent) : (_dword) _MAX_READ;
        if (limit == 0)
            return _false;
        ServeOne(queue, session, limit, sent);
        // The clock is read after a request, so one slow read can overrun the limit. When local
        // requests use up the time, the other queue waits for the next pass.
        if (Clock::GetPreciseMilliseconds() - start > _PASS_LIMIT_MS)
        {
            Trace::PrintError(L"[P2P] Reach max time, still has %d bytes in queue\r\n", (int) mQueuedBytes);
            return _false;
        }
    }
    return _true;
}

// Serves at most limit bytes of the front request; a request cut by the
// limit keeps its rest queued, anything that fails drops it unanswered.
void UploadManager::ServeOne(Queue<Request>& queue, IUploadSession& session, _dword limit, _dword& sent)
{
    Request& request = queue.Front();
    if (!session.IsLinkConnected(request.mConnection))
        return Leave(queue);
    // Acquired once per request and kept across passes; the matching EndUse is in Leave.
    if (request.mEntry == _null)
        request.mEntry = mCache.Acquire(request.mPath, session.VerifiesUploads());
    if (request.mEntry == _null)
        return Leave(queue);
    const _dword bytes = request.mLength < limit ? request.mLength : limit;
    IDataStream* stream = request.mEntry->mStream;
    // The data is read one header's length into the buffer, leaving room for the first piece's
    // header. The sum is taken in 64 bits so that a high offset cannot wrap past the size test.
    if ((_qword) request.mOffset + bytes > stream->GetSize() ||
        !stream->ReadAt(session.GetSendBuffer() + sizeof(BTFileDataMessage), bytes, request.mOffset))
        return Leave(queue);
    const _dword delivered = SendPieces(session, request, bytes);
    session.RecordUpload(request.mConnection, delivered);
    sent += delivered;
    if (delivered < bytes || bytes == request.mLength)
        return Leave(queue);
    // With 300000 bytes asked and a limit of 100000, the offset moves on by 100000, 200000 stay
    // queued, and only the 100000 sent leave the counts.
    request.mOffset += bytes;
    request.mLength -= bytes;
    Unqueue(request.mConnection, bytes);
}

// Each piece goes out with its header written just before its bytes in the
// send buffer; the bytes that reached the link.
_dword UploadManager::SendPieces(IUploadSession& session, const Request& request, _dword bytes)
{
    _byte* buffer = session.GetSendBuffer();
    _dword delivered = 0;
    while (delivered < bytes)
    {
        const _dword piece = bytes - delivered < (_dword) BTMessage::_MAX_PIECE_LENGTH
                                 ? bytes - delivered
                                 : (_dword) BTMessage::_MAX_PIECE_LENGTH;
        BTFileDataMessage header = { { BTMessage::_CATEGORY, BTMessage::_ID_FILE_DATA_ACK }, request.mTask,
                                     request.mOffset + delivered, piece };
        // The header overwrites the end of the piece before it, which has already been sent: 2500
        // bytes go out as 1024, 1024 and 452, with headers at buffer offsets 0, 1024 and 2048.
        memcpy(buffer + delivered, &header, sizeof(header));
        if (!session.SendPiece(request.mConnection, buffer + delivered, sizeof(header) + piece))
            break;
        delivered += piece;
    }
    return delivered;
}

void UploadManager::Leave(Queue<Request>& queue)
{
    Request& request = queue.Front();
    Unqueue(request.mConnection, request.mLength);
    if (request.mEntry != _null)
        UploadStreamCache::EndUse(*request.mEntry);
    request.mEntry = _null;
    request.mPath = L"";
    queue.Dequeue();
}

void UploadManager::Unqueue(_dword connection, _dword bytes)
{
    mQueuedBytes -= bytes;
    Array<LinkBytes>::Iterator found = mLinkBytes.SearchAscending(connection);
    if (!found.Valid())
        return;
    found->mObject2 -= bytes;
    // A record at 0 is removed, so mLinkBytes holds just the links with bytes waiting.
    if (found->mObject2 == 0)
        mLinkBytes.Remove(found.mIndex);
}

}
