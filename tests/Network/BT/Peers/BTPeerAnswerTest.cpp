// The entries handed to a requester of more peers: its own network first,
// then others up to the peer places, then seeders up to the wanted count;
// never the requester, a record without a private address, or an address it
// was handed before.
#include "Source/Network/BT/Peers/BTPeerAnswer.h"

#include <gtest/gtest.h>

#include <set>

using namespace Tessik;

namespace
{

PeerEntry Entry(_dword ip, _word port, _bool hasprivate = _true)
{
    const Address address = { ip, Address::_TYPE_UDP, port };
    const Address none = {};
    const PeerEntry entry = { address, hasprivate ? address : none, 10 };
    return entry;
}

void Add(Array<BTPeerRecord>& records, const PeerEntry& entry)
{
    records.InsertAscending<PeerAddressOrder>(BTPeerRecord(entry));
}

}

TEST(BTPeerAnswer, OwnNetworkFirstThenOthersThenSeedersAndNothingTwice)
{
    const _dword home = 0x0A000001, elsewhere = 0x0B000000;
    Array<BTPeerRecord> records, seeders;
    Add(records, Entry(home, 1000));  // the requester
    for (_word i = 0; i < 4; i++)
        Add(records, Entry(elsewhere + i, 2000));
    Add(records, Entry(home, 1001));
    Add(records, Entry(home, 1002, _false));  // no private address: never handed out
    Add(records, Entry(home, 1003));
    for (_word i = 0; i < 3; i++)
        Add(seeders, Entry(0x0C000000 + i, 3000));
    BTPeerRecord* requester = &records[records.SearchAscending<PeerAddressOrder>(Entry(home, 1000).mPublic).mIndex];
    const Address from = requester->GetPublic();

    BTPeerAnswer::Answer answer;
    BTPeerAnswer::Fill(answer, requester, from, records, 3, seeders, 1, 5, 4);
    ASSERT_EQ(4u, answer.mPeers);
    EXPECT_EQ(1u, answer.mSeeders);
    EXPECT_EQ(home, answer.mEntries[0].mPublic.mIP) << "the requester's network first";
    EXPECT_EQ(home, answer.mEntries[1].mPublic.mIP);
    std::set<_dword> ports;
    for (_dword i = 0; i < 5; i++)
        ports.insert(answer.mEntries[i].mPublic.mPort);
    EXPECT_EQ(0u, ports.count(1000)) << "not the requester";
    EXPECT_EQ(0u, ports.count(1002)) << "not without a private address";
    EXPECT_EQ(5u, requester->mSent.Number());

    // Asked again: only what it was not handed yet.
    std::set<_dword> first;
    for (_dword i = 0; i < 5; i++)
        first.insert(answer.mEntries[i].mPublic.mIP ^ answer.mEntries[i].mPublic.mPort);
    BTPeerAnswer::Fill(answer, requester, from, records, 0, seeders, 0, 50, 48);
    EXPECT_EQ(2u, answer.mPeers);
    EXPECT_EQ(2u, answer.mSeeders);
    for (_dword i = 0; i < answer.mPeers + answer.mSeeders; i++)
        EXPECT_EQ(0u, first.count(answer.mEntries[i].mPublic.mIP ^ answer.mEntries[i].mPublic.mPort)) << i;
    BTPeerAnswer::Fill(answer, requester, from, records, 0, seeders, 0, 50, 48);
    EXPECT_EQ(0u, answer.mPeers + answer.mSeeders) << "everything was handed out";
}

TEST(BTPeerAnswer, AtMostFiftyEntriesWhateverIsWanted)
{
    Array<BTPeerRecord> records, seeders;
    for (_dword i = 0; i < 80; i++)
        Add(records, Entry(0x0B000000 + i, 2000));
    BTPeerAnswer::Answer answer;
    BTPeerAnswer::Fill(answer, _null, Entry(0x0A000001, 1).mPublic, records, 0, seeders, 0, 65535, 65535);
    EXPECT_EQ(50u, answer.mPeers);
    EXPECT_EQ(0u, answer.mSeeders);
}
