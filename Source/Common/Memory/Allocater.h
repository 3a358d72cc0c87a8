// Tessik::Allocater: a page pool for many small blocks that live and die
// together (the string table's texts). Blocks are carved first-fit from pages
// of the engine allocation and never given back one by one: the memory returns
// only through Reset (reuse) or destruction. Not thread-safe: the owner
// serialises access.
#pragma once

#include "Common/Array.h"
#include "Common/Link.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

class Allocater
{
public:
    // The flag in a chunk's header and trailer.
    static constexpr _dword _FREE_CHUNK = 0xA0B0C0E0;
    static constexpr _dword _USED_CHUNK = 0x80706050;
    // The page size a new pool starts with.
    static constexpr _dword _DEFAULT_PAGE_SIZE = 0x100000;

    // Enabled, page size 1 MiB, no pages yet.
    Allocater();
    // Frees every page and the page list.
    ~Allocater();

    Allocater(const Allocater&) = delete;
    Allocater& operator=(const Allocater&) = delete;

    // A block of size bytes (not rounded up) from the newest page that has a
    // large enough free chunk, or from a new page; null when out of memory. The
    // page size doubles until a page can hold the request with its overhead.
    void* Allocate(_dword size);
    // Makes every page one free chunk again; all earlier blocks become invalid
    // and the pages stay for reuse.
    void Reset();

    // The size of the pages made from now on, and the pages made so far.
    _dword PageSize() const { return mPageSize; }
    _dword PageNumber() const { return mPages.Number(); }

private:
    struct MemPage;

    struct ChunkInfo
    {
        MemPage* mPage;
        _dword mFlag;
        _dword mSize; // payload bytes
    };
    // The chunk header {page, flag, payload size, previous, next}; the links
    // chain the free chunks of a page.
    typedef Link<ChunkInfo>::Node Chunk;

    // Behind each payload: the chunk's address and the same flag as its header.
    struct ChunkTrailer
    {
        Chunk* mChunk;
        _dword mFlag;
    };

    // The header at the start of each page, followed by its chunks.
    struct MemPage
    {
        _dword mPageSize;  // usable bytes after this header
        _dword mUsedSize;  // payload taken plus chunk overhead
        _dword mFreeSize;
        _byte* mPageBound; // first byte after the page
        Link<ChunkInfo> mFreeList;
    };

    static_assert(sizeof(Chunk) == 20, "a chunk header is 20 bytes");
    static_assert(sizeof(ChunkTrailer) == 8, "a chunk trailer is 8 bytes");
    static_assert(sizeof(MemPage) == 28, "a page header is 28 bytes");

    _bool FitPageSize(_dword size);
    MemPage* NewPage();
    static void FormatPage(MemPage* page);
    static Chunk* FirstFit(MemPage* page, _dword size);
    static void* TakeChunk(MemPage* page, Chunk* freenode, _dword size);
    static Chunk* MakeChunk(MemPage* page, _byte* at, _dword size, _dword flag);
    static void SetFlag(Chunk* chunk, _dword flag);
    static _byte* PayloadOf(Chunk* chunk);

    _dword mEnabled;
    _dword mPageSize;
    Array<MemPage*> mPages;
};

}
