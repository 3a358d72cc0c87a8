/*
 * Feeds markup to a parser that yields one piece per ParseNext call, either a plain run or an
 * element with its tag, inner text and attributes. Tag, Text and Attributes describe the current
 * piece, so they are read before the next call. Each piece is turned into one string, which lets a
 * whole parse be compared as a list. Further tests take attribute texts and tag names to the
 * limits the parser declares.
 */
#include "Source/Common/Formats/MarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::MarkupParser;

namespace
{

// A piece as "tag|text|name=value;name=value;" (tag empty for a plain run).
std::wstring Describe(const MarkupParser& parser)
{
    std::wstring piece = std::wstring(parser.Tag().Text()) + L"|" + parser.Text().Text() + L"|";
    for (_dword i = 0; i < parser.Attributes().Number(); i++)
    {
        const MarkupParser::Attribute& attribute = parser.Attributes()[i];
        piece += std::wstring(attribute.mObject1.Text()) + L"=" + attribute.mObject2.Text() + L";";
    }
    return piece;
}

// The bound of 100 pieces keeps a parser that never finishes from hanging the test. The extra call
// afterwards checks that the end, once reached, stays reached.
std::vector<std::wstring> ParseAll(const _char* text)
{
    MarkupParser parser(text);
    std::vector<std::wstring> pieces;
    while (parser.ParseNext() && pieces.size() < 100)
        pieces.push_back(Describe(parser));
    EXPECT_FALSE(parser.ParseNext());
    return pieces;
}

}

TEST(MarkupParser, CutsTextsIntoPlainRunsAndElements)
{
    struct Case
    {
        const _char* mText;
        std::vector<std::wstring> mPieces;
    };
    // An element runs to the first end tag of its name, whatever the case, and its inner markup
    // stays raw. Nesting is not counted: in "<b>one <b>two</b> rest</b>" the first </b> closes the
    // outer tag, and the last one is left over as plain text. A tag without an end starts a plain
    // run of its own. An attribute without a name is dropped, one without a value is kept, and
    // quotes remain part of the value.
    const Case cases[] = {
        { L"", {} },
        { L"no markup at all", { L"|no markup at all|" } },
        { L"<font color=00FFFF>Login</font> ...", { L"font|Login|color=00FFFF;", L"| ...|" } },
        { L"Game <font color=0000FF>1.2</font>", { L"|Game |", L"font|1.2|color=0000FF;" } },
        { L"a <b>never closed", { L"|a |", L"|<b>never closed|" } },
        { L"<b>never closed", { L"|<b>never closed|" } },
        { L"<font>x</FONT>y", { L"font|x|", L"|y|" } },
        { L"<FoNt>x</fOnT>", { L"FoNt|x|" } },
        { L"<font color=1   size=2\t\tface=\"Sans\">x</font>",
          { L"font|x|color=1;size=2;face=\"Sans\";" } },
        { L"<font =1 bold a=b=c>x</font>", { L"font|x|bold=;a=b=c;" } },
        { L"<>x</>", { L"|<>x|", L"|</>|" } },
        { L"<b>one <b>two</b> rest</b>", { L"b|one <b>two|", L"| rest|", L"|</b>|" } },
        { L"<i><b>raw</b></i>", { L"i|<b>raw</b>|" } },
        { L"<b></b>", { L"b||" } },
        { L"<b>no end", { L"|<b>no end|" } },
        { L"x < y", { L"|x |", L"|< y|" } },
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.mPieces, ParseAll(each.mText)) << std::wstring(each.mText).c_str();
}

TEST(MarkupParser, KeepsAttributeNamesAndValuesUpToTheirLimit)
{
    const std::wstring limit(MarkupParser::_MAX_ATTRIBUTE_TEXT, L'n');
    const std::wstring over = limit + L"XY";
    // The second attribute goes two characters past the limit in both name and value. It is cut to
    // the limit rather than dropped, and the cut must not disturb the text that follows.
    const std::wstring text = L"<b " + limit + L"=" + limit + L" " + over + L"=" + over + L">x</b>";
    MarkupParser parser(text.c_str());
    ASSERT_TRUE(parser.ParseNext());
    ASSERT_EQ(2u, parser.Attributes().Number());
    for (_dword i = 0; i < 2; i++)
    {
        EXPECT_EQ(limit, parser.Attributes()[i].mObject1.Text());
        EXPECT_EQ(limit, parser.Attributes()[i].mObject2.Text());
    }
    EXPECT_TRUE(parser.Text() == L"x");
}

TEST(MarkupParser, ClosesTagNamesUpToTheirLimitOnly)
{
    // These lengths differ by one, so a limit among them is checked on both of its sides; the
    // constant below decides which result is expected.
    for (_dword length : { 1023u, 1024u, 1025u })
    {
        const std::wstring name(length, L't');
        const std::wstring open = L"<" + name + L">x";
        const std::wstring close = L"</" + name + L">";
        std::vector<std::wstring> expected = { name + L"|x|" };
        // A longer name's end tag cannot be built, so the element is plain text.
        if (length > MarkupParser::_MAX_TAG_NAME)
            expected = { L"|" + open + L"|", L"|" + close + L"|" };
        // Beyond the limit the start tag with its "x" and the end tag come back as two plain runs,
        // so no characters are lost.
        EXPECT_EQ(expected, ParseAll((open + close).c_str())) << length;
    }
}
