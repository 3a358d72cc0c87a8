// The helper's command lines: the ANSI or the wide line read into UTF-16 and
// cut to fit, and the two ways of splitting it into source, destination and
// arguments.
#include "helperdll/HelperCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A part that was not found is null, which must not be passed to a string constructor. The marker
// also keeps a missing part apart from an empty one.
std::wstring Part(const _char* part)
{
    return part == nullptr ? L"<none>" : std::wstring(part);
}

struct SplitCase
{
    const char* mLine;
    const wchar_t* mSource;
    const wchar_t* mDestination;
    const wchar_t* mArguments;
};

// Reads and splits each case's line with split and compares the parts.
template <size_t N>
void ExpectSplits(const SplitCase (&cases)[N], void (*split)(TessikHelper::Command&))
{
    for (const SplitCase& one : cases)
    {
        // Every case gets a new command, so parts found in one line cannot show up in the next.
        TessikHelper::Command command;
        TessikHelper::ReadCommandLine(one.mLine, command);
        split(command);
        EXPECT_EQ(one.mSource, Part(command.mSource)) << one.mLine;
        EXPECT_EQ(one.mDestination, Part(command.mDestination)) << one.mLine;
        EXPECT_EQ(one.mArguments, Part(command.mArguments)) << one.mLine;
    }
}

}

TEST(HelperCommand, SourceAndDestinationAreTheTextsBeforeTheFirstAndAfterTheLastBar)
{
    // A middle text is dropped: "a|b|c" gives "a" and "c". Without a bar both parts stay null,
    // while a bar at either end gives an empty part: "|b" has an empty source.
    const SplitCase cases[] = {
        { "a|b", L"a", L"b", L"<none>" },
        { "a|b|c", L"a", L"c", L"<none>" },
        { "C:\\x y\\new.exe|C:\\x y\\old.exe", L"C:\\x y\\new.exe", L"C:\\x y\\old.exe", L"<none>" },
        { "no bar at all", L"<none>", L"<none>", L"<none>" },
        { "", L"<none>", L"<none>", L"<none>" },
        { "|b", L"", L"b", L"<none>" },
        { "a|", L"a", L"", L"<none>" },
    };
    ExpectSplits(cases, TessikHelper::SplitSourceDestination);
}

TEST(HelperCommand, WithArgumentsTheDestinationLiesBetweenTheFirstTwoBars)
{
    // Only the first two bars split the line; later ones belong to the arguments, as in "-u x|y".
    // Without a second bar the arguments are null, but "a|b|" makes them empty.
    const SplitCase cases[] = {
        { "a|b|c", L"a", L"b", L"c" },
        { "a|b|-u x|y", L"a", L"b", L"-u x|y" },
        { "a|b", L"a", L"b", L"<none>" },
        { "a|b|", L"a", L"b", L"" },
        { "no bar at all", L"<none>", L"<none>", L"<none>" },
    };
    ExpectSplits(cases, TessikHelper::SplitWithArguments);
}

TEST(HelperCommand, ALineLongerThanTheBufferIsCutAndTerminated)
{
    // The bar stands at index 1500, past the buffer's end. The last place is kept for the
    // terminator, so one character less than the buffer's size survives.
    const std::string line = std::string(1500, 'x') + "|tail";
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line.c_str(), command);
    EXPECT_EQ(std::wstring(TessikHelper::_COMMAND_CHARACTERS - 1, L'x'), std::wstring(command.mText));
    TessikHelper::SplitSourceDestination(command);
    EXPECT_EQ(nullptr, command.mDestination) << "the bar behind the cut is not seen";
}

TEST(HelperCommand, ANullLineIsEmpty)
{
    // Null is accepted by both readers and must still leave a terminated, empty text behind.
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(nullptr, command);
    EXPECT_EQ(std::wstring(), std::wstring(command.mText));
    TessikHelper::ReadWideCommandLine(nullptr, command);
    EXPECT_EQ(std::wstring(), std::wstring(command.mText));
}

// The wide line keeps names that the system code page cannot carry, and is cut
// as the narrow one is.
TEST(HelperCommand, AWideLineKeepsEveryCharacterAndIsCutToFit)
{
    // The name mixes Cyrillic and Greek letters, neither of which a Western code page such as 1252
    // can hold.
    const std::wstring folder = L"C:\\\x0418\x0433\x0440\x0430 \x03a9\\";
    const std::wstring line = folder + L"new.exe|" + folder + L"old.exe";
    TessikHelper::Command command;
    TessikHelper::ReadWideCommandLine(line.c_str(), command);
    TessikHelper::SplitSourceDestination(command);
    EXPECT_EQ(folder + L"new.exe", Part(command.mSource));
    EXPECT_EQ(folder + L"old.exe", Part(command.mDestination));

    // The same command is read into again, so the long line must fully replace the earlier text.
    // The cut counts UTF-16 units, not bytes.
    const std::wstring longLine = std::wstring(1500, L'\x03a9') + L"|tail";
    TessikHelper::ReadWideCommandLine(longLine.c_str(), command);
    EXPECT_EQ(std::wstring(TessikHelper::_COMMAND_CHARACTERS - 1, L'\x03a9'), std::wstring(command.mText));
}
