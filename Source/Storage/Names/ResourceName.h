// Tessik::ResourceName: the text rules of resource names. Names are UTF-16,
// lower-cased (ASCII letters only), with "\" as the separator, and shorter than
// _MAX_LENGTH characters; a name that would reach _MAX_LENGTH is refused, never
// cut short onto another name. Free of shared state; any thread.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Names/ArchiveNames.h"

namespace Tessik
{

class ResourceName
{
public:
    enum
    {
        // Characters of every name buffer, terminator included.
        _MAX_LENGTH = ArchiveNames::_NAME_BUFFER_SIZE,
    };

    // Lower-cases text in place and turns every "/" into "\".
    static void Normalise(_char* text);
    // A normalised copy of text.
    static String Normalised(StringPtr text);
    // A normalised copy of path without trailing "\" and "/" (search paths).
    static String NormalisedFolder(StringPtr path);

    // Copies text into buffer (_MAX_LENGTH characters) normalised; 0, with an
    // empty buffer, when it does not fit.
    static _bool CopyNormalised(StringPtr text, _char* buffer);
    // Formats "%s\%s" (folder, name) into buffer (_MAX_LENGTH characters)
    // normalised; 0, with an empty buffer, when it does not fit.
    static _bool JoinNormalised(StringPtr folder, StringPtr name, _char* buffer);

    // 1 when logic is a mount prefix of path: logic is shorter than path, path
    // has "\" right after logic's length and begins with logic ignoring case.
    // Asserts "fulllength < 1024" for a path that would qualify but is too long
    // (and answers 0).
    static _bool IsMountPrefix(StringPtr logic, StringPtr path);
    // 1 when name from outside is one safe path component (PathValidator, and
    // no "\" or "/"); a refused name is logged.
    static _bool IsSafeComponent(StringPtr name);
    // 1 when the name has a "\" or "/" (it is not a bare name).
    static _bool HasSeparator(StringPtr name);
    // The text before the first "\" of path; empty when path has none.
    static String FirstComponent(StringPtr path);
    // The extension of name after its last ".", lower-cased; empty when none.
    static String LowerExtension(StringPtr name);
};

}
