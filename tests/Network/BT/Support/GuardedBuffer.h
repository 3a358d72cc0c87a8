// Test support: a copy of some bytes that ends exactly where a no-access page
// begins, so that a read one byte past the end faults instead of passing.
#pragma once

#include <string>

class GuardedBuffer
{
public:
    explicit GuardedBuffer(const std::string& bytes);
    ~GuardedBuffer();

    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const void* Data() const { return mData; }
    unsigned int Length() const { return mLength; }

private:
    void* mRegion;
    const void* mData;
    unsigned int mLength;
};
