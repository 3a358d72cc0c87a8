// Tessik::BTPeerLink: the record of an outgoing peer link (its connection
// user data): the bytes asked of the peer and not yet received, and how often
// the peer said that it lacks a file. The session frees it with the link.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct BTPeerLink
{
    _dword mRequestedBytes;
    _dword mMissCount;

    BTPeerLink() : mRequestedBytes(0), mMissCount(0) {}
};

}
