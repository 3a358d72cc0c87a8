/*
 * Serves canned HTTP answers on a loopback address from one background thread. Start binds the
 * listener and launches Serve, which accepts a connection, lets Answer read the request head, log
 * it, wait while answers are held and send the reply, and then closes it. Connections are handled
 * one by one, so a held answer also delays those behind it. mLock guards the responses, the
 * request log and the hold flag, which tests may change while the thread runs.
 */
#include "tests/Support/LoopbackHttpServer.h"

#include <winsock2.h>

namespace TestSupport
{

namespace
{

const size_t _MAX_HEAD = 16384;

std::string ReadHead(SOCKET connection)
{
    std::string head;
    char piece[1024];
    // The limit is tested before each read, so a head may reach 16383 + 1024 = 17407 bytes. Body
    // bytes that arrive with the head stay in it.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < _MAX_HEAD)
    {
        const int received = ::recv(connection, piece, sizeof(piece), 0);
        if (received <= 0)
            break;
        head.append(piece, (size_t) received);
    }
    return head;
}

void SendAll(SOCKET connection, const std::string& data)
{
    for (size_t sent = 0; sent < data.size();)
    {
        // send may take only part of the data, so the rest goes in further calls.
        const int count = ::send(connection, data.data() + sent, (int) (data.size() - sent), 0);
        if (count <= 0)
            return;
        sent += (size_t) count;
    }
}

// The path of "GET /path HTTP/1.1".
std::string PathOf(const std::string& head)
{
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "/a"; a head without two spaces
    // gives an empty path.
    const size_t start = head.find(' ');
    const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    return end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
}

}

LoopbackHttpServer::LoopbackHttpServer() : mListener(INVALID_SOCKET), mPort(0), mHold(false)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: a held Answer must be let go and the listener closed, or join would not
    // return. Winsock is shut down last because the thread uses it until then.
    HoldAnswers(false);
    if (mListener != INVALID_SOCKET)
        ::closesocket(mListener);
    if (mThread.joinable())
        mThread.join();
    ::WSACleanup();
}

bool LoopbackHttpServer::Start(unsigned short port, unsigned long loopback)
{
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(loopback);
    address.sin_port = htons(port);
    int length = sizeof(address);
    // Port 0 lets the system choose; getsockname then fills in the real port for mPort.
    if (listener == INVALID_SOCKET || ::bind(listener, (sockaddr*) &address, sizeof(address)) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, (sockaddr*) &address, &length) != 0)
    {
        if (listener != INVALID_SOCKET)
            ::closesocket(listener);
        return false;
    }
    mListener = (unsigned int) listener;
    mPort = ntohs(address.sin_port);
    mThread = std::thread(&LoopbackHttpServer::Serve, this);
    return true;
}

void LoopbackHttpServer::SetResponse(const std::string& path, int status, const std::string& body)
{
    std::lock_guard<std::mutex> guard(mLock);
    mResponses.push_back(Response{ path, status, body, false });
}

void LoopbackHttpServer::SetRawResponse(const std::string& path, const std::string& answer)
{
    std::lock_guard<std::mutex> guard(mLock);
    mResponses.push_back(Response{ path, 0, answer, true });
}

void LoopbackHttpServer::HoldAnswers(bool hold)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        mHold = hold;
    }
    mHoldChanged.notify_all();
}

std::vector<std::string> LoopbackHttpServer::Requests() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRequests;
}

void LoopbackHttpServer::Serve()
{
    // Ends when the destructor closes the listener.
    for (;;)
    {
        const SOCKET connection = ::accept(mListener, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return;
        Answer((unsigned int) connection);
        ::closesocket(connection);
    }
}

void LoopbackHttpServer::Answer(unsigned int connection)
{
    const std::string head = ReadHead(connection);
    {
        // The request is logged before the wait, so tests can see it while its answer is held. The
        // block ends before AnswerFor, which takes the same non-recursive mutex.
        std::unique_lock<std::mutex> guard(mLock);
        mRequests.push_back(head);
        mHoldChanged.wait(guard, [this] { return !mHold; });
    }
    SendAll(connection, AnswerFor(head));
}

std::string LoopbackHttpServer::AnswerFor(const std::string& head) const
{
    std::lock_guard<std::mutex> guard(mLock);
    int status = 404;
    std::string body = "not found";
    bool raw = false;
    // There is no break, so the last response set for a path wins; with no match the 404 stands.
    for (const Response& response : mResponses)
        if (response.mPath == PathOf(head))
        {
            status = response.mStatus;
            body = response.mBody;
            raw = response.mRaw;
        }
    if (raw)
        return body;
    return "HTTP/1.1 " + std::to_string(status) + " Canned\r\nContent-Type: application/octet-stream\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}
