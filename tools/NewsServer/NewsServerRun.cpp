// The news server's listening loop.
#include "tools/NewsServer/NewsServer.h"

#include "tools/Common/ConsoleStop.h"
#include "tools/Common/ToolAddressOption.h"
#include "tools/Common/ToolOutput.h"

#include "Source/Network/Sockets/AddressText.h"

#include <winsock2.h>

namespace NewsServerTool
{

namespace
{

// Looked at between reads, not within one: a head of 4095 bytes is still read on and can reach
// 4095 + 512 = 4607.
const size_t _MAX_HEAD = 4096;
// How long one wait for a connection lasts before the stop is looked at.
const long _POLL_MICROSECONDS = 200000;

// The request line and headers, up to the empty line or _MAX_HEAD bytes.
std::string ReadHead(SOCKET connection)
{
    std::string head;
    char buffer[512];
    // The whole head is searched after every read, because the empty line's four bytes may arrive
    // split over two reads.
    while (head.size() < _MAX_HEAD && head.find("\r\n\r\n") == std::string::npos)
    {
        const int got = ::recv(connection, buffer, sizeof(buffer), 0);
        // 0 means the client has closed its side and a negative value is an error; both end the
        // head with what has arrived, which may be nothing.
        if (got <= 0)
            break;
        head.append(buffer, (size_t) got);
    }
    return head;
}

// The path as a log line shows it: printable ASCII only.
Tessik::String Printable(const std::string& path)
{
    Tessik::String text;
    for (size_t i = 0; i < path.size() && i < 200; i++)
    {
        // Spaces, control characters and bytes outside ASCII become "?", so a request cannot break
        // or forge console lines; the text is cut at 200 characters.
        const _char c[2] = { path[i] > 32 && path[i] < 127 ? (_char) path[i] : L'?', 0 };
        text += c;
    }
    return text;
}

// Takes over the connection and closes it. The sending side is shut down first, so that the client
// sees the end of the answer, and the log line comes last, when AnswerFor has filled in status and
// path.
void Serve(SOCKET connection)
{
    int status = 0;
    std::string path;
    const std::string answer = AnswerFor(ReadHead(connection), status, path);
    ::send(connection, answer.data(), (int) answer.size(), 0);
    ::shutdown(connection, SD_SEND);
    ::closesocket(connection);
    ToolCommon::Print(L"[NEWS] GET %s %d\r\n", Printable(path).Text(), status);
}

// Binds and listens at the address and prints where it ended up. The listener stays the caller's
// to close, also on failure.
_bool Listen(SOCKET listener, const Tessik::Address& address)
{
    sockaddr_in place = {};
    place.sin_family = AF_INET;
    place.sin_addr.s_addr = ::htonl(address.mIP);
    place.sin_port = ::htons(address.mPort);
    if (::bind(listener, (sockaddr*) &place, sizeof(place)) != 0 || ::listen(listener, 8) != 0)
        return _false;
    // getsockname reads the size of the buffer from length and overwrites place with the bound
    // address, which is how a port chosen by the system becomes known.
    int length = sizeof(place);
    ::getsockname(listener, (sockaddr*) &place, &length);
    const Tessik::Address bound = { address.mIP, address.mType, ::ntohs(place.sin_port) };
    // The doubled %% prints a literal %s, the place where the launcher puts the language code.
    ToolCommon::Print(L"[NEWS] Serving http://%s/news/index_%%s.html\r\n", Tessik::AddressText(bound).Get());
    return _true;
}

// Waits up to 0.2 seconds for a client. select changes the set it is given, so the set is built
// anew on each call; a timeout (0) and an error (-1) both count as no connection.
_bool ConnectionWaits(SOCKET listener)
{
    fd_set waiting;
    FD_ZERO(&waiting);
    FD_SET(listener, &waiting);
    timeval poll = { 0, _POLL_MICROSECONDS };
    return ::select(0, &waiting, nullptr, nullptr, &poll) == 1;
}

}

int Run(Tessik::StringPtr text)
{
    WSADATA data;
    // A failed WSAStartup needs no WSACleanup; every later way out has to call it.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    Tessik::Address address;
    if (!ToolCommon::ReadAddress(text, _true, address))
    {
        ::WSACleanup();
        return 2;
    }
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The order matters: the console stop is installed only after the listener works, so listening
    // being true also means that there is a stop to release.
    const _bool listening = listener != INVALID_SOCKET && Listen(listener, address) && ToolCommon::ConsoleStop::Install();
    if (!listening)
        ToolCommon::Print(L"[NEWS] cannot listen at %s\r\n", text.Text());
    // The loop's pause is the wait in ConnectionWaits. A connection is served to its end before
    // the stop is looked at again.
    while (listening && !ToolCommon::ConsoleStop::Wait(0))
        if (ConnectionWaits(listener))
        {
            const SOCKET connection = ::accept(listener, nullptr, nullptr);
            if (connection != INVALID_SOCKET)
                Serve(connection);
        }
    if (listening)
        ToolCommon::ConsoleStop::Release();
    if (listener != INVALID_SOCKET)
        ::closesocket(listener);
    ::WSACleanup();
    return listening ? 0 : 1;
}

}
