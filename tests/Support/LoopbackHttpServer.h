// Test support: a small HTTP server on 127.0.0.1 that answers GET requests with
// canned responses and remembers every request head it received. One
// connection at a time, closed after each answer.
#pragma once

#include <condition_variable>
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

    // Listens on port (0: a free port that the system picks) of a loopback
    // address (127.0.0.1 unless given, host order) and serves on a thread of
    // its own; true when listening.
    bool Start(unsigned short port = 0, unsigned long address = 0x7F000001);
    unsigned short Port() const { return mPort; }

    // The answer to a GET of path (as sent, e.g. "/data/file.txt"); paths
    // without an answer get 404.
    void SetResponse(const std::string& path, int status, const std::string& body);
    // The answer to a GET of path, sent byte for byte as given (status line,
    // headers and body), for answers that break the rules.
    void SetRawResponse(const std::string& path, const std::string& answer);
    // While held, a request is recorded at once but answered only once the
    // hold is lifted (also by the destructor).
    void HoldAnswers(bool hold);
    // The heads (request line and headers) of all requests so far.
    std::vector<std::string> Requests() const;

private:
    struct Response
    {
        std::string mPath;
        int mStatus;
        std::string mBody;
        bool mRaw;
    };

    void Serve();
    void Answer(unsigned int connection);
    std::string AnswerFor(const std::string& head) const;

    unsigned int mListener;
    unsigned short mPort;
    std::thread mThread;
    mutable std::mutex mLock;
    std::condition_variable mHoldChanged;
    bool mHold;
    std::vector<Response> mResponses;
    std::vector<std::string> mRequests;
};

}
