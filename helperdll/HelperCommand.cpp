/*
 * Reads a command line into a Command, clearing it and storing the text as wide characters, then
 * cuts that text at "|" in place. The parts point into mText, so a read must come before a split,
 * and a later read resets them. Text without a bar leaves the parts null.
 */
#include "helperdll/HelperCommand.h"

#include <windows.h>

namespace TessikHelper
{

namespace
{

_char* FindBar(_char* text)
{
    for (; *text != 0; text++)
        if (*text == L'|')
            return text;
    return _null;
}

// Ends the text at every "|"; the last one found, or null without any.
_char* TerminateAtEveryBar(_char* text)
{
    _char* last = _null;
    // Resumes past the bar, since the zero just written there would end the search.
    for (_char* bar = FindBar(text); bar != _null; bar = FindBar(bar + 1))
    {
        *bar = 0;
        last = bar;
    }
    return last;
}

// The number of units of line that are read: all, up to the limit.
template <typename Unit>
int BoundedLength(const Unit* line)
{
    int length = 0;
    while (length < _COMMAND_CHARACTERS - 1 && line[length] != 0)
        length++;
    return length;
}

// An empty text, zero-filled, and no parts.
void Clear(Command& command)
{
    for (_dword index = 0; index < _COMMAND_CHARACTERS; index++)
        command.mText[index] = 0;
    command.mSource = _null;
    command.mDestination = _null;
    command.mArguments = _null;
}

}

void ReadCommandLine(const char* line, Command& command)
{
    Clear(command);
    const int length = line != _null ? BoundedLength(line) : 0;
    // With an explicit length no terminator is written; the zero-fill from Clear supplies it.
    if (length > 0)
        ::MultiByteToWideChar(CP_ACP, 0, line, length, command.mText, _COMMAND_CHARACTERS - 1);
}

void ReadWideCommandLine(const _char* line, Command& command)
{
    Clear(command);
    const int length = line != _null ? BoundedLength(line) : 0;
    for (int index = 0; index < length; index++)
        command.mText[index] = line[index];
}

// "a|b|c" gives source "a" and destination "c".
void SplitSourceDestination(Command& command)
{
    _char* last = TerminateAtEveryBar(command.mText);
    if (last == _null)
        return;
    command.mSource = command.mText;
    command.mDestination = last + 1;
}

// Cuts at the first two bars only: "a|b|c|d" gives arguments "c|d".
void SplitWithArguments(Command& command)
{
    _char* first = FindBar(command.mText);
    if (first == _null)
        return;
    *first = 0;
    command.mSource = command.mText;
    command.mDestination = first + 1;
    _char* second = FindBar(first + 1);
    if (second == _null)
        return;
    *second = 0;
    command.mArguments = second + 1;
}

}
