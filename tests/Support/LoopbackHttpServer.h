// Test support: a small HTTP server on 127.0.0.1 that answers GET requests with
// canned responses and remembers every request head it received. One
// connection at a time, closed after each answer.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport
{

class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Listens on port (0: a free port that the system picks) and serves on a
    // thread of its own; true when listening.
    bool Start(unsigned short port = 0);
    unsigned short Port() const { return mPort; }

    // The answer to a GET of path (as sent, e.g. "/data/file.txt"); paths
    // without an answer get 404.
    void SetResponse(const std::string& path, int status, const std::string& body);
    // The heads (request line and headers) of all requests so far.
    std::vector<std::string> Requests() const;

private:
    struct Response
    {
        std::string mPath;
        int mStatus;
        std::string mBody;
    };

    void Serve();
    void Answer(unsigned int connection);
    std::string AnswerFor(const std::string& head) const;

    unsigned int mListener;
    unsigned short mPort;
    std::thread mThread;
    mutable std::mutex mLock;
    std::vector<Response> mResponses;
    std::vector<std::string> mRequests;
};

}
