/*
 * Places the bytes against the end of the writable pages, with the guard page right behind them;
 * when the allocation fails, Data stays null and Length 0.
 */
#include "tests/Network/BT/Support/GuardedBuffer.h"

#include <windows.h>

#include <string.h>

namespace
{

const SIZE_T _PAGE = 4096;

}

GuardedBuffer::GuardedBuffer(const std::string& bytes) : mRegion(nullptr), mData(nullptr), mLength(0)
{
    // The extra page keeps an empty buffer inside the region: 0 bytes give 1 page, 5000 give 3.
    const SIZE_T pages = (bytes.size() + _PAGE - 1) / _PAGE + 1;
    mRegion = ::VirtualAlloc(nullptr, (pages + 1) * _PAGE, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (mRegion == nullptr)
        return;
    char* guard = static_cast<char*>(mRegion) + pages * _PAGE;
    DWORD old = 0;
    ::VirtualProtect(guard, _PAGE, PAGE_NOACCESS, &old);
    char* start = guard - bytes.size();
    if (!bytes.empty())
        memcpy(start, bytes.data(), bytes.size());
    mData = start;
    mLength = (unsigned int) bytes.size();
}

GuardedBuffer::~GuardedBuffer()
{
    if (mRegion != nullptr)
        ::VirtualFree(mRegion, 0, MEM_RELEASE);
}
