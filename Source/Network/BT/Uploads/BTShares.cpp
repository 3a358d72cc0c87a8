/*
 * Keeps the share table and the name index in step: a file is written to both and leaves both, and
 * each look-up reads just one of them. A record of the name index carries the hash, product and
 * path that the table is then searched with.
 */
#include "Source/Network/BT/Uploads/BTShares.h"

namespace Tessik
{

void BTShares::Add(StringPtr product, StringPtr path, const MD5Code& hash, _dword size)
{
    BTSharedFile record;
    record.mHash = hash;
    record.mPath = path;
    record.mSize = size;
    mTable.AddSharedFile(product, record);
    mNames.Add(product, path, hash);
}

_bool BTShares::RemoveName(StringPtr name, MD5Code& hash)
{
    const BTSharedName* shared = mNames.FindInAnyProduct(name);
    if (shared == _null)
        return _false;
    hash = shared->mHash;
    for (; shared != _null; shared = mNames.FindInAnyProduct(name))
    {
        // Remove drops the record shared points to, so the product is copied and the table, which
        // needs the record's path, is served first. Each pass takes out one product's record,
        // which ends the loop.
        const String product = shared->mProduct;
        mTable.RemoveSharedPath(product, shared->mPath);
        mNames.Remove(product, name);
    }
    return _true;
}

void BTShares::Clear()
{
    mTable.ClearSharedFiles();
    mNames.Clear();
}

const BTSharedName* BTShares::FindName(StringPtr product, StringPtr path) const
{
    return mNames.Find(product, path);
}

const BTSharedFile* BTShares::FindSharedFile(const MD5Code& hash, StringPtr product)
{
    return mTable.FindSharedFile(hash, product);
}

const BTSharedFile* BTShares::FindSharedFileByPath(const MD5Code& hash, StringPtr product, StringPtr path)
{
    return mTable.FindSharedFileByPath(hash, product, path);
}

const BTSharedFile* BTShares::FindSharedFileWith(const MD5Code& hash, StringPtr product, StringPtr path)
{
    return mTable.FindSharedFileWith(hash, product, path);
}

}
