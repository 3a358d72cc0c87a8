// Tessik::ImageRange: a byte range of a DLL image (the file as given, or the
// mapped image) whose every access is checked against its size first. The
// engine's memory loader reads the file image only; it writes the mapped one.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ImageRange
{
public:
    ImageRange(const void* start, _dword size) : mStart((_byte*) start), mSize(size) {}

    // 1 when length bytes from offset lie inside the range (no wrap-around).
    _bool Holds(_dword offset, _dword length) const { return offset <= mSize && length <= mSize - offset; }
    // 1 when count elements of size bytes from offset lie inside the range.
    _bool HoldsArray(_dword offset, _dword count, _dword size) const
    {
        return offset <= mSize && (count == 0 || (mSize - offset) / size >= count);
    }
    // 1 when a zero-terminated byte text starts at offset and ends inside.
    _bool HoldsText(_dword offset) const;

    // The object at offset, or null when it does not fit.
    template <typename T>
    T* At(_dword offset) const
    {
        return Holds(offset, sizeof(T)) ? reinterpret_cast<T*>(mStart + offset) : _null;
    }
    // The element index of an array of T at offset, or null when it does not fit.
    template <typename T>
    T* AtIndex(_dword offset, _dword index) const
    {
        return HoldsArray(offset, index + 1, sizeof(T)) && index != 0xFFFFFFFF
                   ? reinterpret_cast<T*>(mStart + offset) + index
                   : _null;
    }

    _byte* Start() const { return mStart; }
    _dword Size() const { return mSize; }

private:
    _byte* mStart;
    _dword mSize;
};

}
