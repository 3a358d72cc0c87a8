// Test support: a loss and reorder stand-in for a real network. A small UDP
// relay on 127.0.0.1 that forwards datagrams between two endpoints and drops,
// holds back (reorders) or delays a chosen fraction of them. The choices come
// from a seeded generator, so the same seed and the same traffic give the
// same faults. One socket of its own; runs on a thread of its own.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace TestSupport
{

class UdpRelay
{
public:
    // What happens to the datagrams; fractions from 0.0 to 1.0.
    struct Faults
    {
        double mLoss = 0.0;          // dropped
        double mReorder = 0.0;       // held back until the next 1 to 3 datagrams of its direction passed
        double mDelay = 0.0;         // held back for mDelayMilliseconds
        unsigned mDelayMilliseconds = 0;
        unsigned mSeed = 1;
    };

    // Counts of what the relay did, in both directions together.
    struct Counters
    {
        unsigned mForwarded = 0;
        unsigned mDropped = 0;
        unsigned mReordered = 0;
        unsigned mDelayed = 0;
    };

    UdpRelay();
    // Stops the thread and closes the socket.
    ~UdpRelay();

    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // Binds 127.0.0.1 on a free port and forwards between the endpoints
    // (IPv4 and port in host order): datagrams from one go to the other,
    // datagrams from anyone else are ignored. True when running.
    bool Start(unsigned first, unsigned short firstport, unsigned second, unsigned short secondport,
               const Faults& faults);
    // The relay's own port, where both endpoints send.
    unsigned short Port() const { return mPort; }
    // Changes the faults from now on (the generator keeps running).
    void SetFaults(const Faults& faults);
    Counters GetCounters() const;

private:
    struct Endpoint
    {
        unsigned mIP;
        unsigned short mPort;
    };

    // A datagram waiting to be forwarded.
    struct Held
    {
        int mDirection;             // 0: towards the second endpoint, 1: towards the first
        unsigned mAfterDatagrams;   // forwarded once this many later datagrams of its direction passed
        unsigned long mDueTick;     // ... and not before this tick (0: no time bound)
        std::vector<char> mBytes;
    };

    void Run();
    void Route(const char* data, int length, int direction);
    void Forward(const char* data, size_t length, int direction);
    void ReleaseDue(int direction, bool counted);
    double NextFraction();

    unsigned mSocket;
    unsigned short mPort;
    Endpoint mEndpoints[2];
    Faults mFaults;
    unsigned mState;
    Counters mCounters;
    std::deque<Held> mHeld;
    std::atomic<bool> mStop;
    std::thread mThread;
    mutable std::mutex mLock;
};

}
