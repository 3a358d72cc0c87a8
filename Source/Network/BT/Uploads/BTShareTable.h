// Tessik::BTShareTable: what a BT session can serve, grouped by product. Each
// product keeps its shared-file records in the order they were added and an
// index of 3907 buckets by the file's hash; the same file shared twice is two
// records, and a hash lookup finds one of them. An empty product stands for
// the default product "vkob". Not thread-safe: the session's owner holds the
// network manager's lock around every call.
#pragma once

#include "Common/Array.h"
#include "Common/FixedHash.h"
#include "Common/List.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

// One shared file: its hash, the resource path as it was shared, its size and
// the links that share it (tracker role).
struct BTSharedFile
{
    MD5Code mHash;
    String mPath;
    _dword mSize;
    Array<_dword> mSharers;

    BTSharedFile() : mHash(), mPath(), mSize(0), mSharers(20, 10) {}
};

class BTShareTable
{
public:
    BTShareTable();
    ~BTShareTable();

    BTShareTable(const BTShareTable&) = delete;
    BTShareTable& operator=(const BTShareTable&) = delete;

    // Adds a copy of record under product (names compare without regard to
    // case; a new product is appended). Returns the stored record, which lives
    // until it is removed or the table is cleared.
    BTSharedFile* AddSharedFile(StringPtr product, const BTSharedFile& record);
    // Takes the record with hash out of product's table; 0 when there is none.
    _bool RemoveSharedFile(const MD5Code& hash, StringPtr product);
    // Takes every record of product whose path equals path (without regard to
    // case) out; the number removed.
    _dword RemoveSharedPath(StringPtr product, StringPtr path);
    // A record with hash in product (the empty product: "vkob"), or null.
    BTSharedFile* FindSharedFile(const MD5Code& hash, StringPtr product);
    // A record of product with hash, else one whose path equals path (without
    // regard to case); for the empty product then the same search in "vkob"
    // for "vkob\" and path. Null when none, or when product has no entry.
    BTSharedFile* FindSharedFileByPath(const MD5Code& hash, StringPtr product, StringPtr path);
    // A record of product with both hash and path (without regard to case);
    // for the empty product then one of "vkob" with hash and "vkob\" and
    // path. Null when none.
    BTSharedFile* FindSharedFileWith(const MD5Code& hash, StringPtr product, StringPtr path);
    // Files over all products.
    _dword SharedFileCount() const;
    // The largest number of records any bucket of product held; 0 without it.
    _dword LargestBucket(StringPtr product) const;
    // Empties every product's table and removes the products.
    void ClearSharedFiles();
    // Takes connection out of record's sharers.
    static void RemoveSharer(_dword connection, BTSharedFile& record);

private:
    struct ProductFiles
    {
        String mProduct;
        List<BTSharedFile> mRecords;
        FixedHash<MD5Code, BTSharedFile*> mIndex;
        _dword mFileCount;
    };

    ProductFiles* FindProduct(StringPtr product) const;
    static BTSharedFile* FindByPath(ProductFiles& files, StringPtr path);
    static BTSharedFile* FindByHashAndPath(ProductFiles& files, const MD5Code& hash, StringPtr path);
    static void RemoveRecord(ProductFiles& files, BTSharedFile* record);

    Array<ProductFiles*> mProducts;
};

}
