/*
 * Passes UDP datagrams between two endpoints through one socket and applies seeded faults on the
 * way. Run receives on the relay's thread and finds the direction from the sender, Route decides
 * the datagram's fate, and ReleaseDue later sends what was held back. The faults, the generator
 * state, the counters and the held queue are shared with the test's thread under mLock; Route,
 * Forward and ReleaseDue expect the caller to hold it.
 */
#include "tests/Support/UdpRelay.h"

#include <winsock2.h>

namespace TestSupport
{

namespace
{

// A held-back datagram goes out after this long even when no later datagram
// of its direction comes to pass it.
const unsigned long _REORDER_LIMIT_MS = 50;
// Marks a delayed datagram, which only its due time may release, however many others pass it.
const unsigned _NEVER_BY_COUNT = 0xFFFFFFFFu;
const int _MAX_DATAGRAM = 65536;

sockaddr_in SocketAddress(unsigned ip, unsigned short port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

}

UdpRelay::UdpRelay() : mSocket(INVALID_SOCKET), mPort(0), mEndpoints(), mState(1), mStop(false)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
}

UdpRelay::~UdpRelay()
{
    // The thread must have ended before the socket it uses is closed. Datagrams still held at this
    // point are never sent.
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    if (mSocket != INVALID_SOCKET)
        ::closesocket(mSocket);
    ::WSACleanup();
}

bool UdpRelay::Start(unsigned first, unsigned short firstport, unsigned second, unsigned short secondport,
                     const Faults& faults)
{
    SOCKET relay = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Port 0 lets the system choose; getsockname then writes the chosen port into address.
    sockaddr_in address = SocketAddress(INADDR_LOOPBACK, 0);
    int length = sizeof(address);
    int buffer = 4 * 1024 * 1024;
    if (relay == INVALID_SOCKET || ::bind(relay, (sockaddr*) &address, sizeof(address)) != 0 ||
        ::getsockname(relay, (sockaddr*) &address, &length) != 0)
    {
        if (relay != INVALID_SOCKET)
            ::closesocket(relay);
        return false;
    }
    ::setsockopt(relay, SOL_SOCKET, SO_RCVBUF, (const char*) &buffer, sizeof(buffer));
    mSocket = (unsigned) relay;
    mPort = ntohs(address.sin_port);
    mEndpoints[0] = { first, firstport };
    mEndpoints[1] = { second, secondport };
    SetFaults(faults);
    // The thread starts last because Run reads the socket, the endpoints and the faults set above.
    mThread = std::thread(&UdpRelay::Run, this);
    return true;
}

void UdpRelay::SetFaults(const Faults& faults)
{
    std::lock_guard<std::mutex> guard(mLock);
    mFaults = faults;
    // Each call starts the generator again at the seed. A state of 0 would stay 0 for ever under
    // xorshift, so 1 takes its place.
    mState = faults.mSeed != 0 ? faults.mSeed : 1;
}

UdpRelay::Counters UdpRelay::GetCounters() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mCounters;
}

// Waits at most a millisecond per turn, so held datagrams leave on time and
// the stop flag is seen at once.
void UdpRelay::Run()
{
    std::vector<char> data(_MAX_DATAGRAM);
    while (!mStop)
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET((SOCKET) mSocket, &readable);
        timeval wait = { 0, 1000 };
        if (::select(0, &readable, nullptr, nullptr, &wait) > 0)
        {
            sockaddr_in sender = {};
            int senderlength = sizeof(sender);
            const int length =
                ::recvfrom(mSocket, data.data(), (int) data.size(), 0, (sockaddr*) &sender, &senderlength);
            const unsigned ip = ntohl(sender.sin_addr.s_addr);
            const unsigned short port = ntohs(sender.sin_port);
            // This guard ends with the block, before the next one is taken; the mutex is not
            // recursive. A negative length means that the receive failed, and nothing is routed.
            std::lock_guard<std::mutex> guard(mLock);
            for (int direction = 0; direction < 2 && length >= 0; direction++)
                if (mEndpoints[direction].mIP == ip && mEndpoints[direction].mPort == port)
                    Route(data.data(), length, direction);
        }
        std::lock_guard<std::mutex> guard(mLock);
        ReleaseDue(0, false);
        ReleaseDue(1, false);
    }
}

// One datagram from the endpoint of direction: dropped, held back or
// forwarded, by one draw of the generator.
void UdpRelay::Route(const char* data, int length, int direction)
{
    // The draw falls into consecutive bands. With loss 0.1, reorder 0.2 and delay 0.3, a draw of
    // 0.05 drops, 0.25 reorders, 0.5 delays and 0.7 forwards at once.
    const double draw = NextFraction();
    const unsigned long now = ::GetTickCount();
    if (draw < mFaults.mLoss)
    {
        mCounters.mDropped++;
        return;
    }
    Held held = { direction, 0, 0, std::vector<char>(data, data + length) };
    if (draw < mFaults.mLoss + mFaults.mReorder)
    {
        // A second draw picks the count: 0.5 * 3 is cut to 1, which gives 2 datagrams to wait for.
        held.mAfterDatagrams = 1 + (unsigned) (NextFraction() * 3);
        held.mDueTick = now + _REORDER_LIMIT_MS;
        mHeld.push_back(held);
        mCounters.mReordered++;
        return;
    }
    if (draw < mFaults.mLoss + mFaults.mReorder + mFaults.mDelay)
    {
        held.mAfterDatagrams = _NEVER_BY_COUNT;
        held.mDueTick = now + mFaults.mDelayMilliseconds;
        mHeld.push_back(held);
        mCounters.mDelayed++;
        return;
    }
    Forward(data, (size_t) length, direction);
    // Released only after the forward above, so that a held datagram really leaves behind the one
    // that passed it. Dropped and held datagrams do not count as passing.
    ReleaseDue(direction, true);
}

void UdpRelay::Forward(const char* data, size_t length, int direction)
{
    const Endpoint& target = mEndpoints[1 - direction];
    const sockaddr_in address = SocketAddress(target.mIP, target.mPort);
    ::sendto(mSocket, data, (int) length, 0, (const sockaddr*) &address, sizeof(address));
    mCounters.mForwarded++;
}

// Held datagrams of direction whose count ran out (counted: one more
// datagram of that direction just passed) or whose time has come.
void UdpRelay::ReleaseDue(int direction, bool counted)
{
    const unsigned long now = ::GetTickCount();
    for (size_t i = 0; i < mHeld.size();)
    {
        Held& held = mHeld[i];
        if (held.mDirection != direction)
        {
            i++;
            continue;
        }
        if (counted && held.mAfterDatagrams != _NEVER_BY_COUNT && held.mAfterDatagrams > 0)
            held.mAfterDatagrams--;
        // The signed difference stays right when the tick count wraps: now 0xFFFFFFF0 and due 0x10
        // give -32, which is not yet due.
        if (held.mAfterDatagrams != 0 && (long) (now - held.mDueTick) < 0)
        {
            i++;
            continue;
        }
        // The bytes are copied because erase ends the life of the element that held refers to. The
        // next element moves to index i, so i is not advanced.
        const std::vector<char> bytes = held.mBytes;
        mHeld.erase(mHeld.begin() + (long) i);
        Forward(bytes.data(), bytes.size(), direction);
    }
}

// xorshift32: repeatable for a seed, evenly spread over [0, 1).
double UdpRelay::NextFraction()
{
    // Seed 1 becomes 270369 after the three steps, a first fraction of about 0.00006.
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return (double) mState / 4294967296.0;
}

}
