// Tessik::BTPeerTarget: which address of a peer a client dials. A peer
// behind the same public address is reached on its private address, but only
// when that address lies in the client's own subnet; a private address that
// a peer list names anywhere else is never dialled.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/BT/Messages/BTMessage.h"

namespace Tessik
{

namespace BTPeerTarget
{

enum
{
    _PUBLIC = 0,
    _PRIVATE = 1,
    // The peer shares the public address, but its private address lies
    // outside the own subnet: the public one is dialled.
    _PRIVATE_REFUSED = 2,
};

// The address to dial for entry, seen from own (this client's entry) whose
// private address lies under netmask (host order); returns how it chose.
_dword Choose(const PeerEntry& entry, const PeerEntry& own, _dword netmask, Address& target);

}

}
