/*
 * Assembles outgoing class 2 frames. The two connect frames have a fixed size and are returned by
 * value. The wrapper and sync frames grow with their data, so they are laid out in the caller's
 * PacketBuffer: it is sized first, then the fixed fields are written through a packed struct and
 * the data is copied behind them. These builders return the frame length, or 0 when no frame was
 * built.
 */
#include "Protocol/QLIPFrames.h"

#include "Source/Common/Memory/Memory.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

QLIPHeader MakeHeader(_byte kind)
{
    QLIPHeader header = {};
    header.m_Class = QLIP_CLASS_QLIP;
    header.m_Kind = kind;
    header.m_Byte2 = 1;
    header.m_Byte3 = 0;
    return header;
}

// Sizes buffer for a frame of overhead + extra bytes and returns its start, or
// null when that length passes 32 bits or cannot be had. length gets it.
_byte* PrepareFrame(Utils::PacketBuffer& buffer, _dword overhead, _qword extra, _dword& length)
{
    // The sum is formed in 64 bits, so it passes the limit visibly instead of wrapping: 0xFFFFFFFF
    // payload bytes plus 13 give 0x10000000C and are refused.
    const _qword total = overhead + extra;
    if (total > 0xFFFFFFFF)
        return _null;
    length = (_dword) total;
    return buffer.Prepare(length);
}

// A length of 0 skips the copy, so source may then be null.
void CopyBytes(_byte* destination, const void* source, _dword length)
{
    if (length > 0)
        Tessik::Memory::MemCpy(destination, source, length);
}

}

QLIPConnectReq MakeConnectReq(_dword cookie, _byte connectType, const QLUID& requester, _dword ip, _word port)
{
    QLIPConnectReq frame = {};
    frame.m_Header = MakeHeader(QLIP_CONNECT_REQ);
    frame.m_Cookie = cookie;
    frame.m_ConnectType = connectType;
    frame.m_QLUID = requester;
    frame.m_IP = ip;
    frame.m_Port = port;
    return frame;
}

QLIPConnectRes MakeConnectRes(_dword cookie, _dword result, const QLUID& answering, _dword ip, _word port)
{
    QLIPConnectRes frame = {};
    frame.m_Header = MakeHeader(QLIP_CONNECT_RES);
    frame.m_Cookie = cookie;
    frame.m_Result = result;
    frame.m_QLUID = answering;
    frame.m_IP = ip;
    frame.m_Port = port;
    return frame;
}

_dword BuildWrapperReq(Utils::PacketBuffer& buffer, _byte processorType, _dword version, const void* payload,
                       _dword length)
{
    _dword total = 0;
    _byte* data = PrepareFrame(buffer, QLIP_WRAPPER_OVERHEAD, length, total);
    if (data == _null)
        return 0;
    QLIPWrapperReq* frame = reinterpret_cast<QLIPWrapperReq*>(data);
    frame->m_Header = MakeHeader(QLIP_WRAPPER_REQ);
    frame->m_ProcessorType = processorType;
    frame->m_Version = version;
    frame->m_Length = length;
    CopyBytes(data + QLIP_WRAPPER_OVERHEAD, payload, length);
    return total;
}

_dword BuildProxyWrapperReq(Utils::PacketBuffer& buffer, _byte processorType, _dword version, const QLUID& source,
                            const QLUID& destination, const void* payload, _dword length)
{
    _dword total = 0;
    _byte* data = PrepareFrame(buffer, QLIP_PROXY_WRAPPER_OVERHEAD, length, total);
    if (data == _null)
        return 0;
    QLIPProxyWrapperReq* frame = reinterpret_cast<QLIPProxyWrapperReq*>(data);
    frame->m_Header = MakeHeader(QLIP_PROXY_WRAPPER_REQ);
    frame->m_ProcessorType = processorType;
    frame->m_Version = version;
    frame->m_Length = length;
    frame->m_Source = source;
    frame->m_Destination = destination;
    // The struct ends at byte 51, where the payload starts. The 3 zero bytes behind it count in
    // the returned length but not in m_Length: 100 payload bytes give m_Length 100, padding at 151
    // to 153 and a frame of 154.
    _byte* payloadStart = data + sizeof(QLIPProxyWrapperReq);
    CopyBytes(payloadStart, payload, length);
    for (_dword i = 0; i < QLIP_PROXY_PADDING; i++)
        payloadStart[length + i] = 0;
    return total;
}

_dword BuildSyncProxyReq(Utils::PacketBuffer& buffer, _dword changeType, const QLUID* servers, _dword count)
{
    _dword total = 0;
    // count is widened before the multiplication, so a huge count reaches the 32-bit check
    // unwrapped. Three servers give 3 * 19 + 16 = 73 bytes.
    _byte* data = PrepareFrame(buffer, QLIP_SYNC_PROXY_OVERHEAD, (_qword) count * sizeof(QLUID), total);
    if (data == _null)
        return 0;
    QLIPSyncProxyReq* frame = reinterpret_cast<QLIPSyncProxyReq*>(data);
    frame->m_Header = MakeHeader(QLIP_SYNC_PROXY_REQ);
    frame->m_ChangeType = changeType;
    frame->m_Servers.Prepare(count);
    // The difference is count * 19 again, now known to fit 32 bits.
    CopyBytes(data + QLIP_SYNC_PROXY_OVERHEAD, servers, total - QLIP_SYNC_PROXY_OVERHEAD);
    return total;
}

}
}
