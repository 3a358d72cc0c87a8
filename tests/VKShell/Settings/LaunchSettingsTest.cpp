/*
 * Pins the memory layout of a default LaunchSettings block, which the game library reads by byte
 * offset. The tests build a fresh block and read 32-bit fields through FieldAt, so moving,
 * resizing or reordering a member breaks them even if the code still compiles.
 */
#include "VKShell/Settings/LaunchSettings.h"

#include <gtest/gtest.h>
#include <string.h>

namespace
{

// Reads a 32-bit field of the block the way the game library sees it.
_dword FieldAt(const LaunchSettings& settings, _dword offset)
{
    // Copying the bytes avoids reading the block through a pointer of another type. The offset is
    // not checked and must leave four bytes inside the block.
    _dword value;
    ::memcpy(&value, reinterpret_cast<const _byte*>(&settings) + offset, 4);
    return value;
}

}

TEST(LaunchSettings, AFreshBlockHoldsTheDefaultsAtTheirOffsets)
{
    const LaunchSettings settings;
    struct Field { _dword mOffset, mValue; } fields[] = {
        { 0, 0 },    { 48, 0 },  { 64, 0 },   { 68, 0 },   { 96, 0 },   { 100, 0 }, { 112, 1 }, { 116, 1 },
        { 120, 0 },  { 140, 80 }, { 144, 80 }, { 148, 1 }, { 152, 2 },  { 156, 0 }, { 164, 1 }, { 168, 1 },
        { 172, 1 },  { 176, 1 },  { 180, 1 },  { 184, 1 },
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.mValue, FieldAt(settings, field.mOffset)) << "offset " << field.mOffset;
    // Covers the eight fields from offset 16 to 47.
    for (_dword offset = 16; offset < 48; offset += 4)
        EXPECT_EQ(0u, FieldAt(settings, offset)) << "address bytes at " << offset;
}

TEST(LaunchSettings, TheAllowedLanguagesAreAnEngineArrayOfEnglishAndTurkish)
{
    const LaunchSettings settings;
    // {initial size, allocated, initial grow, grow, count, elements}
    EXPECT_EQ(20u, FieldAt(settings, 188));
    EXPECT_EQ(10u, FieldAt(settings, 196));
    EXPECT_EQ(2u, FieldAt(settings, 204));
    // The field holds a pointer in four bytes, so this works only in a 32-bit build.
    const int* languages = reinterpret_cast<const int*>((uintptr_t) FieldAt(settings, 208));
    EXPECT_EQ(1, languages[0]);
    EXPECT_EQ(8, languages[1]);
}

TEST(LaunchSettings, TheLanguageCodeIsAnEngineString)
{
    const LaunchSettings settings;
    // {text, length, capacity}
    const _char* text = reinterpret_cast<const _char*>((uintptr_t) FieldAt(settings, 4));
    EXPECT_STREQ(L"en_us", text);
    EXPECT_EQ(5u, FieldAt(settings, 8));
    // Five characters and the terminating zero.
    EXPECT_EQ(6u, FieldAt(settings, 12));
}
