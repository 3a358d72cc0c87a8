// Tessik::FixedHash: 3907 buckets, each a sorted Array of {key, value} found by
// binary search, so lookups allocate nothing. A text key picks its bucket by
// the engine's string hash, a 16-byte digest by its first 32-bit word (Key.h).
// The entry count and the longest bucket count insertions since the last
// Clear; removals do not lower them. Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/Key.h"
#include "Common/Pair.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

template <typename K, typename T>
class FixedHash
{
public:
    enum
    {
        _BUCKET_NUMBER = 3907,
    };

    typedef typename KeyTraits<K>::Lookup Lookup;
    typedef Pair<K, T> Entry;

    FixedHash() : mLongestBucket(0), mNumber(0) {}

    FixedHash(const FixedHash&) = delete;
    FixedHash& operator=(const FixedHash&) = delete;

    // Insertions since the last Clear, and the largest element count any bucket
    // has reached since then.
    _dword EntryNumber() const { return mNumber; }
    _dword LongestBucket() const { return mLongestBucket; }

    // The bucket a key belongs to.
    static _dword BucketOf(Lookup key) { return KeyTraits<K>::Code(key) % _BUCKET_NUMBER; }

    // Inserts {key, value} at its sorted place in its bucket. The key must not be
    // present yet.
    void Insert(Lookup key, const T& value)
    {
        Array<Entry>& bucket = mBuckets[BucketOf(key)];
        bucket.InsertAscending(Entry(key, value));
        CountInsertion(bucket);
    }

    // Inserts {key, value} also when key is present: among the entries of that
    // key, so the bucket stays sorted; counts as Insert does. Find then gives
    // one of the equal entries.
    void InsertBeside(Lookup key, const T& value)
    {
        Array<Entry>& bucket = mBuckets[BucketOf(key)];
        typename Array<Entry>::Iterator found = bucket.SearchAscending(key);
        if (!found.Valid())
            return Insert(key, value);
        bucket.Insert(Entry(key, value), found.mIndex);
        CountInsertion(bucket);
    }

    // The value under exactly key, or null.
    T* Find(Lookup key)
    {
        typename Array<Entry>::Iterator found = mBuckets[BucketOf(key)].SearchAscending(key);
        return found.Valid() ? &found->mObject2 : _null;
    }
    const T* Find(Lookup key) const { return const_cast<FixedHash*>(this)->Find(key); }

    // Takes the entry under key out of its bucket; 0 when absent.
    _bool Remove(Lookup key)
    {
        Array<Entry>& bucket = mBuckets[BucketOf(key)];
        typename Array<Entry>::Iterator found = bucket.SearchAscending(key);
        if (!found.Valid())
            return _false;
        bucket.Remove(found.mIndex);
        return _true;
    }

    // Takes the entry {key, value} out of its bucket, also among several
    // entries of key; 0 when absent. T must compare with ==.
    _bool RemoveEntry(Lookup key, const T& value)
    {
        Array<Entry>& bucket = mBuckets[BucketOf(key)];
        typename Array<Entry>::Iterator found = bucket.SearchAscending(key);
        if (!found.Valid())
            return _false;
        _dword first = found.mIndex;
        while (first > 0 && KeyTraits<K>::Compare(bucket[first - 1].mObject1, key) == 0)
            first--;
        for (_dword i = first; i < bucket.Number() && KeyTraits<K>::Compare(bucket[i].mObject1, key) == 0; i++)
        {
            if (bucket[i].mObject2 == value)
            {
                bucket.Remove(i);
                return _true;
            }
        }
        return _false;
    }

    // Empties every bucket and both counters; the buckets keep their storage.
    void Clear()
    {
        for (_dword i = 0; i < _BUCKET_NUMBER; i++)
            mBuckets[i].RemoveAll();
        mLongestBucket = 0;
        mNumber = 0;
    }

    // The bucket with index, for statistics and walks.
    const Array<Entry>& Bucket(_dword index) const { return mBuckets[index % _BUCKET_NUMBER]; }

private:
    void CountInsertion(const Array<Entry>& bucket)
    {
        mNumber++;
        if (bucket.Number() > mLongestBucket)
            mLongestBucket = bucket.Number();
    }

    _dword mLongestBucket;
    _dword mNumber;
    Array<Entry> mBuckets[_BUCKET_NUMBER];
};

}
