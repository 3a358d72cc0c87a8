// The lobby protocol's current (class 2) frames: their byte layouts, the
// builders that assemble them and the readers that check a received frame's
// length before any field is read. All integers are little-endian and the
// frames are packed; a frame is the payload of one engine packet, so its
// length is the packet's length.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Utils/IQLLog.h"
#include "Utils/LSArray.h"
#include "Utils/PacketBuffer.h"

#include <stddef.h>

namespace QLFC
{
namespace QLIP
{

// Framing classes (header byte 0).
enum
{
    QLIP_CLASS_DT1 = 0,
    QLIP_CLASS_DT2 = 1,
    QLIP_CLASS_QLIP = 2,
};

// Kinds of class 2 frames (header byte 1).
enum
{
    QLIP_CONNECT_REQ = 1,
    QLIP_CONNECT_RES = 2,
    QLIP_WRAPPER_REQ = 3,
    QLIP_PROXY_WRAPPER_REQ = 4,
    QLIP_SYNC_PROXY_REQ = 5,
};

// Connect types a client puts into its ConnectReq.
enum
{
    QLIP_CONNECT_WITHOUT_QLUID = 1,  // the answer's QLUID identifies the server
    QLIP_CONNECT_WITH_QLUID = 4,     // the requester announces its local QLUID
    QLIP_CONNECT_PING = 5,           // latency only; no ConnectReq is sent
};

// Results carried in ConnectRes and reported to connect callbacks.
enum
{
    E_QLIP_SUCCESS = 101001,
    E_QLIP_SERVICEREJECT = 101002,
    E_QLIP_NO_RESPONSE = 101003,
    E_QLIP_UNKNOWN_GENTYPE = 101004,
    E_QLIP_QLUID_CONFLICT = 101009,
    E_QLIP_CONNECT_EXIST = 101012,
    E_QLIP_DISCONNECT = 101013,
};

// ChangeType of a SyncProxyReq.
enum
{
    QLIP_SYNC_ADD = 0,
    QLIP_SYNC_REMOVE = 1,
};

// Fixed sizes: the header of every frame, the two connect frames, and what
// the wrapper and sync frames add to their payload or elements.
enum
{
    QLIP_HEADER_SIZE = 4,
    QLIP_CONNECT_REQ_SIZE = 34,
    QLIP_CONNECT_RES_SIZE = 37,
    QLIP_WRAPPER_OVERHEAD = 13,
    QLIP_PROXY_WRAPPER_OVERHEAD = 54,
    QLIP_PROXY_PADDING = 3,
    QLIP_SYNC_PROXY_OVERHEAD = 16,
};

#pragma pack(push, 1)
// Bytes 2 and 3 are written as 1 and 0 and not checked on receipt.
struct QLIPHeader
{
    _byte m_Class;
    _byte m_Kind;
    _byte m_Byte2;
    _byte m_Byte3;
};

struct QLIPConnectReq
{
    QLIPHeader m_Header;
    _dword m_Cookie;       // chosen by the requester, echoed in the answer
    _byte m_ConnectType;
    QLUID m_QLUID;         // the requester's; all zero for type 1
    _dword m_IP;           // the answering side as the requester reached it
    _word m_Port;
};

struct QLIPConnectRes
{
    QLIPHeader m_Header;
    _dword m_Cookie;
    _dword m_Result;
    QLUID m_QLUID;         // the answering side's local QLUID
    _dword m_IP;           // the requester as the answering side sees it
    _word m_Port;
};

// Followed by m_Length payload bytes.
struct QLIPWrapperReq
{
    QLIPHeader m_Header;
    _byte m_ProcessorType;
    _dword m_Version;
    _dword m_Length;

    const _byte* Payload() const { return reinterpret_cast<const _byte*>(this + 1); }
};

// Followed by m_Length payload bytes and 3 zero bytes of padding.
struct QLIPProxyWrapperReq
{
    QLIPHeader m_Header;
    _byte m_ProcessorType;
    _dword m_Version;
    _dword m_Length;
    QLUID m_Source;
    QLUID m_Destination;

    const _byte* Payload() const { return reinterpret_cast<const _byte*>(this + 1); }
};

// The servers a proxy can reach for its clients, as an array of QLUIDs.
struct QLIPSyncProxyReq
{
    QLIPHeader m_Header;
    _dword m_ChangeType;
    Utils::LSArray<QLUID> m_Servers;
};
#pragma pack(pop)

static_assert(sizeof(QLIPHeader) == QLIP_HEADER_SIZE, "frame header");
static_assert(sizeof(QLIPConnectReq) == QLIP_CONNECT_REQ_SIZE && offsetof(QLIPConnectReq, m_Cookie) == 4 &&
                  offsetof(QLIPConnectReq, m_ConnectType) == 8 && offsetof(QLIPConnectReq, m_QLUID) == 9 &&
                  offsetof(QLIPConnectReq, m_IP) == 28 && offsetof(QLIPConnectReq, m_Port) == 32,
              "ConnectReq layout");
static_assert(sizeof(QLIPConnectRes) == QLIP_CONNECT_RES_SIZE && offsetof(QLIPConnectRes, m_Result) == 8 &&
                  offsetof(QLIPConnectRes, m_QLUID) == 12 && offsetof(QLIPConnectRes, m_IP) == 31 &&
                  offsetof(QLIPConnectRes, m_Port) == 35,
              "ConnectRes layout");
static_assert(sizeof(QLIPWrapperReq) == QLIP_WRAPPER_OVERHEAD && offsetof(QLIPWrapperReq, m_Version) == 5 &&
                  offsetof(QLIPWrapperReq, m_Length) == 9,
              "WrapperReq layout");
static_assert(sizeof(QLIPProxyWrapperReq) + QLIP_PROXY_PADDING == QLIP_PROXY_WRAPPER_OVERHEAD &&
                  offsetof(QLIPProxyWrapperReq, m_Source) == 13 && offsetof(QLIPProxyWrapperReq, m_Destination) == 32,
              "ProxyWrapperReq layout");
static_assert(sizeof(QLIPSyncProxyReq) == QLIP_SYNC_PROXY_OVERHEAD && offsetof(QLIPSyncProxyReq, m_Servers) == 8,
              "SyncProxyReq layout");

// The two connect frames, complete.
QLIPConnectReq MakeConnectReq(_dword cookie, _byte connectType, const QLUID& requester, _dword ip, _word port);
QLIPConnectRes MakeConnectRes(_dword cookie, _dword result, const QLUID& answering, _dword ip, _word port);

// Assemble a frame in buffer and return its length (the bytes to send from
// buffer.GetData()), or 0 when its length would pass 32 bits or the buffer
// cannot hold it.
_dword BuildWrapperReq(Utils::PacketBuffer& buffer, _byte processorType, _dword version, const void* payload,
                       _dword length);
_dword BuildProxyWrapperReq(Utils::PacketBuffer& buffer, _byte processorType, _dword version, const QLUID& source,
                            const QLUID& destination, const void* payload, _dword length);
_dword BuildSyncProxyReq(Utils::PacketBuffer& buffer, _dword changeType, const QLUID* servers, _dword count);

// The header of a received frame, or null when it is shorter than 4 bytes.
const QLIPHeader* ReadQLIPHeader(const _byte* frame, _dword length);

// A received frame of the kind, or null, after an error line on log naming the
// expected and the actual length, when the frame is too short for its fixed
// fields or its length is not what its fields make it (for SyncProxyReq also
// when its array reaches beyond the frame).
const QLIPConnectReq* ReadConnectReq(const _byte* frame, _dword length, IQLLog& log);
const QLIPConnectRes* ReadConnectRes(const _byte* frame, _dword length, IQLLog& log);
const QLIPWrapperReq* ReadWrapperReq(const _byte* frame, _dword length, IQLLog& log);
const QLIPProxyWrapperReq* ReadProxyWrapperReq(const _byte* frame, _dword length, IQLLog& log);
const QLIPSyncProxyReq* ReadSyncProxyReq(const _byte* frame, _dword length, IQLLog& log);

}
}
