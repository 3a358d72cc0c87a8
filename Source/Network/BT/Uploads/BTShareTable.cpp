/*
 * Each product owns a list of records and an index of pointers into it by hash, with a file count
 * kept in step. Lookups by hash use the index, while lookups by path alone walk the list. Returned
 * records point straight into that list, so they end when the record is removed or the table is
 * cleared. A product's entry stays even after its last record is gone, until the table is cleared.
 */
#include "Source/Network/BT/Uploads/BTShareTable.h"

namespace Tessik
{

namespace
{

const _char* const _DEFAULT_PRODUCT = L"vkob";

}

BTShareTable::BTShareTable() : mProducts(20, 10)
{
}

BTShareTable::~BTShareTable()
{
    ClearSharedFiles();
}

// An empty name is compared as it stands; falling back to the default product is left to the
// lookups that want it.
BTShareTable::ProductFiles* BTShareTable::FindProduct(StringPtr product) const
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        if (mProducts[i]->mProduct.EqualsNoCase(product))
            return mProducts[i];
    return _null;
}

BTSharedFile* BTShareTable::AddSharedFile(StringPtr product, const BTSharedFile& record)
{
    ProductFiles* files = FindProduct(product);
    if (files == _null)
    {
        files = new ProductFiles();
        files->mProduct = product;
        files->mFileCount = 0;
        mProducts.Append(files);
    }
    BTSharedFile* stored = &*files->mRecords.InsertTail(record);
    // Records with the same hash are kept side by side, so the index must point at this stored
    // copy and not at the caller's record.
    files->mIndex.InsertBeside(stored->mHash, stored);
    files->mFileCount++;
    return stored;
}

void BTShareTable::RemoveRecord(ProductFiles& files, BTSharedFile* record)
{
    // The index goes first, because the hash is read from the record, which ends with its list
    // entry. The pointer is passed as well, since the hash alone may match several records.
    files.mIndex.RemoveEntry(record->mHash, record);
    for (List<BTSharedFile>::Iterator it = files.mRecords.GetHead(); it.Valid(); ++it)
    {
        if (&*it == record)
        {
            files.mRecords.Remove(it);
            files.mFileCount--;
            return;
        }
    }
}

// Takes out one record per call; others with the same hash remain and can still be found.
_bool BTShareTable::RemoveSharedFile(const MD5Code& hash, StringPtr product)
{
    ProductFiles* files = FindProduct(product);
    BTSharedFile** found = files != _null ? files->mIndex.Find(hash) : _null;
    if (found == _null)
        return _false;
    RemoveRecord(*files, *found);
    return _true;
}

_dword BTShareTable::RemoveSharedPath(StringPtr product, StringPtr path)
{
    ProductFiles* files = FindProduct(product);
    _dword removed = 0;
    while (files != _null)
    {
        // The search starts afresh after each removal, as the removed list entry cannot be stepped
        // from. With "a\b.pak" stored twice and "A\B.pak" once, three rounds remove a record, the
        // fourth finds none, and the result is 3.
        BTSharedFile* record = FindByPath(*files, path);
        if (record == _null)
            break;
        RemoveRecord(*files, record);
        removed++;
    }
    return removed;
}

BTSharedFile* BTShareTable::FindSharedFile(const MD5Code& hash, StringPtr product)
{
    ProductFiles* files = FindProduct(product.Length() == 0 ? StringPtr(_DEFAULT_PRODUCT) : product);
    BTSharedFile** found = files != _null ? files->mIndex.Find(hash) : _null;
    return found != _null ? *found : _null;
}

// Walks the records in the order they were added, so the oldest match is returned and the cost
// grows with the product's number of files.
BTSharedFile* BTShareTable::FindByPath(ProductFiles& files, StringPtr path)
{
    for (List<BTSharedFile>::Iterator it = files.mRecords.GetHead(); it.Valid(); ++it)
        if (it->mPath.EqualsNoCase(path))
            return &*it;
    return _null;
}

BTSharedFile* BTShareTable::FindSharedFileByPath(const MD5Code& hash, StringPtr product, StringPtr path)
{
    ProductFiles* files = FindProduct(product);
    if (files == _null)
        return _null;
    // A hash match is taken whatever its path is. The path counts only when the product has no
    // record with that hash.
    if (BTSharedFile** found = files->mIndex.Find(hash))
        return *found;
    if (BTSharedFile* record = FindByPath(*files, path))
        return record;
    if (product.Length() != 0)
        return _null;
    ProductFiles* defaults = FindProduct(_DEFAULT_PRODUCT);
    if (defaults == _null)
        return _null;
    // The default product is searched with its name in front of the path: "data\a.pak" is looked
    // for as "vkob\data\a.pak".
    String prefixed(_DEFAULT_PRODUCT);
    prefixed += L"\\";
    prefixed += path;
    return FindByPath(*defaults, prefixed);
}

// Every record of hash sits in the hash's bucket.
BTSharedFile* BTShareTable::FindByHashAndPath(ProductFiles& files, const MD5Code& hash, StringPtr path)
{
    const Array<FixedHash<MD5Code, BTSharedFile*>::Entry>& bucket =
        files.mIndex.Bucket(FixedHash<MD5Code, BTSharedFile*>::BucketOf(hash));
    // A bucket can also hold other hashes, so both hash and path are compared. The index's own
    // Find would give just one record of the hash, perhaps one with another path.
    for (_dword i = 0; i < bucket.Number(); i++)
        if (bucket[i].mObject1 == hash && bucket[i].mObject2->mPath.EqualsNoCase(path))
            return bucket[i].mObject2;
    return _null;
}

// Stricter than FindSharedFileByPath, as neither hash nor path is enough alone. An empty product
// without an entry of its own still goes on to the default product.
BTSharedFile* BTShareTable::FindSharedFileWith(const MD5Code& hash, StringPtr product, StringPtr path)
{
    if (ProductFiles* files = FindProduct(product))
        if (BTSharedFile* record = FindByHashAndPath(*files, hash, path))
            return record;
    ProductFiles* defaults = product.Length() == 0 ? FindProduct(_DEFAULT_PRODUCT) : _null;
    if (defaults == _null)
        return _null;
    String prefixed(_DEFAULT_PRODUCT);
    prefixed += L"\\";
    prefixed += path;
    return FindByHashAndPath(*defaults, hash, prefixed);
}

_dword BTShareTable::SharedFileCount() const
{
    _dword count = 0;
    for (_dword i = 0; i < mProducts.Number(); i++)
        count += mProducts[i]->mFileCount;
    return count;
}

_dword BTShareTable::LargestBucket(StringPtr product) const
{
    const ProductFiles* files = FindProduct(product);
    return files != _null ? files->mIndex.LongestBucket() : 0;
}

// Deleting a product frees its records, so each record pointer handed out before is dead
// afterwards. Emptying the array then lets the destructor call this again without harm.
void BTShareTable::ClearSharedFiles()
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        delete mProducts[i];
    mProducts.RemoveAll();
}

// Removes the first match and stops, so a connection listed twice keeps its second entry. One that
// is not listed changes nothing.
void BTShareTable::RemoveSharer(_dword connection, BTSharedFile& record)
{
    for (_dword i = 0; i < record.mSharers.Number(); i++)
    {
        if (record.mSharers[i] == connection)
        {
            record.mSharers.Remove(i);
            return;
        }
    }
}

}
