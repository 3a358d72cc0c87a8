// Test support of the network tests: a network manager per test, loopback
// Addresses, a bounded wait for what the network thread does, the raw-socket
// callbacks recorded per test, and a small session for the event tests.
#pragma once

#include "Source/Common/System/Clock.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sessions/SessionCore.h"
#include "Source/Network/Sockets/AddressParser.h"
#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace NetworkTest
{

using TestSupport::_GENEROUS_WAIT;

const _dword _LOOPBACK = 0x7F000001;

inline Tessik::Address Loopback(_word type, _word port = 0)
{
    const Tessik::Address address = { _LOOPBACK, type, port };
    return address;
}

// Polls condition (under the manager's lock when one is given) until it holds
// or the generous bound passes. The engine clock stays where it is.
bool WaitUntil(const std::function<bool()>& condition, Tessik::NetworkManager* manager = nullptr);

// WaitUntil that moves the engine clock on by a millisecond at every poll that
// finds condition false: for what happens only at the manager's updates, which
// run once the engine clock has moved. Never for a case placed on a limit.
bool WaitTicking(const std::function<bool()>& condition, Tessik::NetworkManager* manager = nullptr);

// A loopback TCP Address that nobody listens at: its port was bound by a
// socket of manager and released again; port 0 when binding failed.
Tessik::Address ReleasedTCPAddress(Tessik::INetworkManager& manager);

// A loopback port that the system chose and that sockets of manager bound
// over TCP and over UDP and released again: for a test that hosts both at one
// announced port (a seeder's login). 0 when none was found.
_word ReleasedPortOfBoth(Tessik::INetworkManager& manager);

// The destinations outside 127.0.0.0/8 that the engine was refused since the
// last call, oldest first; every manager test ends with none left.
std::vector<Tessik::Address> TakeRefusedDestinations();

// A received piece of a raw socket.
struct Received
{
    void* mSocket;
    Tessik::Address mSender;
    std::string mBytes;
};

// What the raw-socket callbacks saw; read under the manager's lock.
struct RawRecord
{
    std::vector<Tessik::ITCPSocket*> mAccepted;
    std::vector<std::pair<Tessik::ITCPSocket*, _dword>> mConnected;
    std::vector<std::pair<Tessik::ITCPSocket*, _dword>> mErrors;
    std::vector<Received> mReceived;

    // Bytes received on socket, in order.
    std::string BytesOf(void* socket) const
    {
        std::string bytes;
        for (const Received& piece : mReceived)
            if (piece.mSocket == socket)
                bytes += piece.mBytes;
        return bytes;
    }
};

// A manager of its own (not published) with the raw callbacks recording into
// mRaw; the manager is destroyed after each test.
class ManagerTest : public ::testing::Test
{
public:
    // The record of the running test.
    static RawRecord& Raw() { return *sRaw; }

protected:
    void SetUp() override;
    void TearDown() override;

    Tessik::CriticalSection& Lock() { return *mManager->GetLock(); }
    // A loopback TCP Address that nobody listens at: its port was bound by a
    // socket of the manager and released again.
    Tessik::Address ReleasedAddress();

    Tessik::NetworkManager* mManager = nullptr;

private:
    static RawRecord* sRaw;
};

// A session for the event tests: live connections, what the manager asked of
// it, and an optional action on each of its updates (network thread).
class TestSession : public Tessik::SessionCore
{
public:
    explicit TestSession(_dword id) : SessionCore(id) {}

    Tessik::INetworkSession* GetInterface() override { return nullptr; }
    void Update(_dword) override
    {
        mUpdates++;
        if (mOnUpdate)
            mOnUpdate(*this);
    }
    _bool HasConnection(_dword connection) override { return mLive.count(connection) != 0; }
    void ConnectionEstablished(_dword) override { mEstablished++; }
    void ConnectionEnded(_dword) override
    {
        if (mEstablished > 0)
            mEstablished--;
    }
    void CloseAllQuietly() override { mQuietCloses++; }
    void PurgeClosedConnections() override { mPurges++; }

    std::set<_dword> mLive = { 1, 2 };
    int mUpdates = 0;
    int mEstablished = 0;
    int mQuietCloses = 0;
    int mPurges = 0;
    std::function<void(TestSession&)> mOnUpdate;
};

}
