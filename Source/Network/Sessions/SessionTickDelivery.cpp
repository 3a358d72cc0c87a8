// Receiving in tickcount mode: each payload's tick header says whether it is
// delivered now (after the held packets of its hold key), or held until the
// session's tickcount reaches its delivery tick.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/SessionEvents.h"

namespace Tessik
{

void NetworkSession::DeliverPacket(SessionEvents& events, _dword cid, void* data, _dword length, _dword held,
                                   void* buffer)
{
    Connection* connection = GetConnection(cid);
    if (mTickcountMode == 0 || connection == _null || length < sizeof(TickHeader))
    {
        events.CallPacketCallback(*this, cid, data, length, buffer);
        return;
    }
    TickHeader header;
    Memory::MemCpy(&header, data, sizeof(header));
    _byte* payload = static_cast<_byte*>(data) + sizeof(header);
    const _dword size = length - (_dword) sizeof(header);
    if (held == 0 && header.mTimedKey != 0 && header.mDeliveryTick != 0)
    {
        header.mDeliveryTick += GetTimedValue(header.mTimedKey);
        header.mTimedKey = 0;
    }
    if (held == 0 && header.mDeliveryTick != 0 && GetTickcount() < header.mDeliveryTick)
    {
        HoldPacket(*connection, header, payload, size);
        return;
    }
    if (held == 0 && header.mHoldKey != 0)
        ReleaseHeldByKey(cid, header.mHoldKey);
    DeliverDue(events, *connection, header, payload, size, buffer);
}

// The received tickcount is the delivery tick (the send tickcount without
// one), never above the session's tickcount.
void NetworkSession::DeliverDue(SessionEvents& events, Connection& connection, const TickHeader& header,
                                _byte* payload, _dword length, void* buffer)
{
    const _dword now = GetTickcount();
    const _dword tick = header.mDeliveryTick != 0 ? header.mDeliveryTick : header.mSendTickcount;
    connection.mTicks.mReceivedTickcount = tick > now ? now : tick;
    connection.mTicks.mReceivedTickValue = header.mTickValue;
    events.CallPacketCallback(*this, connection.mLocalConnectionID, payload, length, buffer);
}

void NetworkSession::HoldPacket(Connection& connection, const TickHeader& header, const void* payload,
                                _dword length)
{
    const _dword dropped = connection.mHeld.Hold(header, payload, length, mHeldPacketLimit, mHeldByteLimit);
    if (dropped != 0)
        Trace::PrintError(L"[NK] Held packets over the limit : SessionID(%d), ConnectionID(%d), %d oldest dropped\r\n",
                          GetSessionID(), connection.mLocalConnectionID, dropped);
}

// Each goes through the packet event as a released held packet; the event
// keeps its own reference while it waits in a queue.
void NetworkSession::DeliverReleased(_dword cid, const HeldPacketList::Entry& entry)
{
    mManager.GetSessionEvents().NotifyReceivePacket(GetSessionID(), cid, entry.mData, entry.mLength, 1,
                                                    entry.mBuffer);
    mManager.GetBufferManager().ReleaseBuffer(entry.mBuffer);
}

void NetworkSession::ReleaseHeldByKey(_dword cid, _dword holdkey)
{
    HeldPacketList::Entry entry;
    for (Connection* connection = GetConnection(cid);
         connection != _null && connection->mHeld.TakeByKey(holdkey, entry); connection = GetConnection(cid))
        DeliverReleased(cid, entry);
}

// At each connection update: the held packets whose tick has come.
void NetworkSession::ReleaseDueHeld(_dword cid)
{
    Connection* connection = GetConnection(cid);
    if (connection == _null || connection->mHeld.Number() == 0)
        return;
    const NetworkSession* session = this;
    TESSIK_ASSERT( session->mInitSessionTickcount != 0 );
    HeldPacketList::Entry entry;
    for (; connection != _null && connection->mHeld.TakeDue(GetTickcount(), entry); connection = GetConnection(cid))
        DeliverReleased(cid, entry);
}

}
