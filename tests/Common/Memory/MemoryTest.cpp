// Tessik::Memory: process-heap blocks (also behind every new and delete), the
// data heap of files and packets in transit, the reference-counted "NTBF"
// shared blocks, and the byte helpers at the lengths where their block loops
// hand over to the tail loops.
#include "tests/Support/DebugOutputCapture.h"

#include "Source/Common/Memory/Allocater.h"
#include "Source/Common/Memory/Memory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <vector>

using Tessik::Memory;

namespace
{

// Word 0 is the "NTBF" mark and word 1 the reference count; both lie directly in front of the data
// pointer that callers hold.
_dword* HeaderOf(void* data)
{
    return static_cast<_dword*>(data) - 2;
}

}

TEST(Memory, BlocksComeFromTheProcessHeap)
{
    void* block = Memory::Allocate(100);
    ASSERT_NE(_null, block);
    EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, block));
    // The heap reports the size that was asked for, so Allocate adds no header of its own.
    EXPECT_EQ(100u, ::HeapSize(::GetProcessHeap(), 0, block));
    Memory::Free(block);
    Memory::Free(_null);
}

TEST(Memory, EveryFormOfNewUsesTheEngineAllocator)
{
    int* one = new int(5);
    int* many = new int[10];
    int* quiet = new (std::nothrow) int;
    // Validation of a single block succeeds only if that block belongs to this heap, which shows
    // where each form of new got its memory.
    for (void* block : {(void*) one, (void*) many, (void*) quiet})
        EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, block));
    delete one;
    delete[] many;
    delete quiet;
}

TEST(Memory, OverAlignedNewAlsoUsesTheEngineAllocator)
{
    // The alignment rounds sizeof(Wide) from 100 up to 128, so the array below takes 384 bytes.
    struct alignas(64) Wide
    {
        _byte mBytes[100];
    };
    for (int i = 0; i < 8; i++)
    {
        Wide* one = new Wide;
        Wide* many = new Wide[3];
        const struct
        {
            void* block;
            size_t bytes;
        } blocks[] = {{one, sizeof(Wide)}, {many, 3 * sizeof(Wide)}};
        for (const auto& b : blocks)
        {
            EXPECT_EQ(0u, (size_t) b.block % 64);
            // The aligned address usually isn't the start of the heap block, so the real start is
            // kept in the pointer-sized slot just before it, where delete can find it.
            void* engine = static_cast<void**>(b.block)[-1];
            EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, engine)) << "stored in front: the heap block";
            // Moving the object up to a 64-byte boundary must not push its end past the heap
            // block.
            EXPECT_LE((_byte*) b.block + b.bytes, (_byte*) engine + ::HeapSize(::GetProcessHeap(), 0, engine));
        }
        delete one;
        delete[] many;
    }
}

TEST(Memory, AFailedAllocationYieldsNullAndSaysOutOfMemory)
{
    DebugOutputCapture capture;
    EXPECT_EQ(_null, Memory::Allocate(0xFFFFFFF0));
    // Adding the 8 header bytes to 0xFFFFFFFC in 32 bits gives 4, a size the heap would gladly
    // serve.
    EXPECT_EQ(_null, Memory::CreateBuffer(0xFFFFFFFC)) << "the header must not wrap the size";
    Tessik::Allocater pool;
    EXPECT_EQ(_null, pool.Allocate(0x90000000)) << "beyond the largest page";
    // Each of the three failed requests reports once, while the assertion text appears only once
    // among them.
    EXPECT_EQ(3u, CountOf(capture, L"Out of memory\r\n"));
    EXPECT_EQ(1u, CountPartOf(capture, L"Assert Failed : pointer != _null\r\n"));
}

TEST(Memory, SharedBlockLivesUntilTheLastRelease)
{
    _byte* data = static_cast<_byte*>(Memory::CreateBuffer(16));
    ASSERT_NE(_null, data);
    EXPECT_EQ(0, memcmp(data - 8, "NTBF", 4));
    // The creator already holds one reference, so a block that was never shared is freed by a
    // single release.
    EXPECT_EQ(1u, HeaderOf(data)[1]);
    memset(data, 0xAB, 16);

    Memory::AddRefBuffer(data);
    EXPECT_EQ(2u, HeaderOf(data)[1]);
    EXPECT_FALSE(Memory::ReleaseBuffer(data)) << "count 2 -> 1 keeps the block";
    EXPECT_EQ(1u, HeaderOf(data)[1]);
    EXPECT_EQ(0xAB, data[15]);
    EXPECT_TRUE(Memory::ReleaseBuffer(data)) << "count 1 -> 0 frees it";

    // Null is accepted by both calls; the release answers false because nothing was freed.
    EXPECT_FALSE(Memory::ReleaseBuffer(_null));
    Memory::AddRefBuffer(_null);
}

// A file's block is freed once the file is stored, a packet's once it is
// delivered, and the records made meanwhile must not take their place: the
// next file or packet goes there, so the heap does not grow with the bytes
// already stored.
TEST(Memory, AFreedDataBlockIsThereForTheNextWhateverWasMadeMeanwhile)
{
    // The same steps run over both kinds of data block through a pair of functions. ReleaseBuffer
    // returns a value, so a lambda fits it to mDrop and checks that the block was really freed.
    struct Case
    {
        const char* mWhat;
        void* (*mMake)(_dword size);
        void (*mDrop)(void* data);
    };
    const Case cases[] = {
        { "shared block", &Memory::CreateBuffer, [](void* data) { EXPECT_TRUE(Memory::ReleaseBuffer(data)); } },
        { "data block", &Memory::AllocateData, &Memory::FreeData },
    };
    const _dword size = 300001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        void* first = c.mMake(size);
        ASSERT_NE(_null, first);
        c.mDrop(first);
        std::vector<void*> records;
        // 8000 records of 40 bytes come to 320,000 bytes, more than the freed block held. If they
        // shared its heap, they could settle in the gap and the next block would land elsewhere.
        for (int i = 0; i < 8000; i++)
            records.push_back(Memory::Allocate(40));
        void* next = c.mMake(size);
        EXPECT_EQ(first, next);
        c.mDrop(next);
        for (void* record : records)
            Memory::Free(record);
    }
}

TEST(Memory, AForeignOrDeadBlockIsLeftUntouched)
{
    // Not heap blocks: freeing either would damage the heap.
    struct Case
    {
        // The first case has a wrong mark with a live count; the second has the right mark, as
        // 0x4642544E is "NTBF" in little-endian, but a count of 0.
        _dword magic, count;
    } cases[] = {{0x12345678, 1}, {0x4642544E, 0}};
    for (const Case& c : cases)
    {
        // The data pointer is block + 2, so the two words in front act as the header. Neither call
        // may change them: raising the count from 0 would revive a dead block.
        _dword block[4] = {c.magic, c.count, 0, 0};
        Memory::AddRefBuffer(block + 2);
        EXPECT_FALSE(Memory::ReleaseBuffer(block + 2));
        EXPECT_EQ(c.magic, block[0]);
        EXPECT_EQ(c.count, block[1]);
    }
}

TEST(Memory, MemCmpAtEveryTailLength)
{
    std::vector<_byte> a(40), b(40);
    for (_dword i = 0; i < 40; i++)
        a[i] = b[i] = (_byte) (i * 7 + 1);
    // Four start offsets cover each alignment within a word. Offset plus length ends at 36, inside
    // the 40 bytes.
    for (_dword offset = 0; offset < 4; offset++)
    {
        for (_dword n = 0; n + offset <= 36; n++)
        {
            EXPECT_TRUE(Memory::MemCmp(&a[offset], &b[offset], n)) << offset << "+" << n;
            // One flipped bit at every position must be noticed, whichever loop compares that
            // byte. Unlike memcmp, MemCmp returns true for equal ranges, and for length 0 as well.
            for (_dword changed = 0; changed < n; changed++)
            {
                b[offset + changed] ^= 0x80;
                EXPECT_FALSE(Memory::MemCmp(&a[offset], &b[offset], n)) << offset << "+" << n << " at " << changed;
                // The second XOR restores the byte, so only one difference exists at a time.
                b[offset + changed] ^= 0x80;
            }
        }
    }
}

TEST(Memory, MemCpyCopiesExactlyTheRange)
{
    for (_dword n : {0u, 1u, 7u, 63u, 64u, 65u, 127u, 128u, 200u})
    {
        for (_dword offset : {0u, 1u, 3u})
        {
            std::vector<_byte> source(260), target(260, 0xEE);
            for (_dword i = 0; i < source.size(); i++)
                source[i] = (_byte) (i * 13 + 5);
            // The target starts two bytes further along than the source, so the two are never
            // equally aligned to a word.
            Memory::MemCpy(&target[offset + 2], &source[offset], n);
            for (_dword i = 0; i < target.size(); i++)
            {
                // Bytes on both sides of the range must keep 0xEE. Target index i corresponds to
                // source index i - 2 because of that shift.
                const bool inside = i >= offset + 2 && i < offset + 2 + n;
                ASSERT_EQ(inside ? source[i - 2] : 0xEE, target[i]) << "n " << n << " offset " << offset << " at " << i;
            }
        }
    }
}

TEST(Memory, MemSetFillsWholeWords)
{
    for (_dword n : {0u, 4u, 60u, 64u, 68u, 128u, 132u})
    {
        std::vector<_byte> target(140, 0xEE);
        // The length is in bytes and a multiple of four in each case, while the start is
        // deliberately off a word boundary. The value's low byte comes first, so memory reads 11
        // 22 33 44.
        Memory::MemSet(&target[1], 0x44332211, n);
        EXPECT_EQ(0xEE, target[0]);
        for (_dword i = 0; i < n; i++)
            ASSERT_EQ(0x11 + 0x11 * (i % 4), target[1 + i]) << n << " at " << i;
        EXPECT_EQ(0xEE, target[1 + n]) << n;
    }
}
