// Bytes placed so that they end at a no-access page: a reader that goes one
// byte beyond them faults instead of reading what happens to lie there.
#pragma once

#include "Common/TessikTypes.h"

#include <cstring>
#include <vector>

#include <windows.h>

// Pages enough for the bytes and one no-access page after them; the bytes
// end at that page.
class GuardedPages
{
public:
    explicit GuardedPages(const std::vector<_byte>& bytes)
    {
        const size_t page = 4096;
        const size_t pages = (bytes.size() + page - 1) / page + 1;
        mBase = static_cast<_byte*>(::VirtualAlloc(_null, pages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        ::VirtualProtect(mBase + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        mStart = mBase + (pages - 1) * page - bytes.size();
        if (!bytes.empty())
            std::memcpy(mStart, bytes.data(), bytes.size());
    }
    ~GuardedPages() { ::VirtualFree(mBase, 0, MEM_RELEASE); }

    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    const _byte* Start() const { return mStart; }

private:
    _byte* mBase;
    _byte* mStart;
};
