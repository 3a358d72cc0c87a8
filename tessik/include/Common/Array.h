// Tessik::Array: a growable array (growth rule in Growth.h: 20, 30, 50, 90, ...).
// Elements move on every growth: keep no pointers to them across an insertion.
// A sorted array is kept in the ascending order of an order class (Key.h).
// Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/Growth.h"
#include "Common/Key.h"
#include "Common/Placeholder.h"
#include "Common/TessikTypes.h"

#include <new>
#include <type_traits>

namespace Tessik
{

template <typename T>
class Array
{
public:
    // The index of "no element" (not found).
    static constexpr _dword _INDEX_NONE = 0xFFFFFFFF;

    // {array, index}; index _INDEX_NONE means "not found".
    template <typename Owner, typename Element>
    class IteratorOf
    {
    public:
        Owner* mArray;
        _dword mIndex;

        IteratorOf(Owner* array, _dword index) : mArray(array), mIndex(index) {}

        _bool Valid() const { return mIndex != _INDEX_NONE; }
        Element& operator*() const { return (*mArray)[mIndex]; }
        Element* operator->() const { return &(*mArray)[mIndex]; }
    };
    typedef IteratorOf<Array, T> Iterator;
    typedef IteratorOf<const Array, const T> ConstIterator;

    // Allocates nothing; asserts "size > 0 && grow > 0".
    Array(_dword size = 20, _dword grow = 10)
        : mInitialSize(size), mAllocedSize(0), mInitialGrow(grow), mGrow(grow), mNumber(0), mElements(_null)
    {
        TESSIK_ASSERT( size > 0 && grow > 0 );
    }
    Array(const Array& other) : mElements(_null) { CopyFrom(other); }
    ~Array() { delete[] mElements; }

    // Frees the own block, then takes the source's counters and exactly its
    // allocated slots (none when the source has none) with copies of its elements.
    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            delete[] mElements;
            mElements = _null;
            CopyFrom(other);
        }
        return *this;
    }

    // Elements in use.
    _dword Number() const { return mNumber; }
    // Slots of the current block.
    _dword AllocatedSize() const { return mAllocedSize; }

    // The element at index; asserts "index < mNumber" (out of range gives scratch).
    T& operator[](_dword index)
    {
        TESSIK_ASSERT( index < mNumber );
        return index < mNumber ? mElements[index] : Placeholder<T>::Get();
    }
    const T& operator[](_dword index) const
    {
        TESSIK_ASSERT( index < mNumber );
        return index < mNumber ? mElements[index] : Placeholder<T>::Get();
    }

    // Copies element into the slot after the last one, growing when full.
    void Append(const T& element)
    {
        T* old = mNumber == mAllocedSize ? Grow() : _null;
        mElements[mNumber++] = element;
        delete[] old;
    }

    // Copies element into slot index, moving the tail up one slot. Asserts
    // "index <= mNumber"; an index beyond that inserts nothing.
    void Insert(const T& element, _dword index)
    {
        TESSIK_ASSERT( index <= mNumber );
        if (index > mNumber)
            return;
        T* old = mNumber == mAllocedSize ? Grow() : _null;
        const T* source = &element;
        if (old == _null && source >= mElements + index && source < mElements + mNumber)
            source++; // the argument is one of the elements that move up
        for (_dword i = mNumber; i > index; i--)
            mElements[i] = mElements[i - 1];
        mElements[index] = *source;
        mNumber++;
        delete[] old;
    }

    // Removes the element at index, moving the tail down. Asserts "index < mNumber".
    void Remove(_dword index)
    {
        TESSIK_ASSERT( index < mNumber );
        if (index >= mNumber)
            return;
        for (_dword i = index + 1; i < mNumber; i++)
            mElements[i - 1] = mElements[i];
        mNumber--;
    }

    // Removes every element and keeps the block for reuse.
    void RemoveAll() { mNumber = 0; }

    // Frees the block; the next growth starts again from the initial size.
    void Clear()
    {
        delete[] mElements;
        mElements = _null;
        Growth::Restart(mAllocedSize, mGrow, mInitialGrow);
        mNumber = 0;
    }

    // Drops every element and allocates exactly size slots; later growth starts
    // from initial size = size with grow step 10.
    void Reserve(_dword size)
    {
        delete[] mElements;
        mElements = size > 0 ? new T[size]() : _null;
        mInitialSize = size;
        mAllocedSize = size;
        mInitialGrow = 10;
        mGrow = 10;
        mNumber = 0;
    }

    // Binary search for key in an array sorted ascending by Order; the iterator
    // of an equal element, or one with index _INDEX_NONE. An empty array finds nothing.
    template <typename Order = ElementOrder<T>>
    Iterator SearchAscending(typename Order::Lookup key)
    {
        return Iterator(this, SearchIndex<Order>(key));
    }
    template <typename Order = ElementOrder<T>>
    ConstIterator SearchAscending(typename Order::Lookup key) const
    {
        return ConstIterator(this, SearchIndex<Order>(key));
    }

    // Inserts element at its place in the ascending order of Order and returns
    // the index used. The key must not be present yet.
    template <typename Order = ElementOrder<T>>
    _dword InsertAscending(const T& element)
    {
        const _dword index = InsertionIndex<Order>(Order::KeyOf(element));
        Insert(element, index);
        return index;
    }

private:
    // Makes the next block by the growth rule and copies the elements into it.
    // Returns the old block, which the caller frees once it has read its argument
    // (the argument may be one of the old elements).
    T* Grow()
    {
        Growth::Advance(mAllocedSize, mGrow, mInitialSize, mInitialGrow, mNumber);
        T* elements = new T[mAllocedSize]();
        for (_dword i = 0; i < mNumber; i++)
            elements[i] = mElements[i];
        T* old = mElements;
        mElements = elements;
        return old;
    }

    void CopyFrom(const Array& other)
    {
        mInitialSize = other.mInitialSize;
        mAllocedSize = other.mAllocedSize;
        mInitialGrow = other.mInitialGrow;
        mGrow = other.mGrow;
        mNumber = other.mNumber;
        if (mAllocedSize == 0)
            return;
        mElements = new T[mAllocedSize]();
        for (_dword i = 0; i < mNumber; i++)
            mElements[i] = other.mElements[i];
    }

    // Narrows lo and hi (both in use, lo <= hi) around key; returns the index
    // of an equal element met on the way, or _INDEX_NONE.
    template <typename Order>
    _dword Bisect(typename Order::Lookup key, _dword& lo, _dword& hi) const
    {
        while (lo + 1 < hi)
        {
            const _dword mid = (lo + hi) / 2;
            const int order = Order::Compare(mElements[mid], key);
            if (order == 0)
                return mid;
            if (order < 0)
                lo = mid;
            else
                hi = mid;
        }
        return _INDEX_NONE;
    }

    template <typename Order>
    _dword SearchIndex(typename Order::Lookup key) const
    {
        if (mNumber == 0)
            return _INDEX_NONE;
        _dword lo = 0, hi = mNumber - 1;
        const _dword found = Bisect<Order>(key, lo, hi);
        if (found != _INDEX_NONE)
            return found;
        if (Order::Compare(mElements[lo], key) == 0)
            return lo;
        if (Order::Compare(mElements[hi], key) == 0)
            return hi;
        return _INDEX_NONE;
    }

    template <typename Order>
    _dword InsertionIndex(typename Order::Lookup key) const
    {
        if (mNumber == 0)
            return 0;
        _dword lo = 0, hi = mNumber - 1;
        Bisect<Order>(key, lo, hi);
        if (Order::Compare(mElements[lo], key) > 0)
            return lo;
        if (Order::Compare(mElements[hi], key) > 0)
            return hi;
        return hi + 1;
    }

    _dword mInitialSize;
    _dword mAllocedSize;
    _dword mInitialGrow;
    _dword mGrow;
    _dword mNumber;
    T* mElements;
};

static_assert(sizeof(Array<_dword>) == 24, "Array is {initial size, allocated, initial grow, grow, number, elements}");
static_assert(std::is_standard_layout<Array<_dword>>::value, "records handed to other modules embed an Array");

}
