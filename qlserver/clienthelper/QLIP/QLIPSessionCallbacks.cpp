/*
 * Routes the events of a network session to the QLIPProcessor stored as that session's user data.
 * Each callback looks the processor up anew from the session number, so no pointer is kept here,
 * and an event that finds no processor is dropped. The update event is what drives the processor's
 * timers.
 */
#include "qlserver/clienthelper/QLIP/QLIPSessionCallbacks.h"

#include "Source/Common/System/Singletons.h"

#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

QLIPProcessor* ProcessorOfSession(_dword session)
{
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    // The cast is unchecked, so the session's user data must be null or a pointer stored as a
    // QLIPProcessor.
    return manager != _null ? static_cast<QLIPProcessor*>(manager->GetSessionUserData(session)) : _null;
}

void OnConnectionCreated(_dword session, _dword connection)
{
    QLIPProcessor* processor = ProcessorOfSession(session);
    if (processor == _null)
        return;
    // The count is told first, so the connect handler already runs with this connection counted.
    processor->CountCreated();
    processor->OnNetlevelConnectOk(connection);
}

void OnConnectionDeleted(_dword session, _dword connection)
{
    QLIPProcessor* processor = ProcessorOfSession(session);
    if (processor == _null)
        return;
    processor->CountDeleted();
    processor->ImpDeleteConnection(session, connection);
}

void OnPacket(_dword session, _dword connection, void* data, _dword length)
{
    QLIPProcessor* processor = ProcessorOfSession(session);
    if (processor != _null)
        processor->ImpReceivePacket(session, connection, static_cast<const _byte*>(data), length);
}

void OnUpdate(_dword session)
{
    QLIPProcessor* processor = ProcessorOfSession(session);
    if (processor != _null)
        processor->RunTimers();
}

void OnConnectFailed(_dword session, _dword connection)
{
    QLIPProcessor* processor = ProcessorOfSession(session);
    if (processor != _null)
        processor->OnNetlevelConnectFalse(connection);
}

}

void SetQLIPSessionCallbacks(Tessik::INetworkManager& manager, _dword session)
{
    // The callbacks receive only session and connection numbers, so events do nothing until the
    // session's user data names the processor.
    manager.SetCreateConnectionCallback(OnConnectionCreated, session);
    manager.SetDeleteConnectionCallback(OnConnectionDeleted, session);
    manager.SetReceivePacketCallback(OnPacket, session);
    manager.SetUpdateSessionCallback(OnUpdate, session);
    manager.SetConnectFailedCallback(OnConnectFailed, session);
}

}
}
