// GameDataRequest: the request's buffer, its time-out entry, and the length
// check of its answer.
#include "qlserver/clienthelper/DP/GameDataRequest.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/DP/GameDataMessages.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

#include <new>

namespace QLClientHelper1
{

// Builds a request in one block and pairs it with its answer through the context field. A null
// m_pBytes marks a failed build, so IsBuilt must be asked before Time, which writes into the
// block. On the way back GameDataAnswerLength has to accept the message before TakeGameDataAnswer
// reads its head.
GameDataRequest::GameDataRequest(const _dword values[4], _dword length, const void* payload)
    : m_pBytes(_null), m_Size(0)
{
    if (length > 0xFFFFFFFFu - sizeof(GameDataHead) || (length != 0 && payload == _null))
        return;
    m_pBytes = new (std::nothrow) _byte[sizeof(GameDataHead) + length];
    if (m_pBytes == _null)
        return;
    m_Size = sizeof(GameDataHead) + length;
    GameDataHead head = GameDataHead();
    FillHeader(head.m_Header, VKDP_OP_REQUEST, VKDP_VERSION_ONE, 0);
    Tessik::Memory::MemCpy(head.m_Values, values, sizeof(head.m_Values));
    head.m_Length = length;
    Tessik::Memory::MemCpy(m_pBytes, &head, sizeof(head));
    if (length != 0)
        Tessik::Memory::MemCpy(m_pBytes + sizeof(head), payload, length);
}

GameDataRequest::~GameDataRequest()
{
    delete[] m_pBytes;
}

void GameDataRequest::Time(IClientHost& framework, _dword type)
{
    const _dword serial = framework.NextRequestSerial();
    // The entry is added while the request still carries its original context; the serial
    // overwrites that field only afterwards.
    framework.GetTimeOutManager().Add(m_pBytes, m_Size, serial, type, framework.GetTimeOut());
    Tessik::Memory::MemCpy(m_pBytes + offsetof(ServiceHeader, m_Context), &serial, sizeof(serial));
}

_dword GameDataAnswerLength(const void* data, _dword length)
{
    if (length < sizeof(GameDataHead))
        return sizeof(GameDataHead);
    const _dword announced = ReadAt<_dword>(static_cast<const _byte*>(data), offsetof(GameDataHead, m_Length));
    // A 40-byte answer announcing 12 gives 40 and fits; one announcing 20 gives 48 and does not.
    // The sum can wrap for a huge announcement, but it still cannot equal length.
    return length - sizeof(GameDataHead) == announced ? length : sizeof(GameDataHead) + announced;
}

}

namespace QLClientHelper1
{

GameDataHead TakeGameDataAnswer(IClientHost& framework, const void* data)
{
    // The lookup changes this copy, so the received message keeps its serial.
    GameDataHead head = ReadAt<GameDataHead>(static_cast<const _byte*>(data), 0);
    framework.GetTimeOutManager().TakeBySerial(&head);
    return head;
}

}
