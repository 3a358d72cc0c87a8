// The markup of the window's lines: the coloured runs a line's text splits
// into, and the tags that are left as text.
#include "VKShell/Window/Controls/VKShellControlMarkup.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using TestSupport::Text;

// The digits of a colour are read as a COLORREF, blue first and red last, so 0000FF is red and
// 00FFFF yellow. Text outside a colour tag is white, and tag names match in either case. Closed
// tags without a colour vanish and their text joins its surroundings: "bold sized" is one run, not
// three. An opening tag that is never closed, or lacks its >, stays as text.
TEST(VKShellControlMarkup, ALineSplitsIntoItsColouredRuns)
{
    const struct
    {
        const wchar_t* mText;
        std::vector<std::pair<std::wstring, COLORREF>> mRuns;
    } cases[] = {
        { L"plain", { { L"plain", 0xFFFFFF } } },
        { L"<font color=0000FF>Error</font>", { { L"Error", 0x0000FF } } },
        { L"Game Version <font color=00FFFF>1.007</font>", { { L"Game Version ", 0xFFFFFF }, { L"1.007", 0x00FFFF } } },
        { L"a <font color=00FF00>b</font> c <FONT COLOR=0000FF>d</Font>", {
              { L"a ", 0xFFFFFF }, { L"b", 0x00FF00 }, { L" c ", 0xFFFFFF }, { L"d", 0x0000FF } } },
        { L"a <font color=0000FF>unclosed", { { L"a <font color=0000FF>unclosed", 0xFFFFFF } } },
        { L"<b>bold</b> <font size=2>sized</font>", { { L"bold sized", 0xFFFFFF } } },
        { L"1 < 2 <b>", { { L"1 < 2 <b>", 0xFFFFFF } } },
        { L"<font color=00FFFF", { { L"<font color=00FFFF", 0xFFFFFF } } },
        { L"", {} },
    };
    for (const auto& each : cases)
    {
        Tessik::Array<VKShellControlMarkup::Run> runs;
        VKShellControlMarkup::SplitRuns(each.mText, runs);
        std::vector<std::pair<std::wstring, COLORREF>> found;
        for (_dword i = 0; i < runs.Number(); i++)
            found.emplace_back(Text(runs[i].mText), runs[i].mColour);
        // The lists must match run by run, so an extra empty run or a split white one fails too.
        EXPECT_EQ(each.mRuns, found) << each.mText;
    }
}
