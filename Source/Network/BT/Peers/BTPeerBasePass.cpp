// Which peers a connect pass of the connection manager dials.
#include "Source/Network/BT/Peers/BTPeerBase.h"

namespace Tessik
{

void BTPeerBase::CollectConnectTargets(_dword ownip, _bool secondlinks, Array<PeerEntry>& targets)
{
    ScopedLock lock(mLock);
    const Array<BTPeerRecord>* records = GetClientRecords();
    if (records == _null)
        return;
    // Pass 0 takes the peers on the own address, pass 1 the rest. Testing with <= before each
    // append lets a 17th target in.
    for (_dword pass = 0; pass < 2; pass++)
        for (_dword i = 0; i < records->Number() && targets.Number() <= _PASS_CONNECTS; i++)
        {
            const BTPeerRecord& record = (*records)[i];
            if (record.mState == BTPeerRecord::_STATE_IDLE && (record.GetPublic().mIP == ownip) == (pass == 0))
                targets.Append(record.mEntry);
        }
    for (_dword i = 0; i < mSeeders.Number(); i++)
    {
        if (mSeeders[i].mState != BTPeerRecord::_STATE_IDLE)
            continue;
        // Appended before the count is tested, so one idle seeder gets in even after 17 peers.
        // Example: 20 idle peers and 3 idle seeders give 17 + 1 targets, and the return skips the
        // second links.
        targets.Append(mSeeders[i].mEntry);
        if (targets.Number() > _PASS_CONNECTS)
            return;
    }
    if (secondlinks)
        CollectSecondLinks(*records, targets);
}

// The caller holds the lock. Only connected records are taken, so none repeats an idle one chosen
// before.
void BTPeerBase::CollectSecondLinks(const Array<BTPeerRecord>& records, Array<PeerEntry>& targets)
{
    for (_dword i = 0; i < records.Number() && targets.Number() <= _PASS_CONNECTS; i++)
        if (records[i].mState == BTPeerRecord::_STATE_CONNECTED && records[i].mLinks.Number() < 2)
            targets.Append(records[i].mEntry);
    for (_dword i = 0; i < mSeeders.Number() && targets.Number() <= _PASS_CONNECTS; i++)
        if (mSeeders[i].mState == BTPeerRecord::_STATE_CONNECTED && mSeeders[i].mLinks.Number() == 0)
            targets.Append(mSeeders[i].mEntry);
}

}
