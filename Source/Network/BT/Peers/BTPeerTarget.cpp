/*
 * Starts from the peer's public address and replaces it only when each check on the private one
 * passes.
 */
#include "Source/Network/BT/Peers/BTPeerTarget.h"

namespace Tessik
{

_dword BTPeerTarget::Choose(const PeerEntry& entry, const PeerEntry& own, _dword netmask, Address& target)
{
    target = entry.mPublic;
    const _bool samepublic = own.mPublic.mIP != 0 && entry.mPublic.mIP == own.mPublic.mIP;
    const _bool hasprivate = entry.mPrivate.mIP != 0 && entry.mPrivate != entry.mPublic;
    if (!samepublic || !hasprivate)
        return _PUBLIC;
    if ((entry.mPrivate.mIP & netmask) != (own.mPrivate.mIP & netmask))
        return _PRIVATE_REFUSED;
    target = entry.mPrivate;
    return _PRIVATE;
}

}
