// Tessik::BTShareNames: the shared files of a BT session by name: the
// lower-cased resource path of each file shared, with its product and hash,
// in a table of 3907 buckets. Unsharing finds a name here, and a peer's chunk
// request reaches a shared file only through it. Not thread-safe: the
// session's owner holds the network manager's lock around every call.
#pragma once

#include "Common/FixedHash.h"
#include "Common/List.h"
#include "Common/MD5.h"
#include "Common/String.h"

namespace Tessik
{

struct BTSharedName
{
    String mPath;     // lower-cased
    String mProduct;  // as shared
    MD5Code mHash;
};

class BTShareNames
{
public:
    BTShareNames() {}

    BTShareNames(const BTShareNames&) = delete;
    BTShareNames& operator=(const BTShareNames&) = delete;

    // Records path (lower-cased) as shared under product with hash; a name
    // shared before takes the new product and hash.
    void Add(StringPtr product, StringPtr path, const MD5Code& hash);
    // The entry of path (compared without regard to case), or null.
    const BTSharedName* Find(StringPtr path) const;
    // Takes path out; 0 when it was not there.
    _bool Remove(StringPtr path);
    _dword Number() const { return mNames.Number(); }
    void Clear();

private:
    static String Key(StringPtr path);

    List<BTSharedName> mNames;
    FixedHash<String, BTSharedName*> mIndex;
};

}
