// Tessik::BTConnectionClocks: when the periodic steps of a client's
// connection manager last ran: the peers' samples and the forgetting of
// stale request and miss counts, the connect and drop passes, and the expiry
// of the black list (client) or of old peer records (tracker). Every clock
// starts at 0. Times are the engine clock's milliseconds. Not thread-safe;
// the session's lock guards it.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class BTConnectionClocks
{
public:
    BTConnectionClocks();

    // Each Take step answers whether its step is due at now and, when it is,
    // restarts the step's clock at now.
    // More than a second since the last sample step.
    _bool TakeSampleStep(_dword now);
    // More than 10 s since stale request counts were last forgotten.
    _bool TakeRequestsForget(_dword now);
    // More than 300 s since the miss counts were last forgotten.
    _bool TakeMissesForget(_dword now);
    // force, or at least period ms since the last connect pass.
    _bool TakeConnectPass(_dword now, _dword period, _bool force);
    // More than 180 s since the last drop pass.
    _bool TakeDropPass(_dword now);
    // More than 300 s since the last expiry: the black list is cleared.
    _bool TakeBlackListClear(_dword now);
    // More than 1800 s since the last expiry: old records are removed.
    _bool TakeRecordExpiry(_dword now);

private:
    // 1 with clock restarted at now when more than period ms passed.
    static _bool TakeAfter(_dword& clock, _dword now, _dword period);

    _dword mSamples;
    _dword mRequests;
    _dword mMisses;
    _dword mConnect;
    _dword mDrop;
    _dword mExpire;
};

}
