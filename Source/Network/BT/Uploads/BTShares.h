// Tessik::BTShares: what a BT session shares, kept two ways: the share table
// by product and hash, which answers the questions of peers and of the
// tracker role, and the names by product, by which unsharing and a peer's
// chunk request find a file. A file enters and leaves both at once. Not
// thread-safe: the session runs it under the network manager's lock.
#pragma once

#include "Source/Network/BT/Uploads/BTShareNames.h"
#include "Source/Network/BT/Uploads/BTShareTable.h"

namespace Tessik
{

class BTShares
{
public:
    BTShares() {}

    // Shares the file at path of product, with its hash and size.
    void Add(StringPtr product, StringPtr path, const MD5Code& hash, _dword size);
    // Unshares name under every product that shares it; 0 when none did,
    // else hash is the hash it was first found with.
    _bool RemoveName(StringPtr name, MD5Code& hash);
    // Unshares everything.
    void Clear();

    // The shared name of product at path (lower-cased by the names), or null.
    const BTSharedName* FindName(StringPtr product, StringPtr path) const;
    // The share table's look-ups (see BTShareTable).
    const BTSharedFile* FindSharedFile(const MD5Code& hash, StringPtr product);
    const BTSharedFile* FindSharedFileByPath(const MD5Code& hash, StringPtr product, StringPtr path);
    const BTSharedFile* FindSharedFileWith(const MD5Code& hash, StringPtr product, StringPtr path);
    _dword SharedFileCount() const { return mTable.SharedFileCount(); }

private:
    BTShares(const BTShares&) = delete;
    BTShares& operator=(const BTShares&) = delete;

    BTShareTable mTable;
    BTShareNames mNames;
};

}
