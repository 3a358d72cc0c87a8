// The connection's side of tickcount mode: the tick header in front of every
// outgoing payload and the tickcount it announces to its peer.
#include "Source/Network/Connections/Connection.h"

#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

_bool Connection::SendWithTickHeader(const void* data, _dword length, _bool deferred)
{
    const TickHeader header = { mTicks.mHoldKey, mContext.GetSessionTickcount(), mTicks.mDeliveryTick,
                                mTicks.mTimedKey, mTicks.mTickValue, 0 };
    const _dword size = (_dword) sizeof(header) + length;
    _byte* stamped = static_cast<_byte*>(mBufferManager.AllocBuffer(size));
    if (stamped == _null)
        return _false;
    Memory::MemCpy(stamped, &header, sizeof(header));
    if (length != 0)
        Memory::MemCpy(stamped + sizeof(header), data, length);
    const _bool sent = deferred ? SendPayloadDeferred(stamped, size) : SendPayloadNow(stamped, size);
    mBufferManager.ReleaseBuffer(stamped);
    return sent;
}

_dword Connection::TickcountToAnnounce()
{
    return mContext.IsTickcountMode() ? mContext.GetSessionTickcount() : 0;
}

}
