// Tessik::BTBadDataCount: how often the data of each peer went into a file
// that then failed its check. Without piece checksums a failed file cannot
// name the one peer that sent the bad bytes; a peer found among the senders
// of several failed files is taken to be the one, and a file that passes its
// check clears its senders.
#pragma once

#include "Common/Array.h"
#include "Network/Address.h"

namespace Tessik
{

class BTBadDataCount
{
public:
    enum
    {
        // Failed files a peer contributed to before it is black-listed.
        _BLACK_LIST_FAILURES = 2,
    };

    BTBadDataCount();

    // Counts one failed file for each of peers; appends to offenders the
    // peers that reached the limit (their counts start again).
    void CountFailure(const Array<Address>& peers, Array<Address>& offenders);
    // A file from peers passed its check: their counts are forgotten.
    void CountSuccess(const Array<Address>& peers);
    // The failures counted for address.
    _dword GetFailures(const Address& address) const;

private:
    struct Entry
    {
        Address mAddress;
        _dword mFailures;
    };

    _dword IndexOf(const Address& address) const;

    Array<Entry> mEntries;
};

}
