// Tessik::SeederList: the seeders a tracker hands out in its peer lists,
// kept in address order, each with the session id a connect to it names.
// The peer exchange answers from the peer base's seeder list, which a
// session's list keeps equal to this one. Not thread-safe: the owning
// session's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Common/TessikTypes.h"
#include "Source/Network/BT/Messages/BTMessage.h"

namespace Tessik
{

class BTPeerBase;

class SeederList
{
public:
    SeederList() : mMirror(_null) {}

    // From now on every change is also made to base's seeder list while base
    // serves (tracker or seeder mode); null ends it.
    void MirrorInto(BTPeerBase* base) { mMirror = base; }

    // 1 when added, 0 when a seeder of that address is known already.
    _bool Add(const Address& address, _dword session);
    // 1 when a seeder of that address was removed.
    _bool Remove(const Address& address);
    void Clear();
    _bool IsSeeder(const Address& address) const;
    _dword Number() const;
    // Copies up to max entries {address, the launcher's session id 10} in
    // list order into entries; returns the count.
    _dword Get(PeerListEntry* entries, _dword max) const;

private:
    // {address key, {address, address, session id}}.
    typedef Pair<_qword, PeerEntry> Seeder;

    // The base to mirror into, when it serves.
    BTPeerBase* ServingMirror() const;

    Array<Seeder> mSeeders;
    BTPeerBase* mMirror;
};

}
