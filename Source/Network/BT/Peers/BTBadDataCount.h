// Tessik::BTBadDataCount: what the failed files of a session's downloads say
// about the peers that sent them. A file that failed its check with one
// sender shows that this peer sent bad data; one with several senders only
// makes each of them a suspect, never enough to black-list anybody. A file
// that passes its check clears its senders.
#pragma once

#include "Common/Array.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class BTBadDataCount
{
public:
    BTBadDataCount();

    // A file from peers failed its check. With one sender that peer is
    // appended to offenders (and forgotten here); with several each one's
    // suspicion grows by one.
    void CountFailure(const Array<Address>& peers, Array<Address>& offenders);
    // A file from peers passed its check: their suspicion is forgotten.
    void CountSuccess(const Array<Address>& peers);
    // Failed files that address shared with other senders and that no
    // passed file cleared since; 0 for an unknown peer.
    _dword GetFailures(const Address& address) const;

private:
    struct Entry
    {
        Address mAddress;
        _dword mFailures;
    };

    _dword IndexOf(const Address& address) const;
    void Suspect(const Address& address);

    Array<Entry> mEntries;
};

}
