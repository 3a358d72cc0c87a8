// Outside text on its way into a log line: nothing in it can end the line,
// start a forged one or leave half a character in the log.
#include "Source/Common/Text/TraceText.h"

#include <gtest/gtest.h>

#include <string>

using Tessik::TraceText;

namespace
{

struct HostileText
{
    std::wstring mText;
    std::wstring mShown;
};

// Each replaced code unit becomes one question mark, so the length stays the same. The tab row is
// built from a counted literal plus "end", because a hex escape directly followed by the letter e
// would take it in as another digit.
const HostileText sHostileTexts[] = {
    { L"nosuch\r\n[TRACKER] FORGED-LINE Running", L"nosuch??[TRACKER] FORGED-LINE Running" },
    { L"bare\rreturn", L"bare?return" },
    { L"bare\nfeed", L"bare?feed" },
    { std::wstring(L"tab\t\x0001\x001f", 6) + L"end", L"tab???end" },
    { L"delete\x007f", L"delete?" },
    { L"next line\x0085 and C1\x009b", L"next line? and C1?" },
    { L"separators\x2028\x2029", L"separators??" },
    { L"lone high\xd800", L"lone high?" },
    { L"lone high\xd83d before text", L"lone high? before text" },
    { L"lone low\xdc00 first", L"lone low? first" },
    { L"reversed\xde00\xd83d", L"reversed??" },
    { L"two highs\xd83d\xd83d\xde00", L"two highs?\xd83d\xde00" },
};

}

TEST(TraceText, ControlCharactersAndUnpairedSurrogatesBecomeReplacements)
{
    for (const HostileText& each : sHostileTexts)
    {
        EXPECT_EQ(each.mShown, std::wstring(TraceText(each.mText.c_str()).Get())) << each.mShown;
        std::wstring inPlace = each.mText;
        // The in-place form writes over the caller's own buffer, which works without extra room
        // since no replacement is longer than what it replaces.
        TraceText::MakePrintable(&inPlace[0]);
        EXPECT_EQ(each.mShown, std::wstring(inPlace.c_str())) << each.mShown;
    }
}

TEST(TraceText, PrintableTextStaysAsItIs)
{
    // U+00A0 is the first character after the C1 controls and must stay, as must a complete
    // surrogate pair.
    const wchar_t* const texts[] = {
        L"", L"vkgamemain\\data1.bin", L"VK_NDX_XJ 1.002 [2009/05/21]", L"\x4e2d\x6587\x00e9\x00a0",
        L"pair \xd83d\xde00 kept", L"\xfffd\xfeff",
    };
    for (const wchar_t* text : texts)
        EXPECT_EQ(std::wstring(text), std::wstring(TraceText(text).Get())) << text;
}

TEST(TraceText, LongTextIsCutAtItsLimitAndNeverInsideAPair)
{
    const std::wstring longText(5000, L'x');
    // Without a second argument the limit is _MAX_LENGTH, counted in code units without the
    // terminator.
    EXPECT_EQ(std::wstring(TraceText::_MAX_LENGTH, L'x'), std::wstring(TraceText(longText.c_str()).Get()));
    EXPECT_EQ(L"xxx", std::wstring(TraceText(longText.c_str(), 3).Get()));
    // One unit is left after "ab" but the pair needs two, so the whole pair is dropped, not halved
    // or replaced. With a limit of 4 it fits.
    EXPECT_EQ(L"ab", std::wstring(TraceText(L"ab\xd83d\xde00", 3).Get()));
    EXPECT_EQ(L"ab\xd83d\xde00", std::wstring(TraceText(L"ab\xd83d\xde00", 4).Get()));
    EXPECT_EQ(L"", std::wstring(TraceText(nullptr).Get()));
}
