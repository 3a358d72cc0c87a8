/*
 * Runs one worker that takes tasks from the front of a locked queue, fetches them over the
 * server's connection and puts unfinished ones back at the rear. The queue's reference travels
 * with the task: TakeFront hands it to the worker, PutBack returns it, and Process drops it once
 * the task is stored or abandoned. No lock is held during a fetch, so Enqueue does not wait for
 * the network.
 */
#include "Source/Network/HTTP/HTTPServer.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/HTTP/HTTPFetch.h"
#include "Source/Network/HTTP/HTTPTask.h"

namespace Tessik
{

HTTPServer::HTTPServer(void* internet, StringPtr url) : mLock(_true)
{
    mConnection.Open(internet, url);
    mThread.AddUpdateFunc(&HTTPServer::DownloadThread, (_dword) this, 0);
    mThread.Create(_PASS_INTERVAL);
}

HTTPServer::~HTTPServer()
{
    // The worker must have stopped before the queue is emptied, since it takes and puts back tasks
    // itself.
    mThread.Close();
    while (HTTPTask* task = TakeFront())
        task->DropReference();
}

void HTTPServer::Enqueue(HTTPTask* task)
{
    task->AddReference();
    ScopedLock lock(mLock);
    mQueue.Enqueue(task);
}

_dword HTTPServer::GetQueueNumber()
{
    ScopedLock lock(mLock);
    return mQueue.Number();
}

int HTTPServer::DownloadThread(_dword user, _dword)
{
    ((HTTPServer*) user)->RunPass();
    return 1;
}

void HTTPServer::RunPass()
{
    // The count is fixed at the start, so a task put back during the pass is not met again before
    // the next one.
    for (_dword number = GetQueueNumber(); number > 0; number--)
    {
        HTTPTask* task = TakeFront();
        if (task == _null)
            return;
        Process(task);
    }
}

void HTTPServer::Process(HTTPTask* task)
{
    if (task->IsAbandoned())
    {
        task->DropReference();
        return;
    }
    // Read before the fetch, so the back-off runs from the start of the attempt: one begun at 5000
    // that fails at 5800 is due again at 6000.
    const _dword now = Clock::GetTickCount();
    if (!task->IsDue(now))
    {
        PutBack(task);
        return;
    }
    if (HTTPFetch::Fetch(mConnection, *task))
    {
        task->DropReference();
        return;
    }
    task->DelayRetry(now);
    PutBack(task);
}

HTTPTask* HTTPServer::TakeFront()
{
    ScopedLock lock(mLock);
    if (mQueue.Number() == 0)
        return _null;
    HTTPTask* task = mQueue.Front();
    mQueue.Dequeue();
    return task;
}

void HTTPServer::PutBack(HTTPTask* task)
{
    ScopedLock lock(mLock);
    mQueue.Enqueue(task);
}

}
