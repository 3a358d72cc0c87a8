// The compressed container in memory and in files, and zlib streams in steps.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/CompressionStream.h"
#include "Source/Common/Files/FileSystem.h"

#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

using Tessik::ByteBuffer;
using Tessik::Compression;
using Tessik::CompressionStream;

namespace
{

// Raw bytes by value. The helpers below copy between this and ByteBuffer, so an expected value
// stays unchanged while the code under test works on the buffer.
typedef std::vector<unsigned char> Bytes;

// Text-like bytes that pack well.
Bytes TextLike(size_t length)
{
    // 64 characters; sizeof counts the terminator too, hence the - 1 in the modulus, which keeps
    // zero bytes out of the data.
    static const char words[] = "speed limit peer tracker chunk upload download manifest version ";
    Bytes data(length);
    // Steps 7 characters at a time and drifts one further after each 13 bytes: i = 1 gives index
    // 7, i = 13 gives (91 + 1) % 64 = 28. Without the drift the pattern would repeat every 64
    // bytes; with it, the pattern repeats after 832.
    for (size_t i = 0; i < length; i++)
        data[i] = (unsigned char) words[(i * 7 + i / 13) % (sizeof(words) - 1)];
    return data;
}

// Bytes that do not pack (a fixed linear congruential sequence).
Bytes Random(size_t length)
{
    Bytes data(length);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. The
    // arithmetic relies on unsigned wrap-around.
    unsigned int state = 12345;
    for (size_t i = 0; i < length; i++)
    {
        state = state * 1103515245 + 12345;
        // Takes bits 16 to 23, because the low bits of such a generator repeat quickly: the lowest
        // byte has a period of at most 256, which would pack well.
        data[i] = (unsigned char) (state >> 16);
    }
    return data;
}

void Fill(ByteBuffer& buffer, const Bytes& data)
{
    buffer.Allocate((_dword) data.size());
    // An empty vector has no element 0 to take the address of, so the copy is skipped for it.
    if (!data.empty())
        memcpy(buffer.GetData(), &data[0], data.size());
}

Bytes Contents(const ByteBuffer& buffer)
{
    // Copies the bytes, so the result outlives the buffer and any later change to it.
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// A container of data, with room enough for data that does not pack.
Bytes Packed(const Bytes& data)
{
    ByteBuffer buffer;
    Fill(buffer, data);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. If packing fails, the test is marked as failed and the caller gets whatever the
    // buffer holds.
    EXPECT_TRUE(Compression::Compress(buffer, 2.0f));
    return Contents(buffer);
}

// Overwrites the unpacked size kept right behind the signature, lowest byte first: 70000 is
// 0x00011170 and becomes 70 11 01 00. The zlib stream stays as it is, so header and stream
// disagree afterwards. A failed ASSERT leaves this helper, not the calling test.
void SetStoredSize(Bytes& container, _dword size)
{
    ASSERT_GE(container.size(), (size_t) Compression::_HEADER_SIZE);
    for (int i = 0; i < 4; i++)
        container[Compression::_SIGNATURE_SIZE + i] = (unsigned char) (size >> (8 * i));
}

// A file that cannot be opened marks the test as failed, but the caller still carries on with what
// the buffer holds.
Bytes ReadFile(const Tessik::String& name)
{
    ByteBuffer buffer;
    EXPECT_TRUE(Tessik::FileSystem::Open(name.Text(), buffer));
    return Contents(buffer);
}

// Asks for the attributes and not for a handle, so the file need not be opened. A folder of that
// name counts as well.
_bool FileExists(const Tessik::String& name)
{
    return ::GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

}

TEST(CompressionTest, PackAndUnpackRestoreTheBytes)
{
    const Bytes inputs[] = { TextLike(1), TextLike(1000), TextLike(300000), Random(5000) };
    for (const Bytes& original : inputs)
    {
        ByteBuffer buffer;
        Fill(buffer, original);
        // The high ratio is for the one-byte input: zlib's header and checksum alone take 6 bytes,
        // so the stream is several times longer than the data.
        ASSERT_TRUE(Compression::Compress(buffer, 20.0f));
        ASSERT_GE(buffer.GetSize(), (_dword) Compression::_HEADER_SIZE);
        EXPECT_EQ(0, memcmp(buffer.GetData(), Compression::_SIGNATURE, Compression::_SIGNATURE_SIZE));
        _dword stored;
        // Copied with memcpy because the field need not be aligned for a _dword. Reading it in the
        // machine's byte order matches the lowest-byte-first order that SetStoredSize writes.
        memcpy(&stored, buffer.GetData() + Compression::_SIGNATURE_SIZE, 4);
        EXPECT_EQ(original.size(), stored);
        EXPECT_TRUE(Compression::IsCompressed(buffer.GetData(), buffer.GetSize()));

        ASSERT_TRUE(Compression::Decompress(buffer));
        EXPECT_TRUE(Contents(buffer) == original) << "length " << original.size();
    }
}

TEST(CompressionTest, ContainerBehindTheHeaderIsPlainZlib)
{
    const Bytes original = TextLike(4000);
    const Bytes container = Packed(original);
    Bytes unpacked(original.size());
    // In and out: the room in unpacked on the way in, the bytes written on the way out. The vector
    // starts zeroed and TextLike yields no zero bytes, so a result that is too short would show up
    // in the comparison below.
    uLongf length = (uLongf) unpacked.size();
    ASSERT_EQ(Z_OK, uncompress(&unpacked[0], &length, &container[Compression::_HEADER_SIZE],
                               (uLong) container.size() - Compression::_HEADER_SIZE));
    EXPECT_TRUE(unpacked == original);
}

// Compress reports success for a buffer that already holds a container. If it packed it a second
// time, one Decompress would give back a container and not the data.
TEST(CompressionTest, ExistingContainerIsNotPackedAgain)
{
    const Bytes container = Packed(TextLike(2000));
    ByteBuffer buffer;
    Fill(buffer, container);
    const _byte* data = buffer.GetData();
    EXPECT_TRUE(Compression::Compress(buffer, 1.0f));
    // The same address shows that the buffer was not reallocated, which equal contents alone would
    // not prove.
    EXPECT_EQ(data, buffer.GetData());
    EXPECT_TRUE(Contents(buffer) == container);
}

// A refusal must leave the buffer usable as plain data: same address, same bytes. Ratios of zero
// and below are refused even for text that packs well.
TEST(CompressionTest, DataThatDoesNotFitTheRatioIsRefused)
{
    struct Case { Bytes data; float ratio; };
    const Case cases[] = {
        { Random(10000), 0.8f },  // incompressible
        { Random(10000), 1.0f },  // zlib's own overhead does not fit
        { TextLike(3), 1.0f },    // too small to shrink
        { TextLike(1000), 0.0f },
        { TextLike(1000), -1.0f },
    };
    for (const Case& c : cases)
    {
        ByteBuffer buffer;
        Fill(buffer, c.data);
        const _byte* data = buffer.GetData();
        EXPECT_FALSE(Compression::Compress(buffer, c.ratio)) << "ratio " << c.ratio;
        EXPECT_EQ(data, buffer.GetData());
        EXPECT_TRUE(Contents(buffer) == c.data);
    }
    // Text that shrinks to 80 % or less is packed at that ratio.
    ByteBuffer text;
    Fill(text, TextLike(10000));
    EXPECT_TRUE(Compression::Compress(text, 0.8f));
    // 10000 bytes at ratio 0.8 give 8000 for the zlib stream; the header is allowed on top of
    // that.
    EXPECT_LE(text.GetSize(), 8000u + Compression::_HEADER_SIZE);
}

// Decompress returns success for data that is no container, so a caller can run it on any buffer
// without asking IsCompressed first. The empty input covers a buffer of length zero.
TEST(CompressionTest, NonContainersAreLeftAsTheyAre)
{
    Bytes shortOne(Compression::_SIGNATURE, Compression::_SIGNATURE + Compression::_SIGNATURE_SIZE);
    // Begins with the full signature, but 19 bytes are too few for a container, so the signature
    // alone must not decide.
    shortOne.resize(19, 0);
    const Bytes inputs[] = { shortOne, TextLike(100), Bytes() };
    for (const Bytes& original : inputs)
    {
        ByteBuffer buffer;
        Fill(buffer, original);
        EXPECT_FALSE(Compression::IsCompressed(buffer.GetData(), buffer.GetSize()));
        EXPECT_TRUE(Compression::Decompress(buffer));
        EXPECT_TRUE(Contents(buffer) == original);
    }
}

TEST(CompressionTest, BrokenContainersFailAndChangeNothing)
{
    const Bytes original = TextLike(50000);
    const Bytes good = Packed(original);

    // Cuts off the 4-byte checksum at the end of the zlib stream and some packed data before it.
    Bytes truncated(good.begin(), good.end() - 10);
    Bytes claimsLess = good;
    // The size is off by one in both directions: with 49999 the stream yields a byte more than
    // claimed, with 50001 it ends a byte early. Either must fail, so the claim has to match
    // exactly.
    SetStoredSize(claimsLess, (_dword) original.size() - 1);
    Bytes claimsMore = good;
    SetStoredSize(claimsMore, (_dword) original.size() + 1);
    Bytes claimsHuge = good;
    // Claims almost 4 GiB for a stream of 50000 bytes; the call has to fail in an orderly way
    // whether or not that much memory can be had.
    SetStoredSize(claimsHuge, 0xFFFFFFF0u);
    Bytes garbled = good;
    // Starts 2 bytes behind the container's header to keep zlib's own two-byte header intact, so
    // the damage is met in the packed data and not at the first check.
    for (size_t i = Compression::_HEADER_SIZE + 2; i < garbled.size(); i += 3)
        garbled[i] ^= 0x5A;
    Bytes emptyButNot = good;
    SetStoredSize(emptyButNot, 0);

    const Bytes cases[] = { truncated, claimsLess, claimsMore, claimsHuge, garbled, emptyButNot };
    // Runs by index so that a message can name the case: 0 is truncated, 5 is emptyButNot.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        ByteBuffer buffer;
        Fill(buffer, cases[i]);
        const _byte* data = buffer.GetData();
        EXPECT_FALSE(Compression::Decompress(buffer)) << "case " << i;
        EXPECT_EQ(data, buffer.GetData()) << "case " << i;
        EXPECT_TRUE(Contents(buffer) == cases[i]) << "case " << i;
    }
}

TEST(CompressionTest, CallersMaximumBoundsTheClaimedSize)
{
    const Bytes original = TextLike(1000);
    ByteBuffer buffer;
    Fill(buffer, Packed(original));
    // The limit is inclusive: 999 refuses 1000 bytes, 1000 admits them. The refusal has to come
    // first, as it leaves the container in place for the second call; after a success the buffer
    // holds plain data.
    EXPECT_FALSE(Compression::Decompress(buffer, 999));
    EXPECT_TRUE(Compression::Decompress(buffer, 1000));
    EXPECT_TRUE(Contents(buffer) == original);
}

TEST(CompressionTest, IsCompressedFileLooksAtSizeAndSignature)
{
    TestSupport::ScratchFolder folder;
    const Bytes container = Packed(TextLike(500));
    folder.WriteFile(L"packed.bin", &container[0], (_dword) container.size());
    // The first 19 bytes of a real container: the signature matches, the length does not suffice.
    // A missing file is likewise answered with false.
    folder.WriteFile(L"short.bin", &container[0], 19);
    folder.WriteText(L"plain.txt", "just some plain text of more than twenty bytes");

    EXPECT_TRUE(Compression::IsCompressedFile((folder.Path() + L"\\packed.bin").Text()));
    EXPECT_FALSE(Compression::IsCompressedFile((folder.Path() + L"\\short.bin").Text()));
    EXPECT_FALSE(Compression::IsCompressedFile((folder.Path() + L"\\plain.txt").Text()));
    EXPECT_FALSE(Compression::IsCompressedFile((folder.Path() + L"\\missing.bin").Text()));
}

TEST(CompressionTest, DecompressFileUnpacksInPlace)
{
    // Sizes below, at and well above the 64 KiB step.
    const Bytes inputs[] = { TextLike(100), TextLike(65536), TextLike(400000), Random(200000) };
    for (const Bytes& original : inputs)
    {
        // A new folder for each input, so a file left by one pass cannot make the next one
        // succeed.
        TestSupport::ScratchFolder folder;
        const Tessik::String name = folder.Path() + L"\\data.bin";
        const Bytes container = Packed(original);
        folder.WriteFile(L"data.bin", &container[0], (_dword) container.size());

        EXPECT_TRUE(Compression::DecompressFile(name.Text()));
        EXPECT_TRUE(ReadFile(name) == original) << "length " << original.size();
        // No file with the added .tmp may stay beside the unpacked one.
        EXPECT_FALSE(FileExists(name + L".tmp"));
    }
}

TEST(CompressionTest, DecompressFileLeavesPlainFilesAlone)
{
    TestSupport::ScratchFolder folder;
    const Tessik::String name = folder.Path() + L"\\plain.txt";
    folder.WriteText(L"plain.txt", "plain text that is not a container");
    // As with Decompress in memory, a file that is no container counts as success and keeps its
    // bytes.
    EXPECT_TRUE(Compression::DecompressFile(name.Text()));
    const Bytes contents = ReadFile(name);
    EXPECT_EQ("plain text that is not a container", std::string(contents.begin(), contents.end()));
}

TEST(CompressionTest, BrokenContainerFileIsKept)
{
    const Bytes original = TextLike(300000);
    const Bytes good = Packed(original);
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes claimsLess = good;
    // Above 65536 and far below 300000, so the mismatch can show only after more than one 64 KiB
    // step has been unpacked. By then output exists that must be thrown away while the original
    // file stays.
    SetStoredSize(claimsLess, 70000);
    Bytes claimsMore = good;
    SetStoredSize(claimsMore, (_dword) original.size() + 1);
    // A valid header with no zlib stream behind it.
    Bytes headerOnly(good.begin(), good.begin() + Compression::_HEADER_SIZE);

    const Bytes cases[] = { truncated, claimsLess, claimsMore, headerOnly };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        TestSupport::ScratchFolder folder;
        const Tessik::String name = folder.Path() + L"\\data.bin";
        folder.WriteFile(L"data.bin", &cases[i][0], (_dword) cases[i].size());

        EXPECT_FALSE(Compression::DecompressFile(name.Text())) << "case " << i;
        EXPECT_TRUE(ReadFile(name) == cases[i]) << "case " << i;
        EXPECT_FALSE(FileExists(name + L".tmp")) << "case " << i;
    }
}

TEST(CompressionStreamTest, StepsRoundTripWithFlushes)
{
    const Bytes original = TextLike(200000);
    CompressionStream packer;
    ASSERT_TRUE(packer.InitCompress());

    // Pack in three pieces, flushing the first two, into small output blocks.
    Bytes packed;
    // 70000, 70000 and 60000 bytes, each far larger than the 4096-byte output block, so one piece
    // may need several calls.
    const size_t pieces[] = { 70000, 70000, original.size() - 140000 };
    const _dword flushes[] = { CompressionStream::_FLUSH_SYNC, CompressionStream::_FLUSH_FULL,
                               CompressionStream::_FLUSH_FINISH };
    size_t offset = 0;
    for (int p = 0; p < 3; p++)
    {
        packer.SetInput(&original[offset], (_dword) pieces[p]);
        offset += pieces[p];
        unsigned char block[4096];
        _dword length;
        do
        {
            // In and out: the room in block before the call, the bytes produced after it. It must
            // be set again each time, or the next call would see the previous count as its room.
            length = sizeof(block);
            ASSERT_TRUE(packer.Compress(flushes[p], block, length));
            // A completely filled block may mean that more output is waiting, so the loop goes on
            // until one comes back short. If the output ends exactly at a block's end, one extra
            // call is made, and it must succeed too.
            packed.insert(packed.end(), block, block + length);
        } while (length == sizeof(block));
    }
    // The totals run across all three pieces and are not restarted by SetInput or a flush.
    EXPECT_EQ(original.size(), packer.GetTotalInput());
    EXPECT_EQ(packed.size(), packer.GetTotalOutput());

    CompressionStream unpacker;
    ASSERT_TRUE(unpacker.InitDecompress());
    unpacker.SetInput(&packed[0], (_dword) packed.size());
    Bytes unpacked;
    _bool ended = _false;
    while (!ended)
    {
        unsigned char block[1000];
        _dword length = sizeof(block);
        ended = unpacker.Decompress(block, length);
        // A call that neither ends the stream nor yields bytes would repeat forever, so it fails
        // the test here.
        ASSERT_TRUE(ended || length > 0);
        // Runs after the end was reported too, since the last call can deliver bytes along with
        // it. 200000 bytes take at least 200 blocks of 1000.
        unpacked.insert(unpacked.end(), block, block + length);
    }
    EXPECT_TRUE(unpacked == original);
    EXPECT_EQ(packed.size(), unpacker.GetTotalInput());
    EXPECT_EQ(original.size(), unpacker.GetTotalOutput());
}

TEST(CompressionStreamTest, UnfinishedStreamDoesNotReportItsEnd)
{
    const Bytes good = Packed(TextLike(10000));
    CompressionStream unpacker;
    ASSERT_TRUE(unpacker.InitDecompress());
    // Half of the zlib stream, with the container's header left out of the count because
    // CompressionStream is given the bare stream.
    const _dword half = (_dword) (good.size() - Compression::_HEADER_SIZE) / 2;
    unpacker.SetInput(&good[Compression::_HEADER_SIZE], half);
    // Twice the unpacked 10000 bytes, so the call stops for want of input and not of room. What
    // could be unpacked so far is still delivered.
    unsigned char block[20000];
    _dword length = sizeof(block);
    EXPECT_FALSE(unpacker.Decompress(block, length));
    EXPECT_GT(length, 0u);
}
