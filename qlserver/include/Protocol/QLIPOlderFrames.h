// The two older lobby framings, still accepted from peers that use them and
// used towards connections recorded with them: DT1 (class 0), whose parties
// are 8-byte DT1 addresses, and DT2 (class 1), whose parties are QLUIDs. Both
// carry their total length as a uint16. Packed, little-endian.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/PacketBuffer.h"

#include <stddef.h>

namespace QLFC
{
namespace QLIP
{

enum
{
    QLIP_DT_HEADER_SIZE = 7,
    QLIP_DT1_CONNECT_REQ_SIZE = 43,
    QLIP_DT1_REJECT_SIZE = 37,
    QLIP_DT1_ACCEPT_SIZE = 63,
    QLIP_DT1_WRAPPER_OVERHEAD = 30,
    QLIP_DT1_MAX_FRAME = 1024,
    QLIP_DT2_CONNECT_REQ_SIZE = 65,
    QLIP_DT2_CONNECT_RES_SIZE = 69,
    QLIP_DT2_WRAPPER_OVERHEAD = 52,
    QLIP_DT2_MAX_FRAME = 0xFFFF,
    // The kinds of the two ends of a DT1 address.
    QLIP_DT1_OWN_END = 2,
    QLIP_DT1_PEER_END = 3,
};

#pragma pack(push, 1)
struct DTHeader
{
    _byte m_Class;
    _byte m_Kind;
    _dword m_One;
    _byte m_Zero;
};

struct DT1Address
{
    _byte m_End;        // QLIP_DT1_OWN_END or QLIP_DT1_PEER_END
    _byte m_One;
    _word m_ID;         // low 16 bits of the second field of the local QLUID
    _dword m_Value;     // 0, or the peer's connection id
};

struct DT1ConnectReq
{
    DTHeader m_Header;
    DT1Address m_From;
    DT1Address m_To;
    _byte m_Unused[5];
    _word m_Total;
    _dword m_Cookie;
    _byte m_ConnectType;
    Tessik::Address m_Announced;
};

// A reject is the first 37 bytes of this frame.
struct DT1ConnectRes
{
    DTHeader m_Header;
    DT1Address m_Server;
    _byte m_Zero[13];
    _word m_Total;
    _dword m_Cookie;
    _dword m_Result;
    _byte m_ConnectType;
    Tessik::Address m_Requester;
    DT1Address m_Peer;
    DT1Address m_Own;
};

// Followed by m_Total - 30 payload bytes.
struct DT1WrapperReq
{
    DTHeader m_Header;
    DT1Address m_From;
    DT1Address m_To;
    _byte m_ProcessorType;
    _dword m_Version;
    _word m_Total;

    const _byte* Payload() const { return reinterpret_cast<const _byte*>(this + 1); }
};

struct DT2ConnectReq
{
    DTHeader m_Header;
    QLUID m_Requester;
    QLUID m_Destination;
    _byte m_Zero[5];
    _word m_Total;
    _dword m_Cookie;
    _byte m_ConnectType;
    Tessik::Address m_Announced;
};

struct DT2ConnectRes
{
    DTHeader m_Header;
    QLUID m_Local;
    QLUID m_Requester;
    _byte m_Zero[5];
    _word m_Total;
    _dword m_Cookie;
    _byte m_ConnectType;
    _dword m_Result;
    Tessik::Address m_RequesterAddress;
};

// Followed by m_Total - 52 payload bytes.
struct DT2WrapperReq
{
    DTHeader m_Header;
    QLUID m_Source;
    QLUID m_Destination;
    _byte m_ProcessorType;
    _dword m_Version;
    _word m_Total;

    const _byte* Payload() const { return reinterpret_cast<const _byte*>(this + 1); }
};
#pragma pack(pop)

static_assert(sizeof(DTHeader) == QLIP_DT_HEADER_SIZE && sizeof(DT1Address) == 8, "older framing header");
static_assert(sizeof(DT1ConnectReq) == QLIP_DT1_CONNECT_REQ_SIZE && offsetof(DT1ConnectReq, m_Total) == 28 &&
                  offsetof(DT1ConnectReq, m_Cookie) == 30 && offsetof(DT1ConnectReq, m_ConnectType) == 34 &&
                  offsetof(DT1ConnectReq, m_Announced) == 35,
              "DT1 connect request");
static_assert(sizeof(DT1ConnectRes) == QLIP_DT1_ACCEPT_SIZE && offsetof(DT1ConnectRes, m_Total) == 28 &&
                  offsetof(DT1ConnectRes, m_Result) == 34 && offsetof(DT1ConnectRes, m_Requester) == 39 &&
                  offsetof(DT1ConnectRes, m_Peer) == 47 && offsetof(DT1ConnectRes, m_Own) == 55,
              "DT1 connect answer");
static_assert(sizeof(DT1WrapperReq) == QLIP_DT1_WRAPPER_OVERHEAD && offsetof(DT1WrapperReq, m_ProcessorType) == 23 &&
                  offsetof(DT1WrapperReq, m_Total) == 28,
              "DT1 wrapper");
static_assert(sizeof(DT2ConnectReq) == QLIP_DT2_CONNECT_REQ_SIZE && offsetof(DT2ConnectReq, m_Total) == 50 &&
                  offsetof(DT2ConnectReq, m_Cookie) == 52 && offsetof(DT2ConnectReq, m_Announced) == 57,
              "DT2 connect request");
static_assert(sizeof(DT2ConnectRes) == QLIP_DT2_CONNECT_RES_SIZE && offsetof(DT2ConnectRes, m_Result) == 57 &&
                  offsetof(DT2ConnectRes, m_RequesterAddress) == 61,
              "DT2 connect answer");
static_assert(sizeof(DT2WrapperReq) == QLIP_DT2_WRAPPER_OVERHEAD && offsetof(DT2WrapperReq, m_ProcessorType) == 45 &&
                  offsetof(DT2WrapperReq, m_Total) == 50,
              "DT2 wrapper");

// {end, 1, id, value}.
DT1Address MakeDT1Address(_byte end, _word id, _dword value);
// The DT1 connect answer (send QLIP_DT1_REJECT_SIZE bytes of it for a reject).
DT1ConnectRes MakeDT1ConnectRes(_word id, _dword connection, _dword cookie, _dword result, _byte connectType,
                                const Tessik::Address& requester);
DT2ConnectRes MakeDT2ConnectRes(const QLUID& local, const QLUID& requester, _dword cookie, _byte connectType,
                                _dword result, const Tessik::Address& requesterAddress);
// Assemble a wrapper frame in buffer and return its length, or 0 when the
// frame would exceed its framing's maximum.
_dword BuildDT1WrapperReq(Utils::PacketBuffer& buffer, _word id, _dword connection, _byte processorType,
                          _dword version, const void* payload, _dword length);
_dword BuildDT2WrapperReq(Utils::PacketBuffer& buffer, const QLUID& source, _byte processorType, _dword version,
                          const void* payload, _dword length);

}
}
