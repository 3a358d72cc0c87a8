// Tessik::AutoHandle: owns one Win32 handle and closes it on destruction.
// A handle of 0 or INVALID_HANDLE_VALUE counts as none.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class AutoHandle
{
public:
    explicit AutoHandle(void* handle = _null);
    ~AutoHandle();

    AutoHandle(const AutoHandle&) = delete;
    AutoHandle& operator=(const AutoHandle&) = delete;

    // 1 when the handle is neither 0 nor INVALID_HANDLE_VALUE.
    static _bool IsValid(void* handle);

    // Closes the held handle (when there is one) and takes handle instead.
    void Reset(void* handle);
    // Closes the held handle when there is one; the handle becomes 0.
    void Close();
    // The held handle (still owned), and whether it is a real one.
    void* Get() const { return mHandle; }
    _bool IsValid() const { return IsValid(mHandle); }

private:
    void* mHandle;
};

}
