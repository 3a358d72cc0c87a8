/*
 * Assembles outgoing frames of the DT1 and DT2 framings. Connect answers are returned by value,
 * while wrapper frames are built in the caller's PacketBuffer, payload first and fixed fields
 * after it. Unlike m_Length of the class 2 wrappers, m_Total counts the whole frame, overhead
 * included.
 */
#include "Protocol/QLIPOlderFrames.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Common/Memory/Memory.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

DTHeader MakeDTHeader(_byte frameClass, _byte kind)
{
    const DTHeader header = { frameClass, kind, 1, 0 };
    return header;
}

// Sizes buffer for overhead + length bytes up to maximum, copies the payload
// behind the overhead and returns the frame's start (null when too large).
_byte* PrepareDTFrame(Utils::PacketBuffer& buffer, _dword overhead, _dword maximum, const void* payload,
                      _dword length)
{
    // Subtracting from maximum, rather than adding to length, keeps a huge length from wrapping;
    // maximum must not be below overhead. DT1 thus takes at most 1024 - 30 = 994 payload bytes,
    // DT2 65535 - 52 = 65483.
    if (length > maximum - overhead)
        return _null;
    _byte* data = buffer.Prepare(overhead + length);
    if (data != _null && length > 0)
        Tessik::Memory::MemCpy(data + overhead, payload, length);
    return data;
}

}

DT1Address MakeDT1Address(_byte end, _word id, _dword value)
{
    const DT1Address address = { end, 1, id, value };
    return address;
}

DT1ConnectRes MakeDT1ConnectRes(_word id, _dword connection, _dword cookie, _dword result, _byte connectType,
                                const Tessik::Address& requester)
{
    DT1ConnectRes answer = {};
    answer.m_Header = MakeDTHeader(0, 2);
    answer.m_Server = MakeDT1Address(QLIP_DT1_OWN_END, id, 0);
    // All 63 bytes are filled in either case, and the sender must send as many as m_Total says. A
    // 37-byte reject ends after the low three bytes of m_Result (offset 34), which are enough for
    // a code such as 101002 (0x18A8A).
    answer.m_Total = result == E_QLIP_SUCCESS ? QLIP_DT1_ACCEPT_SIZE : QLIP_DT1_REJECT_SIZE;
    answer.m_Cookie = cookie;
    answer.m_Result = result;
    answer.m_ConnectType = connectType;
    answer.m_Requester = requester;
    answer.m_Peer = MakeDT1Address(QLIP_DT1_PEER_END, id, connection);
    answer.m_Own = MakeDT1Address(QLIP_DT1_OWN_END, id, 0);
    return answer;
}

DT2ConnectRes MakeDT2ConnectRes(const QLUID& local, const QLUID& requester, _dword cookie, _byte connectType,
                                _dword result, const Tessik::Address& requesterAddress)
{
    DT2ConnectRes answer = {};
    answer.m_Header = MakeDTHeader(1, 2);
    answer.m_Local = local;
    answer.m_Requester = requester;
    // Accept and reject have the same size here; only m_Result tells them apart.
    answer.m_Total = QLIP_DT2_CONNECT_RES_SIZE;
    answer.m_Cookie = cookie;
    answer.m_ConnectType = connectType;
    answer.m_Result = result;
    answer.m_RequesterAddress = requesterAddress;
    return answer;
}

_dword BuildDT1WrapperReq(Utils::PacketBuffer& buffer, _word id, _dword connection, _byte processorType,
                          _dword version, const void* payload, _dword length)
{
    _byte* data = PrepareDTFrame(buffer, QLIP_DT1_WRAPPER_OVERHEAD, QLIP_DT1_MAX_FRAME, payload, length);
    if (data == _null)
        return 0;
    DT1WrapperReq* frame = reinterpret_cast<DT1WrapperReq*>(data);
    frame->m_Header = MakeDTHeader(0, 3);
    // The own end carries 0 as its value; the connection id goes into the peer end only.
    frame->m_From = MakeDT1Address(QLIP_DT1_OWN_END, id, 0);
    frame->m_To = MakeDT1Address(QLIP_DT1_PEER_END, id, connection);
    frame->m_ProcessorType = processorType;
    frame->m_Version = version;
    // The cast loses nothing, as PrepareDTFrame capped the frame at 1024 bytes; 100 payload bytes
    // give 130.
    frame->m_Total = (_word) (QLIP_DT1_WRAPPER_OVERHEAD + length);
    return QLIP_DT1_WRAPPER_OVERHEAD + length;
}

_dword BuildDT2WrapperReq(Utils::PacketBuffer& buffer, const QLUID& source, _byte processorType, _dword version,
                          const void* payload, _dword length)
{
    _byte* data = PrepareDTFrame(buffer, QLIP_DT2_WRAPPER_OVERHEAD, QLIP_DT2_MAX_FRAME, payload, length);
    if (data == _null)
        return 0;
    DT2WrapperReq* frame = reinterpret_cast<DT2WrapperReq*>(data);
    frame->m_Header = MakeDTHeader(1, 3);
    frame->m_Source = source;
    // Value-initialised to all zero, which means an unset QLUID.
    frame->m_Destination = QLUID();
    frame->m_ProcessorType = processorType;
    frame->m_Version = version;
    // The largest frame, 65535 bytes, just fits the 16-bit total.
    frame->m_Total = (_word) (QLIP_DT2_WRAPPER_OVERHEAD + length);
    return QLIP_DT2_WRAPPER_OVERHEAD + length;
}

}
}
