// The memory and embedded-resource streams and the rules every stream kind
// shares: sequential calls, the compressed-container test, ReadAll and
// WriteAll.
#include "Source/Storage/Archives/MemStream.h"
#include "Source/Storage/Archives/PEResStream.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IDataArchive.h"

#include "tests/Storage/Support/CountingResourceManager.h"
#include "tests/Storage/Support/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

using Tessik::ByteBuffer;
using Tessik::Compression;
using Tessik::IDataArchive;
using Tessik::MD5Code;
using Tessik::MemStream;
using Tessik::Memory;
using Tessik::PEResStream;

namespace
{

// A memory stream over its own shared block holding text.
MemStream* OwnedStream(const std::string& text, const wchar_t* name = L"Mem\\Name.TXT")
{
    // Empty text gives a stream with a null block and size 0; no zero-sized block is requested.
    void* block = text.empty() ? nullptr : Memory::CreateBuffer((_dword) text.size());
    if (block != nullptr)
        memcpy(block, text.data(), text.size());
    MemStream* stream = new MemStream(nullptr, nullptr, name, block, (_dword) text.size(), _true);
    // The last constructor argument, _true, makes the stream hold its own reference. Dropping the
    // creator's one here leaves the stream as the sole owner, so a test only has to call
    // Destroy(1).
    Memory::ReleaseBuffer(block);
    return stream;
}

// Compresses in place and returns the whole container. The string is built with an explicit size
// because packed bytes may contain zeros.
std::string Packed(const std::string& text)
{
    ByteBuffer buffer;
    buffer.Append(text.data(), (_dword) text.size());
    EXPECT_TRUE(Compression::Compress(buffer, 1.0f));
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

}

TEST(MemStreamTest, SequentialCallsMoveOnlyOnSuccess)
{
    MemStream* stream = OwnedStream("abcdef");
    // The constructor lowercases the name it is given.
    EXPECT_STREQ(L"mem\\name.txt", stream->GetName());
    EXPECT_EQ((_dword) IDataArchive::_TYPE_MEM, stream->GetType());
    char buffer[8] = {};
    EXPECT_TRUE(stream->Read(buffer, 4));
    EXPECT_EQ(4u, stream->GetPosition());
    // Only two of the six bytes are left, so a read of four is refused as a whole, not shortened,
    // and the position stays at 4.
    EXPECT_FALSE(stream->Read(buffer, 4));
    EXPECT_EQ(4u, stream->GetPosition());
    // Seeking past the end is accepted; it is the read from there that fails.
    EXPECT_TRUE(stream->Seek(100));
    EXPECT_FALSE(stream->Read(buffer, 1));
    EXPECT_TRUE(stream->Seek(2));
    // Overwrites from position 2 inside the stream's own buffer: "abcdef" becomes "abXYef" and the
    // size does not change.
    EXPECT_TRUE(stream->Write("XY", 2));
    EXPECT_EQ(std::string("abXYef"), std::string((const char*) stream->GetBuffer(), 6));
    stream->Destroy(1);
}

TEST(MemStreamTest, TheContainerTestNeedsTwentyBytesAndTheSignature)
{
    const std::string packed = Packed(std::string(200, 'p'));
    // One byte below the limit. The signature is present, so only the length can make this case
    // fail.
    const std::string signatureOnly = packed.substr(0, 19);
    // The cases pin both conditions: 19 bytes fail and 20 pass although the container is cut off
    // there, so the test does not look at whether the packed data is complete. One byte put in
    // front moves the signature away from the start and fails as well.
    struct Case
    {
        std::string bytes;
        bool compressed;
    } cases[] = {
        { packed, true },
        { signatureOnly, false },
        { packed.substr(0, 20), true },
        { "x" + packed, false },
    };
    for (const Case& each : cases)
    {
        MemStream* stream = OwnedStream(each.bytes);
        EXPECT_EQ(each.compressed, stream->IsCompressed() != 0) << each.bytes.size();
        stream->Destroy(1);
    }
}

TEST(MemStreamTest, ReadAllWithoutUnpackingBorrowsTheBytes)
{
    MemStream* stream = OwnedStream(Packed(std::string(300, 'q')));
    {
        // Lives in its own block so that its destructor runs while the stream is still in use; a
        // borrowed buffer that freed its bytes would break the calls that follow.
        ByteBuffer borrowed;
        // With 0 as the second argument the buffer points straight at the stream's packed bytes
        // and nothing is copied.
        ASSERT_TRUE(stream->ReadAll(borrowed, 0));
        EXPECT_EQ(stream->GetBuffer(), (void*) borrowed.GetData());
    }
    // The borrowed buffer is gone; the stream's bytes are still there.
    EXPECT_TRUE(stream->IsCompressed());
    ByteBuffer unpacked;
    // With 1 the container is unpacked into memory of the buffer's own, hence the different
    // address below.
    ASSERT_TRUE(stream->ReadAll(unpacked, 1));
    EXPECT_EQ(std::string(300, 'q'), std::string((const char*) unpacked.GetData(), unpacked.GetSize()));
    EXPECT_NE(stream->GetBuffer(), (void*) unpacked.GetData());
    stream->Destroy(1);
}

TEST(MemStreamTest, WriteAllNeedsTheStreamSize)
{
    MemStream* stream = OwnedStream("12345");
    ByteBuffer shorter, same;
    shorter.Append("abcd", 4);
    same.Append("abcde", 5);
    // Four bytes for a stream of five are refused before anything is written, so the old contents
    // stay complete.
    EXPECT_FALSE(stream->WriteAll(shorter, 0));
    EXPECT_EQ(std::string("12345"), std::string((const char*) stream->GetBuffer(), 5));
    EXPECT_TRUE(stream->WriteAll(same, 0));
    EXPECT_EQ(std::string("abcde"), std::string((const char*) stream->GetBuffer(), 5));
    stream->Destroy(1);
}

TEST(MemStreamTest, TheStreamKeepsItsBlockAliveUntilDestroyed)
{
    void* block = Memory::CreateBuffer(4);
    memcpy(block, "keep", 4);
    MemStream* stream = new MemStream(nullptr, nullptr, L"k", block, 4, _true);
    // False means that the block still has a holder, here the reference the stream took in its
    // constructor.
    EXPECT_FALSE(Memory::ReleaseBuffer(block));
    EXPECT_EQ(0, memcmp(stream->GetBuffer(), "keep", 4));
    stream->Destroy(1);
}

TEST(MemStreamTest, ACheckWithAFlagIsQueuedAndOneWithoutRunsAtOnce)
{
    static const char kData[] = "checked";
    MD5Code sum;
    Tessik::MD5::Compute(kData, 7, sum);
    Tessik::AsyncIOManager manager;
    // _false means that the stream takes no reference, which static data needs, since it is no
    // shared block. The sum passed in becomes the checksum that GetChecksum returns.
    MemStream stream(&manager, &sum, L"c", (void*) kData, 7, _false);
    MD5Code stored;
    stream.GetChecksum(&stored);
    EXPECT_EQ(sum, stored);

    // Without a flag the return value is the result of the comparison itself.
    EXPECT_TRUE(stream.CheckChecksum(&sum, _false, nullptr));
    volatile _dword flag = 0;
    // With a flag the call only queues the job and the result arrives in the flag. The wait below
    // also keeps the stream alive until the worker is done with it: the stream is declared after
    // the manager and so is destroyed first.
    EXPECT_TRUE(stream.CheckChecksum(&sum, _false, &flag));
    EXPECT_EQ(1u, StorageTest::WaitForFlag(flag));
    // A default code differs from the sum, so the direct check answers false.
    MD5Code wrong;
    EXPECT_FALSE(stream.CheckChecksum(&wrong, _false, nullptr));
}

TEST(PEResStreamTest, AnEmbeddedResourceReadsInPlaceAndRefusesWrites)
{
    // Counts the reads that streams report; the test compares its counter before and after
    // ReadAll.
    StorageTest::CountingResourceManager counters;
    // The resource is found by the second argument, while the third becomes the stream's name, in
    // lower case.
    PEResStream* stream = PEResStream::Open(nullptr, L"STREAMDATA", L"Res\\StreamData");
    ASSERT_NE(nullptr, stream);
    EXPECT_STREQ(L"res\\streamdata", stream->GetName());
    EXPECT_EQ(10u, stream->GetSize());
    char buffer[4] = {};
    // Three bytes from offset 7 end exactly at the size of 10; four would end at 11 and are
    // refused.
    EXPECT_TRUE(stream->ReadAt(buffer, 3, 7));
    EXPECT_EQ(std::string("789"), std::string(buffer, 3));
    EXPECT_FALSE(stream->ReadAt(buffer, 4, 7));
    EXPECT_FALSE(stream->Write("x", 1));
    EXPECT_FALSE(stream->WriteAt("x", 1, 0));
    ByteBuffer all;
    EXPECT_FALSE(stream->WriteAll(all, 0));

    // Taken after the reads above, so that the difference belongs to ReadAll alone.
    const unsigned int reads = counters.mReads;
    ASSERT_TRUE(stream->ReadAll(all, 0));
    // Unlike a memory stream, this one hands out a copy even when no unpacking is asked for.
    EXPECT_NE(stream->GetBuffer(), (void*) all.GetData());
    EXPECT_EQ(std::string("0123456789"), std::string((const char*) all.GetData(), all.GetSize()));
    EXPECT_EQ(reads + 1, counters.mReads);
    stream->Destroy(1);
}

TEST(PEResStreamTest, MissingAndEmptyResourcesGiveNoStream)
{
    EXPECT_EQ(nullptr, PEResStream::Open(nullptr, L"NOSUCHDATA", L"x"));
    // An empty resource is treated like a missing one, so a caller gets null and never a stream of
    // size 0.
    EXPECT_EQ(nullptr, PEResStream::Open(nullptr, L"EMPTYSTREAM", L"x"));
}
