/*
 * Routes the callbacks of a network manager into one shared record, so that tests can check which
 * events came and in what order within each kind. SetUp creates the record before the manager and
 * its callbacks, because the callbacks are free functions that reach it only through a static
 * pointer.
 */
#include "NetworkTestSupport.h"

namespace NetworkTest
{

RawRecord* ManagerTest::sRaw = nullptr;

namespace
{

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
    // The bytes are copied with their explicit length, so zeros inside them are kept and the
    // record does not depend on the receive buffer.
    const Received piece = { socket, Tessik::Address(), std::string(static_cast<char*>(data), length) };
    ManagerTest::Raw().mReceived.push_back(piece);
}

void OnUDPReceive(Tessik::IUDPSocket* socket, const Tessik::Address* sender, void* data, _dword length)
{
    const Received piece = { socket, *sender, std::string(static_cast<char*>(data), length) };
    ManagerTest::Raw().mReceived.push_back(piece);
}

}

void ManagerTest::SetUp()
{
    sRaw = new RawRecord();
    mManager = new Tessik::NetworkManager();
    mManager->SetTCPAcceptCallback(OnAccept);
    mManager->SetTCPConnectCallback(OnConnect);
    mManager->SetTCPErrorCallback(OnError);
    mManager->SetTCPReceiveCallback(OnTCPReceive);
    mManager->SetUDPReceiveCallback(OnUDPReceive);
}

void ManagerTest::TearDown()
{
    // Accepted sockets belong to the callee.
    for (Tessik::ITCPSocket* socket : sRaw->mAccepted)
        mManager->ReleaseTCPSocket(&socket);
    delete mManager;
    mManager = nullptr;
    delete sRaw;
    sRaw = nullptr;
}

}
