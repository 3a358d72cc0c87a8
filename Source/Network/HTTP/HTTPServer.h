// Tessik::HTTPServer: one file server of the HTTP downloader: its connection,
// the queue of tasks waiting for it and the worker thread that fetches them,
// one pass every 10 ms. The lock guards only the queue.
#pragma once

#include "Common/Queue.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Common/Threads/Thread.h"
#include "Source/Network/HTTP/HTTPConnection.h"

namespace Tessik
{

class HTTPTask;

class HTTPServer
{
public:
    enum
    {
        _PASS_INTERVAL = 10,
    };

    // Opens the connection to url on internet and starts the worker.
    HTTPServer(void* internet, StringPtr url);
    // Stops the worker after its current fetch, then drops the queue's
    // references.
    ~HTTPServer();

    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    // Puts task at the rear of the queue with a reference of the queue's own.
    // Any thread.
    void Enqueue(HTTPTask* task);
    // Tasks waiting. Any thread.
    _dword GetQueueNumber();
    const String& GetHost() const { return mConnection.GetHost(); }

private:
    static int DownloadThread(_dword user, _dword argument);
    // One pass over the tasks queued when it starts: each is fetched at most
    // once; abandoned ones are dropped unrequested, failed ones wait for their
    // back-off at the rear of the queue.
    void RunPass();
    void Process(HTTPTask* task);
    HTTPTask* TakeFront();
    void PutBack(HTTPTask* task);

    HTTPConnection mConnection;
    CriticalSection mLock;
    Thread mThread;
    Queue<HTTPTask*> mQueue;
};

}
