/*
 * Checks how an array inside a received packet is measured and accessed. Most validation images
 * are placed against a no-access page, so reading a byte beyond the packet crashes the test
 * instead of passing unnoticed. Validation returns the byte length of the elements, or -1 when
 * they do not fit. Fixed-size elements are QLUIDs of 19 bytes, and variable ones are measured by
 * CountedLength. Element access and writing are tested on ordinary memory.
 */
#include "Utils/LSArray.h"

#include "Protocol/QLUID.h"
#include "tests/qlserver/Support/QLTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>
#include <algorithm>
#include <vector>

using QLFC::QLUID;
using QLFC::Utils::LSArray;

namespace
{

typedef std::vector<_byte> Bytes;

// An array header {number, offset} followed by zero bytes, size bytes in all
// (at least the header's 8, so that it can be placed in part).
Bytes ArrayImage(_dword number, _dword offset, size_t size)
{
    // Without the minimum, the second copy below would write past an image of 7 bytes. Place later
    // cuts the image to the wanted length.
    Bytes image(size < 8 ? 8 : size);
    ::memcpy(&image[0], &number, 4);
    ::memcpy(&image[4], &offset, 4);
    return image;
}

// A variable-size element of the tests: uint32 n, then n bytes.
int CountedLength(const _byte* element, _dword remaining)
{
    // Also keeps remaining - 4 below from wrapping around.
    if (remaining < 4)
        return -1;
    _dword count = 0;
    ::memcpy(&count, element, 4);
    // Compares without adding to count, which could overflow: 0xFFFFFFFF + 4 would be 3. A count
    // of 3 with 7 bytes remaining gives 7, and with 6 remaining gives -1.
    return count <= remaining - 4 ? (int) (count + 4) : -1;
}

// The promised count and the bytes really present are separate, so an element can be built that
// claims more than it holds.
void AppendCounted(Bytes& image, _dword count, size_t present)
{
    const _byte* bytes = reinterpret_cast<const _byte*>(&count);
    image.insert(image.end(), bytes, bytes + 4);
    image.insert(image.end(), present, 0x5A);
}

}

TEST(LSArrayTest, FixedElementsMustLieBeforeThePacketEnd)
{
    // remaining: the bytes from the array header to the packet end, which is
    // followed by a no-access page.
    struct Case
    {
        const char* name;
        _dword number;
        _dword offset;
        size_t remaining;
        int result;
        // Null means that the case does not check for a report, not that there must be none.
        const wchar_t* assertion;
    };
    // Three elements take 3 * 19 = 57 bytes, so they end at 65 from offset 8 and at 69 from offset
    // 12. The wrapping count is 226050911: times 19 it is 2^32 + 13, so in 32 bits it would seem
    // to need 13 bytes and fit in the 21 behind the header. With no elements, the offset does not
    // affect the result.
    const Case cases[] = {
        {"three behind the header", 3, 8, 65, 57, nullptr},
        {"one byte short", 3, 8, 64, -1, nullptr},
        {"three further on", 3, 12, 69, 57, nullptr},
        {"further on, one byte short", 3, 12, 68, -1, nullptr},
        {"empty", 0, 8, 8, 0, nullptr},
        {"empty with a small offset", 0, 7, 8, 0, nullptr},
        {"empty with a huge offset", 0, 0xFFFFFF00, 8, 0, nullptr},
        {"offset below the header", 3, 7, 65, -1, L"mOffset >= sizeof( *this )"},
        {"offset far beyond the packet", 1, 0xFFFFFF00, 65, -1, nullptr},
        {"offset at the packet end", 1, 65, 65, -1, nullptr},
        {"count that wraps 32 bits", 0x0D79435F, 8, 29, -1, nullptr},
        {"largest count", 0xFFFFFFFF, 8, 65, -1, nullptr},
        {"header cut short", 3, 8, 7, -1, nullptr},
        {"nothing left", 3, 8, 0, -1, nullptr},
    };
    GuardedBuffer guarded;
    for (const Case& c : cases)
    {
        // Made anew for each case, so that a report from an earlier one cannot satisfy the check.
        AssertRecorder asserts;
        const auto* array = reinterpret_cast<const LSArray<QLUID>*>(
            guarded.Place(ArrayImage(c.number, c.offset, c.remaining), c.remaining));
        EXPECT_EQ(c.result, array->Validate(guarded.End())) << c.name;
        if (c.assertion != nullptr)
        {
            EXPECT_TRUE(asserts.Reported(c.assertion)) << c.name;
        }
    }
}

TEST(LSArrayTest, VariableElementsAreMeasuredWithTheBytesLeft)
{
    struct Case
    {
        const char* name;
        _dword number;
        Bytes elements;
        int result;
    };
    Bytes two;
    // The elements take 6 and 7 bytes, 13 together.
    AppendCounted(two, 2, 2);
    AppendCounted(two, 3, 3);
    const Bytes dataCut(two.begin(), two.end() - 1);
    // Keeps the first element, 6 bytes, and 2 of the 4 count bytes of the second.
    const Bytes countCut(two.begin(), two.begin() + 6 + 2);
    Bytes one;
    AppendCounted(one, 0, 0);
    // When more elements are promised than present, the walk reaches the end with 0 bytes left and
    // CountedLength returns -1. This also stops the count of 0xFFFFFFFF at its second element.
    const Case cases[] = {
        {"two whole elements", 2, two, 13},
        {"last element's data cut short", 2, dataCut, -1},
        {"last element's count cut short", 2, countCut, -1},
        {"more elements promised than present", 3, two, -1},
        {"a wrapping count of empty elements", 0xFFFFFFFF, one, -1},
        {"empty", 0, Bytes(), 0},
    };
    GuardedBuffer guarded;
    for (const Case& c : cases)
    {
        Bytes image = ArrayImage(c.number, 8, 8 + c.elements.size());
        std::copy(c.elements.begin(), c.elements.end(), image.begin() + 8);
        const auto* array = reinterpret_cast<const LSArray<_byte>*>(guarded.Place(image, image.size()));
        EXPECT_EQ(c.result, array->ValidateEach(guarded.End(), CountedLength)) << c.name;
    }
}

TEST(LSArrayTest, VariableElementsStartAtTheOffset)
{
    // The header is followed by 4 zero bytes and then a 5-byte element at 12. A walk that wrongly
    // began at 8 would read a count of 0 there and return 4, not 5.
    Bytes image = ArrayImage(1, 12, 12);
    AppendCounted(image, 1, 1);
    GuardedBuffer guarded;
    const auto* array = reinterpret_cast<const LSArray<_byte>*>(guarded.Place(image, image.size()));
    EXPECT_EQ(5, array->ValidateEach(guarded.End(), CountedLength));
    // Reuses the buffer, so the first array must not be read after this. Offset 0x100 lies far
    // past the 16 bytes placed.
    const auto* beyond = reinterpret_cast<const LSArray<_byte>*>(guarded.Place(ArrayImage(1, 0x100, 16), 16));
    EXPECT_EQ(-1, beyond->ValidateEach(guarded.End(), CountedLength));
}

TEST(LSArrayTest, ElementsAndDataLength)
{
    Bytes image = ArrayImage(3, 8, 65);
    const auto* array = reinterpret_cast<const LSArray<QLUID>*>(image.data());
    // The expected offsets are 8, 27 and 46.
    for (_dword i = 0; i < 3; i++)
        EXPECT_EQ(static_cast<const void*>(image.data() + 8 + 19 * i), array->Element(i)) << i;
    EXPECT_EQ(57u, array->DataLength());
    // The temporary image lives until the end of the statement, so the pointer into it is still
    // valid during the call. Without elements the length is 0, even with an offset of 0.
    EXPECT_EQ(0u, reinterpret_cast<const LSArray<QLUID>*>(ArrayImage(0, 0, 8).data())->DataLength());
}

TEST(LSArrayTest, AccessOutsideTheArrayFailsAfterItsAssertion)
{
    struct Case
    {
        const char* name;
        _dword offset;
        _dword index;
        const wchar_t* assertion;
    };
    const Case cases[] = {
        {"index past the number", 8, 3, L"index < mNumber"},
        {"largest index", 8, 0xFFFFFFFF, L"index < mNumber"},
        {"offset below the header", 7, 0, L"mOffset >= sizeof( *this )"},
    };
    for (const Case& c : cases)
    {
        AssertRecorder asserts;
        Bytes image = ArrayImage(3, c.offset, 65);
        auto* array = reinterpret_cast<LSArray<QLUID>*>(image.data());
        // The assertion does not end the call: it goes on to return null, which the caller has to
        // check.
        EXPECT_EQ(nullptr, array->Element(c.index)) << c.name;
        EXPECT_TRUE(asserts.Reported(c.assertion)) << c.name;
    }
    AssertRecorder asserts;
    EXPECT_EQ(0u, reinterpret_cast<const LSArray<QLUID>*>(ArrayImage(3, 7, 65).data())->DataLength());
    EXPECT_TRUE(asserts.Reported(L"mOffset >= sizeof( *this )"));
}

TEST(LSArrayTest, WrittenArraysPutTheirElementsBehindTheHeader)
{
    // Filled with 0xEE so that the header bytes compared below can only come from Prepare.
    Bytes image(8 + 2 * 19, 0xEE);
    auto* array = reinterpret_cast<LSArray<QLUID>*>(image.data());
    array->Prepare(2);
    EXPECT_EQ(Bytes({2, 0, 0, 0, 8, 0, 0, 0}), Bytes(image.begin(), image.begin() + 8));
    // 2 * 19 = 38. The elements still hold the filler, so their contents play no part in the
    // result.
    EXPECT_EQ(38, array->Validate(image.data() + image.size()));
}
