// The built launcher as a file: it names its sources relative to the
// repository and carries no path of the machine that built it.
#include "tests/VKShell/Support/LauncherPath.h"

#include "Source/Common/Files/ByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// text as the compiler stores it: narrow bytes, or UTF-16 code units.
std::string Stored(const std::string& text, bool wide)
{
    if (!wide)
        return text;
    std::string units;
    for (char c : text)
        units += std::string(1, c) + '\0';
    return units;
}

bool Holds(const Tessik::ByteBuffer& image, const std::string& bytes)
{
    const char* begin = (const char*) image.GetData();
    const char* end = begin + image.GetSize();
    return std::search(begin, end, bytes.begin(), bytes.end()) != end;
}

}

TEST(LauncherImage, NamesSourcesRelativeToTheRepositoryAndNeverItsCheckout)
{
    Tessik::ByteBuffer image;
    ASSERT_TRUE(image.LoadFile(VKShellTest::LauncherExePath()));
    // The source tree's absolute path comes from the build; a container
    // template's assertion gives the relative name.
    struct Case { std::string mText; bool mWide; bool mHeld; } cases[] = {
        { VKSHELL_SOURCE_DIR "/", false, false },
        { VKSHELL_SOURCE_DIR "/", true, false },
        { "tessik/include/Common/Array.h", true, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mHeld, Holds(image, Stored(c.mText, c.mWide))) << c.mText << (c.mWide ? " (UTF-16)" : "");
}
