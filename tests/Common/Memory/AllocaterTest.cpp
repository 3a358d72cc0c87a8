// Tessik::Allocater: page sizing, first-fit chunks with the split rule, the
// chunk layout, and reuse after Reset.
#include "Source/Common/Memory/Allocater.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

using Tessik::Allocater;

namespace
{

const _dword _PAGE = Allocater::_DEFAULT_PAGE_SIZE;
// Payload of the one free chunk of a fresh default page.
const _dword _FIRST_CHUNK = _PAGE - 28;

// The page a block carved first from a fresh page lives in.
_byte* PageOfFirstBlock(void* block)
{
    // Steps back over the 20-byte chunk header and then the 28-byte page header. This holds only
    // for the first chunk of a page.
    return static_cast<_byte*>(block) - 20 - 28;
}

// Copies the bytes because chunks are not padded, so a header or trailer may sit at an odd
// address.
_dword Word(const _byte* at)
{
    _dword word;
    memcpy(&word, at, 4);
    return word;
}

}

TEST(Allocater, LargeRequestsDoubleThePageSize)
{
    struct Case
    {
        // A page size counts chunk header, payload and trailer, but not the page's own header.
        // _FIRST_CHUNK therefore fits exactly, and 3 * _PAGE plus 28 bytes needs the doubling to
        // go on to 4 * _PAGE.
        _dword request, pagesize;
    } cases[] = {
        {100, _PAGE},
        {_FIRST_CHUNK, _PAGE},
        {_FIRST_CHUNK + 1, 2 * _PAGE}, // a page must hold the request and its 28 bytes
        {_PAGE, 2 * _PAGE},
        {3 * _PAGE, 4 * _PAGE},
    };
    for (const Case& c : cases)
    {
        Allocater pool;
        _byte* block = static_cast<_byte*>(pool.Allocate(c.request));
        ASSERT_NE(_null, block) << c.request;
        EXPECT_EQ(c.pagesize, pool.PageSize()) << c.request;
        _byte* page = PageOfFirstBlock(block);
        EXPECT_EQ(c.pagesize + 28, ::HeapSize(::GetProcessHeap(), 0, page)) << c.request;
        // Filling the whole request makes an overrun damage the heap's own data, which the
        // validation then reports.
        memset(block, 0x5A, c.request);
        EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, page)) << "the block stays inside its page";
    }
}

TEST(Allocater, ChunkLayoutHeaderAndTrailer)
{
    Allocater pool;
    // Ten is no multiple of four, so rounding up would move the trailer and show below.
    _byte* block = static_cast<_byte*>(pool.Allocate(10));
    _byte* header = block - 20;
    EXPECT_EQ((_dword) (header - 28), Word(header)) << "the chunk points at its page";
    EXPECT_EQ(Allocater::_USED_CHUNK, Word(header + 4));
    EXPECT_EQ(10u, Word(header + 8));
    EXPECT_EQ((_dword) header, Word(block + 10)) << "the trailer points back at the header";
    EXPECT_EQ(Allocater::_USED_CHUNK, Word(block + 14));

    _byte* rest = block + 10 + 8; // the free chunk split off behind
    EXPECT_EQ(Allocater::_FREE_CHUNK, Word(rest + 4));
    // The split costs the ten bytes handed out and 28 more for the new chunk's header and trailer.
    EXPECT_EQ(_FIRST_CHUNK - 10 - 28, Word(rest + 8));
    EXPECT_EQ(block + 10 + 8 + 20, pool.Allocate(1)) << "the next block comes from that chunk, unpadded";
}

TEST(Allocater, SplitOnlyWhenMoreThan52BytesAreLeft)
{
    struct Case
    {
        _dword spare;
        bool split;
    } cases[] = {{52, false}, {53, true}, {200, true}, {0, false}};
    for (const Case& c : cases)
    {
        Allocater pool;
        _byte* block = static_cast<_byte*>(pool.Allocate(_FIRST_CHUNK - c.spare));
        // After a split, the request takes all that remains: 53 spare bytes leave a payload of 25.
        // Without one, even a single byte has to open a second page.
        void* next = pool.Allocate(c.split ? c.spare - 28 : 1);
        if (c.split)
        {
            EXPECT_EQ(block + _FIRST_CHUNK - c.spare + 28, next) << c.spare;
            EXPECT_EQ(1u, pool.PageNumber()) << c.spare;
        }
        else
        {
            EXPECT_EQ(2u, pool.PageNumber()) << c.spare << ": the whole chunk was taken";
        }
    }
}

TEST(Allocater, BlocksDoNotOverlap)
{
    Allocater pool;
    _byte* blocks[300];
    for (int i = 0; i < 300; i++)
    {
        // Sizes run from 1 up to 8992 in a scattered order, and neighbouring blocks carry
        // different fill values. Checking starts only after every block is written, so a later
        // write into an earlier block is caught.
        const _dword size = 1 + (i * 37) % 9000;
        blocks[i] = static_cast<_byte*>(pool.Allocate(size));
        ASSERT_NE(_null, blocks[i]);
        memset(blocks[i], i & 0xFF, size);
    }
    for (int i = 0; i < 300; i++)
    {
        const _dword size = 1 + (i * 37) % 9000;
        for (_dword j = 0; j < size; j++)
            ASSERT_EQ(i & 0xFF, blocks[i][j]) << "block " << i;
    }
    EXPECT_GT(pool.PageNumber(), 1u);
}

TEST(Allocater, ResetServesFromTheStartOfTheNewestPage)
{
    Allocater pool;
    void* first = pool.Allocate(100);
    // The first block leaves _FIRST_CHUNK - 128 bytes, 28 too few for this one.
    void* newest = pool.Allocate(_FIRST_CHUNK - 100); // does not fit beside the first
    ASSERT_EQ(2u, pool.PageNumber());
    pool.Reset();
    EXPECT_EQ(2u, pool.PageNumber()) << "the pages stay";
    EXPECT_EQ(newest, pool.Allocate(50));
    // The newest page has too little left after the 50 bytes, so this fits only if Reset joined
    // the older page's chunks into one.
    EXPECT_EQ(first, pool.Allocate(_FIRST_CHUNK - 10)) << "the older page, whole again";
}
