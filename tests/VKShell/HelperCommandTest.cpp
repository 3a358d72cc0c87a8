// The helper's command lines: the ANSI line read into UTF-16 and cut to fit,
// and the two ways of splitting it into source, destination and arguments.
#include "HelperCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Keeps a part that was not found (null) distinct from one that was found but is empty; the cases
// below expect both.
std::wstring Part(const _char* part)
{
    return part == nullptr ? L"<none>" : std::wstring(part);
}

// The line is narrow text, as the helper receives it; the expected parts are wide, as
// ReadCommandLine converts them.
struct SplitCase
{
    const char* mLine;
    const wchar_t* mSource;
    const wchar_t* mDestination;
    const wchar_t* mArguments;
};

}

// In "a|b|c" the first bar ends the source and the last one starts the destination, so b is
// dropped. A single bar plays both roles. A bar at either edge gives an empty part, while a line
// without bars gives null for both.
TEST(HelperCommand, SourceAndDestinationAreTheTextsBeforeTheFirstAndAfterTheLastBar)
{
    const SplitCase cases[] = {
        { "a|b", L"a", L"b", L"<none>" },
        { "a|b|c", L"a", L"c", L"<none>" },
        { "C:\\x y\\new.exe|C:\\x y\\old.exe", L"C:\\x y\\new.exe", L"C:\\x y\\old.exe", L"<none>" },
        { "no bar at all", L"<none>", L"<none>", L"<none>" },
        { "", L"<none>", L"<none>", L"<none>" },
        { "|b", L"", L"b", L"<none>" },
        { "a|", L"a", L"", L"<none>" },
    };
    for (const SplitCase& split : cases)
    {
        // A new Command for each case, so no part of an earlier line can pass for a result.
        TessikHelper::Command command;
        TessikHelper::ReadCommandLine(split.mLine, command);
        TessikHelper::SplitSourceDestination(command);
        EXPECT_EQ(split.mSource, Part(command.mSource)) << split.mLine;
        EXPECT_EQ(split.mDestination, Part(command.mDestination)) << split.mLine;
        EXPECT_EQ(split.mArguments, Part(command.mArguments)) << split.mLine;
    }
}

// Only the first two bars divide the line; later ones belong to the arguments, as "-u x|y" shows.
// "a|b" has null arguments, whereas "a|b|" has empty ones.
TEST(HelperCommand, WithArgumentsTheDestinationLiesBetweenTheFirstTwoBars)
{
    const SplitCase cases[] = {
        { "a|b|c", L"a", L"b", L"c" },
        { "a|b|-u x|y", L"a", L"b", L"-u x|y" },
        { "a|b", L"a", L"b", L"<none>" },
        { "a|b|", L"a", L"b", L"" },
        { "no bar at all", L"<none>", L"<none>", L"<none>" },
    };
    for (const SplitCase& split : cases)
    {
        TessikHelper::Command command;
        TessikHelper::ReadCommandLine(split.mLine, command);
        TessikHelper::SplitWithArguments(command);
        EXPECT_EQ(split.mSource, Part(command.mSource)) << split.mLine;
        EXPECT_EQ(split.mDestination, Part(command.mDestination)) << split.mLine;
        EXPECT_EQ(split.mArguments, Part(command.mArguments)) << split.mLine;
    }
}

TEST(HelperCommand, ALineLongerThanTheBufferIsCutAndTerminated)
{
    // The bar sits at index 1500, behind the cut only while _COMMAND_CHARACTERS is at most 1501. A
    // larger buffer needs a longer line here.
    const std::string line = std::string(1500, 'x') + "|tail";
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line.c_str(), command);
    // One unit of the buffer is kept for the terminator, hence the minus one.
    EXPECT_EQ(std::wstring(TessikHelper::_COMMAND_CHARACTERS - 1, L'x'), std::wstring(command.mText));
    TessikHelper::SplitSourceDestination(command);
    EXPECT_EQ(nullptr, command.mDestination) << "the bar behind the cut is not seen";
}

// Null must give a terminated empty text, which can then be split like the empty line above.
TEST(HelperCommand, ANullLineIsEmpty)
{
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(nullptr, command);
    EXPECT_EQ(std::wstring(), std::wstring(command.mText));
}
