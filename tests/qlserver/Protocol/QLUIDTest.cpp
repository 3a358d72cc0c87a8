/*
 * Checks the helpers that work on a QLUID: the test for an empty id, the comparison of two ids,
 * and the long and short text forms. Ids are built either byte by byte through a cast or field by
 * field, so both the raw bytes and the field values are covered.
 */
#include "Protocol/QLUID.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

using QLFC::QLUID;

namespace
{

QLUID WithByte(size_t index, _byte value)
{
    QLUID id = {};
    reinterpret_cast<_byte*>(&id)[index] = value;
    return id;
}

QLUID Fields(_byte f1, _dword f2, _word f3, _word f4, _word f5, _dword f6, _dword f7)
{
    QLUID id = {};
    id.m_Field1 = f1;
    id.m_Field2 = f2;
    id.m_Field3 = f3;
    id.m_Field4 = f4;
    id.m_Field5 = f5;
    id.m_Field6 = f6;
    id.m_Field7 = f7;
    return id;
}

}

TEST(QLUIDTest, OnlyAllZeroBytesAreEmpty)
{
    struct Case
    {
        size_t index;
        _byte value;
        _bool empty;
    };
    // The field widths add up to 1+4+2+2+2+4+4 = 19 bytes, so 18 is the last index of a packed id.
    const Case cases[] = {{0, 0, _true}, {0, 1, _false}, {4, 0x80, _false}, {17, 1, _false}, {18, 1, _false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.empty, QLFC::IsQLUIDEmpty(WithByte(c.index, c.value))) << "byte " << c.index;
}

TEST(QLUIDTest, SameComparesEveryByte)
{
    const QLUID a = Fields(1, 131077, 3, 4, 5, 6, 7);
    QLUID b = a;
    EXPECT_TRUE(QLFC::IsSameQLUID(a, b));
    // One bit of the last byte differs, so a comparison that stops early would still call the ids
    // equal.
    reinterpret_cast<_byte*>(&b)[18] ^= 1;
    EXPECT_FALSE(QLFC::IsSameQLUID(a, b));
}

TEST(QLUIDTest, LongAndShortTextForms)
{
    struct Case
    {
        QLUID id;
        const wchar_t* longText;
        const wchar_t* shortText;
    };
    // (2 << 16) | 5 is 131077. The row of all ones would print as negative numbers if a field were
    // formatted as signed.
    const Case cases[] = {
        {Fields(1, (2 << 16) | 5, 3, 4, 5, 6, 7), L"1-131077-3-4-5-6-7", L"1-131077-3-4"},
        {Fields(255, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
         L"255-4294967295-65535-65535-65535-4294967295-4294967295", L"255-4294967295-65535-65535"},
        {QLUID(), L"0-0-0-0-0-0-0", L"0-0-0-0"},
    };
    for (const Case& c : cases)
    {
        _char text[QLFC::QLUID_TEXT_SIZE];
        EXPECT_EQ(std::wstring(c.longText), std::wstring(QLFC::FormatQLUID(c.id, text)));
        EXPECT_EQ(std::wstring(c.shortText), std::wstring(QLFC::FormatQLUIDShort(c.id, text)));
    }
}
