/*
 * Checks where a packet buffer keeps its bytes: inside the object itself up to 2048 bytes, outside
 * it beyond that, and that one buffer can change between the two.
 */
#include "Utils/PacketBuffer.h"

#include <gtest/gtest.h>

#include <string.h>

using QLFC::Utils::PacketBuffer;

namespace
{

// Compares both ends of the whole capacity with the object's own bytes, so a buffer that starts
// inside but runs past the object does not count as inside.
bool IsInside(const PacketBuffer& buffer)
{
    const _byte* start = reinterpret_cast<const _byte*>(&buffer);
    return buffer.GetData() >= start && buffer.GetData() + buffer.GetCapacity() <= start + sizeof(buffer);
}

}

TEST(PacketBufferTest, UpTo2048BytesStayInline)
{
    struct Case
    {
        _dword size;
        bool inside;
        _dword capacity;
    };
    // 2048 and 2049 stand on either side of the limit: inline, the capacity stays 2048 whatever
    // was asked; outside, it is exactly the size asked for.
    const Case cases[] = {{0, true, 2048}, {13, true, 2048}, {2048, true, 2048}, {2049, false, 2049}, {70000, false, 70000}};
    for (const Case& c : cases)
    {
        PacketBuffer buffer(c.size);
        ASSERT_NE(nullptr, buffer.GetData()) << c.size;
        EXPECT_EQ(c.inside, IsInside(buffer)) << c.size;
        EXPECT_EQ(c.capacity, buffer.GetCapacity()) << c.size;
        ::memset(buffer.GetData(), 0x5A, buffer.GetCapacity());
    }
}

TEST(PacketBufferTest, FreeAndPrepareGoBackToTheInlineArea)
{
    PacketBuffer buffer(4096);
    EXPECT_FALSE(IsInside(buffer));
    buffer.Free();
    EXPECT_TRUE(IsInside(buffer));
    EXPECT_EQ(2048u, buffer.GetCapacity());
    ASSERT_NE(nullptr, buffer.Prepare(5000));
    EXPECT_EQ(5000u, buffer.GetCapacity());
    // A small request after a large one must return to the inline area and not keep the 5000
    // bytes.
    ASSERT_NE(nullptr, buffer.Prepare(100));
    EXPECT_TRUE(IsInside(buffer));
    EXPECT_EQ(2048u, buffer.GetCapacity());
}
