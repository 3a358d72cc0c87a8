// Tessik::ArchiveNames: the three name rules every archive kind shares: the
// archive name, the mount prefix and the name a stream of the archive gets.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ArchiveNames
{
public:
    enum
    {
        // Characters of every name buffer of the storage layer.
        _NAME_BUFFER_SIZE = 1024,
    };

    // The text lower-cased.
    static String Lowercase(StringPtr text);
    // The mount prefix as archives keep it: lower-cased, without "\", "/" and
    // blanks at both ends; "." is the empty text (a root archive).
    static String LogicName(StringPtr text);
    // The stream name of name in an archive mounted under logicName: the name
    // itself for a root archive, else "logic\name" (cut to 1023 characters);
    // lower-cased.
    static String StreamName(StringPtr logicName, StringPtr name);
};

}
