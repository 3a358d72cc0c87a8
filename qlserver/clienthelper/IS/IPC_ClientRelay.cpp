// Relays: service requests wrapped for the index server to forward, and the
// service data it hands back wrapped, plain or compressed.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Memory/Memory.h"

#include <zlib.h>

namespace QLClientHelper1
{

namespace
{

// The largest data a relay can carry behind a frame of header bytes.
_bool FitsBehind(_dword header, _dword length)
{
    return length <= 0xFFFFFFFF - header;
}

// The message's fixed part and its data, back to back into buffer; the total.
template <typename Message>
_dword Assemble(_byte* buffer, const Message& message, const void* data, _dword length)
{
    Tessik::Memory::MemCpy(buffer, &message, sizeof(message));
    Tessik::Memory::MemCpy(buffer + sizeof(message), data, length);
    return sizeof(message) + length;
}

}

_byte* IPC_Client::RelayBuffer(_dword size)
{
    if (size <= m_RelayCapacity)
        return m_pRelayBuffer;
    Tessik::Memory::Free(m_pRelayBuffer);
    m_pRelayBuffer = static_cast<_byte*>(Tessik::Memory::Allocate(size));
    m_RelayCapacity = m_pRelayBuffer != _null ? size : 0;
    return m_pRelayBuffer;
}

_bool IPC_Client::TransferToServer(const QLFC::QLUID* target, _byte protoType, _byte protoVersion, const void* data,
                                   _dword length, _byte route)
{
    if (!FitsBehind(sizeof(IPCRelayToServerMessage), length))
        return _false;
    _byte* buffer = RelayBuffer(sizeof(IPCRelayToServerMessage) + length);
    if (buffer == _null)
        return _false;
    IPCRelayToServerMessage message;
    message.m_Header = MakeHeader(IPC_OP_RELAY_TO_SERVER, IPC_VERSION_ONE, 0);
    message.m_Target = *target;
    message.m_ProtoType = protoType;
    message.m_ProtoVersion = protoVersion;
    message.m_Route = route;
    message.m_Length = length;
    return SendMessage(buffer, Assemble(buffer, message, data, length));
}

_bool IPC_Client::TransferByServerType(_dword serverType, _byte protoType, _byte protoVersion, const void* data,
                                       _dword length, _byte route)
{
    if (!FitsBehind(sizeof(IPCRelayByTypeMessage), length))
        return _false;
    _byte* buffer = static_cast<_byte*>(Tessik::Memory::Allocate(sizeof(IPCRelayByTypeMessage) + length));
    if (buffer == _null)
        return _false;
    IPCRelayByTypeMessage message;
    message.m_Header = MakeHeader(IPC_OP_RELAY_BY_TYPE, IPC_VERSION_ONE, 0);
    message.m_ServerType = serverType;
    message.m_ProtoType = protoType;
    message.m_ProtoVersion = protoVersion;
    message.m_Route = route;
    message.m_Length = length;
    const _bool sent = SendMessage(buffer, Assemble(buffer, message, data, length));
    Tessik::Memory::Free(buffer);
    return sent;
}

void IPC_Client::OnServerData(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCServerData)))
        return;
    IPCServerData message;
    Tessik::Memory::MemCpy(&message, data, sizeof(message));
    if (!HasFixedPart(data, length, (_qword) sizeof(message) + message.m_Length))
        return;
    if (message.m_Flag == IPC_DATA_COMPRESSED)
        DeliverCompressed(message, data + sizeof(message));
    else
        DeliverServerData(message, data + sizeof(message), message.m_Length);
}

// The data is a uint32 unpacked size and a zlib stream; data that does not
// unpack is reported and not delivered. A size that no stream of this length
// can unpack to (zlib packs at most 1032 to 1) is refused before anything is
// allocated for it. An empty stream unpacks into a byte of the stack and is
// delivered as 0 bytes there.
void IPC_Client::DeliverCompressed(const IPCServerData& message, const _byte* data)
{
    _dword size = 0;
    const _bool sized = message.m_Length >= sizeof(size);
    if (sized)
        Tessik::Memory::MemCpy(&size, data, sizeof(size));
    const _qword reachable = sized ? (_qword) (message.m_Length - sizeof(size)) * 1032 : 0;
    if (size > reachable || size > Tessik::Compression::_MAX_UNPACKED_SIZE)
    {
        LogLine(L"[IP] ERROR server data claims %u unpacked bytes from %u, dropped", size, message.m_Length);
        return;
    }
    _byte none = 0;
    _byte* allocated = size > 0 ? static_cast<_byte*>(Tessik::Memory::Allocate(size)) : _null;
    _byte* unpacked = size > 0 ? allocated : &none;
    uLongf produced = size;
    const _bool ret = sized && unpacked != _null &&
                      uncompress(unpacked, &produced, data + sizeof(size), message.m_Length - sizeof(size)) == Z_OK;
    TESSIK_ASSERT( ret );
    if (ret)
        DeliverServerData(message, unpacked, produced);
    Tessik::Memory::Free(allocated);
}

void IPC_Client::DeliverServerData(const IPCServerData& message, const void* data, _dword length)
{
    QLFC::QLUID local;
    GetLocalQLUID(&local);
    if (m_pReceiver != _null)
        m_pReceiver->OnRecvServerData(&message.m_Sender, &local, message.m_ProtoType, message.m_ProtoVersion & 0xFF,
                                      data, length);
}

}
