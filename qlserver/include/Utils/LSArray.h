// QLFC::Utils::LSArray<T>: the variable-length array that lobby frames and
// service messages carry inside a packet, read and written in place:
//     uint32 mNumber  elements
//     uint32 mOffset  from the start of this header to the first element (>= 8)
//     the elements, back to back, at the header + mOffset
// A received array is validated against the end of its packet before any
// element is read. All sizes are computed relative to the packet in 64 bits,
// so no count or offset a sender chooses can wrap them. Not thread-safe: it is
// packet memory.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Diagnostics/Trace.h"

#include <stdint.h>

namespace QLFC
{
namespace Utils
{

#pragma pack(push, 1)
template <typename T>
class LSArray
{
public:
    // The size of an element's wire form, given the bytes from its start to the
    // packet end; -1 when it does not fit into them (it must never read past them).
    typedef int (*LengthFunction)(const _byte* element, _dword remaining);

    _dword mNumber;
    _dword mOffset;

    // Writes the header of number elements that follow it directly (mOffset 8).
    void Prepare(_dword number)
    {
        mNumber = number;
        mOffset = sizeof(*this);
    }

    // Element index (fixed-size elements), or null after asserting
    // "index < mNumber" or "mOffset >= sizeof( *this )". Only for an array that
    // Validate accepted.
    T* Element(_dword index) { return const_cast<T*>(static_cast<const LSArray*>(this)->Element(index)); }
    const T* Element(_dword index) const
    {
        TESSIK_ASSERT( index < mNumber );
        if (index >= mNumber || !HasValidOffset())
            return _null;
        return reinterpret_cast<const T*>(Base() + mOffset + (_qword) index * sizeof(T));
    }

    // The bytes of the fixed-size elements: 0 for an empty array, else mNumber x
    // the element size; 0 after asserting "mOffset >= sizeof( *this )".
    _qword DataLength() const
    {
        if (mNumber == 0 || !HasValidOffset())
            return 0;
        return (_qword) mNumber * sizeof(T);
    }

    // Checks the array of fixed-size elements against end, the first byte after
    // its packet: -1 when the header, the offset or the elements reach beyond
    // end or the offset is below 8, else the data length (0 for an empty array
    // whatever its offset).
    int Validate(const void* end) const
    {
        _dword remaining = 0;
        if (!HeaderFits(end, remaining))
            return -1;
        if (mNumber == 0)
            return 0;
        if (!OffsetFits(remaining) || mNumber > (remaining - mOffset) / sizeof(T))
            return -1;
        return (int) ((_qword) mNumber * sizeof(T));
    }

    // The same for variable-size elements: each element, walked in order, is
    // measured by length with the bytes left to end; -1 as soon as one does not
    // fit, else the sum of their lengths.
    int ValidateEach(const void* end, LengthFunction length) const
    {
        _dword remaining = 0;
        if (!HeaderFits(end, remaining))
            return -1;
        if (mNumber == 0)
            return 0;
        if (!OffsetFits(remaining))
            return -1;
        _dword position = mOffset;
        for (_dword i = 0; i < mNumber; i++)
        {
            const int size = length(Base() + position, remaining - position);
            if (size < 0 || (_dword) size > remaining - position)
                return -1;
            position += (_dword) size;
        }
        return (int) (position - mOffset);
    }

private:
    // Sizes beyond this are never packets; keeping below it keeps every result an int.
    static constexpr _dword LSARRAY_MAX_SPAN = 0x7FFFFFFF;

    const _byte* Base() const { return reinterpret_cast<const _byte*>(this); }

    // 1 when the 8-byte header lies before end; remaining = bytes from the
    // header to end.
    _bool HeaderFits(const void* end, _dword& remaining) const
    {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(this);
        const uintptr_t stop = reinterpret_cast<uintptr_t>(end);
        if (stop < begin || stop - begin < sizeof(*this))
            return _false;
        remaining = stop - begin > LSARRAY_MAX_SPAN ? LSARRAY_MAX_SPAN : (_dword) (stop - begin);
        return _true;
    }

    _bool HasValidOffset() const
    {
        TESSIK_ASSERT( mOffset >= sizeof( *this ) );
        return mOffset >= sizeof(*this);
    }

    _bool OffsetFits(_dword remaining) const { return HasValidOffset() && mOffset <= remaining; }
};
#pragma pack(pop)

static_assert(sizeof(LSArray<_byte>) == 8 && alignof(LSArray<_byte>) == 1, "LSArray is a packed {number, offset}");

// Whether the received array whose 8-byte header starts at header (which
// lies in the packet) may be validated: an empty one, or one whose elements
// start behind the header. Validate asserts on a closer start, which a
// sender must not be able to reach: a reader that gets false refuses the
// message as it refuses one that Validate rejects.
inline _bool HasArrayOffset(const void* header)
{
    const LSArray<_byte>* array = static_cast<const LSArray<_byte>*>(header);
    return array->mNumber == 0 || array->mOffset >= sizeof(*array);
}

}
}
