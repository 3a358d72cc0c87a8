// Tessik::Queue: a first-in first-out ring over one block of mAllocedSize + 1
// slots (one more than the capacity). The next element goes to slot mRear, the
// oldest is at mFront. Growth follows the rule of Growth.h and lays the elements
// out again from slot 0 in ring order. Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/Growth.h"
#include "Common/Placeholder.h"
#include "Common/TessikTypes.h"

#include <new>

namespace Tessik
{

template <typename T>
class Queue
{
public:
    // Allocates nothing until the first Enqueue.
    Queue(_dword size = 20, _dword grow = 10)
        : mInitialSize(size), mAllocedSize(0), mInitialGrow(grow), mGrow(grow), mNumber(0), mFront(0), mRear(0),
          mSlots(_null)
    {
    }
    ~Queue() { delete[] mSlots; }

    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Elements queued.
    _dword Number() const { return mNumber; }
    // Capacity of the current block (its slot count is one more).
    _dword AllocatedSize() const { return mAllocedSize; }
    // Slot of the oldest element, and slot the next element goes to.
    _dword FrontIndex() const { return mFront; }
    _dword RearIndex() const { return mRear; }
    // The slot after slot index in ring order (walk from FrontIndex to RearIndex).
    _dword NextIndex(_dword index) const { return (index + 1) % (mAllocedSize + 1); }

    // Copies element in behind the newest, growing when full.
    void Enqueue(const T& element)
    {
        T* old = mNumber == mAllocedSize ? Grow() : _null;
        mSlots[mRear] = element;
        mRear = NextIndex(mRear);
        mNumber++;
        delete[] old;
    }

    // Drops the oldest element (its slot keeps the content until overwritten).
    // Asserts "mNumber > 0"; an empty queue stays as it is.
    void Dequeue()
    {
        TESSIK_ASSERT( mNumber > 0 );
        if (mNumber == 0)
            return;
        mFront = NextIndex(mFront);
        mNumber--;
    }

    // The oldest element. Asserts "mFront <= mAllocedSize" and "mNumber > 0"; an
    // empty queue gives scratch.
    T& Front()
    {
        TESSIK_ASSERT( mFront <= mAllocedSize );
        TESSIK_ASSERT( mNumber > 0 );
        return mNumber > 0 ? mSlots[mFront] : Placeholder<T>::Get();
    }

    // The element in absolute slot index (not a position from the front); a slot
    // that holds no element is reported and gives scratch.
    T& At(_dword index) { return IsElementSlot(index) ? mSlots[index] : Placeholder<T>::Get(); }

    // Frees the block; the next growth starts again from the initial size.
    void Clear()
    {
        delete[] mSlots;
        mSlots = _null;
        Growth::Restart(mAllocedSize, mGrow, mInitialGrow);
        mNumber = 0;
        mFront = 0;
        mRear = 0;
    }

private:
    // Reports and refuses a slot outside the occupied part of the ring.
    _bool IsElementSlot(_dword index) const
    {
        if (mFront <= mRear)
        {
            TESSIK_ASSERT( index >= mFront && index < mRear );
            return index >= mFront && index < mRear;
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtype-limits"
        TESSIK_ASSERT( ( index >= 0 && index < mRear ) || ( index >= mFront && index <= mAllocedSize ) );
#pragma GCC diagnostic pop
        return index < mRear || (index >= mFront && index <= mAllocedSize);
    }

    // Makes the next block and copies the elements into slots 0 .. mNumber - 1
    // in ring order. Returns the old block for the caller to free once it has
    // read its argument (which may be one of the old elements).
    T* Grow()
    {
        const _dword oldslots = mAllocedSize + 1;
        Growth::Advance(mAllocedSize, mGrow, mInitialSize, mInitialGrow, mNumber);
        T* slots = new T[mAllocedSize + 1]();
        for (_dword i = 0; i < mNumber; i++)
            slots[i] = mSlots[(mFront + i) % oldslots];
        T* old = mSlots;
        mSlots = slots;
        mFront = 0;
        mRear = mNumber;
        return old;
    }

    _dword mInitialSize;
    _dword mAllocedSize;
    _dword mInitialGrow;
    _dword mGrow;
    _dword mNumber;
    _dword mFront;
    _dword mRear;
    T* mSlots;
};

}
