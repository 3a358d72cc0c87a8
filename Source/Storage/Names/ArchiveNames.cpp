/*
 * Builds the lower-cased names that archives search by and give to their streams; each method
 * returns a new String and leaves its input unchanged.
 */
#include "Source/Storage/Names/ArchiveNames.h"

#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

String ArchiveNames::Lowercase(StringPtr text)
{
    String lowered(text);
    lowered.Lowercase();
    return lowered;
}

String ArchiveNames::LogicName(StringPtr text)
{
    String logic = Lowercase(text);
    logic.TrimLeft(L"\\/ ");
    logic.TrimRight(L"\\/ ");
    // Tested after trimming, so "./" counts as a root archive too.
    if (logic == L".")
        return String();
    return logic;
}

String ArchiveNames::StreamName(StringPtr logicName, StringPtr name)
{
    if (logicName.Length() == 0 || logicName == L".")
        return Lowercase(name);
    _char buffer[_NAME_BUFFER_SIZE];
    StringFormatter::FormatBuffer(buffer, _NAME_BUFFER_SIZE, L"%s\\%s", (const _char*) logicName,
                                  (const _char*) name);
    return Lowercase(buffer);
}

}
