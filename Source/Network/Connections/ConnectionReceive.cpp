// The receiving side of data packets: the deflate stream, then the dispatch
// by framing flag to single payloads, lists and big packets.
#include "Source/Network/Connections/Connection.h"

namespace Tessik
{

// Empty data packets and data outside the connected phase are accepted and
// ignored; compressed data needs a negotiated stream.
_bool Connection::ProcessDataPacket(Packet* packet)
{
    if (packet->mPacketSize == sizeof(Packet) || mPhase != INetworkSession::_PHASE_CONNECTED)
        return _true;
    _byte* body = reinterpret_cast<_byte*>(packet) + sizeof(Packet);
    const _dword length = packet->mPacketSize - (_dword) sizeof(Packet);
    if (packet->mCompressed == 0)
        return DispatchPayload(packet->mPacketFlag, body, length, mCurrentReceiveBuffer);
    if (!IsCompressed() || !mInflater.IsStarted())
        return _false;
    mInflater.Feed(body, length, packet->mPacketSize);
    for (;;)
    {
        _byte* logical = _null;
        _dword size = 0;
        const PacketInflater::Result result = mInflater.Next(logical, size);
        if (result != PacketInflater::_READY)
            return result == PacketInflater::_NEED_MORE;
        const _bool accepted = DispatchPayload(packet->mPacketFlag, logical, size, logical);
        mBufferManager.ReleaseBuffer(logical);
        if (!accepted)
            return _false;
    }
}

_bool Connection::DispatchPayload(_byte frame, _byte* payload, _dword length, void* buffer)
{
    switch (frame)
    {
    case Packet::_FRAME_SINGLE:
        mContext.OnPayload(*this, payload, length, buffer);
        return _true;
    case Packet::_FRAME_LIST:
        return DeliverList(payload, length, buffer);
    case Packet::_FRAME_BIG_FIRST:
        if (!mIncomplete.Start(payload, length, mContext.GetMaxContentSize()))
            return _false;
        return !mIncomplete.IsComplete() || DeliverBigPacket();
    case Packet::_FRAME_BIG_NEXT:
        if (!mIncomplete.Add(payload, length))
            return _false;
        return !mIncomplete.IsComplete() || DeliverBigPacket();
    default:
        return _false;
    }
}

// Each division is one payload; a connection closed by a callback on the way
// receives no more.
_bool Connection::DeliverList(_byte* body, _dword length, void* buffer)
{
    return PacketList::Walk(body, length, [&](_byte* data, _dword size) {
        mContext.OnPayload(*this, data, size, buffer);
        return mPhase != INetworkSession::_PHASE_CLOSED;
    });
}

_bool Connection::DeliverBigPacket()
{
    _bool accepted = mIncomplete.Unpack(mContext.GetMaxContentSize());
    if (accepted)
    {
        _byte* content = mIncomplete.GetContent();
        if (mIncomplete.GetDivisionNumber() != 0)
            accepted = DeliverList(content, mIncomplete.GetSize(), content);
        else
            mContext.OnPayload(*this, content, mIncomplete.GetSize(), content);
    }
    mIncomplete.Clear();
    return accepted;
}

}
