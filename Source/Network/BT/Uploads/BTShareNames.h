// Tessik::BTShareNames: the shared files of a BT session by product and name:
// per product (names of products compare without regard to case) the
// lower-cased resource path of each file shared, with its hash, in a table
// of 3907 buckets. Unsharing finds a name here, and a peer's chunk request
// reaches a shared file only through the product and the name it asks for:
// where products share one resource folder, two products may share files of
// one name. Not thread-safe: the session's owner holds the network manager's
// lock around every call.
#pragma once

#include "Common/Array.h"
#include "Common/FixedHash.h"
#include "Common/List.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

struct BTSharedName
{
    String mPath;     // lower-cased
    String mProduct;  // as first shared
    MD5Code mHash;
};

class BTShareNames
{
public:
    BTShareNames() : mProducts(20, 10) {}
    ~BTShareNames() { Clear(); }

    BTShareNames(const BTShareNames&) = delete;
    BTShareNames& operator=(const BTShareNames&) = delete;

    // Records path (lower-cased) as shared under product with hash; a name
    // the product shared before takes the new hash.
    void Add(StringPtr product, StringPtr path, const MD5Code& hash);
    // The entry of path (compared without regard to case) under product, or
    // null.
    const BTSharedName* Find(StringPtr product, StringPtr path) const;
    // The entry of path under the first product that shares it, or null.
    const BTSharedName* FindInAnyProduct(StringPtr path) const;
    // Takes path out of product; 0 when it was not there.
    _bool Remove(StringPtr product, StringPtr path);
    // Names over all products.
    _dword Number() const;
    void Clear();

private:
    struct ProductNames
    {
        String mProduct;
        List<BTSharedName> mNames;
        FixedHash<String, BTSharedName*> mIndex;
    };

    static String Key(StringPtr path);
    ProductNames* FindProduct(StringPtr product) const;

    Array<ProductNames*> mProducts;
};

}
