/*
 * Builds bounded lists of peers and seeders for a requester, with the peers in front and the
 * seeders directly behind them in one array. Fill ranks the records by network and uses the
 * requester's sent set to leave out what it got before, while FillProduct takes the records in
 * scan order and keeps no memory. Both first cut wanted to the array's size and places to wanted,
 * which keeps every write inside the array.
 */
#include "Source/Network/BT/Peers/BTPeerAnswer.h"

namespace Tessik
{

namespace
{

// Without a requester nothing counts as sent, so no entry is filtered out.
_bool WasSent(const BTPeerRecord* requester, const Address& address)
{
    return requester != _null && requester->mSent.SearchAscending<SentAddressOrder>(address).Valid();
}

// The entry of a record as the product answer writes it.
PeerEntry PublicEntry(const BTPeerRecord& record)
{
    // The public address fills both fields, so the private one is not handed out.
    const PeerEntry entry = { record.GetPublic(), record.GetPublic(), record.mEntry.mRemoteSession };
    return entry;
}

// Writes to the slot behind all entries so far; the caller raises mPeers or mSeeders afterwards.
// All peers must be written before the first seeder, or the two groups would mix.
void Write(BTPeerAnswer::Answer& answer, BTPeerRecord* requester, const PeerEntry& entry)
{
    answer.mEntries[answer.mPeers + answer.mSeeders] = entry;
    if (requester != _null && !WasSent(requester, entry.mPublic))
        requester->mSent.InsertAscending<SentAddressOrder>(entry.mPublic);
}

}

void BTPeerAnswer::Fill(Answer& answer, BTPeerRecord* requester, const Address& requesteraddress,
                        Array<BTPeerRecord>& records, _dword recordstart, Array<BTPeerRecord>& seeders,
                        _dword seederstart, _dword wanted, _dword places)
{
    answer.mPeers = 0;
    answer.mSeeders = 0;
    wanted = wanted < (_dword) _MAX_ENTRIES ? wanted : (_dword) _MAX_ENTRIES;
    // Example: wanted 10 and places 4, with one record on the same network and six others, give 1
    // + 3 peers and leave room for 6 seeders.
    places = places < wanted ? places : wanted;
    const Address none = {};
    Array<const BTPeerRecord*> same(places + 1, 10), other(places + 1, 10);
    // The scan wraps: start 3 of 5 records visits 3, 4, 0, 1, 2. With no records the loop body,
    // and so the modulo, is never reached.
    for (_dword n = 0; n < records.Number() && same.Number() < places; n++)
    {
        const BTPeerRecord& record = records[(recordstart + n) % records.Number()];
        if (&record == requester || record.mEntry.mPrivate == none || WasSent(requester, record.GetPublic()))
            continue;
        if (record.GetPublic().mIP == requesteraddress.mIP)
            same.Append(&record);
        else if (other.Number() < places)
            other.Append(&record);
    }
    for (_dword i = 0; i < same.Number() && answer.mPeers < places; i++, answer.mPeers++)
        Write(answer, requester, same[i]->mEntry);
    for (_dword i = 0; i < other.Number() && answer.mPeers < places; i++, answer.mPeers++)
        Write(answer, requester, other[i]->mEntry);
    // Seeders may also use the places that peers left empty.
    for (_dword n = 0; n < seeders.Number() && answer.mPeers + answer.mSeeders < wanted; n++)
    {
        const BTPeerRecord& seeder = seeders[(seederstart + n) % seeders.Number()];
        if (WasSent(requester, seeder.GetPublic()))
            continue;
        Write(answer, requester, seeder.mEntry);
        answer.mSeeders++;
    }
}

void BTPeerAnswer::FillProduct(Answer& answer, const Address& skip, const Array<BTPeerRecord>& records,
                               _dword recordstart, const Array<BTPeerRecord>& seeders, _dword seederstart,
                               _dword wanted, _dword places)
{
    answer.mPeers = 0;
    answer.mSeeders = 0;
    wanted = wanted < (_dword) _MAX_ENTRIES ? wanted : (_dword) _MAX_ENTRIES;
    places = places < wanted ? places : wanted;
    for (_dword n = 0; n < records.Number() && answer.mPeers < places; n++)
    {
        const BTPeerRecord& record = records[(recordstart + n) % records.Number()];
        // The skipped record takes no place.
        if (!(record.GetPublic() == skip))
            answer.mEntries[answer.mPeers++] = PublicEntry(record);
    }
    for (_dword n = 0; n < seeders.Number() && answer.mPeers + answer.mSeeders < wanted; n++)
    {
        answer.mEntries[answer.mPeers + answer.mSeeders] = PublicEntry(seeders[(seederstart + n) % seeders.Number()]);
        answer.mSeeders++;
    }
}

}
