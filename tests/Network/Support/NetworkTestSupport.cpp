/*
 * Gives each network test its own manager and a fresh record of what the raw-socket callbacks saw.
 * The callbacks append to the record, and tests poll it through WaitUntil or WaitTicking, passing
 * the manager so that its lock is held during the check. TearDown releases the accepted sockets
 * and then the manager and record. The port helpers bind and release sockets to find ports that
 * are free.
 */
#include "tests/Network/Support/NetworkTestSupport.h"

#include "Source/Network/Sockets/DestinationGuard.h"

namespace NetworkTest
{

// Static because the callbacks are plain functions without a context argument. It is null outside
// a running test.
RawRecord* ManagerTest::sRaw = nullptr;

namespace
{

// Every network test runs with the destination guard on: nothing outside
// 127.0.0.0/8 is dialled or sent to.
class LoopbackOnly : public ::testing::Environment
{
public:
    void SetUp() override { Tessik::DestinationGuard::KeepToLoopback(); }
};

// Registered during static initialisation, so the guard is set before the first test runs.
// GoogleTest owns and deletes the environment.
const ::testing::Environment* const sLoopbackOnly = ::testing::AddGlobalTestEnvironment(new LoopbackOnly());

// 1 when condition holds, read under the manager's lock when one is given.
bool Holds(const std::function<bool()>& condition, Tessik::NetworkManager* manager)
{
    if (manager == nullptr)
        return condition();
    // Held just for the check, so the network thread can take the lock while Poll sleeps.
    Tessik::ScopedLock lock(*manager->GetLock());
    return condition();
}

bool Poll(const std::function<bool()>& condition, Tessik::NetworkManager* manager, _dword clockstep)
{
    const DWORD start = ::GetTickCount();
    // The limit uses the system tick count, so it expires even while the engine clock stands
    // still. The unsigned difference survives a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    while (::GetTickCount() - start < _GENEROUS_WAIT)
    {
        if (Holds(condition, manager))
            return true;
        Tessik::Clock::AdvanceTestClock(clockstep);
        ::Sleep(1);
    }
    return false;
}

void OnAccept(Tessik::ITCPSocket* socket)
{
    ManagerTest::Raw().mAccepted.push_back(socket);
}

void OnConnect(Tessik::ITCPSocket* socket, _dword error)
{
    ManagerTest::Raw().mConnected.push_back(std::make_pair(socket, error));
}

void OnError(Tessik::ITCPSocket* socket, _dword error)
{
    ManagerTest::Raw().mErrors.push_back(std::make_pair(socket, error));
}

void OnTCPReceive(Tessik::ITCPSocket* socket, void* data, _dword length)
{
    const Received piece = { socket, Tessik::Address(), std::string(static_cast<char*>(data), length) };
    ManagerTest::Raw().mReceived.push_back(piece);
}

void OnUDPReceive(Tessik::IUDPSocket* socket, const Tessik::Address* sender, void* data, _dword length)
{
    const Received piece = { socket, *sender, std::string(static_cast<char*>(data), length) };
    ManagerTest::Raw().mReceived.push_back(piece);
}

}

bool WaitUntil(const std::function<bool()>& condition, Tessik::NetworkManager* manager)
{
    return Poll(condition, manager, 0);
}

bool WaitTicking(const std::function<bool()>& condition, Tessik::NetworkManager* manager)
{
    return Poll(condition, manager, 1);
}

void ManagerTest::SetUp()
{
    // The record must exist before the callbacks are set, as they dereference it.
    sRaw = new RawRecord();
    mManager = new Tessik::NetworkManager();
    mManager->SetTCPAcceptCallback(OnAccept);
    mManager->SetTCPConnectCallback(OnConnect);
    mManager->SetTCPErrorCallback(OnError);
    mManager->SetTCPReceiveCallback(OnTCPReceive);
    mManager->SetUDPReceiveCallback(OnUDPReceive);
}

Tessik::Address ManagerTest::ReleasedAddress()
{
    return ReleasedTCPAddress(*mManager);
}

Tessik::Address ReleasedTCPAddress(Tessik::INetworkManager& manager)
{
    Tessik::Address address = {};
    Tessik::ITCPSocket* probe = manager.CreateTCPSocket(Loopback(Tessik::Address::_TYPE_TCP));
    if (probe == nullptr)
        return address;
    // The probe was bound to port 0, so the port picked by the system is known just from the
    // socket itself.
    probe->GetLocalAddress(&address);
    manager.ReleaseTCPSocket(&probe);
    return address;
}

_word ReleasedPortOfBoth(Tessik::INetworkManager& manager)
{
    for (int attempt = 0; attempt < 100; attempt++)
    {
        Tessik::Address address = ReleasedTCPAddress(manager);
        if (address.mPort == 0)
            continue;
        address.mType = Tessik::Address::_TYPE_UDP;
        Tessik::IUDPSocket* udp = manager.CreateUDPSocket(address);
        // TCP and UDP have separate port spaces, so a port that was free for TCP may be taken for
        // UDP. Another round then tries a new one.
        if (udp == nullptr)
            continue;
        manager.ReleaseUDPSocket(&udp);
        return address.mPort;
    }
    return 0;
}

std::vector<Tessik::Address> TakeRefusedDestinations()
{
    Tessik::Array<Tessik::Address> taken;
    Tessik::DestinationGuard::TakeRefused(taken);
    std::vector<Tessik::Address> refused;
    for (_dword i = 0; i < taken.Number(); i++)
        refused.push_back(taken[i]);
    return refused;
}

void ManagerTest::TearDown()
{
    // Taking the list also empties it, so a refusal is not carried over into the next test.
    EXPECT_TRUE(TakeRefusedDestinations().empty()) << "the engine tried to reach beyond loopback";
    // Accepted sockets belong to the callee.
    for (Tessik::ITCPSocket* socket : sRaw->mAccepted)
        mManager->ReleaseTCPSocket(&socket);
    // The manager goes before the record, because a callback that still arrives during its
    // destruction would write to the record.
    delete mManager;
    mManager = nullptr;
    delete sRaw;
    sRaw = nullptr;
}

}
