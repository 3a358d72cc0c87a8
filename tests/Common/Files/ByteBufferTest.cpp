// The byte buffer: fill operations, appending, copies, borrowed data and the
// reads at its cursor.
#include "Source/Common/Files/ByteBuffer.h"

#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

using Tessik::ByteBuffer;

namespace
{

std::string Bytes(const ByteBuffer& buffer)
{
    // Built with an explicit length, so zero bytes inside the data are kept.
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

}

TEST(ByteBuffer, AppendGrowsTheDataAndPutsTheCursorBackAtTheStart)
{
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.Append("0123456789", 10));
    _dword value = 0;
    // Moves the cursor to 4, which leaves 6 of the 10 bytes.
    ASSERT_TRUE(buffer.ReadDword(value));
    EXPECT_EQ(6u, buffer.GetRemaining());

    ASSERT_TRUE(buffer.Append("abcd", 4));
    EXPECT_EQ(14u, buffer.GetSize());
    // All 14 bytes are unread again: the append has undone the earlier read of four.
    EXPECT_EQ(14u, buffer.GetRemaining());
    EXPECT_EQ("0123456789abcd", Bytes(buffer));
    // An append of no bytes is refused and leaves the data as it was.
    EXPECT_FALSE(buffer.Append("x", 0));
    EXPECT_EQ(14u, buffer.GetSize());
}

TEST(ByteBuffer, ReadDwordIsLittleEndianAndNeedsFourBytes)
{
    ByteBuffer buffer;
    // Seven bytes hold one value, lowest byte first, and three more that are too few for a second.
    ASSERT_TRUE(buffer.Append("\x78\x56\x34\x12\xaa\xbb\xcc", 7));
    _dword value = 0;
    ASSERT_TRUE(buffer.ReadDword(value));
    EXPECT_EQ(0x12345678u, value);
    EXPECT_FALSE(buffer.ReadDword(value));
    EXPECT_EQ(3u, buffer.GetRemaining()) << "a failed read leaves the cursor";
    // The failed read must not touch the output either.
    EXPECT_EQ(0x12345678u, value);
}

TEST(ByteBuffer, ReadStringTakesTheTextUpToItsZeroUnit)
{
    ByteBuffer buffer;
    const char data[] = "a\0b\0\0\0c\0\0\0d\0";
    // Leaves out the literal's own terminator, so the data has 12 bytes. The first text takes 6
    // with its zero unit and the second 4; the last 2 are a "d" without an end.
    ASSERT_TRUE(buffer.Append(data, sizeof(data) - 1));
    Tessik::String text;
    ASSERT_TRUE(buffer.ReadString(text));
    EXPECT_STREQ(L"ab", (const wchar_t*) text);
    ASSERT_TRUE(buffer.ReadString(text));
    EXPECT_STREQ(L"c", (const wchar_t*) text);
    EXPECT_FALSE(buffer.ReadString(text)) << "no zero unit before the end";
    EXPECT_EQ(2u, buffer.GetRemaining());
}

TEST(ByteBuffer, CopiesAreDeepAndBorrowedDataIsNeverFreed)
{
    char borrowed[] = "borrowed";
    ByteBuffer original;
    // The size of 8 leaves out the terminator of the array.
    original.Refer(borrowed, 8);
    {
        ByteBuffer copy(original);
        ByteBuffer assigned;
        assigned = original;
        // Changed after the copies were made: the referring buffer shows the new letter, while the
        // copies keep the old one.
        borrowed[0] = 'B';
        EXPECT_EQ("borrowed", Bytes(copy));
        EXPECT_EQ("borrowed", Bytes(assigned));
        EXPECT_NE(original.GetData(), copy.GetData());
    }
    EXPECT_EQ("Borrowed", Bytes(original));
    // Only lets go of the array, which stays intact as the last check shows.
    original.Clear();
    EXPECT_EQ(0u, original.GetSize());
    EXPECT_EQ(nullptr, original.GetData());
    EXPECT_EQ("Borrowed", std::string(borrowed));
}

TEST(ByteBuffer, AllocateGivesTheSizeAndZeroGivesNothing)
{
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(32));
    EXPECT_EQ(32u, buffer.GetSize());
    EXPECT_EQ(32u, buffer.GetRemaining());
    // A size of zero succeeds, but the earlier 32 bytes are gone and no block is held.
    ASSERT_TRUE(buffer.Allocate(0));
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_EQ(nullptr, buffer.GetData());
}

TEST(ByteBuffer, LoadFileReadsAWholeFileAndAnEmptyOneGivesAnEmptyBuffer)
{
    TestSupport::ScratchFolder scratch;
    // Ten bytes, without the terminator of the literal.
    scratch.WriteFile(L"data.bin", "file bytes", 10);
    scratch.WriteFile(L"empty.bin", "", 0);
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.LoadFile(scratch.Path() + L"\\data.bin"));
    EXPECT_EQ("file bytes", Bytes(buffer));
    // An empty file is a success, unlike a missing one, and replaces the ten bytes loaded before.
    ASSERT_TRUE(buffer.LoadFile(scratch.Path() + L"\\empty.bin"));
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_FALSE(buffer.LoadFile(scratch.Path() + L"\\missing.bin"));
    EXPECT_EQ(0u, buffer.GetSize());
}
