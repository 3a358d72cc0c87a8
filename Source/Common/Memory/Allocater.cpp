#include "Source/Common/Memory/Allocater.h"
#include "Common/Assert.h"
#include "Common/TraceLine.h"
#include "Source/Common/Memory/Memory.h"

#include <new>

namespace Tessik
{

namespace
{

// Header and trailer of one chunk.
const _dword _CHUNK_OVERHEAD = 28;
// A chunk is split only when more than this many payload bytes would be left,
// so that the new free chunk keeps a payload of at least 25 bytes.
const _dword _SPLIT_SPARE = 52;
// The page header in front of the chunks.
const _dword _PAGE_HEADER_SIZE = 28;
// The page size stops doubling here; a larger request cannot be served.
const _dword _LARGEST_PAGE_SIZE = 0x80000000;

}

Allocater::Allocater() : mEnabled(1), mPageSize(_DEFAULT_PAGE_SIZE), mPages(20, 10)
{
}

Allocater::~Allocater()
{
    for (_dword i = 0; i < mPages.Number(); i++)
        Memory::Free(mPages[i]);
}

void* Allocater::Allocate(_dword size)
{
    if (!FitPageSize(size))
    {
        TracePrintError(L"Out of memory\r\n");
        return _null;
    }
    for (_dword i = mPages.Number(); i-- > 0;)
    {
        MemPage* page = mPages[i];
        if (page->mFreeSize < size)
            continue;
        Chunk* freenode = FirstFit(page, size);
        if (freenode != _null)
            return TakeChunk(page, freenode, size);
    }
    MemPage* page = NewPage();
    if (page == _null)
        return _null;
    return TakeChunk(page, static_cast<Chunk*>(page->mFreeList.GetHead()), size);
}

void Allocater::Reset()
{
    for (_dword i = 0; i < mPages.Number(); i++)
        FormatPage(mPages[i]);
}

// Doubles the page size until a fresh page holds size payload bytes plus the
// chunk overhead; 0 when no page size can.
_bool Allocater::FitPageSize(_dword size)
{
    while ((_qword) mPageSize < (_qword) size + _CHUNK_OVERHEAD)
    {
        if (mPageSize >= _LARGEST_PAGE_SIZE)
            return _false;
        mPageSize *= 2;
    }
    return _true;
}

Allocater::MemPage* Allocater::NewPage()
{
    _byte* memory = static_cast<_byte*>(Memory::Allocate(mPageSize + _PAGE_HEADER_SIZE));
    if (memory == _null)
        return _null;
    MemPage* page = new (memory) MemPage();
    page->mPageSize = mPageSize;
    page->mPageBound = memory + _PAGE_HEADER_SIZE + mPageSize;
    FormatPage(page);
    mPages.Append(page);
    return page;
}

// Makes the whole page one free chunk.
void Allocater::FormatPage(MemPage* page)
{
    _byte* first = reinterpret_cast<_byte*>(page) + _PAGE_HEADER_SIZE;
    page->mFreeList.Reset();
    page->mFreeList.InsertTail(MakeChunk(page, first, page->mPageSize - _CHUNK_OVERHEAD, _FREE_CHUNK));
    page->mUsedSize = _CHUNK_OVERHEAD;
    page->mFreeSize = page->mPageSize - _CHUNK_OVERHEAD;
}

// The first free chunk from the head of the page's free list whose payload
// holds size bytes, or null.
Allocater::Chunk* Allocater::FirstFit(MemPage* page, _dword size)
{
    for (Link<ChunkInfo>::Node* node = page->mFreeList.GetHead(); node != _null; node = node->mNext)
    {
        if (node->mElement.mSize >= size)
            return node;
    }
    return _null;
}

// Marks freenode used with a payload of size bytes; a remainder of more than
// 52 payload bytes becomes a new free chunk right behind it.
void* Allocater::TakeChunk(MemPage* page, Chunk* freenode, _dword size)
{
    TESSIK_ASSERT( freenode->mElement.mFlag == _FREE_CHUNK );
    if (freenode->mElement.mFlag != _FREE_CHUNK)
        return _null; // the free list is damaged: hand out nothing from it
    page->mUsedSize += size;
    page->mFreeSize -= size;
    page->mFreeList.Remove(freenode);
    if (freenode->mElement.mSize > size + _SPLIT_SPARE)
    {
        const _dword rest = freenode->mElement.mSize - size - _CHUNK_OVERHEAD;
        freenode->mElement.mSize = size;
        page->mFreeList.InsertTail(MakeChunk(page, PayloadOf(freenode) + size + sizeof(ChunkTrailer), rest, _FREE_CHUNK));
        page->mUsedSize += _CHUNK_OVERHEAD;
        page->mFreeSize -= _CHUNK_OVERHEAD;
    }
    SetFlag(freenode, _USED_CHUNK);
    return PayloadOf(freenode);
}

// Writes a chunk header at at, with a payload of size bytes and its trailer.
// Chunks sit back to back without padding (sizes are not rounded up); the
// processor reads their fields unaligned.
Allocater::Chunk* Allocater::MakeChunk(MemPage* page, _byte* at, _dword size, _dword flag)
{
    Chunk* chunk = new (at) Chunk();
    chunk->mElement.mPage = page;
    chunk->mElement.mSize = size;
    SetFlag(chunk, flag);
    return chunk;
}

// Sets the flag in the header and rewrites the trailer behind the payload.
void Allocater::SetFlag(Chunk* chunk, _dword flag)
{
    chunk->mElement.mFlag = flag;
    ChunkTrailer* trailer = new (PayloadOf(chunk) + chunk->mElement.mSize) ChunkTrailer();
    trailer->mChunk = chunk;
    trailer->mFlag = flag;
}

_byte* Allocater::PayloadOf(Chunk* chunk)
{
    return reinterpret_cast<_byte*>(chunk) + sizeof(Chunk);
}

}
