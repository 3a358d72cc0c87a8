// The older framings DT1 and DT2: their connect requests answered while
// listening, their service packets delivered to the processor of exactly
// their type, and the wrappers sent towards connections recorded with them.
// Every frame must hold its fixed fields before its total is compared.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Protocol/QLIPOlderFrames.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

enum
{
    QLIP_TAG_LOG = 0,
    QLIP_TAG_ERROR = 1,
    QLIP_TAG_DELIVERED = 0x11000000,
    QLIP_TAG_DROPPED = 0x12000000,
};

// The wrapper when the frame holds its fixed fields and its total is the
// frame's length; else null.
template <typename Frame>
const Frame* ReadOlderWrapper(const _byte* frame, _dword length)
{
    // The frame must cover the whole struct before m_Total is read. It also lets callers subtract
    // the struct's size from length without wrapping.
    if (length < sizeof(Frame))
        return _null;
    const Frame* wrapper = reinterpret_cast<const Frame*>(frame);
    return wrapper->m_Total == length ? wrapper : _null;
}

}

// Sorts a frame by its header: class 0 is DT1 and any other class DT2, kind 1 is a connect request
// and kind 3 a service packet. Other kinds, and frames shorter than the header, are dropped
// without an answer.
void QLIPProcessor::ProcessOlderFrame(_dword session, _dword connection, const _byte* frame, _dword length)
{
    if (length < QLIP_DT_HEADER_SIZE)
        return;
    const DTHeader* header = reinterpret_cast<const DTHeader*>(frame);
    const _bool dt1 = header->m_Class == 0;
    if (header->m_Kind == 1 && dt1)
        ProcessDT1ConnectReq(session, connection, frame, length);
    else if (header->m_Kind == 1)
        ProcessDT2ConnectReq(session, connection, frame, length);
    else if (header->m_Kind == 3 && dt1)
        ProcessDT1WrapperReq(session, connection, frame, length);
    else if (header->m_Kind == 3)
        ProcessDT2WrapperReq(session, connection, frame, length);
}

// Decides the result code that the answer will carry and, on success, records the connection.
// handle is written only when the map is asked to add, so the caller's 0 stays in place for the
// earlier refusals.
_dword QLIPProcessor::AcceptDT1ConnectReq(_dword session, _dword connection, const DT1ConnectReq& request,
                                          _dword& handle)
{
    if (!IsListening())
        return E_QLIP_SERVICEREJECT;
    if (request.m_ConnectType != QLIP_CONNECT_WITHOUT_QLUID)
        return E_QLIP_UNKNOWN_GENTYPE;
    Tessik::Address remote;
    Tessik::Address local;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    m_Network.Session()->GetLocalAddress(connection, local);
    // The map returns 0 both for a connection it already holds and when it has no room, so a
    // second connect request on the same connection is answered as a conflict too.
    handle = m_pMap->Add(session, connection, request.m_Announced, remote, local, QLIP_FRAMING_DT1);
    return handle != 0 ? E_QLIP_SUCCESS : E_QLIP_QLUID_CONFLICT;
}

// A refusal for not listening leaves the connection open; any other refusal,
// and an answer that could not be sent, close it.
void QLIPProcessor::ProcessDT1ConnectReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    if (length < QLIP_DT1_CONNECT_REQ_SIZE)
        return;
    const DT1ConnectReq request = *reinterpret_cast<const DT1ConnectReq*>(frame);
    // The total may be smaller than the received length, unlike for service packets, where both
    // must be equal. With 60 bytes received, a total of 50 goes on and one of 70 is dropped
    // without an answer.
    if (request.m_Total > length)
        return;
    _dword handle = 0;
    const _dword result = AcceptDT1ConnectReq(session, connection, request, handle);
    Tessik::Address remote;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    // DT1 carries a 16-bit id, so only the low half of the field is kept: 0x12345 would go out as
    // 0x2345.
    const _word id = (_word) m_LocalQLUID.m_Field2;
    const DT1ConnectRes answer =
        MakeDT1ConnectRes(id, connection, request.m_Cookie, result, request.m_ConnectType, remote);
    const _bool sent = m_Network.Session()->SendNow(connection, &answer, answer.m_Total);
    // The connection was recorded before the answer went out, so a failed send leaves a record to
    // take back. handle is 0 here when the request was refused.
    if (!sent)
        ForgetUnanswered(session, connection, handle);
    if (!sent || result == E_QLIP_UNKNOWN_GENTYPE || result == E_QLIP_QLUID_CONFLICT)
        CloseRefused(session, connection);
    // The connection processor hears of the peer only once the connection is recorded and the
    // answer has been sent.
    if (!sent || result != E_QLIP_SUCCESS)
        return;
    const ConnectResult report = { QLIP_ORIGIN_ACCEPTED, QLIP_CONNECT_WITHOUT_QLUID, handle, E_QLIP_SUCCESS, 0 };
    // A DT1 connection is recorded without a QLUID, so an unset one is passed and the handle in
    // the report identifies the peer.
    TellConnProcessor(QLUID(), report);
    Log().LogTagged(QLIP_TAG_LOG, L"[Log]QLIP-User Connected QLUIDDT1:%d-%d-%d-%d \r\n", 1, QLIP_DT1_PEER_END,
                    (int) id, connection);
}

void QLIPProcessor::ProcessDT1WrapperReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    const DT1WrapperReq* wrapper = ReadOlderWrapper<DT1WrapperReq>(frame, length);
    // The wrapper has been checked to be at least as long as its fixed part, so the payload length
    // is 0 or more; an empty payload is still delivered.
    if (wrapper != _null)
        DeliverOlderWrapper(session, connection, L"ProcessQLIPWrapperReqDT1", wrapper->m_ProcessorType,
                            wrapper->Payload(), length - sizeof(*wrapper), wrapper->m_Version);
}

// Works out the result for a DT2 request and records the connection when it is accepted. The
// checks run from our own state to the request: listening, a local QLUID, then the connect type.
// The first that fails decides the code, so a request of unknown type is still answered with a
// service reject while we aren't listening.
_dword QLIPProcessor::AcceptDT2ConnectReq(_dword session, _dword connection, const DT2ConnectReq& request,
                                          _dword& handle)
{
    if (!IsListening())
        return E_QLIP_SERVICEREJECT;
    // The answer names our own QLUID, so without one no DT2 connect is accepted, not even one from
    // a peer that has no QLUID itself.
    if (IsQLUIDEmpty(m_LocalQLUID))
        return E_QLIP_QLUID_CONFLICT;
    if (request.m_ConnectType == QLIP_CONNECT_WITHOUT_QLUID)
    {
        handle = RecordConnection(session, connection, request.m_Announced.mIP, request.m_Announced.mPort,
                                  QLIP_FRAMING_DT2);
        return handle != 0 ? E_QLIP_SUCCESS : E_QLIP_QLUID_CONFLICT;
    }
    if (request.m_ConnectType != QLIP_CONNECT_WITH_QLUID)
        return E_QLIP_UNKNOWN_GENTYPE;
    ConnectionRecord existing;
    // A QLUID may belong to one live record only. The older connection wins: a second request with
    // the same QLUID is refused and the existing record stays as it is. The copy in existing isn't
    // used further.
    if (IsQLUIDEmpty(request.m_Requester) || m_pMap->FindByQLUID(request.m_Requester, existing))
        return E_QLIP_QLUID_CONFLICT;
    // A handle of 0 means that the connection could not be recorded under this QLUID, and is
    // answered as a conflict.
    handle = RecordWithQLUID(session, connection, request.m_Announced.mIP, request.m_Announced.mPort,
                             request.m_Requester, QLIP_FRAMING_DT2);
    return handle != 0 ? E_QLIP_SUCCESS : E_QLIP_QLUID_CONFLICT;
}

// Answers a DT2 connect request in the order accept, send, then report. The request is copied out
// of the frame first, and a frame that is too short or whose total exceeds the received length
// gets no answer at all.
void QLIPProcessor::ProcessDT2ConnectReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    if (length < QLIP_DT2_CONNECT_REQ_SIZE)
        return;
    const DT2ConnectReq request = *reinterpret_cast<const DT2ConnectReq*>(frame);
    if (request.m_Total > length)
        return;
    _dword handle = 0;
    const _dword result = AcceptDT2ConnectReq(session, connection, request, handle);
    Tessik::Address remote;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    const DT2ConnectRes answer =
        MakeDT2ConnectRes(m_LocalQLUID, request.m_Requester, request.m_Cookie, request.m_ConnectType, result, remote);
    const _bool sent = m_Network.Session()->SendNow(connection, &answer, sizeof(answer));
    if (!sent)
        ForgetUnanswered(session, connection, handle);
    // Stricter than DT1: any refusal closes the connection, including the one for not listening.
    // The answer is sent first, so the peer can still learn the reason.
    if (!sent || result != E_QLIP_SUCCESS)
    {
        CloseRefused(session, connection);
        return;
    }
    const ConnectResult report = { QLIP_ORIGIN_ACCEPTED, request.m_ConnectType, handle, E_QLIP_SUCCESS, 0 };
    TellConnProcessor(request.m_Requester, report);
    _char text[QLUID_TEXT_SIZE];
    Log().LogTagged(QLIP_TAG_DELIVERED, L"[QLIP][ProcessQLIPConnectReq] Receive Connected QLUID:%s \r\n",
                    FormatQLUIDShort(request.m_Requester, text));
}

void QLIPProcessor::ProcessDT2WrapperReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    const DT2WrapperReq* wrapper = ReadOlderWrapper<DT2WrapperReq>(frame, length);
    if (wrapper != _null)
        DeliverOlderWrapper(session, connection, L"ProcessQLIPWrapperReqDT2", wrapper->m_ProcessorType,
                            wrapper->Payload(), length - sizeof(*wrapper), wrapper->m_Version);
}

// An older service packet goes to the processor of exactly its type, by the
// connection's handle.
void QLIPProcessor::DeliverOlderWrapper(_dword session, _dword connection, const _char* name, _byte type,
                                        const void* payload, _dword length, _dword version)
{
    // The record is a copy, so its handle stays readable during the call below even if the
    // processor closes this connection meanwhile.
    ConnectionRecord record;
    // A peer has to finish its connect request first: until the connection is recorded there is no
    // handle to deliver under, and its packets are dropped with a log line.
    if (!m_pMap->Get(session, connection, record))
    {
        Log().LogTagged(QLIP_TAG_DROPPED, L"[QLIP][%s] source ID is not exsit \r\n", name);
        return;
    }
    // The false flag asks for the exact type, so a processor registered for type 0 doesn't receive
    // older packets that nobody else takes.
    IProcessor* processor = m_Registered.ProtocolOf(type, _false);
    if (processor == _null)
    {
        Log().LogTagged(QLIP_TAG_DROPPED, L"[QLIP][%s] no processor handle(type:%d)\r\n", name, (int) type);
        return;
    }
    Log().LogTagged(QLIP_TAG_DELIVERED, L"[QLIP][%s] send data to processor(type:%d)\r\n", name, (int) type);
    processor->OnReceiveByHandle(record.m_Handle, payload, length, type, version);
}

_bool QLIPProcessor::SendDT1WrapperReq(const ConnectionRecord& record, const void* payload, _dword length,
                                       _byte type, _dword version)
{
    // The frame is built into this local buffer while the arguments are evaluated. SendOlderFrame
    // gets the buffer itself and asks for its data only afterwards, so it reads the finished
    // frame.
    Utils::PacketBuffer buffer;
    return SendOlderFrame(record, buffer,
                          BuildDT1WrapperReq(buffer, (_word) m_LocalQLUID.m_Field2, record.m_ConnectionID, type,
                                             version, payload, length));
}

// Differs from DT1 in naming the sender by the full local QLUID instead of a 16-bit id and the
// connection id.
_bool QLIPProcessor::SendDT2WrapperReq(const ConnectionRecord& record, const void* payload, _dword length,
                                       _byte type, _dword version)
{
    Utils::PacketBuffer buffer;
    return SendOlderFrame(record, buffer, BuildDT2WrapperReq(buffer, m_LocalQLUID, type, version, payload, length));
}

// A frame that could not be built (total 0) was too large.
_bool QLIPProcessor::SendOlderFrame(const ConnectionRecord& record, const Utils::PacketBuffer& buffer, _dword total)
{
    // The builders report failure through the total, so it must be tested before the buffer's
    // contents are sent.
    if (total == 0)
    {
        Log().LogTagged(QLIP_TAG_ERROR, L"[Error]QLIP-Over Max Size");
        return _false;
    }
    return SendFrameNow(record.m_ConnectionID, buffer.GetData(), total);
}

}
}
