// Tessik::BTPeerAnswer: the entries a peer base hands to a requester of more
// peers: records on the requester's own network first, then others, up to
// the peer places, then seeders up to the wanted count; never the requester
// itself, never a record without a private address, never an address the
// requester was handed before. Every entry written joins the requester's
// sent set. Called under the peer base's lock.
#pragma once

#include "Common/Array.h"
#include "Source/Network/BT/Peers/BTPeerRecord.h"

namespace Tessik
{

namespace BTPeerAnswer
{

enum
{
    _MAX_ENTRIES = 50,
};

struct Answer
{
    PeerEntry mEntries[_MAX_ENTRIES];
    _dword mPeers;
    _dword mSeeders;
};

// Fills answer for requester (its record may be null: nothing is skipped or
// remembered) with at most wanted entries (at most 50), of them at most
// places peers; records are scanned from recordstart and seeders from
// seederstart, each wrapping once.
void Fill(Answer& answer, BTPeerRecord* requester, const Address& requesteraddress, Array<BTPeerRecord>& records,
          _dword recordstart, Array<BTPeerRecord>& seeders, _dword seederstart, _dword wanted, _dword places);

// The older product answer: peers other than the one at skip, each as
// {public, public, session id}, up to places, then seeders up to wanted
// (at most 50 in all); nothing is remembered.
void FillProduct(Answer& answer, const Address& skip, const Array<BTPeerRecord>& records, _dword recordstart,
                 const Array<BTPeerRecord>& seeders, _dword seederstart, _dword wanted, _dword places);

}

}
